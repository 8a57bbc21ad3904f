#pragma once

// Assertions on Result<T>: ASSERT_TRUE(Succeeded(DeleteResultRecord(...))) reports the failure's
// Japanese message when the operation failed, and FailureText gives that message for comparing.

#include <gtest/gtest.h>

#include <string>

#include "core/platform/result.h"

namespace numora::testing {

template <typename T>
::testing::AssertionResult Succeeded(const Result<T>& outcome) {
  if (outcome.ok()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << outcome.failure().message;
}

// The failure's message; empty when the outcome succeeded.
template <typename T>
std::string FailureText(const Result<T>& outcome) {
  return outcome.ok() ? std::string() : outcome.failure().message;
}

}  // namespace numora::testing
