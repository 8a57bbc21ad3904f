// The drill window through whole runs: the status panel and board at the start, right and wrong
// answers with their penalty and hints, the run clock with its time bar and countdown squares,
// the time-out, and exactly one hand-off when the last answer and the time limit meet.

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "drill_test_env.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui_test_support.h"

using numora::DrillWindow;
using numora::EvaluationWindow;
using numora::testing::Control;
using numora::testing::DrillEnv;

namespace {

const std::string kOk = "/snd/ok.wav";
const std::string kNg = "/snd/ng.wav";

DrillWindow* Start(DrillEnv& env, int level = 1) {
  numora::StartDrill(env.ctx, level);
  return qobject_cast<DrillWindow*>(env.ctx.drill.data());
}

void Tick(DrillEnv& env, DrillWindow* w, double seconds) {
  env.clock.Advance(seconds);
  w->runClockTick();
}

// Presses every divisor of the current target, then "判定".
void AnswerRight(DrillWindow* w) {
  const int target = w->targetNumber();
  for (int n = 1; n <= 100; ++n) {
    if (target % n == 0) Control<numora::BoardTile>(w, "tile", n)->click();
  }
  Control<QPushButton>(w, "judgeButton")->click();
}

bool AllTilesOpen(DrillWindow* w) {
  for (int n = 1; n <= 100; ++n) {
    auto* t = Control<numora::BoardTile>(w, "tile", n);
    if (!t->isEnabled() ||
        t->palette().color(QPalette::Button) != numora::QColourFromBgr(0x00FF00)) {
      return false;
    }
  }
  return true;
}

// Tiles drawn as pressed on the current problem.
int PressedTiles(DrillWindow* w) {
  int pressed = 0;
  for (int n = 1; n <= 100; ++n) {
    if (!Control<numora::BoardTile>(w, "tile", n)->isEnabled()) ++pressed;
  }
  return pressed;
}

std::vector<int> VisibleSlots(DrillWindow* w) {
  std::vector<int> v;
  for (int k = 1; k <= numora::HintSlots::kMaxSlots; ++k) {
    if (!Control<QLabel>(w, "hintSlot", k)->isHidden()) v.push_back(k);
  }
  return v;
}

int Width(DrillWindow* w, QWidget* shape) {
  return w->twipRect(shape).width();
}

}  // namespace

class DrillRunTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { env_ = std::make_unique<DrillEnv>(); }
  void cleanup() { env_.reset(); }

  void startShowsStatusPanelAndACleanBoard() {
    DrillEnv& env = *env_;
    env.state.stats.Cell(1, DrillEnv::kPupil).todayRuns = 2;
    env.state.stats.Cell(3, DrillEnv::kPupil).todayRuns = 1;
    DrillWindow* w = Start(env);
    QVERIFY(w != nullptr);
    QCOMPARE(w->objectName(), QStringLiteral("drillWindow"));
    QCOMPARE(env.random.seeds.size(), std::size_t{1});
    QVERIFY(std::abs(env.random.seeds[0] - 32400.0) < 0.01);

    QCOMPARE(Control<QLabel>(w, "titleLabel")->text(), QStringLiteral("ヌモラ"));
    QCOMPARE(Control<QLabel>(w, "pupilNameLabel")->text(), QStringLiteral("山田　花子"));
    QCOMPARE(Control<QLabel>(w, "schoolNameLabel")->text(), QStringLiteral("ヌモラ市立第一小学校"));
    QCOMPARE(Control<QLabel>(w, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ1"));
    QCOMPARE(Control<QLabel>(w, "remainingLabel")->text(), QStringLiteral("10"));
    QCOMPARE(Control<QLabel>(w, "elapsedLabel")->text(), QStringLiteral("0"));
    QCOMPARE(Control<QLabel>(w, "minutesLabel")->text(), QStringLiteral("5"));
    QCOMPARE(Control<QLabel>(w, "todayRunNumberLabel")->text(),
             QStringLiteral("4"));  // three runs today, this is the fourth
    QCOMPARE(Control<QLabel>(w, "levelRunNumberLabel")->text(), QStringLiteral("3"));
    QCOMPARE(Control<QLabel>(w, "statusWord", 4)->text(), QStringLiteral("このレベル"));
    QCOMPARE(Control<QLabel>(w, "yourBestCaption")->text(), QStringLiteral("YourBest"));
    QCOMPARE(Control<QLabel>(w, "bestCaption")->text(), QStringLiteral("Best"));
    QCOMPARE(Control<QLabel>(w, "passCaption")->text(), QStringLiteral("Pass"));
    QCOMPARE(Control<QLabel>(w, "instructionLabel")->text(), QStringLiteral("の約数を押しなさい"));
    QCOMPARE(Control<QLabel>(w, "hintCaption")->text(), QStringLiteral("ヒント"));
    QCOMPARE(Control<QPushButton>(w, "judgeButton")->text(), QStringLiteral("判定"));
    QVERIFY(Control<QFrame>(w, "recordingCover")->isHidden());
    QVERIFY(Control<QFrame>(w, "hintPanel")->isHidden());

    // Time limit 300 s: the bar shows the minimum time (60) and the target time (40) to scale.
    QCOMPARE(w->runState().timeLimit, 300);
    QCOMPARE(w->runState().problemsPerRun, 10);
    QCOMPARE(Width(w, Control<QFrame>(w, "minimumBar")),
             Width(w, Control<QFrame>(w, "timeBar")) / 5);
    QCOMPARE(Width(w, Control<QFrame>(w, "targetBar")),
             static_cast<int>(std::lround(Width(w, Control<QFrame>(w, "timeBar")) * 40.0 / 300)));
    QCOMPARE(Width(w, Control<QFrame>(w, "elapsedBar")), 0);
    QVERIFY(w->runClockActive());
    QCOMPARE(Control<QTimer>(w, "runClock")->interval(), 1000);
    QVERIFY(Control<QTimer>(w, "statusRefresh")->isActive());
    QCOMPARE(Control<QTimer>(w, "statusRefresh")->interval(), 10000);
    for (int i = 10; i <= 39; ++i) QVERIFY(!Control<QFrame>(w, "countdownSquare", i)->isHidden());

    // The board: tiles 1..100 row by row in a gapless 10 × 10 grid, and no other tile.
    QCOMPARE(w->findChildren<numora::BoardTile*>().size(), qsizetype{100});
    for (int n = 1; n <= 100; ++n) {
      auto* tile = Control<numora::BoardTile>(w, "tile", n);
      const int c = (n - 1) % 10 + 1;
      const int r = (n - 1) / 10 + 1;
      QCOMPARE(tile->text(), QString::number(n));
      QCOMPARE(tile->accessibleName(), QString::number(n));
      QCOMPARE(w->twipRect(tile), QRect(1485 + c * 1005, 1575 + (r - 1) * 825, 1005, 825));
      QCOMPARE(tile->parentWidget(), Control<QFrame>(w, "drillBoard"));
    }
    QVERIFY(AllTilesOpen(w));
    const std::vector<int> level1 = numora::TargetList(1);
    QVERIFY(std::find(level1.begin(), level1.end(), w->targetNumber()) != level1.end());
    QCOMPARE(Control<QLabel>(w, "targetLabel")->text(), QString::number(w->targetNumber()));
    QCOMPARE(w->divisorCount(), numora::DivisorCount(w->targetNumber()));

    // The minutes since the start follow the ten-second refresh.
    env.clock.Advance(60);
    w->statusRefreshTick();
    QCOMPARE(Control<QLabel>(w, "minutesLabel")->text(), QStringLiteral("6"));
  }

  void wholeRunOfTenRightAnswers() {
    DrillEnv& env = *env_;
    QPointer<DrillWindow> w = Start(env);
    int previous = 0;
    for (int problem = 1; problem <= 10; ++problem) {
      Tick(env, w, 9.0);
      QVERIFY(w->targetNumber() != previous);
      previous = w->targetNumber();
      QCOMPARE(Control<QLabel>(w, "remainingLabel")->text(), QString::number(11 - problem));
      AnswerRight(w);
      QCOMPARE(env.Played(kOk), 2 * problem);  // the correct cue sounds twice per answer
    }
    QCOMPARE(env.Played(kNg), 0);
    QCOMPARE(w->runState().correctCount, 10);
    QCOMPARE(w->runState().allAnswered, true);
    QCOMPARE(w->runState().runEnding, true);
    QCOMPARE(w->runState().timedOut, false);
    QCOMPARE(w->runState().recordedTime, 90);
    QCOMPARE(Control<QLabel>(w, "remainingLabel")->text(), QStringLiteral("0"));
    QVERIFY(!w->runClockActive());
    // The cover says the run is being recorded, and it is stored at once.
    QVERIFY(!Control<QFrame>(w, "recordingCover")->isHidden());
    QVERIFY(!Control<QLabel>(w, "recordingLabel")->isHidden());
    QVERIFY(Control<QLabel>(w, "timeOutLabel")->isHidden());
    QCOMPARE(Control<QLabel>(w, "recordingLabel")->text(), QStringLiteral("成績記録中"));
    const std::vector<numora::ResultRecord> records = env.Records();
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0].seconds, 90);
    QCOMPARE(records[0].level, int16_t{1});
    QCOMPARE(records[0].pupilNumber, int16_t{DrillEnv::kPupil});

    // The window stays one second with the wait window over it, then the evaluation opens.
    QVERIFY(w->isVisible());
    QVERIFY(!env.ctx.waitWindow.isNull());
    env.steps.Elapse(0.999);
    QVERIFY(env.ctx.evaluation.isNull());
    QVERIFY(w->isVisible());
    env.steps.Elapse(0.001);
    QVERIFY(!w->isVisible());
    auto* eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    QCOMPARE(Control<QLabel>(eval, "timeLabel")->text(), QStringLiteral("今の成績：90秒"));
    DrillEnv::FlushDeletes();
    QVERIFY(w.isNull());
  }

  void wrongTileAndEarlyJudgeCostTenSecondsEach() {
    DrillEnv& env = *env_;
    env.random.script = {5.5 / 11};  // level 1, entry 5: target 12
    DrillWindow* w = Start(env);
    QCOMPARE(w->targetNumber(), 12);
    Tick(env, w, 3.0);
    QCOMPARE(Control<QLabel>(w, "elapsedLabel")->text(), QStringLiteral("3"));
    const float start = w->runState().runStart;

    // Tile 5 does not divide 12: a wrong answer at once.
    Control<numora::BoardTile>(w, "tile", 2)->click();
    QVERIFY(!Control<numora::BoardTile>(w, "tile", 2)->isEnabled());
    QCOMPARE(Control<numora::BoardTile>(w, "tile", 2)->palette().color(QPalette::Button),
             numora::QColourFromBgr(0xFFFFFF));
    Control<numora::BoardTile>(w, "tile", 5)->click();
    QCOMPARE(w->runState().judgeResult, numora::JudgeResult::kWrong);
    QCOMPARE(w->runState().runStart, start - 10.0f);
    QCOMPARE(env.Played(kNg), 1);
    QVERIFY(AllTilesOpen(w));
    QCOMPARE(PressedTiles(w), 0);
    QVERIFY(!Control<QFrame>(w, "hintPanel")->isHidden());
    QCOMPARE(VisibleSlots(w), (std::vector<int>{1, 10}));
    QCOMPARE(Control<QLabel>(w, "hintSlot", 1)->text(), QStringLiteral("1"));
    QCOMPARE(Control<QLabel>(w, "hintSlot", 10)->text(), QStringLiteral("12"));
    QCOMPARE(Control<QLabel>(w, "remainingLabel")->text(), QStringLiteral("10"));
    QCOMPARE(w->targetNumber(), 12);

    // The penalty shows at the next tick: 4 s of clock plus 10.
    Tick(env, w, 1.0);
    QCOMPARE(Control<QLabel>(w, "elapsedLabel")->text(), QStringLiteral("14"));
    QCOMPARE(Width(w, Control<QFrame>(w, "elapsedBar")),
             static_cast<int>(std::lround(14 * w->runState().timeBarScale)));

    // The next tile press hides the hints; "判定" before every divisor is pressed is wrong too.
    for (int n : {1, 2, 3, 4, 6}) Control<numora::BoardTile>(w, "tile", n)->click();
    QVERIFY(Control<QFrame>(w, "hintPanel")->isHidden());
    QCOMPARE(PressedTiles(w), 5);
    Control<QPushButton>(w, "judgeButton")->click();
    QCOMPARE(env.Played(kNg), 2);
    QCOMPARE(env.Played(kOk), 0);
    QVERIFY(AllTilesOpen(w));
    QCOMPARE(VisibleSlots(w), (std::vector<int>{1, 2, 9, 10}));
    Tick(env, w, 1.0);
    QCOMPARE(Control<QLabel>(w, "elapsedLabel")->text(), QStringLiteral("25"));

    // Right at last: a new problem, and the hints of the old one are gone.
    AnswerRight(w);
    QCOMPARE(w->runState().correctCount, 1);
    QCOMPARE(Control<QLabel>(w, "remainingLabel")->text(), QStringLiteral("9"));
    QVERIFY(w->targetNumber() != 12);
    QVERIFY(Control<QFrame>(w, "hintPanel")->isHidden());
    QVERIFY(VisibleSlots(w).empty());
    QCOMPARE(w->hintPairsShown(), 0);
  }

  void sixWrongAnswersOnOneProblem() {
    DrillEnv& env = *env_;
    env.random.script = {0.5 / 26};  // level 3, entry 0: target 12
    DrillWindow* w = Start(env, 3);
    QCOMPARE(w->targetNumber(), 12);
    const float start = w->runState().runStart;
    for (int i = 1; i <= 6; ++i) Control<QPushButton>(w, "judgeButton")->click();
    QCOMPARE(w->runState().runStart, start - 60.0f);
    QCOMPARE(env.Played(kNg), 6);
    QCOMPARE(w->hintPairsShown(), 6);
    // Five pairs of slots at most; the empty ones show nothing.
    QCOMPARE(VisibleSlots(w), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(Control<QLabel>(w, "hintSlot", 4)->text(), QString());
    Tick(env, w, 1.0);
    QCOMPARE(Control<QLabel>(w, "elapsedLabel")->text(), QStringLiteral("61"));
  }

  void sixPairTargetRevealsEveryPair() {
    DrillEnv& env = *env_;
    env.random.script = {25.5 / 26};  // level 3, last entry: target 60
    DrillWindow* w = Start(env, 3);
    QCOMPARE(w->targetNumber(), 60);
    QCOMPARE(w->twipRect(Control<QFrame>(w, "hintPanel")).width(), 1350 + 11 * 1050 + 600 + 150);
    const QRect panel = w->twipRect(Control<QFrame>(w, "hintPanel"));
    QVERIFY(panel.right() < 15360);
    QVERIFY(panel.bottom() < 1575);  // above the board
    const int expected[13] = {0, 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60};
    for (int i = 1; i <= 6; ++i) {
      Control<QPushButton>(w, "judgeButton")->click();
      QVERIFY(!Control<QLabel>(w, "hintSlot", i)->isHidden());
      QVERIFY(!Control<QLabel>(w, "hintSlot", 13 - i)->isHidden());
      QCOMPARE(VisibleSlots(w).size(), static_cast<std::size_t>(2 * i));
    }
    for (int k = 1; k <= 12; ++k) {
      QCOMPARE(Control<QLabel>(w, "hintSlot", k)->text(), QString::number(expected[k]));
      QVERIFY(w->twipRect(Control<QLabel>(w, "hintSlot", k)).right() < panel.width());
    }
    Control<QPushButton>(w, "judgeButton")->click();  // a seventh wrong answer reveals nothing more
    QCOMPARE(VisibleSlots(w).size(), std::size_t{12});

    // The next problem has ten slots again and a panel of ordinary width.
    AnswerRight(w);
    QCOMPARE(w->hints().slotCount, 10);
    QCOMPARE(w->twipRect(Control<QFrame>(w, "hintPanel")).width(), 1350 + 9 * 1050 + 600 + 150);
  }

  void timeOutAtFiveTimesTheMinimumTime() {
    DrillEnv& env = *env_;
    QPointer<DrillWindow> w = Start(env);
    const int target = w->targetNumber();
    for (int s = 1; s < 300; ++s) Tick(env, w, 1.0);
    QCOMPARE(w->runState().timedOut, false);
    QVERIFY(Control<QFrame>(w, "recordingCover")->isHidden());
    QVERIFY(Width(w, Control<QFrame>(w, "elapsedBar")) < Width(w, Control<QFrame>(w, "timeBar")));
    Tick(env, w, 1.0);
    QCOMPARE(w->runState().elapsedSeconds, 300);
    QCOMPARE(w->runState().timedOut, true);
    QCOMPARE(w->runState().recordedTime, numora::kTimeOutSeconds);
    QVERIFY(!w->runClockActive());
    QCOMPARE(Width(w, Control<QFrame>(w, "elapsedBar")), Width(w, Control<QFrame>(w, "timeBar")));
    QVERIFY(!Control<QFrame>(w, "recordingCover")->isHidden());
    QVERIFY(Control<QLabel>(w, "recordingLabel")->isHidden());
    QVERIFY(!Control<QLabel>(w, "timeOutLabel")->isHidden());
    QCOMPARE(Control<QLabel>(w, "timeOutLabel")->text(), QStringLiteral("時間切れ"));
    QCOMPARE(Control<QLabel>(w, "timeOutLabel")->palette().color(QPalette::WindowText),
             numora::QColourFromBgr(0x0000FF));
    const std::vector<numora::ResultRecord> records = env.Records();
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0].seconds, numora::kTimeOutSeconds);

    // Presses after the time-out change nothing, and the clock does not end the run twice.
    Control<numora::BoardTile>(w, "tile", 1)->click();
    Control<QPushButton>(w, "judgeButton")->click();
    w->showNextProblem();
    Tick(env, w, 1.0);
    QCOMPARE(w->targetNumber(), target);
    QCOMPARE(PressedTiles(w), 0);
    QCOMPARE(env.Played(kOk) + env.Played(kNg), 0);
    QCOMPARE(env.Records().size(), std::size_t{1});
    env.EndPause();
    auto* eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    QCOMPARE(Control<QLabel>(eval, "messageLabel")->text(), QStringLiteral("時間切れ"));
  }

  // The time limit is reached first; the final "判定" and another tick arrive in the pause after
  // the hand-off has begun. They are refused: one time-out record.
  void timeLimitFirstThenLastAnswerInTheSameSecond() {
    DrillEnv& env = *env_;
    QPointer<DrillWindow> w = Start(env);
    for (int i = 1; i <= 9; ++i) AnswerRight(w);
    for (int s = 1; s < 300; ++s) Tick(env, w, 1.0);
    const int target = w->targetNumber();
    for (int n = 1; n <= 100; ++n) {
      if (target % n == 0) Control<numora::BoardTile>(w, "tile", n)->click();
    }
    Tick(env, w, 1.0);
    QVERIFY(w->runState().runEnding);
    QCOMPARE(env.steps.Waiting(), std::size_t{1});  // the pause, not a wait inside the tick
    w->judgeAnswer();
    w->runClockTick();
    QCOMPARE(w->runState().correctCount, 9);
    QCOMPARE(w->runState().timedOut, true);
    QCOMPARE(w->runState().allAnswered, false);
    QCOMPARE(env.Played(kOk), 18);
    env.EndPause();
    const std::vector<numora::ResultRecord> records = env.Records();
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0].seconds, numora::kTimeOutSeconds);
  }

  // The pause at the end of a run is a step of the event loop: the tick that ends the run returns
  // at once, a click delivered by the event loop in the pause is refused, and the window lives on
  // until the pause's step has unloaded it and opened the evaluation, whose "もう一度" opens the
  // next run's window in the same way.
  void theEndOfRunPauseIsAStepOfTheEventLoop() {
    DrillEnv& env = *env_;
    QPointer<DrillWindow> w = Start(env);
    for (int i = 1; i <= 9; ++i) {
      AnswerRight(w);
    }
    for (int s = 1; s <= 300; ++s) {
      Tick(env, w, 1.0);
    }
    QVERIFY(w->runState().timedOut);
    QCOMPARE(env.Records().size(), std::size_t{1});
    QVERIFY(env.ctx.evaluation.isNull());
    // The last "判定", queued behind the limit tick, reaches the window in the pause.
    const int target = w->targetNumber();
    for (int n = 1; n <= 100; ++n) {
      if (target % n == 0) {
        Control<numora::BoardTile>(w, "tile", n)->click();
      }
    }
    QMetaObject::invokeMethod(Control<QPushButton>(w, "judgeButton"), &QPushButton::click,
                              Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(w->runState().allAnswered, false);
    QCOMPARE(w->runState().correctCount, 9);
    env.steps.Elapse(0.5);
    QVERIFY(!w.isNull() && w->isVisible());
    QVERIFY(env.ctx.evaluation.isNull());
    env.steps.Elapse(0.5);
    QPointer<EvaluationWindow> eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(!eval.isNull());
    QVERIFY(env.ctx.drill.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(w.isNull());

    eval->offerButtons();
    Control<QPushButton>(eval, "againButton")->click();  // "もう一度"
    QPointer<DrillWindow> again = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(!again.isNull());
    QVERIFY(!eval->isVisible());
    DrillEnv::FlushDeletes();
    QVERIFY(eval.isNull());
    QVERIFY(!again.isNull());
    QCOMPARE(again->runState().correctCount, 0);
    QVERIFY(again->runClockActive());
    QCOMPARE(env.Records().size(), std::size_t{1});
  }

  // Another program copy holds the results file when the run ends: the run is stored by a later
  // attempt, once the file is free, and the pause and the evaluation follow it.
  void aHeldResultsFileIsWrittenByALaterAttempt() {
    DrillEnv& env = *env_;
    numora::ResultsFile other;
    QVERIFY(numora::OpenResultsFile(env.state.installation, other).ok());
    QVERIFY(other.TryLock().ok());
    QPointer<DrillWindow> w = Start(env);
    for (int i = 1; i <= 10; ++i) {
      Tick(env, w, 4.0);
      AnswerRight(w);
    }
    QVERIFY(w->runState().runEnding);
    QVERIFY(env.Records().empty());
    QVERIFY(!Control<QFrame>(w, "recordingCover")->isHidden());
    // Tried again every few milliseconds while the lock is held; presses and ticks do nothing.
    env.steps.Elapse(2.0);
    QVERIFY(env.Records().empty());
    QVERIFY(env.ctx.waitWindow.isNull());
    w->runClockTick();
    Control<QPushButton>(w, "judgeButton")->click();
    other.Unlock();
    env.steps.Elapse(0.05);
    const std::vector<numora::ResultRecord> records = env.Records();
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0].seconds, 40);
    QVERIFY(env.host.messages.empty());
    QVERIFY(env.ctx.evaluation.isNull());
    env.EndPause();
    auto* eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    QCOMPARE(Control<QLabel>(eval, "timeLabel")->text(), QStringLiteral("今の成績：40秒"));
  }

  void countdownSquaresAtTheirThresholds() {
    DrillEnv& env = *env_;
    env.state.stats.bestTimeAll[1] = 50;
    env.state.stats.bestTime(1, DrillEnv::kPupil) = 70;
    DrillWindow* w = Start(env);
    auto hidden = [&] {
      std::vector<int> v;
      for (int i = 10; i <= 39; ++i) {
        if (Control<QFrame>(w, "countdownSquare", i)->isHidden()) v.push_back(i);
      }
      return v;
    };
    for (int s = 1; s <= 30; ++s) Tick(env, w, 1.0);
    QVERIFY(hidden().empty());
    Tick(env, w, 1.0);  // 31: the target time 40 is nine seconds ahead
    QCOMPARE(hidden(), std::vector<int>{30});
    for (int s = 32; s <= 40; ++s) Tick(env, w, 1.0);
    QCOMPARE(hidden().size(), std::size_t{10});
    Tick(env, w, 1.0);  // 41: the school's best, 50
    QCOMPARE(hidden().size(), std::size_t{11});
    QVERIFY(Control<QFrame>(w, "countdownSquare", 10)->isHidden());
    for (int s = 42; s <= 61; ++s) Tick(env, w, 1.0);  // 61: the pupil's best, 70
    QCOMPARE(hidden().size(), std::size_t{21});
    QVERIFY(Control<QFrame>(w, "countdownSquare", 20)->isHidden());
    QVERIFY(!Control<QFrame>(w, "countdownSquare", 21)->isHidden());
    for (int s = 62; s <= 100; ++s) Tick(env, w, 1.0);
    QCOMPARE(hidden().size(), std::size_t{30});
  }

  void noBestTimesLeaveGreenAndOliveSquaresVisible() {
    DrillEnv& env = *env_;
    DrillWindow* w = Start(env);
    QCOMPARE(env.state.stats.bestTimeAll[1], numora::kNoBestTime);
    for (int s = 1; s <= 120; ++s) Tick(env, w, 1.0);
    for (int i = 10; i <= 29; ++i) QVERIFY(!Control<QFrame>(w, "countdownSquare", i)->isHidden());
    for (int i = 30; i <= 39; ++i) QVERIFY(Control<QFrame>(w, "countdownSquare", i)->isHidden());
  }

  void levelWithoutTargetsReturnsToTheMenu() {
    DrillEnv& env = *env_;
    env.state.catalogue.levelNames[5] = "ﾚﾍﾞﾙ5";
    env.state.catalogue.levelIsTimed[5] = true;
    numora::StartDrill(env.ctx, 5);
    QVERIFY(env.ctx.drill.isNull());
    QCOMPARE(env.host.messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(env.host.messages[0]),
             QStringLiteral("注意|「ﾚﾍﾞﾙ5」には問題が用意されていません。\nメニューに戻ります。"));
    QVERIFY(!env.ctx.hub.isNull());
  }

  void levelWithoutMinimumTimeRunsWithoutALimit() {
    DrillEnv& env = *env_;
    env.state.catalogue.standards[1].minimumTime = 0;
    DrillWindow* w = Start(env);
    QCOMPARE(w->runState().timeLimit, 0);
    QCOMPARE(Width(w, Control<QFrame>(w, "minimumBar")), 0);
    QCOMPARE(Width(w, Control<QFrame>(w, "targetBar")), 0);
    Tick(env, w, 2000.0);
    QCOMPARE(Control<QLabel>(w, "elapsedLabel")->text(), QStringLiteral("2000"));
    QCOMPARE(Width(w, Control<QFrame>(w, "elapsedBar")), 0);
    QCOMPARE(w->runState().timedOut, false);
    QVERIFY(Control<QFrame>(w, "recordingCover")->isHidden());
    for (int i = 1; i <= 10; ++i) AnswerRight(w);
    QCOMPARE(w->runState().recordedTime, 2000);
    QCOMPARE(env.Records().size(), std::size_t{1});
  }

  void drillAreaClickFocusesTheJudgeButton() {
    DrillEnv& env = *env_;
    DrillWindow* w = Start(env);
    QVERIFY(w->focusWidget() != Control<QPushButton>(w, "judgeButton"));
    QTest::mouseClick(Control<QFrame>(w, "drillBoard"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(Control<QPushButton>(w, "judgeButton")));
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(DrillRunTest)
#include "drill_run_test.moc"
