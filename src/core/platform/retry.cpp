#include "core/platform/retry.h"

#include <algorithm>

namespace numora {

Result<void> RetryOnConflict(Services& services, const RetryPolicy& policy,
                             const std::function<Result<void>()>& attempt) {
  double waited = 0;
  double delay = policy.firstDelaySeconds;
  for (;;) {
    Result<void> tried = attempt();
    if (!FailedWith(tried, FailureKind::kConflict) || waited >= policy.patienceSeconds) {
      return tried;
    }
    const double wait = std::min(delay, policy.patienceSeconds - waited);
    services.host.WaitResponsive(wait);
    waited += wait;
    delay = std::min(delay * 2, policy.maxDelaySeconds);
  }
}

}  // namespace numora
