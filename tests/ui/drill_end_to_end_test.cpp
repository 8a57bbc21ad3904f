// A run played by mouse from the drill start to the evaluation screen, through the real results
// file of a temporary installation, then once more with "もう一度" and back with "メニューへ".
// With NUMORA_SCREENSHOT_DIR set, the windows are saved there as pictures along the way.

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "core/platform/dates.h"
#include "core/records/results_store.h"
#include "core/records/sentinels.h"
#include "drill_test_env.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui_test_support.h"

using numora::DrillWindow;
using numora::EvaluationWindow;
using numora::testing::AnswerRightByMouse;
using numora::testing::Control;
using numora::testing::DrillEnv;
using numora::testing::Press;

namespace {

void Snap(QWidget* w, const char* name) {
  const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
  if (dir.isEmpty() || w == nullptr) return;
  w->resize(1024, 768);
  QDir().mkpath(dir);
  w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace

class DrillEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void runIsRecordedAndEvaluated() {
    DrillEnv env;
    env.state.catalogue.standards[2].targetTime = 120;
    env.state.catalogue.standards[2].minimumTime = 150;
    env.state.catalogue.standards[2].pointMultiplier = 1.5f;
    env.clock.Set(2026, 12, 10, 10, 15, 0);
    env.state.session.pupilStartTime = 10 * 3600;

    numora::StartDrill(env.ctx, 2);
    QPointer<DrillWindow> w = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(w != nullptr);
    Snap(w, "drill_start");

    // The first problem: one wrong tile, then right.
    env.clock.Advance(4.0);
    w->runClockTick();
    int wrong = 2;
    while (w->targetNumber() % wrong == 0) ++wrong;
    Press(Control<numora::BoardTile>(w, "tile", 2));
    Press(Control<numora::BoardTile>(w, "tile", wrong));
    QCOMPARE(env.Played("/snd/ng.wav"), 1);
    QVERIFY(!Control<QFrame>(w, "hintPanel")->isHidden());
    env.clock.Advance(1.0);
    w->runClockTick();
    QCOMPARE(Control<QLabel>(w, "elapsedLabel")->text(), QStringLiteral("15"));
    Snap(w, "drill_wrong_answer");

    for (int problem = 1; problem <= 10; ++problem) {
      env.clock.Advance(6.0);
      w->runClockTick();
      AnswerRightByMouse(w);
    }
    const int32_t expected = 15 + 60;
    QCOMPARE(w->runState().recordedTime, expected);
    // The cover stays for the pause after the run is recorded.
    QVERIFY(!Control<QFrame>(w, "recordingCover")->isHidden());
    Snap(w, "drill_cover");
    env.EndPause();
    QVERIFY(!w->isVisible());

    std::vector<numora::ResultRecord> records = env.Records();
    QCOMPARE(records.size(), std::size_t{1});
    const numora::ResultRecord& r = records[0];
    QCOMPARE(r.pupilNumber, int16_t{DrillEnv::kPupil});
    QCOMPARE(r.level, int16_t{2});
    QCOMPARE(r.seconds, expected);
    QCOMPARE(numora::TextFieldToUtf8(r.schoolCode), std::string("12345"));
    QCOMPARE(r.runDate, numora::MakeDate(2026, 12, 10));
    QCOMPARE(env.state.stats.bestTime(2, DrillEnv::kPupil), expected);
    QCOMPARE(env.state.stats.bestTimeAll[2], expected);

    auto* eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    DrillEnv::FlushDeletes();
    QVERIFY(w.isNull());
    // 75 s against 120: Int((45 / 120)³ × 50 + 5) = 7, × 1.5 → 10.
    QCOMPARE(Control<QLabel>(eval, "pointsLabel")->text(),
             QStringLiteral("獲得ポイント：7点×1.5→10点"));
    QCOMPARE(Control<QLabel>(eval, "timeLabel")->text(), QStringLiteral("今の成績：75秒"));
    QCOMPARE(Control<QLabel>(eval, "messageLabel")->text(),
             QStringLiteral("！！！最高新記録！！！"));
    QCOMPARE(Control<QLabel>(eval, "levelRunsLabel")->text(),
             QStringLiteral(" (このレベル　1回目)"));
    QCOMPARE(Control<QLabel>(eval, "todayRunsLabel")->text(), QStringLiteral("（1回目)"));
    QCOMPARE(env.Played("/snd/最高1.wav"), 1);
    eval->offerButtons();
    Snap(eval, "evaluation");

    // Once more on the same level, then a time-out, then back to the menu.
    Press(Control<QPushButton>(eval, "againButton"));
    QPointer<DrillWindow> again = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(again != nullptr);
    QCOMPARE(Control<QLabel>(again, "levelRunNumberLabel")->text(), QStringLiteral("2"));
    for (int s = 1; s <= 750; ++s) {
      env.clock.Advance(1.0);
      again->runClockTick();
    }
    QCOMPARE(again->runState().timedOut, true);
    Snap(again, "drill_cover_timeout");
    env.EndPause();
    records = env.Records();
    QCOMPARE(records.size(), std::size_t{2});
    QCOMPARE(records[1].seconds, numora::kTimeOutSeconds);
    auto* eval2 = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval2 != nullptr && eval2 != eval);
    QCOMPARE(Control<QLabel>(eval2, "timeLabel")->text(), QStringLiteral("記録なし"));
    Snap(eval2, "evaluation_timeout");
    eval2->offerButtons();
    Press(Control<QPushButton>(eval2, "menuButton"));
    QVERIFY(!env.ctx.hub.isNull());
  }

  // The results file cannot take the run (here a folder stands in its place, as a file locked
  // away or a full disk would refuse it): the pupil is told with the run's figures, and the
  // evaluation says the run was not stored, with no points, best-time message or sound.
  void runThatCouldNotBeStoredIsNotCelebrated() {
    DrillEnv env;
    env.clock.Set(2026, 12, 10, 10, 15, 0);
    env.state.session.pupilStartTime = 10 * 3600;
    const QString results = QString::fromStdString(numora::ResultsFilePath(env.state.installation));
    QFile::remove(results);
    QVERIFY(QDir().mkpath(results));

    numora::StartDrill(env.ctx, 2);
    QPointer<DrillWindow> w = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(w != nullptr);
    for (int problem = 1; problem <= 10; ++problem) {
      env.clock.Advance(3.0);
      w->runClockTick();
      AnswerRightByMouse(w);
    }
    QCOMPARE(w->runState().recordedTime, 30);
    env.EndPause();
    bool told = false;
    for (const std::string& m : env.host.messages) {
      told = told || m.find("成績を記録できませんでした") != std::string::npos;
    }
    QVERIFY(told);
    QCOMPARE(env.state.stats.bestTimeAll[2] == 30, false);

    auto* eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    QCOMPARE(Control<QLabel>(eval, "messageLabel")->text(),
             QStringLiteral("この成績は記録されませんでした"));
    QCOMPARE(Control<QLabel>(eval, "pointsLabel")->text(),
             QStringLiteral("獲得ポイント：なし（記録されていません）"));
    QCOMPARE(Control<QLabel>(eval, "timeLabel")->text(), QStringLiteral("今の成績：30秒"));
    QCOMPARE(env.Played("/snd/最高1.wav"), 0);
    QCOMPARE(env.Played("/snd/self.wav"), 0);
    Snap(eval, "evaluation_not_stored");
  }
};

QTEST_MAIN(DrillEndToEndTest)
#include "drill_end_to_end_test.moc"
