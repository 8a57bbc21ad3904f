// The name selection screen: what it shows after loading, the lines of every view and filter as
// numora-data namelist prints them, choosing and confirming a pupil by mouse and keys, the grade
// filter, the version box, leaving to the launcher, and a missing or faulty roster.
// With NUMORA_SCREENSHOT_DIR set the screen of the demo installation is saved there as pictures.

#include "ui/roster/name_selection_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sstream>

#include "cli/data_commands.h"
#include "core/app/app_state.h"
#include "core/app/demo_history.h"
#include "core/app/start_up.h"
#include "core/installation/demo_installation.h"
#include "core/installation/installation.h"
#include "core/installation/season.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/utf8_text.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"
#include "drill_test_env.h"
#include "support/held_results_file.h"
#include "support/outcome.h"
#include "ui/hub/hub_window.h"
#include "ui/roster/version_window.h"
#include "ui_test_support.h"

using numora::NameSelectionWindow;
using numora::testing::Control;
using numora::testing::DrillEnv;

namespace {

namespace fs = std::filesystem;

// School year 2026 on the test clock's 10 December 2026: birth year 2026 − 6 − grade.
int BirthYear(int grade) {
  return 2026 - 6 - grade;
}

std::string RosterLine(int pupil, int birthYear, const std::string& name, int status = 0) {
  return std::to_string(pupil) + "," + std::to_string(birthYear) + ",0,0," + name + "," +
         std::to_string(status) + ",,\r\n";
}

// Pupil numbers that differ from every list position: the list is sorted by birth year first.
std::string SmallRoster() {
  return RosterLine(40, BirthYear(3), "青木　一郎") + RosterLine(7, BirthYear(5), "伊藤　二葉") +
         RosterLine(123, BirthYear(3), "江口　三月") + RosterLine(3, BirthYear(1), "山田　花子");
}

void WriteRoster(DrillEnv& env, const std::string& utf8) {
  QVERIFY(numora::WriteWholeFile(env.state.installation.dataRootFolder + "新名簿.txt",
                                 numora::Utf8ToCp932(utf8)));
}

// The fixture's data folder doubles as the data root that holds the roster.
void UseDataRoot(DrillEnv& env) {
  env.state.installation.dataRootFolder = env.state.installation.dataFolder;
  env.state.installation.schoolYearStartMonth = 4;
  env.state.roster.schoolYear = 0;  // the roster not read yet in this run
}

NameSelectionWindow* Show(DrillEnv& env) {
  numora::ShowNameSelection(env.ctx);
  return qobject_cast<NameSelectionWindow*>(env.ctx.nameSelection.data());
}

QStringList Shown(const QListWidget* list) {
  QStringList lines;
  for (int k = 0; k < list->count(); ++k) {
    lines << list->item(k)->text();
  }
  return lines;
}

int RowOf(const QListWidget* list, const QString& part) {
  for (int k = 0; k < list->count(); ++k) {
    if (list->item(k)->text().contains(part)) {
      return k;
    }
  }
  return -1;
}

// The pupil a line of the list stands for (0 for the dash line).
int PupilOf(const QListWidget* list, int row) {
  return list->item(row)->data(Qt::UserRole).toInt();
}

void Press(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void ClickRow(QListWidget* list, int row, bool twice = false) {
  list->scrollToItem(list->item(row));
  const QPoint at = list->visualItemRect(list->item(row)).center();
  // A double click arrives as a click followed by the double-click event.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  if (twice) {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
}

void ChooseFilter(NameSelectionWindow* w, const QString& text) {
  QComboBox* box = Control<QComboBox>(w, "gradeFilterBox");
  box->setCurrentIndex(box->findText(text));
  emit box->activated(box->currentIndex());
}

// A key typed at the widget with the focus, or at the window.
void Type(NameSelectionWindow* w, Qt::Key key, QWidget* at = nullptr) {
  QWidget* focus = QApplication::focusWidget();
  if (at == nullptr) {
    at = focus != nullptr && focus->window() == w ? focus : w;
  }
  QTest::keyClick(at, key);
}

void Snap(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
  if (dir.isEmpty() || w == nullptr) {
    return;
  }
  if (qobject_cast<numora::FormWidget*>(w) != nullptr) {
    w->showNormal();
    w->resize(1024, 768);
  }
  QApplication::processEvents();
  QDir().mkpath(dir);
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace

class NameSelectionWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    env_ = std::make_unique<DrillEnv>();
    UseDataRoot(*env_);
  }
  void cleanup() {
    if (env_->ctx.nameSelection) {
      delete env_->ctx.nameSelection.data();
    }
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  void loadingShowsThePointsViewAndNoName() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    NameSelectionWindow* w = Show(env);
    QVERIFY(w != nullptr);
    QCOMPARE(w->objectName(), QStringLiteral("nameSelectionWindow"));
    // Loaded in the runs view, then the activation switched to points: two builds.
    QCOMPARE(w->listBuilds(), 2);
    QCOMPARE(w->nameListView(), 1);
    QVERIFY(Control<QRadioButton>(w, "viewOption", 1)->isChecked());
    const QStringList captions = {"回数(今日／今まで）", "ポイント（今日／今まで）",
                                  "本日（ポイント／回数）", "今まで（ポイント／回数）"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(Control<QRadioButton>(w, "viewOption", i)->text(), captions[i]);
    }
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), QStringLiteral("名前を選びなさい"));
    QCOMPARE(Control<QListWidget>(w, "nameList")->currentRow(), 0);
    QCOMPARE(Control<QListWidget>(w, "nameList")->item(0)->text(), QStringLiteral("－－－－－－"));
    QCOMPARE(Control<QListWidget>(w, "nameList")->count(), 5);
    QCOMPARE(PupilOf(Control<QListWidget>(w, "nameList"), 0), 0);
    QCOMPARE(Control<QPushButton>(w, "okButton")->text(), QStringLiteral("O.K."));
    QCOMPARE(Control<QPushButton>(w, "launcherButton")->text(),
             QStringLiteral("ﾌﾟﾟﾛｸﾞﾗﾑメニューへ(0)"));
    QCOMPARE(Control<QLabel>(w, "titleLabel")->text(), QStringLiteral("ヌモラ"));
    QCOMPARE(Control<QLabel>(w, "titleLabel")->font().pixelSize(),
             qRound(48 * 96.0 / 72.0 * w->scale()));
    QCOMPARE(Control<QComboBox>(w, "gradeFilterBox")->toolTip(),
             QStringLiteral("表示する学年を選びなさい"));
    QStringList filters;
    for (int k = 0; k < Control<QComboBox>(w, "gradeFilterBox")->count(); ++k) {
      filters << Control<QComboBox>(w, "gradeFilterBox")->itemText(k);
    }
    QCOMPARE(filters, (QStringList{"全学年", "中学生全体", "小学生全体", "中３", "中２", "中１",
                                   "小６", "小５", "小４", "小３", "小２", "小１"}));
    QCOMPARE(Control<QComboBox>(w, "gradeFilterBox")->currentText(), QStringLiteral("全学年"));
    QCOMPARE(w->hubFilter(), std::string("全学年"));
    QVERIFY(Control<QFrame>(w, "cover")->isHidden());
    QVERIFY(Control<QFrame>(w, "developmentPanel")->isHidden());
    QCOMPARE(w->palette().color(QPalette::Window),
             numora::QColourFromBgr(env.state.installation.seasonColour));
    QVERIFY(env.host.messages.empty());
    QCOMPARE(env.random.seeds.size(), size_t{1});
  }

  // While another program copy holds the results file, the list waits under the cover and is
  // built by a later attempt; the activation's steps follow it.
  void theListWaitsUnderTheCoverForAHeldFile() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    auto held = std::make_unique<numora::testing::HeldResultsFile>(env.state);
    QVERIFY(held->held());
    NameSelectionWindow* w = Show(env);
    QVERIFY(w != nullptr);
    QVERIFY(!Control<QFrame>(w, "cover")->isHidden());
    QCOMPARE(Control<QListWidget>(w, "nameList")->count(), 0);
    QCOMPARE(w->nameListView(), 0);
    env.steps.Elapse(2.0);
    QVERIFY(!Control<QFrame>(w, "cover")->isHidden());
    held.reset();
    env.steps.Elapse(1.0);
    QVERIFY(Control<QFrame>(w, "cover")->isHidden());
    QCOMPARE(Control<QListWidget>(w, "nameList")->count(), 5);
    QCOMPARE(w->listBuilds(), 2);  // the runs view, then the activation's points view
    QCOMPARE(w->nameListView(), 1);
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), QStringLiteral("名前を選びなさい"));
    QVERIFY(env.host.messages.empty());
  }

  // The window lists exactly what numora-data namelist prints for the same installation.
  void linesEqualTheNameListCommand() {
    const fs::path base = fs::path(env_->dir.path().toStdString()) / "demo";
    const double today = numora::MakeDate(2026, 12, 10);
    const numora::Result<std::string> created = numora::CreateDemoInstallation(
        numora::PathText(base), QCoreApplication::applicationFilePath().toStdString(), today);
    std::string error = numora::testing::FailureText(created);
    QVERIFY2(created, error.c_str());
    const std::string programFolder = created.value();
    {
      // A few weeks of runs ending today, as numora-data demo seeds them.
      auto seeded = std::make_unique<numora::AppState>();
      error = numora::testing::FailureText(numora::SetUpPathsAndSettings(*seeded, programFolder));
      QVERIFY2(error.empty(), error.c_str());
      numora::ReadRoster(seeded->installation, seeded->roster, today);
      numora::SeedDemoHistory(seeded->installation, seeded->catalogue, today);
    }
    DrillEnv env;
    env.state.installation.programFolder = programFolder;
    error = numora::testing::FailureText(numora::SetUpPathsAndSettings(env.state, programFolder));
    QVERIFY2(error.empty(), error.c_str());
    numora::SetSeasonColour(env.state.installation, today);
    env.state.installation.developmentLayout = numora::DevelopmentLayoutFor(programFolder);
    NameSelectionWindow* w = Show(env);
    QVERIFY(w != nullptr);
    Snap(w, QStringLiteral("name_selection_points"));

    auto command = [&](int view, const QString& filter) {
      std::ostringstream out;
      std::ostringstream err;
      const int status = numora::RunNameListCommand(
          {"--program-folder", programFolder, "--view", std::to_string(view), "--filter",
           filter.toStdString(), "--today", "2026-12-10"},
          out, err);
      QStringList lines = QString::fromStdString(out.str()).split(QLatin1Char('\n'));
      lines.removeLast();
      return status == 0 ? lines : QStringList{QStringLiteral("status %1").arg(status)};
    };
    for (const QString& filter :
         {QStringLiteral("全学年"), QStringLiteral("小学生全体"), QStringLiteral("中２")}) {
      ChooseFilter(w, filter);
      for (int view = 0; view < 4; ++view) {
        Press(Control<QRadioButton>(w, "viewOption", view));
        QCOMPARE(w->nameListView(), view);
        const QStringList expected = command(view, filter);
        QVERIFY(expected.size() > 1);
        QCOMPARE(Shown(Control<QListWidget>(w, "nameList")), expected);
        if (filter == QStringLiteral("全学年")) {
          Snap(w, QStringLiteral("name_selection_view%1").arg(view));
          Control<QListWidget>(w, "nameList")->scrollToBottom();
          Snap(w, QStringLiteral("name_selection_view%1_end").arg(view));
          Control<QListWidget>(w, "nameList")->scrollToTop();
        }
      }
    }
    delete w;
    DrillEnv::FlushDeletes();
  }

  void confirmingWithoutANamePlaysCueFourAndStays() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    QPointer<NameSelectionWindow> w = Show(env);
    env.state.session.currentPupil = 0;
    Type(w, Qt::Key_1);
    Press(Control<QPushButton>(w, "okButton"));
    Type(w, Qt::Key_Return, Control<QListWidget>(w, "nameList"));
    QCOMPARE(env.Played("/snd/ng.wav"), 3);
    QVERIFY(!w.isNull() && env.ctx.nameSelection == w);
    QVERIFY(env.ctx.hub.isNull());
    QVERIFY(Control<QPushButton>(w, "okButton")->isVisibleTo(w));
    QCOMPARE(env.state.session.currentPupil, 0);
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), QStringLiteral("名前を選びなさい"));
    // Double-clicking the dash line confirms no one either.
    ClickRow(Control<QListWidget>(w, "nameList"), 0, true);
    QCOMPARE(env.Played("/snd/ng.wav"), 4);
    QVERIFY(env.ctx.hub.isNull());
  }

  // Every way of confirming a chosen line takes the pupil the line stands for.
  void confirmingTakesThePupilOfTheChosenLine_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("chosen");  // what the chosen-name label shows before confirming
    QTest::newRow("double click") << "double"
                                  << "小3 江口　三月";
    QTest::newRow("click and O.K.") << "button"
                                    << "小3 江口　三月　";
    QTest::newRow("click and 1") << "key1"
                                 << "小3 江口　三月　";
    QTest::newRow("click and Enter") << "enter"
                                     << "小3 江口　三月　";
    QTest::newRow("click and space") << "space"
                                     << "小3 江口　三月　";
  }
  void confirmingTakesThePupilOfTheChosenLine() {
    QFETCH(QString, how);
    QFETCH(QString, chosen);
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    QPointer<NameSelectionWindow> w = Show(env);
    env.clock.Set(2026, 12, 10, 10, 30, 15.6);
    const int row = RowOf(Control<QListWidget>(w, "nameList"), QStringLiteral("江口"));
    QVERIFY(row >= 1);
    QCOMPARE(PupilOf(Control<QListWidget>(w, "nameList"), row), 123);
    if (how == QStringLiteral("double")) {
      ClickRow(Control<QListWidget>(w, "nameList"), row, true);
    } else {
      ClickRow(Control<QListWidget>(w, "nameList"), row);
      QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), chosen);
      QCOMPARE(w->chosenPupil(), 123);
      if (how == QStringLiteral("button")) {
        Press(Control<QPushButton>(w, "okButton"));
      } else if (how == QStringLiteral("key1")) {
        Type(w, Qt::Key_1);
      } else {
        Type(w, how == QStringLiteral("enter") ? Qt::Key_Return : Qt::Key_Space,
             Control<QListWidget>(w, "nameList"));
      }
    }
    QCOMPARE(env.state.session.currentPupil, 123);
    QCOMPARE(env.state.session.pupilName, numora::RosterText("江口　三月"));
    QCOMPARE(env.state.session.pupilGrade, std::string("小３"));
    QCOMPARE(env.state.session.pupilStartTime, 10 * 3600 + 30 * 60 + 16);
    QCOMPARE(env.state.catalogue.levelCount, 4);
    QCOMPARE(env.state.catalogue.levelNames[4], std::string("ﾚﾍﾞﾙ4"));
    QVERIFY(env.Played("/snd/ng.wav") == 0);
    // The hub is open and has unloaded the selection screen.
    QVERIFY(!env.ctx.hub.isNull());
    QVERIFY(env.ctx.nameSelection.isNull());
    DrillEnv::FlushDeletes();
    QVERIFY(w.isNull());
  }

  void filterNarrowsTheListAndSetsTheHubsFilter() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    NameSelectionWindow* w = Show(env);
    ChooseFilter(w, QStringLiteral("小３"));
    QCOMPARE(w->hubFilter(), std::string("小３"));
    const QStringList lines = Shown(Control<QListWidget>(w, "nameList"));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[1].startsWith(QStringLiteral("小3 江口")));
    QVERIFY(lines[2].startsWith(QStringLiteral("小3 青木")));
    QCOMPARE(PupilOf(Control<QListWidget>(w, "nameList"), 1), 123);
    QCOMPARE(PupilOf(Control<QListWidget>(w, "nameList"), 2), 40);
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), QStringLiteral("名前を選びなさい"));
    // The hub starts with that filter: the session begun by the name carries it.
    ClickRow(Control<QListWidget>(w, "nameList"), 1, true);
    QCOMPARE(env.state.session.gradeFilter, std::string("小３"));
    auto* hub = qobject_cast<numora::HubWindow*>(env.ctx.hub.data());
    QVERIFY(hub != nullptr);
    QCOMPARE(Control<QComboBox>(hub, "gradeFilterBox")->currentText(), QStringLiteral("小３"));
  }

  void versionBoxClosesBackToAllGradesForTheHub() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    NameSelectionWindow* w = Show(env);
    ChooseFilter(w, QStringLiteral("小３"));
    Press(Control<QRadioButton>(w, "viewOption", 3));
    ClickRow(Control<QListWidget>(w, "nameList"), 1);
    QVERIFY(Control<QLabel>(w, "chosenNameLabel")->text() != QStringLiteral("名前を選びなさい"));
    const int builds = w->listBuilds();

    // The box opens modal over the screen without a loop of its own: the click returns at once.
    QLabel* titleLabel = Control<QLabel>(w, "titleLabel");
    QTest::mouseClick(titleLabel, Qt::LeftButton, {}, titleLabel->rect().center());
    QPointer<numora::VersionWindow> box = w->findChild<numora::VersionWindow*>();
    QVERIFY(box != nullptr);
    QVERIFY(box->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(box.data()));
    QCOMPARE(box->objectName(), QStringLiteral("versionWindow"));
    QCOMPARE(box->windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(Control<QLabel>(box, "titleLabel")->text(), QStringLiteral("ヌモラ"));
    QCOMPARE(Control<QLabel>(box, "versionLabel")->text(), QStringLiteral("Version1.0.0"));
    QCOMPARE(Control<QLabel>(box, "makerLabel")->text(), QStringLiteral("Quillmark"));
    QVERIFY(!Control<QLabel>(box, "aboutLabel")->text().isEmpty());
    QVERIFY(box->isModal());
    // Centred over the selection screen.
    QCOMPARE(box->pos() - w->mapToGlobal(QPoint(0, 0)),
             QPoint((w->width() - box->width()) / 2, (w->height() - box->height()) / 2));
    QCOMPARE(Control<QPushButton>(box, "okButton")->text(), QStringLiteral("O.K."));
    Snap(box, QStringLiteral("version_window"));
    // Nothing is reset while the box is open.
    QCOMPARE(w->listBuilds(), builds);
    QCOMPARE(w->hubFilter(), std::string("小３"));
    Press(Control<QPushButton>(box, "okButton"));
    QVERIFY(!box->isVisible());
    DrillEnv::FlushDeletes();
    QVERIFY(box.isNull());

    // The activation ran again: filter text of the hub, view and chosen name are reset; the box
    // keeps the filter it shows, so the list stays narrowed to it.
    QCOMPARE(w->hubFilter(), std::string("全学年"));
    QCOMPARE(Control<QComboBox>(w, "gradeFilterBox")->currentText(), QStringLiteral("小３"));
    QCOMPARE(Control<QComboBox>(w, "gradeFilterBox")->count(), 12);
    QCOMPARE(w->nameListView(), 1);
    QVERIFY(Control<QRadioButton>(w, "viewOption", 1)->isChecked());
    QCOMPARE(w->listBuilds(), builds + 1);
    QCOMPARE(Control<QListWidget>(w, "nameList")->count(), 3);
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), QStringLiteral("名前を選びなさい"));
  }

  void leavingStartsTheLauncherAndEnds_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("program");  // below the program folder's parent
    QTest::addColumn<QStringList>("args");
    QTest::newRow("key 0") << 0 << true << true << true << "numora/../起動/プログラムメニューc.exe"
                           << QStringList{"001"};
    QTest::newRow("button") << 0 << false << true << true
                            << "numora/../起動/プログラムメニューc.exe" << QStringList{"001"};
    QTest::newRow("development layout")
        << 1 << true << true << true << "numora/../../起動/起動/プログラムメニュー.exe"
        << QStringList{};
    QTest::newRow("launcher that cannot start")
        << 0 << false << true << false << "numora/../起動/プログラムメニューc.exe"
        << QStringList{"001"};
    QTest::newRow("no launcher") << 0 << false << false << false
                                 << "numora/../起動/プログラムメニューc.exe" << QStringList{};
    QTest::newRow("no launcher, key 0")
        << 1 << true << false << false << "numora/../../起動/起動/プログラムメニュー.exe"
        << QStringList{};
  }
  void leavingStartsTheLauncherAndEnds() {
    QFETCH(int, layout);
    QFETCH(bool, byKey);
    QFETCH(bool, present);
    QFETCH(bool, starts);
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    // The program folder two levels down in a folder of the test's own, so that the launcher's
    // place (beside it, or two levels up in the development layout) lies inside it too.
    QTemporaryDir root;
    const QString apps = root.path() + QStringLiteral("/s/apps/");
    QVERIFY(QDir().mkpath(apps + QStringLiteral("numora")));
    const QString launcher = apps + program;
    if (present) {
      QVERIFY(QDir().mkpath(QFileInfo(launcher).absolutePath()));
      QFile file(launcher);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    env.state.installation.programFolder = (apps + QStringLiteral("numora/")).toStdString();
    env.state.installation.developmentLayout = layout != 0;
    env.host.startSucceeds = starts;
    NameSelectionWindow* w = Show(env);
    QCOMPARE(Control<QFrame>(w, "developmentPanel")->isVisibleTo(w), layout == 1);
    QCOMPARE(Control<QLabel>(w, "developmentLabel")->text(), QStringLiteral("開発中"));
    if (byKey) {
      Type(w, Qt::Key_0);
    } else {
      Press(Control<QPushButton>(w, "launcherButton"));
    }
    QCOMPARE(env.host.endedWith, std::vector<int>{0});
    if (!present) {
      // No menu program: nothing is started and nothing is said; the program just ends.
      QCOMPARE(env.host.started.size(), size_t{0});
      QCOMPARE(env.host.messages.size(), size_t{0});
      return;
    }
    QCOMPARE(env.host.started.size(), size_t{1});
    QCOMPARE(QString::fromStdString(env.host.started[0].program), launcher);
    QStringList given;
    for (const auto& a : env.host.started[0].args) {
      given << QString::fromStdString(a);
    }
    QCOMPARE(given, args);
    // A launcher that is there but cannot be started is named, and the program ends all the same.
    QCOMPARE(env.host.messages.size(), starts ? size_t{0} : size_t{1});
    if (!starts) {
      QVERIFY(QString::fromStdString(env.host.messages[0]).contains(launcher));
    }
  }

  void missingRosterIsToldAndLeavesAnEmptyList() {
    DrillEnv& env = *env_;
    NameSelectionWindow* w = Show(env);
    QCOMPARE(env.host.messages.size(), size_t{1});
    const QString message = QString::fromStdString(env.host.messages[0]);
    QVERIFY2(message.startsWith(QStringLiteral("注意|")), qPrintable(message));
    QVERIFY2(message.contains(
                 QString::fromStdString(env.state.installation.dataRootFolder + "新名簿.txt")),
             qPrintable(message));
    // The list says why it has no names; that line cannot be chosen.
    auto* list = Control<QListWidget>(w, "nameList");
    QCOMPARE(Shown(list), (QStringList{QStringLiteral("－－－－－－"),
                                       QStringLiteral("名簿ファイル「新名簿.txt」が読めません。"),
                                       QStringLiteral("先生に知らせてください。")}));
    QVERIFY((list->item(1)->flags() & Qt::ItemIsSelectable) == 0);
    ClickRow(list, 1);
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), QStringLiteral("名前を選びなさい"));
    // Told once: another view does not tell it again; the pupil can still leave.
    Press(Control<QRadioButton>(w, "viewOption", 0));
    QCOMPARE(env.host.messages.size(), size_t{1});
    Type(w, Qt::Key_0);
    QCOMPARE(env.host.endedWith, std::vector<int>{0});
  }

  // A roster without pupils, and a grade nobody belongs to, say so in the list.
  void emptyRosterAndEmptyGradeSaySoInTheList() {
    DrillEnv& env = *env_;
    WriteRoster(env, "");
    NameSelectionWindow* w = Show(env);
    auto* list = Control<QListWidget>(w, "nameList");
    QCOMPARE(Shown(list), (QStringList{QStringLiteral("－－－－－－"),
                                       QStringLiteral("名簿に児童・生徒がいません。"),
                                       QStringLiteral("先生に名簿を作ってもらってください。")}));
    QCOMPARE(env.host.messages.size(), size_t{0});
    Snap(w, QStringLiteral("name_selection_empty_roster"));
    // "1" finds no name chosen.
    Type(w, Qt::Key_1);
    QCOMPARE(env.ctx.hub.data(), nullptr);
    WriteRoster(env, SmallRoster());
    ChooseFilter(w, QStringLiteral("中３"));
    QCOMPARE(Shown(list), (QStringList{QStringLiteral("－－－－－－"),
                                       QStringLiteral("「中３」の人は名簿にいません。"),
                                       QStringLiteral("ほかの学年を選んでください。")}));
    ChooseFilter(w, QStringLiteral("全学年"));
    QCOMPARE(list->count(), 5);
  }

  // A roster deleted while the program runs is told when the list is next built (once), and
  // again after it came back and went once more.
  void rosterDeletedWhileRunningIsToldAtTheNextBuild() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster());
    NameSelectionWindow* w = Show(env);
    QCOMPARE(env.host.messages.size(), size_t{0});
    const QString roster =
        QString::fromStdString(env.state.installation.dataRootFolder + "新名簿.txt");
    QVERIFY(QFile::remove(roster));
    Press(Control<QRadioButton>(w, "viewOption", 0));
    QCOMPARE(env.host.messages.size(), size_t{1});
    QVERIFY(QString::fromStdString(env.host.messages[0]).contains(roster));
    auto* list = Control<QListWidget>(w, "nameList");
    QCOMPARE(list->count(), 3);
    QVERIFY(list->item(1)->text().contains(QStringLiteral("読めません")));
    Press(Control<QRadioButton>(w, "viewOption", 2));
    QCOMPARE(env.host.messages.size(), size_t{1});
    WriteRoster(env, SmallRoster());
    Press(Control<QRadioButton>(w, "viewOption", 3));
    QCOMPARE(list->count(), 5);
    QVERIFY(QFile::remove(roster));
    Press(Control<QRadioButton>(w, "viewOption", 0));
    QCOMPARE(env.host.messages.size(), size_t{2});
  }

  // The name column fits the roster's longest name, and every line fits the list, at every
  // screen size; a click shows the whole name.
  void longNamesAreShownWholeAtEverySize() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster() + RosterLine(90, 1980, "山田 花子先生") +
                         RosterLine(91, BirthYear(4), "長谷川　ひなたエリザベス"));
    NameSelectionWindow* w = Show(env);
    auto* list = Control<QListWidget>(w, "nameList");
    for (const QSize size : {QSize(640, 480), QSize(800, 600), QSize(1024, 768), QSize(1366, 768),
                             QSize(1280, 1024), QSize(1920, 1080)}) {
      w->showNormal();
      w->resize(size);
      QApplication::processEvents();
      for (int view = 0; view < 4; ++view) {
        Press(Control<QRadioButton>(w, "viewOption", view));
        const QStringList lines = Shown(list);
        QVERIFY(lines.filter(QStringLiteral("山田 花子先生")).size() == 1);
        QVERIFY(lines.filter(QStringLiteral("長谷川　ひなたエリザベス")).size() == 1);
        // The widest line, drawn on half-width cells, fits inside the list beside its scroll bar.
        const double cell = QFontMetricsF(list->font()).horizontalAdvance(QLatin1Char('0'));
        const int room =
            list->viewport()->width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (const QString& line : lines) {
          QVERIFY2(cell * static_cast<double>(numora::CellWidth(line.toStdString())) <= room,
                   qPrintable(QStringLiteral("%1x%2 view %3: %4")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(view)
                                  .arg(line)));
        }
      }
    }
    Press(Control<QRadioButton>(w, "viewOption", 1));
    ClickRow(list, RowOf(list, QStringLiteral("山田 花子先生")));
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text().trimmed(),
             QStringLiteral("大+ 山田 花子先生"));
    ClickRow(list, RowOf(list, QStringLiteral("長谷川")));
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text().trimmed(),
             QStringLiteral("小4 長谷川　ひなたエリザベス"));
    Snap(w, QStringLiteral("name_selection_long_names"));
  }

  void leftOutRosterLinesAreToldOncePerRun() {
    DrillEnv& env = *env_;
    WriteRoster(env, SmallRoster() + RosterLine(6000, BirthYear(2), "範囲外　太郎"));
    NameSelectionWindow* w = Show(env);
    QCOMPARE(env.host.messages.size(), size_t{1});
    QVERIFY(QString::fromStdString(env.host.messages[0]).contains(QStringLiteral("範囲外　太郎")));
    QCOMPARE(Control<QListWidget>(w, "nameList")->count(), 5);
    delete w;
    // The screen shown again in the same run says nothing more.
    w = Show(env);
    QCOMPARE(Control<QListWidget>(w, "nameList")->count(), 5);
    QCOMPARE(env.host.messages.size(), size_t{1});
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(NameSelectionWindowTest)
#include "name_selection_window_test.moc"
