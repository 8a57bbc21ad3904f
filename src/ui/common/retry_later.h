#pragma once

// Core steps that another program copy can hold up (a sharing conflict on the results file), made
// from a window without waiting inside a handler. The step is made at once, with services whose
// RetryWait declines to wait, so that a conflict comes back from the core as a value. While the
// step reports that it was held up, it is made again after the policy's next wait (or the longer
// pause the step itself asked for) as a step of the event loop (AppContext::steps), until the
// policy's patience has run out; then done receives the last outcome. Meanwhile the event loop
// runs on: the window shows its cover and refuses or queues the input that would interfere. When
// the window is unloaded in between, neither the step nor done runs again.
//
// Without a conflict, the step and done both run before RetryLater returns.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/platform/result.h"
#include "core/platform/retry.h"
#include "core/platform/services.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"

namespace numora {

// Whether an outcome says that another program copy held the file up. Outcomes that are no
// Result carry a heldUp flag (RunRecording, BrowserList) or an optional failure (ChartReading), or
// are told apart where they are used.
template <class T>
bool HeldUp(const Result<T>& outcome) {
  return FailedWith(outcome, FailureKind::kConflict);
}
inline bool HeldUp(const std::optional<Failure>& failure) {
  return failure.has_value() && failure->kind == FailureKind::kConflict;
}
template <class T>
requires requires(const T& outcome) {
  static_cast<bool>(outcome.heldUp);
}
bool HeldUp(const T& outcome) {
  return outcome.heldUp;
}
// A reading that carries its failure beside what it could read (ChartReading: the records of the
// last rebuild when the file was held): held up when that failure is a conflict.
template <class T>
requires std::same_as<std::remove_cvref_t<decltype(std::declval<const T&>().failure)>,
                      std::optional<Failure>>
bool HeldUp(const T& outcome) {
  return HeldUp(outcome.failure);
}

// The untyped form: attempt makes the step once with the given services and returns true when it
// was held up; done runs once the step is over.
void RetryAttempts(AppContext& ctx, FormWidget& form, const RetryPolicy& policy,
                   std::function<bool(Services& services)> attempt, std::function<void()> done);

template <class Step, class Done>
void RetryLater(AppContext& ctx, FormWidget& form, const RetryPolicy& policy, Step step,
                Done done) {
  using Outcome = std::invoke_result_t<Step&, Services&>;
  auto last = std::make_shared<std::optional<Outcome>>();
  RetryAttempts(
      ctx, form, policy,
      [step = std::move(step), last](Services& services) mutable {
        last->emplace(step(services));
        return HeldUp(**last);
      },
      [done = std::move(done), last]() mutable { done(std::move(**last)); });
}

}  // namespace numora
