/*
 * Counts out the waits of one retried operation and runs the loop that spends them. Each
 * conflicting attempt asks RetryPatience for the next wait, then asks the RetryWait to sleep it.
 */
#include "core/platform/retry.h"

#include <algorithm>

namespace numora {

std::optional<double> RetryPatience::NextWait() {
  if (waited_ >= policy_.patienceSeconds) {
    return std::nullopt;
  }
  // Under kWriterRetry the waits run 0.005, 0.01, 0.02, 0.04 and then 0.05 seconds until 30
  // seconds are used up. The last wait is cut to whatever remains.
  const double wait = std::min(delay_, policy_.patienceSeconds - waited_);
  waited_ += wait;
  delay_ = std::min(delay_ * 2, policy_.maxDelaySeconds);
  return wait;
}

Result<void> RetryOnConflict(Services& services, const RetryPolicy& policy,
                             const std::function<Result<void>()>& attempt) {
  RetryPatience patience(policy);
  for (;;) {
    Result<void> tried = attempt();
    if (!FailedWith(tried, FailureKind::kConflict)) {
      return tried;
    }
    const std::optional<double> wait = patience.NextWait();
    if (!wait || !services.retryWait.Wait(*wait)) {
      return tried;
    }
  }
}

}  // namespace numora
