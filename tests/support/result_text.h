#pragma once

// The message of a result for test output: empty when it succeeded, so that it can be printed or
// searched whatever the outcome.

#include <string>

#include "core/platform/result.h"

namespace numora::testing {

template <typename T>
std::string MessageOf(const Result<T>& result) {
  return result ? std::string() : result.failure().message;
}

}  // namespace numora::testing
