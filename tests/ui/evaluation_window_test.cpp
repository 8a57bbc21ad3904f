// The evaluation window after a recorded run: its lines, the message and sound of the run, the
// clear line and goal panel, the buttons offered half a second later, and where they lead.

#include "ui/drill/evaluation_window.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "core/records/sentinels.h"
#include "drill_test_env.h"
#include "support/held_results_file.h"
#include "ui/drill/drill_window.h"
#include "ui_test_support.h"

using numora::EvaluationWindow;
using numora::testing::Control;
using numora::testing::DrillEnv;

namespace {

// Appends runs of the pupil dated today and sets up the run that has just been recorded.
void Runs(DrillEnv& env, int level, const QList<int>& seconds) {
  // Each time becomes its own record. A failing QVERIFY returns only from this helper, so the
  // failure is recorded but the calling test function carries on.
  for (int s : seconds) {
    QVERIFY(numora::AppendRunRecord(env.state.installation, env.services, DrillEnv::kPupil,
                                    static_cast<int16_t>(level), s));
  }
}

// The recording the window gets by default: the run was stored and has no best or earlier-clear
// flags, since the other fields keep their defaults.
numora::RunRecording Stored() {
  numora::RunRecording r;
  r.stored = true;
  return r;
}

// The evaluation of a run of the pupil on the level, with its time.
EvaluationWindow* Show(DrillEnv& env, const numora::FinishedRun& run,
                       const numora::RunRecording& recording = Stored()) {
  // The window is reached through the context's evaluation pointer. qobject_cast gives nullptr if
  // that pointer is empty or holds another kind of window, which lets callers check it with
  // QVERIFY.
  numora::ShowEvaluation(env.ctx, run, recording);
  return qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
}

// The aggregate's fields go in this order: pupil, level, time, timed-out. The pupil is always the
// environment's test pupil.
numora::FinishedRun Run(int level, int32_t t, bool timedOut = false) {
  return {DrillEnv::kPupil, level, t, timedOut};
}

// With NUMORA_SCREENSHOT_DIR set, saves the window there as a picture.
void Snap(QWidget* w, const QString& name) {
  // Pictures are optional, so without the variable this returns before resizing the window or
  // touching the disk.
  const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  // The fixed size gives every saved picture the same dimensions. mkpath also creates any missing
  // parent folders.
  w->resize(1024, 768);
  QDir().mkpath(dir);
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Turns the fake sound player's std::string paths into a QStringList, so QCOMPARE can show both
// lists in order when they differ.
QStringList Played(const DrillEnv& env) {
  QStringList list;
  for (const auto& p : env.sound.played) list << QString::fromStdString(p);
  return list;
}

}  // namespace

class EvaluationWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A fresh environment for every test function and every data row, so runs appended by one case
  // never count toward the next.
  void init() { env_ = std::make_unique<DrillEnv>(); }
  void cleanup() { env_.reset(); }

  // Each row sets up the earlier runs on a level, the run just finished and its recording flags,
  // then gives what the window shows at once and after the button delay.
  void messageSoundAndButtons_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("earlier");  // earlier runs today on the level
    QTest::addColumn<int>("t");
    // 1 timed out, 2 level best, 4 personal best, 8 cleared before, 16 not stored
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("overPracticeCount");
    QTest::addColumn<bool>("clearCount9999");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");  // empty: no message line
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("goalPanel");
    QTest::addColumn<QString>("clearLineAfter");  // empty: hidden after the delay
    QTest::addColumn<bool>("retry");

