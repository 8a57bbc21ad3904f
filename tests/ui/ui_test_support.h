#pragma once

// Shared helpers for the window tests: a program state and fake services for one test, and the
// windows' controls found by their role names (objectName) as assistive tools find them.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/app/app_state.h"
#include "support/fakes.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"
#include "ui/common/step_scheduler.h"

namespace numora::testing {

// The windows' later steps (the pause at the end of a run, another attempt at a file another
// program copy holds), run when the test says so, at the fake clock's time: a pause passes when
// the test moves the clock on, never by waiting.
class ManualSteps : public StepScheduler {
 public:
  explicit ManualSteps(FakeClock& clock) : clock_(clock) {}

  void runAfter(int milliseconds, QObject* context, std::function<void()> step) override {
    steps_.push_back({clock_.TickCount() + static_cast<uint32_t>(std::max(0, milliseconds)),
                      next_++, QPointer<QObject>(context), context != nullptr, std::move(step)});
  }

  // Runs every step whose time has come, earliest first, also those they leave for now. Steps of
  // a window destroyed meanwhile are dropped. Returns how many ran.
  int RunDue() {
    int ran = 0;
    for (;;) {
      const auto due = Earliest();
      if (due == steps_.end() || static_cast<int32_t>(due->at - clock_.TickCount()) > 0) {
        return ran;
      }
      Step step = std::move(*due);
      steps_.erase(due);
      if (!step.owned || !step.context.isNull()) {
        step.run();
        ++ran;
      }
    }
  }

  // Moves the fake clock on by the given seconds, running each step when its time comes.
  void Elapse(double seconds) {
    const uint32_t end = clock_.TickCount() + static_cast<uint32_t>(std::llround(seconds * 1000));
    for (;;) {
      RunDue();
      const auto due = Earliest();
      if (due == steps_.end() || static_cast<int32_t>(due->at - end) > 0) {
        break;
      }
      clock_.Advance((due->at - clock_.TickCount()) / 1000.0);
    }
    clock_.Advance(static_cast<int32_t>(end - clock_.TickCount()) / 1000.0);
    RunDue();
  }

  // Steps still waiting for their time.
  size_t Waiting() const { return steps_.size(); }

 private:
  struct Step {
    uint32_t at;
    uint64_t order;
    QPointer<QObject> context;
    bool owned;
    std::function<void()> run;
  };
  std::vector<Step>::iterator Earliest() {
    return std::min_element(steps_.begin(), steps_.end(), [this](const Step& a, const Step& b) {
      const auto ta = static_cast<int32_t>(a.at - clock_.TickCount());
      const auto tb = static_cast<int32_t>(b.at - clock_.TickCount());
      return ta != tb ? ta < tb : a.order < b.order;
    });
  }

  FakeClock& clock_;
  std::vector<Step> steps_;
  uint64_t next_ = 0;
};

struct UiFixture {
  AppState state;
  FakeServices fakes;
  ManualSteps steps{fakes.clock};
  AppContext ctx{state, fakes.services, fakes.host, steps};
};

// The control of window named role ("judgeButton"); stops the test program with the missing name
// rather than return nothing.
template <class T>
T* Control(const QObject* window, const QString& role) {
  T* control = window->findChild<T*>(role);
  if (control == nullptr) {
    qFatal("%s has no control %s", qPrintable(window->objectName()), qPrintable(role));
  }
  return control;
}

// A repeated control by its role and index: Control<BoardTile>(drill, "tile", 7) is "tile7".
template <class T, class Index>
T* Control(const QObject* window, const char* role, Index index) {
  return Control<T>(window, Indexed(role, static_cast<int>(index)));
}

}  // namespace numora::testing
