// What a new pupil does that the program must take calmly: a double-click on a tile, Enter or
// Space on the focused button of every screen, two digit keys queued on the hub, the hub's view
// and list buttons checked by an assistive tool; and what the pupil must get to see: the drill's
// end cover around the small wait window, the goal panel while "合格.wav" plays.

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "drill_test_env.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui/hub/hub_window.h"
#include "ui/roster/name_selection_window.h"
#include "ui/roster/version_window.h"
#include "ui/startup/wait_window.h"
#include "ui_test_support.h"

using numora::DrillWindow;
using numora::EvaluationWindow;
using numora::HubWindow;
using numora::NameSelectionWindow;
using numora::testing::AnswerRightByMouse;
using numora::testing::Control;
using numora::testing::DrillEnv;
using numora::testing::Press;

namespace {

DrillWindow* StartDrill(DrillEnv& env) {
  numora::StartDrill(env.ctx, 1);
  return qobject_cast<DrillWindow*>(env.ctx.drill.data());
}

HubWindow* ShowHub(DrillEnv& env) {
  numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
  return qobject_cast<HubWindow*>(env.ctx.hub.data());
}

// The drill windows that are open (an unloaded one is hidden until it is deleted).
int OpenDrills() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<DrillWindow*>(w) != nullptr && w->isVisible()) {
      ++n;
    }
  }
  return n;
}

// A tile of the drill's current target that is no divisor of it.
int WrongTile(const DrillWindow* w) {
  for (int n = 2; n <= 100; ++n) {
    if (w->targetNumber() % n != 0) {
      return n;
    }
  }
  return 0;
}

// A key typed as the keyboard gives it: to the widget with the focus.
void Type(QWidget* window, Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr && focus->window() == window ? focus : window, key);
}

void Toggle(QWidget* button) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
  QVERIFY(iface != nullptr && iface->actionInterface() != nullptr);
  QVERIFY(
      iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// A sound output that runs a check when a given file starts to play.
class WatchingSound : public numora::RecordingSound {
 public:
  numora::Result<void> PlayWait(const std::string& path) override {
    if (onPlay) onPlay(path);
    return RecordingSound::PlayWait(path);
  }
  std::function<void(const std::string&)> onPlay;
};

}  // namespace

class PupilInputTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { env_ = std::make_unique<DrillEnv>(); }
  void cleanup() {
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  // The second press of a double-click on a wrong tile does nothing: one wrong answer (ten
  // seconds, one hint pair, one cue). The events come as the windowing system delivers a
  // double-click to a widget: press, release, double-click, release.
  void doubleClickOnAWrongTileIsOneWrongAnswer() {
    DrillEnv& env = *env_;
    DrillWindow* w = StartDrill(env);
    QVERIFY(w != nullptr);
    const float start = w->runState().runStart;
    numora::BoardTile* tile = Control<numora::BoardTile>(w, "tile", WrongTile(w));
    const QPointF at(tile->rect().center());
    const QPointF global = tile->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent releaseAgain(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                             Qt::NoModifier);
    QApplication::sendEvent(tile, &press);
    QApplication::sendEvent(tile, &release);
    QApplication::sendEvent(tile, &twice);
    QApplication::sendEvent(tile, &releaseAgain);
    QCOMPARE(w->hintPairsShown(), 1);
    QCOMPARE(w->runState().runStart, start - 10.0f);
    QCOMPARE(env.Played("/snd/ng.wav"), 1);
    // A later single click on a wrong tile is a wrong answer again.
    Press(tile);
    QCOMPARE(w->hintPairsShown(), 2);
    QCOMPARE(env.Played("/snd/ng.wav"), 2);
  }

  // In the drill the focus moves to 判定 after a tile press: Enter judges, and so does Space.
  void enterAndSpaceJudgeInTheDrill() {
    DrillEnv& env = *env_;
    DrillWindow* w = StartDrill(env);
    QVERIFY(QTest::qWaitForWindowActive(w));
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    int solved = 0;
    for (Qt::Key key : keys) {
      const int target = w->targetNumber();
      for (int n = 1; n <= 100; ++n) {
        if (target % n == 0) Press(Control<numora::BoardTile>(w, "tile", n));
      }
      QCOMPARE(QApplication::focusWidget(),
               static_cast<QWidget*>(Control<QPushButton>(w, "judgeButton")));
      Type(w, key);
      ++solved;
      QCOMPARE(w->runState().correctCount, solved);
    }
    // Enter on 判定 before every divisor is pressed is a wrong answer, as a click is.
    Press(Control<numora::BoardTile>(w, "tile", 1));
    Type(w, Qt::Key_Return);
    QCOMPARE(w->hintPairsShown(), 1);
  }

  // The evaluation gives メニューへ the focus; Enter (or Space) takes the pupil to the hub.
  void enterAndSpacePressTheEvaluationsFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void enterAndSpacePressTheEvaluationsFocusedButton() {
    QFETCH(int, key);
    DrillEnv& env = *env_;
    numora::RunRecording stored;
    stored.stored = true;
    numora::ShowEvaluation(env.ctx, numora::FinishedRun{DrillEnv::kPupil, 1, 50, false}, stored);
    auto* w = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(w != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->offerButtons();
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(Control<QPushButton>(w, "menuButton")));
    Type(w, static_cast<Qt::Key>(key));
    QVERIFY(!env.ctx.hub.isNull());
  }

  // On the hub a focused start button starts its level with Enter or Space (and the hub's own
  // shortcut keys still work beside them).
  void enterAndSpacePressTheHubsFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void enterAndSpacePressTheHubsFocusedButton() {
    QFETCH(int, key);
    DrillEnv& env = *env_;
    HubWindow* hub = ShowHub(env);
    QVERIFY(QTest::qWaitForWindowActive(hub));
    Control<QPushButton>(hub, "startButton", 3)->setFocus();
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(Control<QPushButton>(hub, "startButton", 3)));
    Type(hub, static_cast<Qt::Key>(key));
    QVERIFY(!env.ctx.drill.isNull());
    QCOMPARE(Control<QLabel>(env.ctx.drill, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ3"));
  }

  // On the name selection screen Enter on the focused O.K. confirms the chosen name; in the
  // version box Enter on O.K. closes it.
  void enterPressesTheFocusedButtonOnTheSelectionScreenAndVersionBox() {
    DrillEnv& env = *env_;
    env.state.installation.dataRootFolder = env.state.installation.dataFolder;
    env.state.installation.schoolYearStartMonth = 4;
    QVERIFY(numora::WriteWholeFile(env.state.installation.dataRootFolder + "新名簿.txt",
                                   numora::Utf8ToCp932("3,2019,0,0,山田　花子,0,,\r\n")));
    env.clock.Set(2026, 12, 10, 10, 0, 0);
    numora::ShowNameSelection(env.ctx);
    auto* w = qobject_cast<NameSelectionWindow*>(env.ctx.nameSelection.data());
    QVERIFY(w != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(w));

    QLabel* titleLabel = Control<QLabel>(w, "titleLabel");
    QTest::mouseClick(titleLabel, Qt::LeftButton, {}, titleLabel->rect().center());
    auto* box = w->findChild<numora::VersionWindow*>();
    QVERIFY(box != nullptr);
    QVERIFY(box->isVisible());
    Control<QPushButton>(box, "okButton")->setFocus();
    QTest::keyClick(Control<QPushButton>(box, "okButton"), Qt::Key_Return);
    QVERIFY(!box->isVisible());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    QListWidget* names = Control<QListWidget>(w, "nameList");
    int row = -1;
    for (int k = 0; k < names->count(); ++k) {
      if (names->item(k)->text().contains(QStringLiteral("山田"))) row = k;
    }
    QVERIFY(row >= 0);
    names->setCurrentRow(row);
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      names->visualItemRect(names->item(row)).center());
    Control<QPushButton>(w, "okButton")->setFocus();
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(Control<QPushButton>(w, "okButton")));
    Type(w, Qt::Key_Return);
    QTRY_VERIFY(!env.ctx.hub.isNull());
    QCOMPARE(env.state.session.currentPupil, int16_t{3});
  }

  // Two digit keys queued on the hub (typed faster than the hub gives way to the drill) start one
  // drill; a drill start while a drill is open is refused and leaves the run alone.
  void twoQueuedDigitKeysStartOneDrill() {
    DrillEnv& env = *env_;
    HubWindow* hub = ShowHub(env);
    QVERIFY(QTest::qWaitForWindowActive(hub));
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : hub;
    for (const char* digit : {"1", "2"}) {
      QCoreApplication::postEvent(
          target, new QKeyEvent(QEvent::KeyPress, Qt::Key_1 + (digit[0] - '1'), Qt::NoModifier,
                                QString::fromLatin1(digit)));
    }
    QCoreApplication::processEvents();
    QCOMPARE(OpenDrills(), 1);
    auto* drill = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(drill != nullptr);
    QCOMPARE(Control<QLabel>(drill, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ1"));

    AnswerRightByMouse(drill);
    QCOMPARE(drill->runState().correctCount, 1);
    QVERIFY(!numora::StartDrill(env.ctx, 2));
    QCOMPARE(drill->runState().correctCount, 1);
    QVERIFY(env.ctx.drill == drill);
    QCOMPARE(OpenDrills(), 1);
  }

  // The view and list buttons rebuild the lists whatever checks them: a click, the program, or an
  // assistive tool's toggle action; each change rebuilds once.
  void hubViewAndListButtonsReactToBecomingChecked() {
    DrillEnv& env = *env_;
    HubWindow* hub = ShowHub(env);
    const int levels = 4;
    QVERIFY(hub->viewState().listView() == numora::HubListView::kPoints);

    int builds = hub->listBuilds();
    Toggle(Control<QRadioButton>(hub, "listButton",
                                 numora::HubListButton::kToday));  // today's points ranking
    QVERIFY(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kToday)->isChecked());
    QCOMPARE(hub->listBuilds(), builds + levels);
    QVERIFY(hub->viewState().ranking() == numora::HubRanking::kToday);
    QCOMPARE(Control<QLabel>(hub, "listTitleLabel")->text(),
             QStringLiteral("獲得ポイント（今日の順位）"));

    Toggle(Control<QRadioButton>(
        hub, "viewButton",
        numora::HubViewKind::kTime));  // time view: the best-time rankings of the chosen list
    QVERIFY(Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime)->isChecked());
    QVERIFY(hub->viewState().listView() == numora::HubListView::kTime);
    QCOMPARE(Control<QLabel>(hub, "listTitleLabel")->text(), QStringLiteral("本日の成績"));

    builds = hub->listBuilds();
    Press(Control<QRadioButton>(
        hub, "listButton", numora::HubListButton::kRanking));  // a click: once, not once per signal
    QCOMPARE(hub->listBuilds(), builds + levels);
    QCOMPARE(Control<QLabel>(hub, "listTitleLabel")->text(), QStringLiteral("ベスト成績"));

    builds = hub->listBuilds();
    Press(Control<QRadioButton>(
        hub, "listButton",
        numora::HubListButton::kRanking));  // already checked: no change, no rebuild
    QCOMPARE(hub->listBuilds(), builds);

    Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kPoints)
        ->setChecked(true);  // the program checks it
    QVERIFY(hub->viewState().listView() == numora::HubListView::kPoints);
    QCOMPARE(Control<QLabel>(hub, "listTitleLabel")->text(),
             QStringLiteral("獲得ポイント（今まで順位）"));
    for (int level = 1; level <= levels; ++level) {
      QVERIFY(Control<QListWidget>(hub, "scoreList", level)->isVisible());
    }
  }

  // During the pause at the end of a run the wait window is small and in the middle of the
  // screen, so the drill's cover with "成績記録中" around it stays in view.
  void endCoverStaysVisibleAroundTheWaitWindow() {
    DrillEnv& env = *env_;
    DrillWindow* drill = StartDrill(env);
    QVERIFY(drill != nullptr);
    const QRect screen = drill->screen()->geometry();
    QCOMPARE(drill->geometry(), screen);
    for (int k = 1; k <= 10; ++k) AnswerRightByMouse(drill);
    QWidget* waitWindow = env.ctx.waitWindow.data();
    QVERIFY(waitWindow != nullptr && waitWindow->isVisible());
    const QRect wait = waitWindow->frameGeometry();
    QLabel* recording = Control<QLabel>(drill, "recordingLabel");
    QVERIFY(Control<QFrame>(drill, "recordingCover")->isVisible() && recording->isVisible());
    const QRect caption(recording->mapToGlobal(QPoint(0, 0)), recording->size());
    QVERIFY2(wait.width() < screen.width() / 2 && wait.height() < screen.height() / 4,
             qPrintable(QStringLiteral("wait window %1×%2").arg(wait.width()).arg(wait.height())));
    QVERIFY(qAbs(wait.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(wait.center().y() - screen.center().y()) <= 1);
    QVERIFY(!wait.intersects(caption));
  }

  // When the goal is cleared for the first time with a new best, "合格.wav" plays while the goal
  // panel is still shown and before the buttons' half-second timer runs; the timer starts after.
  void goalPanelShownUntilTheFanfareAndTheTimerStartsAfterIt() {
    DrillEnv& env = *env_;
    WatchingSound sound;
    numora::Services services{env.clock, env.random, sound, env.host};
    numora::AppContext ctx{env.state, services, env.host, env.steps};
    for (int k = 0; k < 2; ++k) {
      QVERIFY(numora::AppendRunRecord(env.state.installation, services, DrillEnv::kPupil, 4, 20));
    }
    numora::RunRecording recording;
    recording.stored = true;
    recording.newPersonalBest = true;
    recording.clearedBefore = false;
    QVERIFY(numora::AppendRunRecord(env.state.installation, services, DrillEnv::kPupil, 4, 20));

    bool timerIdle = false;
    bool panelShown = false;
    bool buttonsHidden = false;
    bool fanfare = false;
    sound.onPlay = [&](const std::string& path) {
      if (path != "/snd/合格.wav") return;
      fanfare = true;
      auto* w = qobject_cast<EvaluationWindow*>(ctx.evaluation.data());
      timerIdle = !Control<QTimer>(w, "buttonsTimer")->isActive();
      panelShown = Control<QFrame>(w, "goalPanel")->isVisible();
      buttonsHidden = !Control<QPushButton>(w, "menuButton")->isVisible();
    };
    numora::ShowEvaluation(ctx, numora::FinishedRun{DrillEnv::kPupil, 4, 20, false}, recording);
    auto* w = qobject_cast<EvaluationWindow*>(ctx.evaluation.data());
    QVERIFY(w != nullptr);
    QVERIFY(fanfare);
    QVERIFY(timerIdle);
    QVERIFY(panelShown);
    QVERIFY(buttonsHidden);
    QVERIFY(Control<QTimer>(w, "buttonsTimer")->isActive());
    QCOMPARE(Control<QTimer>(w, "buttonsTimer")->interval(), 500);
    delete w;
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(PupilInputTest)
#include "pupil_input_test.moc"
