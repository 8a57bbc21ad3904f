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
#include "support/hub_env.h"
#include "support/outcome.h"
#include "ui/common/form_widget.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "window_controls.h"

using numora::DrillWindow;
using numora::EvaluationWindow;
using numora::HubList;
using numora::HubWindow;
using numora::testing::AnswerRightByMouse;
using numora::testing::DrillEnv;
using numora::testing::Press;
using numora::testing::RosterFile;
using numora::testing::Shown;
using numora::testing::Snap;

namespace {

// A typed character goes to the widget with the focus, or to the form.
void Type(HubWindow* hub, char c) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr && focus->window() == hub ? focus : hub, c);
}

QStringList Core(const std::vector<numora::ScoreList>& lists, int level) {
  QStringList lines;
  for (const auto& line : lists[static_cast<size_t>(level)].Texts()) {
    lines << QString::fromStdString(line);
  }
  return lines;
}

QColor Background(const QWidget* w) {
  return w->palette().color(QPalette::Base);
}

}  // namespace

class HubWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    env_ = std::make_unique<DrillEnv>();
    AddRoster(*env_, RosterFile::kNone);
  }
  void cleanup() {
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  void blockedLevelsCannotStart() {
    DrillEnv& env = *env_;
    // Level 2 allows two runs a day; the last level is never blocked by the rule.
    for (int level : {2, 4}) {
      env.state.catalogue.standards[static_cast<size_t>(level)].overPracticeCount = 2;
      env.state.catalogue.standards[static_cast<size_t>(level)].overPracticePeriodDays = 1;
    }
    Runs(env, DrillEnv::kPupil, 2, 10, {50, 55});
    Runs(env, DrillEnv::kPupil, 4, 10, {50, 55, 58});
    env.clock.Set(2026, 12, 10, 10, 0, 0);

    // A digit typed while the refresh lets the screen repaint starts nothing.
    env.host.hook = [&] {
      auto* hub = qobject_cast<HubWindow*>(env.ctx.hub.data());
      if (hub == nullptr) return false;
      Type(hub, '1');
      return true;
    };
    HubWindow* hub = Show(env);
    QVERIFY(hub != nullptr);
    QVERIFY(env.ctx.drill.isNull());
    QVERIFY(hub->viewState().ready());

    QVERIFY(!StartButton(hub, 2)->isEnabled());
    QVERIFY(!OverPracticeNotice(hub, 2)->isHidden());
    QCOMPARE(OverPracticeNotice(hub, 2)->text(), QStringLiteral("やりすぎ禁止"));
    for (int level : {1, 3, 4}) {
      QVERIFY(StartButton(hub, static_cast<size_t>(level))->isEnabled());
      QVERIFY(OverPracticeNotice(hub, static_cast<size_t>(level))->isHidden());
    }
    QCOMPARE(StartButton(hub, 1)->text(), QStringLiteral("ｽﾀｰﾄ(&1)"));
    QCOMPARE(TodayFigures(hub, 2)->text(), QStringLiteral("2回/8点"));
    QCOMPARE(AllTimeFigures(hub, 3)->text(), QStringLiteral("------"));
    QCOMPARE(TodayFigures(hub, 3)->text(), QStringLiteral("-----"));

    Press(StartButton(hub, 2));
    Press(LevelName(hub, 2));
    Type(hub, '2');
    QVERIFY(env.ctx.drill.isNull());
    QCOMPARE(env.ctx.hub.data(), hub);
    QVERIFY(hub->viewState().ready());

    // An open level starts by its key; the drill unloads the hub.
    Type(hub, '3');
    QVERIFY(!env.ctx.drill.isNull());
    QCOMPARE(env.state.session.currentLevel, int16_t{3});
    QVERIFY(env.ctx.hub.isNull());
    QPointer<HubWindow> gone = hub;
    DrillEnv::FlushDeletes();
    QVERIFY(gone.isNull());
  }

  // What arrives while the hub lets the screen repaint: a start button's Alt shortcut under the
  // refresh's cover starts nothing, and a view button checked during a rebuild of the lists gets
  // its lists once that rebuild is over, instead of a rebuild inside the rebuild.
  void inputDuringARepaintWaitsItsTurn() {
    DrillEnv& env = *env_;
    env.host.hook = [&] {
      auto* hub = qobject_cast<HubWindow*>(env.ctx.hub.data());
      if (hub == nullptr) return false;
      StartButton(hub, 1)->click();
      return true;
    };
    HubWindow* hub = Show(env);
    QVERIFY(env.ctx.drill.isNull());
    QVERIFY(hub->viewState().ready());

    const int builds = hub->listBuilds();
    int buildsInside = -1;
    env.host.hook = [&] {
      ViewButton(hub, numora::HubViewKind::kTime)->setChecked(true);
      buildsInside = hub->listBuilds();
      return true;
    };
    ListButton(hub, numora::HubListButton::kToday)->setChecked(true);
    QCOMPARE(buildsInside, builds);  // nothing built inside the running rebuild
    QCOMPARE(hub->listBuilds(), builds + 4);
    QCOMPARE(ListTitle(hub)->text(), QStringLiteral("獲得ポイント（今日の順位）"));
    QCoreApplication::processEvents();
    QCOMPARE(hub->listBuilds(), builds + 8);
    QCOMPARE(ListTitle(hub)->text(), QStringLiteral("本日の成績"));
    QVERIFY(hub->viewState().listView() == numora::HubListView::kTime);
    QVERIFY(ListCover(hub)->isHidden());
  }

  void levelNameStartsTheDrillAndUnloadsTheHub() {
    DrillEnv& env = *env_;
    QPointer<HubWindow> hub = Show(env);
    Press(LevelName(hub, 4));
    QVERIFY(!env.ctx.drill.isNull());
    QCOMPARE(env.state.session.currentLevel, int16_t{4});
    QVERIFY(env.ctx.hub.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(hub.isNull());
  }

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
    env_->state.installation.dataChangePassword = numora::Value("pw");
    HubWindow* hub = Show(*env_);
    const char* const gateControls[] = {"Command8",     "Picture7",     "Label28",  "Text3",
                                        "Command10(0)", "Command10(1)", "Command12"};
    for (const char* control : gateControls) {
      QCOMPARE(hub->findChild<QWidget*>(QLatin1String(control)) != nullptr, teacher);
    }
    if (teacher) {
      QVERIFY(!DataButton(hub)->isHidden());
      QCOMPARE(DataButton(hub)->text(), QStringLiteral("データ処理"));
    }
    QStringList teacherButtons;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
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
    walk(QAccessible::queryAccessibleInterface(hub));
    QCOMPARE(teacherButtons.isEmpty(), !teacher);
    // A refresh of the same hub (every activation runs one) creates nothing for a pupil.
    hub->refresh();
    QCOMPARE(hub->findChild<QWidget*>(QStringLiteral("Command8")) != nullptr, teacher);
  }

  void viewsShowTheCoreLinesAndBuildEachListOnce() {
    DrillEnv& env = *env_;
    Runs(env, 1, 1, 10, {38, 45});
    Runs(env, 2, 1, 10, {61});
    Runs(env, DrillEnv::kPupil, 1, 10, {40, numora::kTimeOutSeconds});
    Runs(env, 4, 2, 9, {30});
    Runs(env, DrillEnv::kPupil, 2, 3, {70});
    env.clock.Set(2026, 12, 10, 12, 0, 0);
    HubWindow* hub = Show(env);
    QCOMPARE(hub->statisticsRebuilds(), 1);
    QCOMPARE(hub->listBuilds(), 4);
    QVERIFY(hub->viewState().listView() == numora::HubListView::kPoints);
    QVERIFY(ViewButton(hub, numora::HubViewKind::kPoints)->isChecked());
    QVERIFY(ListButton(hub, numora::HubListButton::kRanking)->isChecked());
    QCOMPARE(ListButton(hub, numora::HubListButton::kRanking)->text(), QStringLiteral("累計順"));
    QCOMPARE(ListTitle(hub)->text(), QStringLiteral("獲得ポイント（今まで順位）"));
    QCOMPARE(TodayHead(hub, 1)->text(), QStringLiteral("今日"));
    QCOMPARE(AllTimeHead(hub, 1)->text(), QStringLiteral("今まで"));
    // The time-out is no run in the counts.
    QCOMPARE(TodayRunsLine(hub)->text(), QStringLiteral("本日総回数＝1回"));
    QVERIFY(Cover(hub)->isHidden());
    QVERIFY(ListCover(hub)->isHidden());

    numora::ListOptions options;
    options.currentPupil = DrillEnv::kPupil;
    options.filterText = "全学年";
    auto check = [&](HubList list, int period, const char* what) {
      const auto want =
          numora::BuildHubLists(env.state.installation, env.state.catalogue, env.state.roster,
                                env.state.stats, env.services, list, period, options)
              .lists;
      for (int level = 1; level <= 4; ++level) {
        QVERIFY2(Shown(ScoreListBox(hub, static_cast<size_t>(level))) == Core(want, level), what);
        QVERIFY(!ScoreListBox(hub, static_cast<size_t>(level))->isHidden());
        if (want[static_cast<size_t>(level)].colour.has_value()) {
          QCOMPARE(Background(ScoreListBox(hub, static_cast<size_t>(level))),
                   numora::QColourFromBgr(*want[static_cast<size_t>(level)].colour));
        }
      }
      QVERIFY(ListCover(hub)->isHidden());
      QVERIFY(BackButton(hub)->isEnabled());
      QVERIFY(StartButton(hub, 1)->isEnabled());
    };
    check(HubList::kPointsTotal, 3, "points total");
    QVERIFY(!Shown(ScoreListBox(hub, 1)).isEmpty());
    Snap(hub, QStringLiteral("hub_points"));

    // Each switch builds every level's list once and rebuilds no statistics.
    struct Step {
      QRadioButton* button;
      HubList list;
      int period;
      const char* what;
      QString title;
    };
    const Step steps[] = {
        {ViewButton(hub, numora::HubViewKind::kTime), HubList::kBest, 3, "best",
         QStringLiteral("ベスト成績")},
        {ListButton(hub, numora::HubListButton::kToday), HubList::kToday, 3, "today",
         QStringLiteral("本日の成績")},
        {ListButton(hub, numora::HubListButton::kAllRuns), HubList::kAll, 3, "all", QString()},
        {ViewButton(hub, numora::HubViewKind::kPoints), HubList::kPointsAll, 3, "points all",
         QString()},
        {ListButton(hub, numora::HubListButton::kToday), HubList::kPointsToday, 3, "points today",
         QStringLiteral("獲得ポイント（今日の順位）")},
        {ListButton(hub, numora::HubListButton::kRanking), HubList::kPointsTotal, 3,
         "points total again", QStringLiteral("獲得ポイント（今まで順位）")},
        {ViewButton(hub, numora::HubViewKind::kTime), HubList::kBest, 3, "best again",
         QStringLiteral("ベスト成績")},
    };
    int builds = hub->listBuilds();
    for (const Step& step : steps) {
      Press(step.button);
      QVERIFY2(step.button->isChecked(), step.what);
      builds += 4;
      QCOMPARE(hub->listBuilds(), builds);
      check(step.list, step.period, step.what);
      QCOMPARE(ListTitle(hub)->text(), step.title);
      if (step.list == HubList::kToday) Snap(hub, QStringLiteral("hub_time_today"));
    }
    QCOMPARE(ListButton(hub, numora::HubListButton::kRanking)->text(), QStringLiteral("BEST表示"));
    QCOMPARE(hub->statisticsRebuilds(), 1);

    // The period box of the all-runs list and the grade filter rebuild the lists once each.
    Press(ListButton(hub, numora::HubListButton::kAllRuns));
    QVERIFY(!PeriodBox(hub)->isHidden());
    builds = hub->listBuilds();
    PeriodBox(hub)->setCurrentIndex(4);
    emit PeriodBox(hub)->activated(4);
    QCOMPARE(hub->listBuilds(), builds + 4);
    check(HubList::kAll, 5, "all, every period");
    GradeFilter(hub)->setCurrentIndex(GradeFilter(hub)->findText(QStringLiteral("小１")));
    emit GradeFilter(hub)->activated(GradeFilter(hub)->currentIndex());
    QCOMPARE(hub->listBuilds(), builds + 8);
    options.filterText = "小１";
    check(HubList::kAll, 5, "all, first grade");
    QVERIFY(Shown(ScoreListBox(hub, 1)).join(QString()).indexOf(QStringLiteral("伊藤")) < 0);

    // A fresh activation of the same hub: one more statistics rebuild and one points ranking.
    builds = hub->listBuilds();
    numora::ShowHub(env.ctx);
    QCOMPARE(hub->statisticsRebuilds(), 2);
    QCOMPARE(hub->listBuilds(), builds + 4);
    QVERIFY(hub->viewState().listView() == numora::HubListView::kPoints);
  }

  void backButtonShowsTheSelectionScreenAndUnloadsTheHub_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("button") << false;
    QTest::newRow("key 0") << true;
  }
  void backButtonShowsTheSelectionScreenAndUnloadsTheHub() {
    QFETCH(bool, byKey);
    DrillEnv& env = *env_;
    QPointer<HubWindow> hub = Show(env);
    QCOMPARE(BackButton(hub)->text(), QStringLiteral("戻る(0)"));
    if (byKey) {
      Type(hub, '0');
    } else {
      Press(BackButton(hub));
    }
    QVERIFY(!env.ctx.nameSelection.isNull());
    QVERIFY(env.ctx.hub.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(hub.isNull());
    delete env.ctx.nameSelection.data();
  }

  void loopFromTheHubThroughADrillBackToAFreshHub() {
    DrillEnv& env = *env_;
    Runs(env, 1, 1, 10, {45});
    env.clock.Set(2026, 12, 10, 10, 15, 0);
    env.state.session.pupilStartTime = 10 * 3600;
    QPointer<HubWindow> hub = Show(env);
    QCOMPARE(TodayFigures(hub, 1)->text(), QStringLiteral("-----"));
    QCOMPARE(MinutesLine(hub)->text(), QStringLiteral("起動後15分"));

    Press(StartButton(hub, 1));
    QPointer<DrillWindow> drill = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(drill != nullptr);
    QVERIFY(env.ctx.hub.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(hub.isNull());
    for (int problem = 1; problem <= 10; ++problem) {
      env.clock.Advance(3.0);
      drill->runClockTick();
      AnswerRightByMouse(drill);
    }
    QCOMPARE(env.state.run.recordedTime, 30);
    auto* eval = qobject_cast<EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    eval->offerButtons();
    Press(MenuButton(eval));

    HubWindow* fresh = qobject_cast<HubWindow*>(env.ctx.hub.data());
    QVERIFY(fresh != nullptr);
    DrillEnv::FlushDeletes();
    QVERIFY(env.ctx.evaluation.isNull());
    QCOMPARE(fresh->statisticsRebuilds(), 1);
    // 30 s against a target of 40: Int((10 / 40)³ × 50 + 5) = 5 points.
    QCOMPARE(TodayFigures(fresh, 1)->text(), QStringLiteral("1回/5点"));
    QCOMPARE(AllTimeFigures(fresh, 1)->text(), QStringLiteral("1回/5点"));
    QCOMPARE(TodayRunsLine(fresh)->text(), QStringLiteral("本日総回数＝1回"));
    QCOMPARE(
        Shown(ScoreListBox(fresh, 1)),
        QStringList(
            {QStringLiteral(" 1●山田　花子  5/    5"), QStringLiteral(" 2①青木　一郎  4/    4"),
             QStringLiteral(" 3②伊藤　二葉  0/    0"), QStringLiteral(" 3④江口　四郎  0/    0"),
             QStringLiteral(" 3⑤大野　五月  0/    0")}));
    Press(ViewButton(fresh, numora::HubViewKind::kTime));
    Press(ListButton(fresh, numora::HubListButton::kToday));
    QCOMPARE(Shown(ScoreListBox(fresh, 1)),
             QStringList({QStringLiteral("  30秒 10:15●山田　花子●5"),
                          QStringLiteral("  45秒 08:01①青木　一郎①4")}));
    QVERIFY(fresh->viewState().ready());
    QVERIFY(StartButton(fresh, 1)->isEnabled());
  }

  // Pictures of the hub of a demo pupil in both views (only when asked for).
  void demoPictures() {
    const QString folder = qEnvironmentVariable("NUMORA_DEMO_PROGRAM");
    if (folder.isEmpty() || qEnvironmentVariableIsEmpty("NUMORA_SCREENSHOT_DIR")) {
      QSKIP("NUMORA_DEMO_PROGRAM and NUMORA_SCREENSHOT_DIR not set");
    }
    numora::SystemClock clock;
    env_->clock.SetNow(clock.Now());
    auto& s = env_->state;
    std::string error;
    error = numora::testing::FailureText(numora::SetUpPathsAndSettings(s, folder.toStdString()));
    QVERIFY2(error.empty(), error.c_str());
    numora::ReadRoster(s.installation, s.roster, env_->clock.Today());
    s.session.currentPupil = 3;
    s.session.pupilName = s.roster.names[3];
    s.session.pupilGrade =
        numora::GradeLabel(numora::GradeNumber(s.roster.schoolYear, s.roster.birthYears[3]));
    s.session.pupilStartTime = static_cast<int32_t>(env_->clock.Timer()) - 600;
    numora::SetUpCatalogue(s.catalogue);
    numora::SetSeasonColour(s.installation, env_->clock.Today());
    HubWindow* hub = Show(*env_);
    hub->resize(1024, 768);
    Snap(hub, QStringLiteral("demo_hub_points"));
    Press(ViewButton(hub, numora::HubViewKind::kTime));
    Snap(hub, QStringLiteral("demo_hub_time_best"));
    Press(ListButton(hub, numora::HubListButton::kToday));
    Snap(hub, QStringLiteral("demo_hub_time_today"));
    Press(ListButton(hub, numora::HubListButton::kAllRuns));
    Snap(hub, QStringLiteral("demo_hub_time_all"));
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(HubWindowTest)
#include "hub_window_test.moc"
