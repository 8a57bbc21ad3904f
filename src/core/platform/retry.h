#pragma once

// Trying an operation again while another program copy holds what it needs (a kConflict failure):
// the one retry loop of the program, for the results file, the standards file and every file
// replaced while others may have it open; how long to wait between attempts and when to give up.
// The loop waits through the services' RetryWait. A caller that may not wait (a window) gets the
// conflict back after one attempt and makes the next attempts itself with the same RetryPatience.

#include <functional>
#include <optional>

#include "core/platform/result.h"
#include "core/platform/services.h"

namespace numora {

// How an operation waits between attempts that met a sharing conflict: the first wait, the
// longest wait (each wait doubles up to it) and the total time after which it gives up.
struct RetryPolicy {
  double firstDelaySeconds = 1.0;
  double maxDelaySeconds = 1.0;
  double patienceSeconds = 30.0;
};

// Appends, rewrites, deletions and replacements: a lock is held for milliseconds only, so they
// try again after 5 ms, then ever less often up to every 50 ms, for 30 seconds in all. Short steps
// matter when many copies write at once: a lock that is free only for moments must be tried often.
inline constexpr RetryPolicy kWriterRetry{0.005, 0.05, 30.0};
// Reads: one second apart.
inline constexpr RetryPolicy kReaderRetry{1.0, 1.0, 30.0};
// The statistics scan: one second apart; after five minutes it reports the conflict as an error
// instead of hanging the program for good.
inline constexpr RetryPolicy kScanRetry{1.0, 1.0, 300.0};

// The waits between the attempts of one operation under a policy.
class RetryPatience {
 public:
  explicit RetryPatience(const RetryPolicy& policy)
      : policy_(policy), delay_(policy.firstDelaySeconds) {}
  // The wait before the next attempt, counted against the patience; nothing once the waits have
  // added up to it.
  std::optional<double> NextWait();

 private:
  RetryPolicy policy_;
  double delay_;
  double waited_ = 0;
};

// Runs attempt until it gives something other than a kConflict failure, waiting between attempts
// through services.retryWait. The last attempt's conflict when the patience ran out, or at once
// when the RetryWait declines to wait.
Result<void> RetryOnConflict(Services& services, const RetryPolicy& policy,
                             const std::function<Result<void>()>& attempt);

}  // namespace numora