    const QString none;
    const QString clear = QStringLiteral("このレベルクリア");
    // A timed-out run earns zero points, shows the no-record text and plays nothing. Retry is
    // still offered.
    QTest::newRow("time-out") << 1 << QList<int>{} << numora::kTimeOutSeconds << 1 << 0 << false
                              << "獲得ポイント：0点×1→0点"
                              << "記録なし"
                              << "時間切れ" << QStringList{} << false << false << none << true;
    // Flags 6 = 2 | 4, so the run is both the level best and the personal best. Only the
    // level-best sound plays, not the personal-best one as well.
    QTest::newRow("level and personal best")
        << 1 << QList<int>{} << 20 << 6 << 0 << false << "獲得ポイント：11点×1→11点"
        << "今の成績：20秒"
        << "！！！最高新記録！！！" << QStringList{"/snd/最高1.wav"} << false << false << none
        << true;
    QTest::newRow("personal best")
        << 1 << QList<int>{} << 50 << 4 << 0 << false << "獲得ポイント：4点×1→4点"
        << "今の成績：50秒"
        << "新記録おめでとう" << QStringList{"/snd/self.wav"} << false << false << none << true;
    // 60 and 61 seconds earn the same points on level 1. At 60 the sound plays; at 61 it does not,
    // which pins the boundary.
    QTest::newRow("at the minimum time")
        << 1 << QList<int>{} << 60 << 0 << 0 << false << "獲得ポイント：4点×1→4点"
        << "今の成績：60秒" << none << QStringList{"/snd/fail.wav"} << false << false << none
        << true;
    QTest::newRow("over the minimum time")
        << 1 << QList<int>{} << 61 << 0 << 0 << false << "獲得ポイント：4点×1→4点"
        << "今の成績：61秒" << none << QStringList{} << false << false << none << true;
    // Level 4 with two earlier 20-second runs: this third stored run clears the goal. The two
    // sounds are compared in the order they are played.
    QTest::newRow("goal cleared for the first time")
        << 4 << QList<int>{20, 20} << 20 << 0 << 0 << false << "獲得ポイント：11点×1→11点"
        << "今の成績：20秒" << none << QStringList{"/snd/fail.wav", "/snd/合格.wav"} << true << true
        << clear << true;
    // Flag 8 (cleared before) drops the clearing sound but still shows the clear line and the goal
    // panel.
    QTest::newRow("goal cleared again")
        << 4 << QList<int>{20, 20} << 20 << 8 << 0 << false << "獲得ポイント：11点×1→11点"
        << "今の成績：20秒" << none << QStringList{"/snd/fail.wav"} << true << true << clear
        << true;
    // Only the goal panel depends on the clear count at index 9. The clear line and both sounds
    // are the same as in the first-clear row.
    QTest::newRow("goal panel suppressed by a 9999 clear count")
        << 4 << QList<int>{20, 20} << 20 << 0 << 0 << true << "獲得ポイント：11点×1→11点"
        << "今の成績：20秒" << none << QStringList{"/snd/fail.wav", "/snd/合格.wav"} << true
        << false << clear << true;
    // Level 2 with a limit of 3 and three runs today: after the delay, the clear line is replaced
    // by the next-level text and no retry is offered.
    QTest::newRow("cleared level 2 practised too much")
        << 2 << QList<int>{20, 20} << 20 << 8 << 3 << false << "獲得ポイント：11点×1→11点"
        << "今の成績：20秒" << none << QStringList{"/snd/fail.wav"} << true << false
        << "次のレベルへ進みましょう" << false;
    // A run that could not be stored (the disk full, the file locked away) is not celebrated.
    const QString unstoredPoints = QStringLiteral("獲得ポイント：なし（記録されていません）");
    // Flags 22 = 2 | 4 | 16: the best flags are set, but because the run was not stored the points
    // line and message say so and no sound plays.
    const QString unstored = QStringLiteral("この成績は記録されませんでした");
    // Flags 22 = 2 | 4 | 16: the best flags are set, but because the run was not stored the points
    // line and message say so and no sound plays.
    QTest::newRow("not stored, would be both bests")
        << 1 << QList<int>{} << 20 << (2 | 4 | 16) << 0 << false << unstoredPoints
        << "今の成績：20秒" << unstored << QStringList{} << false << false << none << true;
    QTest::newRow("not stored, at the minimum time")
        << 1 << QList<int>{50} << 60 << 16 << 0 << false << unstoredPoints << "今の成績：60秒"
        << unstored << QStringList{} << false << false << none << true;
    // The unstored run is not appended, so the clear comes from the three earlier stored runs. The
    // clear line and goal panel show, but no sound plays.
    QTest::newRow("not stored, goal cleared by the stored runs")
        << 4 << QList<int>{20, 20, 20} << 20 << 16 << 0 << false << unstoredPoints
        << "今の成績：20秒" << unstored << QStringList{} << true << true << clear << true;
    // Same over-practice limit as the level 2 row, but on level 4 the clear line is only hidden
    // after the delay and retry stays offered.
    QTest::newRow("cleared goal practised too much")
        << 4 << QList<int>{20, 20} << 20 << 8 << 3 << false << "獲得ポイント：11点×1→11点"
        << "今の成績：20秒" << none << QStringList{"/snd/fail.wav"} << true << true << none << true;
  }

  void messageSoundAndButtons() {
    QFETCH(int, level);
    QFETCH(QList<int>, earlier);
    QFETCH(int, t);
    QFETCH(int, flags);
    QFETCH(int, overPracticeCount);
    QFETCH(bool, clearCount9999);
    QFETCH(QString, points);
    QFETCH(QString, time);
    QFETCH(QString, message);
    QFETCH(QStringList, sounds);
    QFETCH(bool, cleared);
    QFETCH(bool, goalPanel);
    QFETCH(QString, clearLineAfter);
    QFETCH(bool, retry);

    DrillEnv& env = *env_;
    // Set before the window is shown, so the row's limit is what the evaluation reads.
    env.state.catalogue.standards[static_cast<std::size_t>(level)].overPracticeCount =
        overPracticeCount;
    if (clearCount9999) env.state.catalogue.standards[9].clearCount = 9999;
    // Earlier runs go in first, so the run under test comes after them among today's records.
    Runs(env, level, earlier);
    numora::RunRecording recording;
    recording.stored = (flags & 16) == 0;
    // Only a stored run is written to the records. An unstored row leaves just the earlier runs
    // for counts and clears.
    if (recording.stored) Runs(env, level, {t});
    recording.newLevelBest = (flags & 2) != 0;
    recording.newPersonalBest = (flags & 4) != 0;
    recording.clearedBefore = (flags & 8) != 0;

    // Bit 1 marks the run as timed out. The recording is passed explicitly, replacing the default
    // Stored().
    EvaluationWindow* w = Show(env, Run(level, t, (flags & 1) != 0), recording);
    QVERIFY(w != nullptr);
    QCOMPARE(w->windowTitle(), QStringLiteral("終了"));
    QCOMPARE(Control<QLabel>(w, "pointsLabel")->text(), points);
    QCOMPARE(Control<QLabel>(w, "timeLabel")->text(), time);
    // Checks visibility against whether the row expects a message; the text is compared only when
    // one is expected.
    QCOMPARE(!Control<QLabel>(w, "messageLabel")->isHidden(), !message.isEmpty());
    if (!message.isEmpty()) QCOMPARE(Control<QLabel>(w, "messageLabel")->text(), message);
    QCOMPARE(Played(env), sounds);
    QCOMPARE(!Control<QLabel>(w, "levelClearLabel")->isHidden(), cleared);
    if (cleared)
      QCOMPARE(Control<QLabel>(w, "levelClearLabel")->text(), QStringLiteral("このレベルクリア"));
    QCOMPARE(!Control<QFrame>(w, "goalPanel")->isHidden(), goalPanel);
    // The goal text is checked in every row, including rows where the panel is hidden.
    QCOMPARE(Control<QLabel>(w, "goalLabel")->text(),
             QStringLiteral("目標レベルクリア。おめでとう！"));
    // Before the delay, neither button is shown in any row.
    QVERIFY(Control<QPushButton>(w, "menuButton")->isHidden());
    QVERIFY(Control<QPushButton>(w, "againButton")->isHidden());
    Snap(w, QStringLiteral("evaluation_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    // The buttons come from a single 500 ms timer started when the window is shown.
    QVERIFY(Control<QTimer>(w, "buttonsTimer")->isActive());
    QCOMPARE(Control<QTimer>(w, "buttonsTimer")->interval(), 500);

    // Called directly instead of waiting for the timer, so the second half of the test runs
    // without an event loop.
    w->offerButtons();
    // Offering the buttons stops the timer and hides the goal panel in every row, then gives focus
    // to the menu button.
    QVERIFY(!Control<QTimer>(w, "buttonsTimer")->isActive());
    QVERIFY(Control<QFrame>(w, "goalPanel")->isHidden());
    QVERIFY(!Control<QPushButton>(w, "menuButton")->isHidden());
    QCOMPARE(Control<QPushButton>(w, "menuButton")->text(), QStringLiteral("メニューへ"));
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(Control<QPushButton>(w, "menuButton")));
    // What remains of the clear line after the delay: hidden, the clear text, or the next-level
    // text.
    QCOMPARE(!Control<QLabel>(w, "levelClearLabel")->isHidden(), !clearLineAfter.isEmpty());
    if (!clearLineAfter.isEmpty())
      QCOMPARE(Control<QLabel>(w, "levelClearLabel")->text(), clearLineAfter);
    // The again button keeps its text even when it stays hidden.
    QCOMPARE(!Control<QPushButton>(w, "againButton")->isHidden(), retry);
    QCOMPARE(Control<QPushButton>(w, "againButton")->text(), QStringLiteral("もう一度"));
    Snap(w, QStringLiteral("evaluation_%1_buttons").arg(QTest::currentDataTag()).replace(' ', '_'));
  }

  void linesAndTodaysCounts() {
    DrillEnv& env = *env_;
    // With a multiplier of 1.5, the 11 base points of a 20-second run give 16.5. The expected text
    // shows 16, so the fraction is dropped.
    env.state.catalogue.standards[1].pointMultiplier = 1.5f;
    // The time-out between the 47 and 48 runs is not counted in the expected level count.
    Runs(env, 1, {47, numora::kTimeOutSeconds, 48});
    Runs(env, 2, {30});
    Runs(env, 1, {20});
    // A stale cell value. The expected today count of 4 matches the four non-time-out runs today
    // (three on level 1, one on level 2), not this 2 plus one.
    env.state.stats.Cell(1, DrillEnv::kPupil).todayRuns = 2;  // as last rebuilt, before this run
    EvaluationWindow* w = Show(env, Run(1, 20));
    QCOMPARE(Control<QLabel>(w, "titleLabel")->text(), QStringLiteral("ヌモラ"));
    QCOMPARE(Control<QLabel>(w, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ1"));
    QCOMPARE(Control<QLabel>(w, "pupilNameLabel")->text(), QStringLiteral("山田　花子"));
    QCOMPARE(Control<QLabel>(w, "pointsLabel")->text(),
             QStringLiteral("獲得ポイント：11点×1.5→16点"));
    // Third run on this level: 47, 48 and the 20 just recorded.
    QCOMPARE(Control<QLabel>(w, "levelRunsLabel")->text(), QStringLiteral(" (このレベル　3回目)"));
    QCOMPARE(Control<QLabel>(w, "todayRunsLabel")->text(), QStringLiteral("（4回目)"));
  }

  // While another program copy holds the results file the statistics rebuild is tried again once
  // a second: nothing is shown, no sound played and no button offered before the run is in the
  // statistics.
  void resultsWaitForAHeldFile() {
    DrillEnv& env = *env_;
    // The run is on file before the lock is taken, so it is ready once the rebuild gets through.
    Runs(env, 1, {20});
    auto held = std::make_unique<numora::testing::HeldResultsFile>(env.state);
    QVERIFY(held->held());
    // The window exists but is still empty. No sound has played and the button timer has not
    // started.
    EvaluationWindow* w = Show(env, Run(1, 20));
    QVERIFY(Control<QLabel>(w, "timeLabel")->text().isEmpty());
    QVERIFY(env.sound.played.empty());
    QVERIFY(!Control<QTimer>(w, "buttonsTimer")->isActive());
    // Two seconds of retries while the file is still held change nothing.
    env.steps.Elapse(2.0);
    QVERIFY(Control<QLabel>(w, "timeLabel")->text().isEmpty());
    held.reset();
    // One more second after the release gives a successful retry. Then the lines, the sound and
    // the button timer all appear together.
    env.steps.Elapse(1.0);
    QCOMPARE(Control<QLabel>(w, "timeLabel")->text(), QStringLiteral("今の成績：20秒"));
    QCOMPARE(Control<QLabel>(w, "levelRunsLabel")->text(), QStringLiteral(" (このレベル　1回目)"));
    // As in the data rows, a stored 20-second level 1 run with no best flag plays this single
    // sound.
    QCOMPARE(Played(env), QStringList{"/snd/fail.wav"});
    QVERIFY(Control<QTimer>(w, "buttonsTimer")->isActive());
    // No message reached the host, so waiting on the held file raises no error dialog.
    QVERIFY(env.host.messages.empty());
  }

  void menuButtonShowsTheHub() {
    DrillEnv& env = *env_;
    Runs(env, 1, {50});
    // QPointer becomes null once the window is deleted, so the test can see the window unload.
    QPointer<EvaluationWindow> w = Show(env, Run(1, 50));
    w->offerButtons();
    QTest::mouseClick(Control<QPushButton>(w, "menuButton"), Qt::LeftButton);
    // After the click the menu button is disabled, the hub exists and the evaluation window is
    // hidden.
    QVERIFY(!Control<QPushButton>(w, "menuButton")->isEnabled());
    QVERIFY(!env.ctx.hub.isNull());
    QVERIFY(!w->isVisible());
    // Runs pending deferred deletions. The evaluation window is gone only after this.
    DrillEnv::FlushDeletes();
    QVERIFY(w.isNull());
  }

  void againButtonStartsTheSameLevel() {
    DrillEnv& env = *env_;
    // A stored level 2 run, so the new drill can be checked for the same level.
    Runs(env, 2, {50});
    QPointer<EvaluationWindow> w = Show(env, Run(2, 50));
    w->offerButtons();
    QTest::mouseClick(Control<QPushButton>(w, "againButton"), Qt::LeftButton);
    QVERIFY(!Control<QPushButton>(w, "menuButton")->isEnabled());
    QVERIFY(!w->isVisible());
    // The again button puts a new drill window in the context.
    auto* drill = qobject_cast<numora::DrillWindow*>(env.ctx.drill.data());
    QVERIFY(drill != nullptr);
    QCOMPARE(Control<QLabel>(drill, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ2"));
    // The new drill starts from a clean run state with no answers, and its run clock is already
    // going.
    QCOMPARE(drill->runState().allAnswered, false);
    QCOMPARE(drill->runState().runEnding, false);
    QCOMPARE(drill->runState().correctCount, 0);
    QVERIFY(drill->runClockActive());
    QVERIFY(env.ctx.waitWindow.isNull());  // the new run's set-up unloads the wait window
  }

 private:
  // Owned per test function: created in init and dropped in cleanup.
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(EvaluationWindowTest)
#include "evaluation_window_test.moc"
