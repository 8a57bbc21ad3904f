#pragma once

// The outcome of an operation that can fail: a value, or a Failure whose message is the Japanese
// text the user is shown. The core returns it and the window or the command decides how the
// message reaches the user.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace numora {

enum class FailureKind {
  kRefused,   // the request itself is not allowed (nothing was tried)
  kFailed,    // it was tried and the system did not let it happen
  kStale,     // what it was to act on changed since it was shown; nothing was done
  kConflict,  // another user holds the file or its lock: worth trying again
};

struct Failure {
  FailureKind kind = FailureKind::kFailed;
  std::string message;  // Japanese, for the user
  int systemError = 0;  // the operating system's error number, 0 when there is none
};

// A message the user is told without the work stopping: the box's title and its text. A step
// that has something to say returns its notices in order; the window or the command shows them.
struct Notice {
  std::string title;
  std::string text;
};
using Notices = std::vector<Notice>;

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : outcome_(std::move(value)) {}            // NOLINT(google-explicit-constructor)
  Result(Failure failure) : outcome_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(outcome_); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(outcome_); }
  // The value, or the fallback when it failed.
  T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
  const Failure& failure() const { return std::get<Failure>(outcome_); }

 private:
  std::variant<T, Failure> outcome_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

// True when the outcome is a failure of the given kind, or one with the given system error.
template <typename T>
bool FailedWith(const Result<T>& outcome, FailureKind kind) {
  return !outcome.ok() && outcome.failure().kind == kind;
}
template <typename T>
bool FailedWithError(const Result<T>& outcome, int systemError) {
  return !outcome.ok() && outcome.failure().systemError == systemError;
}

}  // namespace numora
