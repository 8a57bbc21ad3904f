#include "ui/common/retry_later.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace numora {

namespace {

// The RetryWait of a window's step: it never waits, and notes the longest wait the step asked for
// (a deletion asks for a second's pause when the system refuses to replace the file).
class NotedWait : public RetryWait {
 public:
  bool Wait(double seconds) override {
    asked = std::max(asked, seconds);
    return false;
  }
  double asked = 0;
};

struct PendingStep {
  AppContext& ctx;
  QPointer<FormWidget> form;
  RetryPatience patience;
  std::function<bool(Services&)> attempt;
  std::function<void()> done;
};

void Attempt(const std::shared_ptr<PendingStep>& pending) {
  if (pending->form.isNull() || pending->form->unloading()) {
    return;
  }
  NotedWait noted;
  Services& shared = pending->ctx.services;
  Services services{shared.clock, shared.random, shared.sound, noted};
  if (!pending->attempt(services)) {
    pending->done();
    return;
  }
  const std::optional<double> wait = pending->patience.NextWait();
  if (!wait) {
    pending->done();
    return;
  }
  const double seconds = std::max(*wait, noted.asked);
  pending->ctx.steps.runAfter(static_cast<int>(std::ceil(seconds * 1000.0)), pending->form.data(),
                              [pending] { Attempt(pending); });
}

}  // namespace

void RetryAttempts(AppContext& ctx, FormWidget& form, const RetryPolicy& policy,
                   std::function<bool(Services& services)> attempt, std::function<void()> done) {
  Attempt(std::make_shared<PendingStep>(
      PendingStep{ctx, &form, RetryPatience(policy), std::move(attempt), std::move(done)}));
}

}  // namespace numora
