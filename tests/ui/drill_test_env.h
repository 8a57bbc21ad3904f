#pragma once

// A small installation for the drill and evaluation window tests: a temporary data folder for the
// results file, four timed levels with their standards, a pupil, a sound table, a clock that only
// moves when told, a host that records messages, and the windows' later steps run as the test
// moves the clock (ManualSteps).

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/records/results_file.h"
#include "core/records/statistics.h"
#include "support/fakes.h"
#include "ui/common/app_context.h"
#include "ui/drill/drill_window.h"
#include "ui_test_support.h"

namespace numora::testing {

// Scripted fractions first, then a fixed pseudo-random sequence.
class TestRandom : public Random {
 public:
  void Seed(double seed) override { seeds.push_back(seed); }
  double Next() override {
    if (!script.empty()) {
      const double v = script.front();
      script.pop_front();
      return v;
    }
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  std::deque<double> script;
  std::vector<double> seeds;

 private:
  uint64_t state_ = 2024;
};

struct DrillEnv {
  QTemporaryDir dir;
  FakeClock clock;
  TestRandom random;
  RecordingSound sound;
  RecordingHost host{&clock};
  Services services{clock, random, sound, host};
  ManualSteps steps{clock};
  AppState state;
  AppContext ctx{state, services, host, steps};

  static constexpr int kPupil = 3;

  DrillEnv() {
    state.catalogue.title = "ヌモラ";
    state.catalogue.levelCount = 4;
    state.catalogue.finalLevel = 4;
    for (int l = 1; l <= 4; ++l) {
      state.catalogue.levelNames[static_cast<std::size_t>(l)] = "ﾚﾍﾞﾙ" + std::to_string(l);
      state.catalogue.levelIsTimed[static_cast<std::size_t>(l)] = true;
      LevelStandard& s = state.catalogue.standards[static_cast<std::size_t>(l)];
      s.targetTime = 40;
      s.minimumTime = 60;
      s.clearPoints = 20;
      s.clearCount = 3;
      s.pointMultiplier = 1.0f;
      s.overPracticeCount = 0;
      s.overPracticePoints = 0;
      s.passPeriodDays = 7;
      s.overPracticePeriodDays = 7;
    }
    state.session.currentPupil = kPupil;
    state.session.pupilName = " 山田　花子 ";
    state.roster.names[kPupil] = "山田　花子";
    state.session.pupilStartTime = 9 * 3600 - 300;  // five minutes before the clock's 9:00
    state.installation.schoolName = "ヌモラ市立第一小学校";
    state.installation.schoolCode = "12345";
    state.installation.dataFolder = QDir::toNativeSeparators(dir.path()).toStdString() + "/";
    state.installation.soundFolder = "/snd/";
    const std::pair<std::size_t, std::string> files[] = {
        {2, "ok"}, {4, "ng"}, {8, "self"}, {10, "fail"}};
    for (const auto& [cue, file] : files) {
      state.sound.table[cue][1] = file;
      state.sound.table[cue][21] = std::string(1, '1');
    }
    // As the hub does before a run: the statistics and best times from the (empty) results file.
    QVERIFY(RebuildStatistics(state, services).ok());
  }

  ~DrillEnv() {
    for (QWidget* w : {ctx.evaluation.data(), ctx.drill.data(), ctx.hub.data(),
                       ctx.waitWindow.data(), ctx.nameSelection.data()}) {
      delete w;
    }
    FlushDeletes();
  }

  static void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The pause at the end of a run (and any other step due in that second) passes.
  void EndPause() { steps.Elapse(DrillWindow::kEndPauseMilliseconds / 1000.0); }

  int Played(const std::string& path) const {
    return static_cast<int>(std::count(sound.played.begin(), sound.played.end(), path));
  }

  std::vector<ResultRecord> Records() {
    return ReadAllResultRecords(state.installation, services).valueOr({});
  }
};

// A left click in the middle of a widget, as a pupil's mouse gives it.
inline void Press(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Clicks every divisor tile of the drill's current target, then "判定".
inline void AnswerRightByMouse(DrillWindow* w) {
  const int target = w->targetNumber();
  for (int n = 1; n <= 100; ++n) {
    if (target % n == 0) {
      Press(Control<BoardTile>(w, "tile", n));
    }
  }
  Press(Control<QPushButton>(w, "judgeButton"));
}

}  // namespace numora::testing
