// The student hub: levels blocked by over-practice, the teachers' button, the score lists of both
// views as the core builds them, one rebuild of each figure per activation, the way back to the
// selection screen, and a whole loop hub → drill → evaluation → hub played by mouse.
// With NUMORA_SCREENSHOT_DIR set the hub is saved there as pictures; with NUMORA_DEMO_PROGRAM
// set as well (the program folder of a demo installation) the hub of a demo pupil is saved too.

#include "ui/hub/hub_window.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "core/app/start_up.h"
#include "core/hub/list_records.h"
#include "core/installation/installation.h"
#include "core/installation/season.h"
#include "core/platform/dates.h"
#include "core/platform/system_clock.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"
#include "drill_test_env.h"
#include "support/held_results_file.h"
#include "support/hub_env.h"
#include "support/outcome.h"
#include "ui/common/form_widget.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui_test_support.h"

using numora::DrillWindow;
using numora::EvaluationWindow;
using numora::HubList;
using numora::HubWindow;
using numora::testing::AnswerRightByMouse;
using numora::testing::Control;
using numora::testing::DrillEnv;
using numora::testing::Press;
using numora::testing::RosterFile;
using numora::testing::Shown;
using numora::testing::Snap;

namespace {

// A typed character goes to the widget with the focus, or to the form.
void Type(HubWindow* hub, char c) {
  // The key goes to the focused widget only if that widget lies in the hub. Otherwise it goes to
  // the hub itself, so focus in another window cannot take the key.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr && focus->window() == hub ? focus : hub, c);
}

// The core's ScoreList vector is indexed by the level number itself. Its lines are turned into a
// QStringList for comparison with what the list widget shows.
QStringList Core(const std::vector<numora::ScoreList>& lists, int level) {
  QStringList lines;
  for (const auto& line : lists[static_cast<size_t>(level)].Texts()) {
    lines << QString::fromStdString(line);
  }
  return lines;
}

// Reads the palette's Base role, which is the colour the list widget paints behind its items.
QColor Background(const QWidget* w) {
  return w->palette().color(QPalette::Base);
}

}  // namespace

class HubWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Every test function starts from a fresh environment with the roster added.
    env_ = std::make_unique<DrillEnv>();
    AddRoster(*env_, RosterFile::kNone);
  }
  void cleanup() {
    // Resetting the environment and then flushing deferred deletions ensures no window deleted by
    // deleteLater survives into the next test.
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  void blockedLevelsCannotStart() {
    DrillEnv& env = *env_;
    // Level 2 allows two runs a day; the last level is never blocked by the rule.
    for (int level : {2, 4}) {
      // A limit of two runs within a one-day period, set on levels 2 and 4 only.
      env.state.catalogue.standards[static_cast<size_t>(level)].overPracticeCount = 2;
      env.state.catalogue.standards[static_cast<size_t>(level)].overPracticePeriodDays = 1;
    }
    // Two runs on level 2 reach the limit. Level 4 gets three and, as the expectations show, still
    // starts.
    Runs(env, DrillEnv::kPupil, 2, 10, {50, 55});
    Runs(env, DrillEnv::kPupil, 4, 10, {50, 55, 58});
    env.clock.Set(2026, 12, 10, 10, 0, 0);

    // A digit typed while the refresh waits for the results file that another program copy holds
    // starts nothing.
    auto held = std::make_unique<numora::testing::HeldResultsFile>(env.state);
    QVERIFY(held->held());
    // Shown while the results file is held: the refresh is pending and a cover lies over the hub.
    HubWindow* hub = Show(env);
    QVERIFY(hub != nullptr);
    QVERIFY(hub->stepPending());
    QVERIFY(!Control<QFrame>(hub, "cover")->isHidden());
    // Neither the key nor the start button starts a drill while the refresh waits.
    Type(hub, '1');
    Press(Control<QPushButton>(hub, "startButton", 1));
    QVERIFY(env.ctx.drill.isNull());
    QVERIFY(!hub->viewState().ready());
    held.reset();
    // One second after the release, the retry succeeds. The cover goes away and nothing started
    // earlier is run late.
    env.steps.Elapse(1.0);
    QVERIFY(!hub->stepPending());
    QVERIFY(env.ctx.drill.isNull());
    QVERIFY(hub->viewState().ready());
    QVERIFY(Control<QFrame>(hub, "cover")->isHidden());

    // Only level 2 is blocked. Its start button is disabled and its notice shows, while levels 1,
    // 3 and 4 stay open with their notices hidden.
    QVERIFY(!Control<QPushButton>(hub, "startButton", 2)->isEnabled());
    QVERIFY(!Control<QLineEdit>(hub, "overPracticeNotice", 2)->isHidden());
    QCOMPARE(Control<QLineEdit>(hub, "overPracticeNotice", 2)->text(),
             QStringLiteral("やりすぎ禁止"));
    for (int level : {1, 3, 4}) {
      QVERIFY(Control<QPushButton>(hub, "startButton", level)->isEnabled());
      QVERIFY(Control<QLineEdit>(hub, "overPracticeNotice", level)->isHidden());
    }
    QCOMPARE(Control<QPushButton>(hub, "startButton", 1)->text(), QStringLiteral("ｽﾀｰﾄ(&1)"));
    // Two runs and their points on level 2 today.
    QCOMPARE(Control<QLabel>(hub, "todayFigures", 2)->text(), QStringLiteral("2回/8点"));
    // The dashes stand for no runs on level 3: six for all-time and five for today.
    QCOMPARE(Control<QLabel>(hub, "allTimeFigures", 3)->text(), QStringLiteral("------"));
    QCOMPARE(Control<QLabel>(hub, "todayFigures", 3)->text(), QStringLiteral("-----"));

    // The blocked level refuses all three ways in: button, level name and key. The hub stays the
    // current window and stays ready.
    Press(Control<QPushButton>(hub, "startButton", 2));
    Press(Control<numora::ClickLabel>(hub, "levelName", 2));
    Type(hub, '2');
    QVERIFY(env.ctx.drill.isNull());
    QCOMPARE(env.ctx.hub.data(), hub);
    QVERIFY(hub->viewState().ready());

    // An open level starts by its key; the drill unloads the hub.
    Type(hub, '3');
    QVERIFY(!env.ctx.drill.isNull());
    QCOMPARE(Control<QLabel>(env.ctx.drill, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ3"));
    QVERIFY(env.ctx.hub.isNull());
    // The hub is deleted only once deferred deletions are flushed.
    QPointer<HubWindow> gone = hub;
    DrillEnv::FlushDeletes();
    QVERIFY(gone.isNull());
  }

  // A second press during a rebuild of the lists is queued, not re-entered: while another program
  // copy holds the results file the rebuild waits to be tried again, nothing is built for a view
  // chosen meanwhile, and the start buttons refuse; once the rebuild is over, the queued view
  // gets its lists.
  void aSecondPressDuringARebuildIsQueued() {
    DrillEnv& env = *env_;
    HubWindow* hub = Show(env);
    QVERIFY(hub->viewState().ready());
    // The baseline count, so the builds triggered below can be counted exactly.
    const int builds = hub->listBuilds();

    // All runs of the points view: read from the results file.
    auto held = std::make_unique<numora::testing::HeldResultsFile>(env.state);
    QVERIFY(held->held());
    // Pressing the all-runs list needs the results file, so the rebuild waits and covers the list
    // area. Nothing is built yet.
    Press(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kAllRuns));
    QVERIFY(hub->stepPending());
    QVERIFY(!Control<QFrame>(hub, "listCover")->isHidden());
    QCOMPARE(hub->listBuilds(), builds);
    // The view change, start button and key pressed during the wait: none of them starts a drill,
    // and the view stays as points.
    Press(Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime));
    Press(Control<QPushButton>(hub, "startButton", 1));
    Type(hub, '1');
    QCOMPARE(hub->listBuilds(), builds);  // nothing built for the view while the rebuild waits
    QVERIFY(hub->viewState().listView() == numora::HubListView::kPoints);
    QVERIFY(env.ctx.drill.isNull());
    // Three more seconds of retries while the file is still held build nothing and leave the step
    // pending.
    env.steps.Elapse(3.0);
    QVERIFY(hub->stepPending());
    QCOMPARE(hub->listBuilds(), builds);

    held.reset();
    // After the release, the four level lists are built for the pending rebuild and four more for
    // the queued time view.
    env.steps.Elapse(1.0);
    QVERIFY(!hub->stepPending());
    // The rebuild's lists, then the queued view's: all runs of the time view.
    QCOMPARE(hub->listBuilds(), builds + 8);
    // The queued view takes effect with the all-runs button kept, so the period box is shown.
    QVERIFY(hub->viewState().listView() == numora::HubListView::kTime);
    QVERIFY(hub->viewState().listButton() == numora::HubListButton::kAllRuns);
    QVERIFY(!Control<QComboBox>(hub, "periodBox")->isHidden());
    QVERIFY(Control<QFrame>(hub, "listCover")->isHidden());
    QVERIFY(Control<QPushButton>(hub, "startButton", 1)->isEnabled());
    // The wait produced no message to the host.
    QVERIFY(env.host.messages.empty());
    QVERIFY(env.ctx.drill.isNull());
  }

  void levelNameStartsTheDrillAndUnloadsTheHub() {
    DrillEnv& env = *env_;
    QPointer<HubWindow> hub = Show(env);
    // Clicking the level name works like the start button: level 4's drill opens and the hub
    // unloads.
    Press(Control<numora::ClickLabel>(hub, "levelName", 4));
    QVERIFY(!env.ctx.drill.isNull());
    QCOMPARE(Control<QLabel>(env.ctx.drill, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ4"));
    QVERIFY(env.ctx.hub.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(hub.isNull());
  }

  // The rows show that teacher status follows from the name: a name containing the two-character
  // pair, or one starting with the star, counts as a teacher. The two characters apart do not.
  void teachersSeeTheDataButton_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("teacher");
    QTest::newRow("pupil") << QStringLiteral("山田　花子") << false;
    QTest::newRow("先生") << QStringLiteral("山田先生") << true;
    QTest::newRow("★") << QStringLiteral("★小野　みどり") << true;
    QTest::newRow("先 alone") << QStringLiteral("先田　生子") << false;
  }
  // A pupil's hub holds no teacher control at all: none to find by name, none in the tree that
  // assistive tools (screen readers, switch access) walk and press.
  void teachersSeeTheDataButton() {
    QFETCH(QString, name);
    QFETCH(bool, teacher);
    env_->state.session.pupilName = name.toStdString();
    // A password is set, so the gate controls could be built if the name allows it.
    env_->state.installation.dataChangePassword = numora::Value("pw");
    HubWindow* hub = Show(*env_);
    // Every control of the teacher gate. Each must exist exactly when the name belongs to a
    // teacher.
    const char* const gateControls[] = {"dataButton",     "gatePanel",     "passwordLabel",
                                        "passwordEntry",  "browserButton", "editorButton",
                                        "overviewButton", "gateBackButton"};
    for (const char* control : gateControls) {
      QCOMPARE(hub->findChild<QWidget*>(QLatin1String(control)) != nullptr, teacher);
    }
    if (teacher) {
      QVERIFY(!Control<QPushButton>(hub, "dataButton")->isHidden());
      QCOMPARE(Control<QPushButton>(hub, "dataButton")->text(), QStringLiteral("データ処理"));
    }
    QStringList teacherButtons;
    // std::function lets the lambda call itself to walk the whole accessibility tree. It collects
    // any node whose name is one of the teacher button texts.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      // A null interface or a null child is skipped instead of being dereferenced.
      for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr) continue;
        const QString text = child->text(QAccessible::Name);
        if (text == QStringLiteral("データ処理") || text == QStringLiteral("データ変更") ||
            text == QStringLiteral("合格タイムデータ変更") ||
            text == QStringLiteral("データ変更パスワード")) {
          teacherButtons << text;
        }
        walk(child);
      }
    };
    // The walk starts from the hub's own accessible interface.
    walk(QAccessible::queryAccessibleInterface(hub));
    QCOMPARE(teacherButtons.isEmpty(), !teacher);
    // A refresh of the same hub (every activation runs one) creates nothing for a pupil.
    hub->refresh();
    QCOMPARE(hub->findChild<QWidget*>(QStringLiteral("dataButton")) != nullptr, teacher);
  }

  void viewsShowTheCoreLinesAndBuildEachListOnce() {
    DrillEnv& env = *env_;
    // Runs for several pupils and levels, including a time-out for the test pupil.
    Runs(env, 1, 1, 10, {38, 45});
    Runs(env, 2, 1, 10, {61});
    Runs(env, DrillEnv::kPupil, 1, 10, {40, numora::kTimeOutSeconds});
    Runs(env, 4, 2, 9, {30});
    Runs(env, DrillEnv::kPupil, 2, 3, {70});
    env.clock.Set(2026, 12, 10, 12, 0, 0);
    HubWindow* hub = Show(env);
    // The first show rebuilds statistics once and builds the list of each of the four levels once.
    QCOMPARE(hub->statisticsRebuilds(), 1);
    QCOMPARE(hub->listBuilds(), 4);
    QVERIFY(hub->viewState().listView() == numora::HubListView::kPoints);
    QVERIFY(Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kPoints)->isChecked());
    QVERIFY(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kRanking)->isChecked());
    QCOMPARE(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kRanking)->text(),
             QStringLiteral("累計順"));
    QCOMPARE(Control<QLabel>(hub, "listTitleLabel")->text(),
             QStringLiteral("獲得ポイント（今まで順位）"));
    QCOMPARE(Control<QLabel>(hub, "todayHead", 1)->text(), QStringLiteral("今日"));
    QCOMPARE(Control<QLabel>(hub, "allTimeHead", 1)->text(), QStringLiteral("今まで"));
    // The time-out is no run in the counts.
    QCOMPARE(Control<QLabel>(hub, "todayRunsLabel")->text(), QStringLiteral("本日総回数＝1回"));
    QVERIFY(Control<QFrame>(hub, "cover")->isHidden());
    QVERIFY(Control<QFrame>(hub, "listCover")->isHidden());

    // The same options the hub uses for its lists: the test pupil, with the filter covering every
    // grade.
    numora::ListOptions options;
    options.currentPupil = DrillEnv::kPupil;
    options.filterText = "全学年";
    // Builds the expected lists with the core function and compares each level's shown lines to
    // them. When a list has a colour, it also checks the list background against that colour
    // converted from BGR.
    auto check = [&](HubList list, int period, const char* what) {
      const auto want =
          numora::BuildHubLists(env.state.installation, env.state.catalogue, env.state.roster,
                                env.state.stats, env.services, list, period, options)
              .lists;
      for (int level = 1; level <= 4; ++level) {
        QVERIFY2(Shown(Control<QListWidget>(hub, "scoreList", level)) == Core(want, level), what);
        QVERIFY(!Control<QListWidget>(hub, "scoreList", level)->isHidden());
        if (want[static_cast<size_t>(level)].colour.has_value()) {
          QCOMPARE(Background(Control<QListWidget>(hub, "scoreList", level)),
                   numora::QColourFromBgr(*want[static_cast<size_t>(level)].colour));
        }
      }
      QVERIFY(Control<QFrame>(hub, "listCover")->isHidden());
      QVERIFY(Control<QPushButton>(hub, "backButton")->isEnabled());
      QVERIFY(Control<QPushButton>(hub, "startButton", 1)->isEnabled());
    };
    // Period 3 is used for every list until the period box is changed.
    check(HubList::kPointsTotal, 3, "points total");
    QVERIFY(!Shown(Control<QListWidget>(hub, "scoreList", 1)).isEmpty());
    Snap(hub, QStringLiteral("hub_points"));

    // Each switch builds every level's list once and rebuilds no statistics.
    struct Step {
      QRadioButton* button;
      HubList list;
      int period;
      const char* what;
      QString title;
    };
    // Each step presses one radio button and names the list and title that should follow. All-runs
    // lists have an empty title.
    const Step steps[] = {
        {Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime), HubList::kBest, 3,
         "best", QStringLiteral("ベスト成績")},
        {Control<QRadioButton>(hub, "listButton", numora::HubListButton::kToday), HubList::kToday,
         3, "today", QStringLiteral("本日の成績")},
        {Control<QRadioButton>(hub, "listButton", numora::HubListButton::kAllRuns), HubList::kAll,
         3, "all", QString()},
        {Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kPoints),
         HubList::kPointsAll, 3, "points all", QString()},
        {Control<QRadioButton>(hub, "listButton", numora::HubListButton::kToday),
         HubList::kPointsToday, 3, "points today", QStringLiteral("獲得ポイント（今日の順位）")},
        {Control<QRadioButton>(hub, "listButton", numora::HubListButton::kRanking),
         HubList::kPointsTotal, 3, "points total again",
         QStringLiteral("獲得ポイント（今まで順位）")},
        {Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime), HubList::kBest, 3,
         "best again", QStringLiteral("ベスト成績")},
    };
    int builds = hub->listBuilds();
    for (const Step& step : steps) {
      Press(step.button);
      QVERIFY2(step.button->isChecked(), step.what);
      // Each press adds exactly four builds, one per level.
      builds += 4;
      QCOMPARE(hub->listBuilds(), builds);
      check(step.list, step.period, step.what);
      QCOMPARE(Control<QLabel>(hub, "listTitleLabel")->text(), step.title);
      if (step.list == HubList::kToday) Snap(hub, QStringLiteral("hub_time_today"));
    }
    // In the time view the ranking button carries the best-list text instead of the ranking text.
    QCOMPARE(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kRanking)->text(),
             QStringLiteral("BEST表示"));
    // None of the switches rebuilt the statistics.
    QCOMPARE(hub->statisticsRebuilds(), 1);

    // The period box of the all-runs list and the grade filter rebuild the lists once each.
    Press(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kAllRuns));
    QVERIFY(!Control<QComboBox>(hub, "periodBox")->isHidden());
    builds = hub->listBuilds();
    // setCurrentIndex does not emit activated, which fires only on user choice, so the signal is
    // emitted by hand. Index 4 corresponds to period 5 in the check below.
    Control<QComboBox>(hub, "periodBox")->setCurrentIndex(4);
    emit Control<QComboBox>(hub, "periodBox")->activated(4);
    QCOMPARE(hub->listBuilds(), builds + 4);
    check(HubList::kAll, 5, "all, every period");
    // The grade filter is chosen by its text and then activated, again adding four builds.
    Control<QComboBox>(hub, "gradeFilterBox")
        ->setCurrentIndex(
            Control<QComboBox>(hub, "gradeFilterBox")->findText(QStringLiteral("小１")));
    emit Control<QComboBox>(hub, "gradeFilterBox")
        ->activated(Control<QComboBox>(hub, "gradeFilterBox")->currentIndex());
    QCOMPARE(hub->listBuilds(), builds + 8);
    options.filterText = "小１";
    check(HubList::kAll, 5, "all, first grade");
    // A pupil who is not in the first grade no longer appears in level 1's list.
    QVERIFY(Shown(Control<QListWidget>(hub, "scoreList", 1))
                .join(QString())
                .indexOf(QStringLiteral("伊藤")) < 0);

    // A fresh activation of the same hub: one more statistics rebuild and one points ranking.
    builds = hub->listBuilds();
    // Activating the same hub again rebuilds statistics a second time, builds the four lists once
    // more, and returns to the points view.
    numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
    QCOMPARE(hub->statisticsRebuilds(), 2);
    QCOMPARE(hub->listBuilds(), builds + 4);
    QVERIFY(hub->viewState().listView() == numora::HubListView::kPoints);
  }

  void backButtonShowsTheSelectionScreenAndUnloadsTheHub_data() {
    QTest::addColumn<bool>("byKey");
    // Key 0 and the back button lead to the same place.
    QTest::newRow("button") << false;
    QTest::newRow("key 0") << true;
  }
  void backButtonShowsTheSelectionScreenAndUnloadsTheHub() {
    QFETCH(bool, byKey);
    DrillEnv& env = *env_;
    QPointer<HubWindow> hub = Show(env);
    QCOMPARE(Control<QPushButton>(hub, "backButton")->text(), QStringLiteral("戻る(0)"));
    if (byKey) {
      Type(hub, '0');
    } else {
      Press(Control<QPushButton>(hub, "backButton"));
    }
    // The selection screen replaces the hub in the context, and the hub is deleted after the
    // flush.
    QVERIFY(!env.ctx.nameSelection.isNull());
    QVERIFY(env.ctx.hub.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(hub.isNull());
    // The test deletes the selection screen itself before the environment is reset.
    delete env.ctx.nameSelection.data();
  }

  void loopFromTheHubThroughADrillBackToAFreshHub() {
    DrillEnv& env = *env_;
    Runs(env, 1, 1, 10, {45});
    // The pupil's start time is 10 × 3600 s, so with the clock at 10:15 the label shows 15
    // minutes.
    env.clock.Set(2026, 12, 10, 10, 15, 0);
    env.state.session.pupilStartTime = 10 * 3600;
    QPointer<HubWindow> hub = Show(env);
    QCOMPARE(Control<QLabel>(hub, "todayFigures", 1)->text(), QStringLiteral("-----"));
    QCOMPARE(Control<QLabel>(hub, "minutesLabel")->text(), QStringLiteral("起動後15分"));

    Press(Control<QPushButton>(hub, "startButton", 1));
    QPointer<DrillWindow> drill = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(drill != nullptr);
    QVERIFY(env.ctx.hub.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(hub.isNull());
    // Ten problems answered at 3 seconds each give the recorded 30.
    for (int problem = 1; problem <= 10; ++problem) {
      env.clock.Advance(3.0);
      drill->runClockTick();
      AnswerRightByMouse(drill);
    }
    QCOMPARE(drill->runState().recordedTime, 30);
    // Ending the pause brings up the evaluation window, whose buttons are offered at once instead
    // of after the timer.
    env.EndPause();
    auto* eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    eval->offerButtons();
    Press(Control<QPushButton>(eval, "menuButton"));

    // The menu button makes a fresh hub. The evaluation window is gone after the flush.
    HubWindow* fresh = qobject_cast<HubWindow*>(env.ctx.hub.data());
    QVERIFY(fresh != nullptr);
    DrillEnv::FlushDeletes();
    QVERIFY(env.ctx.evaluation.isNull());
    QCOMPARE(fresh->statisticsRebuilds(), 1);
    // 30 s against a target of 40: Int((10 / 40)³ × 50 + 5) = 5 points.
    QCOMPARE(Control<QLabel>(fresh, "todayFigures", 1)->text(), QStringLiteral("1回/5点"));
    QCOMPARE(Control<QLabel>(fresh, "allTimeFigures", 1)->text(), QStringLiteral("1回/5点"));
    QCOMPARE(Control<QLabel>(fresh, "todayRunsLabel")->text(), QStringLiteral("本日総回数＝1回"));
    // Equal scores share rank 3, and the test pupil's mark differs from the numbered marks of the
    // others.
    QCOMPARE(
        Shown(Control<QListWidget>(fresh, "scoreList", 1)),
        QStringList(
            {QStringLiteral(" 1●山田　花子  5/    5"), QStringLiteral(" 2①青木　一郎  4/    4"),
             QStringLiteral(" 3②伊藤　二葉  0/    0"), QStringLiteral(" 3④江口　四郎  0/    0"),
             QStringLiteral(" 3⑤大野　五月  0/    0")}));
    // The time view's today list holds both of today's runs, faster first.
    Press(Control<QRadioButton>(fresh, "viewButton", numora::HubViewKind::kTime));
    Press(Control<QRadioButton>(fresh, "listButton", numora::HubListButton::kToday));
    QCOMPARE(Shown(Control<QListWidget>(fresh, "scoreList", 1)),
             QStringList({QStringLiteral("  30秒 10:15●山田　花子●5"),
                          QStringLiteral("  45秒 08:01①青木　一郎①4")}));
    QVERIFY(fresh->viewState().ready());
    QVERIFY(Control<QPushButton>(fresh, "startButton", 1)->isEnabled());
  }

  // Pictures of the hub of a demo pupil in both views (only when asked for).
  void demoPictures() {
    const QString folder = qEnvironmentVariable("NUMORA_DEMO_PROGRAM");
    // Skipped unless both variables are set.
    if (folder.isEmpty() || qEnvironmentVariableIsEmpty("NUMORA_SCREENSHOT_DIR")) {
      QSKIP("NUMORA_DEMO_PROGRAM and NUMORA_SCREENSHOT_DIR not set");
    }
    numora::SystemClock clock;
    // The fake clock is set to the real time, so the demo data's dates and season fit today.
    env_->clock.SetNow(clock.Now());
    auto& s = env_->state;
    std::string error;
    // An empty failure text means the paths and settings were set up. Otherwise the text is the
    // failure message.
    error = numora::testing::FailureText(numora::SetUpPathsAndSettings(s, folder.toStdString()));
    QVERIFY2(error.empty(), error.c_str());
    numora::ReadRoster(s.installation, s.roster, env_->clock.Today());
    // Roster entry 3 becomes the session pupil, with the grade worked out from the school year and
    // birth year.
    s.session.currentPupil = 3;
    s.session.pupilName = s.roster.names[3];
    s.session.pupilGrade =
        numora::GradeLabel(numora::GradeNumber(s.roster.schoolYear, s.roster.birthYears[3]));
    // The start time is 600 s before now, so the hub shows ten minutes since start.
    s.session.pupilStartTime = static_cast<int32_t>(env_->clock.Timer()) - 600;
    numora::SetUpCatalogue(s.catalogue);
    numora::SetSeasonColour(s.installation, env_->clock.Today());
    HubWindow* hub = Show(*env_);
    // A fixed window size for the demo pictures.
    hub->resize(1024, 768);
    Snap(hub, QStringLiteral("demo_hub_points"));
    Press(Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime));
    Snap(hub, QStringLiteral("demo_hub_time_best"));
    Press(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kToday));
    Snap(hub, QStringLiteral("demo_hub_time_today"));
    Press(Control<QRadioButton>(hub, "listButton", numora::HubListButton::kAllRuns));
    Snap(hub, QStringLiteral("demo_hub_time_all"));
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(HubWindowTest)
#include "hub_window_test.moc"
