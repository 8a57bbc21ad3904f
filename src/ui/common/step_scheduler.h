#pragma once

// A window's next step, run later from the program's one event loop: the pause at the end of a
// run, or the next attempt at a file that another program copy holds. Nothing waits inside a
// handler: the handler returns, the loop goes on painting and delivering input, and the step runs
// when its time has come.

#include <QObject>
#include <functional>

namespace numora {

class StepScheduler {
 public:
  virtual ~StepScheduler() = default;
  // Runs step once, milliseconds from now, unless context has been destroyed by then.
  virtual void runAfter(int milliseconds, QObject* context, std::function<void()> step) = 0;
};

// The program's scheduler: Qt's single-shot timers, precise to the millisecond so that a pause
// never ends early.
class QtStepScheduler : public StepScheduler {
 public:
  void runAfter(int milliseconds, QObject* context, std::function<void()> step) override;
};

}  // namespace numora
