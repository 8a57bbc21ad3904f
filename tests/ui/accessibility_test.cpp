// What assistive tools (screen readers, switch access over AT-SPI) get from the pupil's windows:
// a line of the name list is chosen by selecting its list item, and O.K., the hub's start
// buttons and level names, the drill's tiles and 判定 carry their captions as names and a press
// action that does what a click does. Every window's controls are found by their role names.

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "core/app/app_steps.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "drill_test_env.h"
#include "ui/admin/results_browser_window.h"
#include "ui/admin/standards_editor_window.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui/hub/hub_window.h"
#include "ui/report/class_overview_window.h"
#include "ui/roster/name_selection_window.h"
#include "ui/roster/version_window.h"
#include "ui/startup/splash_window.h"
#include "ui_test_support.h"

using numora::DrillWindow;
using numora::HubWindow;
using numora::NameList;
using numora::NameSelectionWindow;
using numora::RosterReading;
using numora::testing::Control;
using numora::testing::DrillEnv;

namespace {

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QAccessibleInterface* ChildNamed(QAccessibleInterface* parent, const QString& part) {
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    if (child != nullptr && child->text(QAccessible::Name).contains(part)) {
      return child;
    }
  }
  return nullptr;
}

bool Offers(QAccessibleInterface* iface, const QString& action) {
  return iface != nullptr && iface->actionInterface() != nullptr &&
         iface->actionInterface()->actionNames().contains(action);
}

// Pupils 40, 7, 123 and 3 in grades 3, 5, 3 and 1 of the school year 2026.
void WriteRoster(DrillEnv& env) {
  std::string roster;
  const std::pair<int, const char*> pupils[] = {
      {40, "青木　一郎"}, {7, "伊藤　二葉"}, {123, "江口　三月"}, {3, "山田　花子"}};
  const int grades[] = {3, 5, 3, 1};
  for (int k = 0; k < 4; ++k) {
    roster += std::to_string(pupils[k].first) + "," + std::to_string(2026 - 6 - grades[k]) +
              ",0,0," + pupils[k].second + ",0,,\r\n";
  }
  env.state.installation.dataRootFolder = env.state.installation.dataFolder;
  env.state.installation.schoolYearStartMonth = 4;
  env.state.roster.schoolYear = 0;
  QVERIFY(numora::WriteWholeFile(env.state.installation.dataRootFolder + "新名簿.txt",
                                 numora::Utf8ToCp932(roster)));
}

// The names this program gives the objects of a window (Qt's own parts are "qt_..." or unnamed):
// each a role name, lower camelCase with an index at the end for a repeated control, none a
// control type and its number as a form designer names controls, none twice; the window's own
// name is its role ending in "Window". Returns what is wrong, one line each.
QStringList RoleNameFaults(const QWidget* window) {
  static const QRegularExpression role(QStringLiteral("^[a-z][A-Za-z]*[0-9]*$"));
  static const QRegularExpression designer(
      QStringLiteral("^s?(label|picture|shape|timer|command|list|text|combo|option|image|frame|"
                     "check|[hv]scroll|progressbar|msflexgrid)[0-9]+$"),
      QRegularExpression::CaseInsensitiveOption);
  QStringList faults;
  if (!window->objectName().endsWith(QLatin1String("Window")) ||
      !role.match(window->objectName()).hasMatch()) {
    faults << QStringLiteral("window \"%1\"").arg(window->objectName());
  }
  QSet<QString> seen;
  for (const QObject* child : window->findChildren<QObject*>()) {
    const QString name = child->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    if (!role.match(name).hasMatch() || designer.match(name).hasMatch()) {
      faults << QStringLiteral("\"%1\" (%2)").arg(name, child->metaObject()->className());
    }
    if (seen.contains(name)) faults << QStringLiteral("\"%1\" twice").arg(name);
    seen.insert(name);
  }
  return faults;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { DrillEnv::FlushDeletes(); }

  // Tests and assistive tools find a control by its role name: every window names each of its
  // controls so, once, the teacher's controls of the hub and the panels included.
  void everyControlHasARoleNameOfItsOwn_data() {
    QTest::addColumn<QString>("window");
    for (const char* name :
         {"splash", "wait", "name selection", "version box", "teacher's hub", "drill", "evaluation",
          "standards editor", "results browser", "class overview"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  void everyControlHasARoleNameOfItsOwn() {
    QFETCH(QString, window);
    DrillEnv env;
    std::unique_ptr<QWidget> owned;  // a window the environment does not delete
    QWidget* shown = nullptr;
    if (window == QLatin1String("splash")) {
      env.state.installation.programFolder = "/opt/numora/";
      auto* splash = numora::ShowSplash(env.ctx);
      Control<QTimer>(splash, "setUpTimer")->stop();  // no set-up: only the window is looked at
      splash->setAttribute(Qt::WA_DeleteOnClose, false);
      owned.reset(splash);
      shown = splash;
    } else if (window == QLatin1String("wait")) {
      numora::ShowWaitWindow(env.ctx);
      shown = env.ctx.waitWindow.data();
    } else if (window == QLatin1String("name selection")) {
      WriteRoster(env);
      numora::ShowNameSelection(env.ctx);
      shown = env.ctx.nameSelection.data();
    } else if (window == QLatin1String("version box")) {
      owned = std::make_unique<numora::VersionWindow>(env.ctx, nullptr);
      shown = owned.get();
    } else if (window == QLatin1String("teacher's hub")) {
      env.state.session.pupilName = "山田先生";
      numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
      shown = env.ctx.hub.data();
    } else if (window == QLatin1String("drill")) {
      numora::StartDrill(env.ctx, 1);
      shown = env.ctx.drill.data();
    } else if (window == QLatin1String("evaluation")) {
      numora::RunRecording stored;
      stored.stored = true;
      numora::ShowEvaluation(env.ctx, numora::FinishedRun{DrillEnv::kPupil, 1, 50, false}, stored);
      shown = env.ctx.evaluation.data();
    } else if (window == QLatin1String("standards editor")) {
      numora::ShowStandardsEditor(env.ctx);
      owned.reset(env.ctx.standardsEditor.data());
      shown = owned.get();
    } else if (window == QLatin1String("results browser")) {
      owned = std::make_unique<numora::ResultsBrowserWindow>(env.ctx);
      shown = owned.get();
    } else {
      owned = std::make_unique<numora::ClassOverviewWindow>(env.ctx);
      shown = owned.get();
    }
    QVERIFY(shown != nullptr);
    const QStringList faults = RoleNameFaults(shown);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
  }

  // Selecting a list item (what AT-SPI's toggle action on a line does) chooses the line as a
  // click does, and O.K. pressed through its action confirms it.
  void nameListLineChosenBySelection() {
    DrillEnv env;
    WriteRoster(env);
    env.clock.Set(2026, 12, 10, 10, 30, 15);
    numora::ShowNameSelection(env.ctx);
    auto* w = qobject_cast<NameSelectionWindow*>(env.ctx.nameSelection.data());
    QVERIFY(w != nullptr);

    QAccessibleInterface* list = Accessible(Control<QListWidget>(w, "nameList"));
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), Control<QListWidget>(w, "nameList")->count());
    QAccessibleInterface* line = ChildNamed(list, QStringLiteral("江口"));
    QVERIFY(line != nullptr);
    QCOMPARE(line->role(), QAccessible::ListItem);
    QVERIFY(Offers(line, QAccessibleActionInterface::toggleAction()));
    line->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(Control<QLabel>(w, "chosenNameLabel")->text(), QStringLiteral("小3 江口　三月　"));
    QCOMPARE(w->chosenPupil(), 123);

    QAccessibleInterface* ok = Accessible(Control<QPushButton>(w, "okButton"));
    QCOMPARE(ok->text(QAccessible::Name), QStringLiteral("O.K."));
    QVERIFY(Offers(ok, QAccessibleActionInterface::pressAction()));
    ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is a short animated click.
    QTRY_VERIFY(!env.ctx.hub.isNull());
    QCOMPARE(env.state.session.currentPupil, int16_t{123});
  }

  // Choosing a view option through the interface ("Toggle", as screen readers and switch access
  // do) rebuilds the list in that view, as a click does.
  void viewOptionToggledThroughTheInterfaceRebuildsTheList() {
    DrillEnv env;
    WriteRoster(env);
    env.clock.Set(2026, 12, 10, 10, 30, 15);
    numora::ShowNameSelection(env.ctx);
    auto* w = qobject_cast<NameSelectionWindow*>(env.ctx.nameSelection.data());
    QVERIFY(w != nullptr);
    auto* list = Control<QListWidget>(w, "nameList");
    for (int view : {2, 0, 3, 1}) {
      const int builds = w->listBuilds();
      QAccessibleInterface* option = Accessible(Control<QRadioButton>(w, "viewOption", view));
      QVERIFY(Offers(option, QAccessibleActionInterface::toggleAction()));
      option->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
      QVERIFY(option->state().checked);
      QCOMPARE(w->nameListView(), view);
      QCOMPARE(w->listBuilds(), builds + 1);
      // The lines are those of the view chosen: what the core builds for it.
      RosterReading reading;
      const NameList rows =
          numora::BuildNameList(env.state, env.services, view, "全学年", &reading);
      QCOMPARE(list->count(), static_cast<int>(rows.size()));
      QCOMPARE(list->item(1)->text(), QString::fromStdString(rows[1].text));
    }
    // Toggling the option that is already chosen changes nothing.
    const int builds = w->listBuilds();
    Accessible(Control<QRadioButton>(w, "viewOption", 1))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(Control<QRadioButton>(w, "viewOption", 1)->isChecked());
    QCOMPARE(w->listBuilds(), builds);
  }

  // After an arrow key on the drill board, the object with the accessibility focus is the tile
  // under the cursor: it says its number and reports the focused state (and no other tile does);
  // the board is named. The focus event names that tile (seen where the platform has an
  // accessibility bridge; the scripted session checks it over AT-SPI).
  void focusedTileIsReportedAfterAnArrowKey() {
    DrillEnv env;
    numora::StartDrill(env.ctx, 1);
    auto* drill = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(drill != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(drill));
    QVERIFY(drill->boardHasFocus());
    auto* board = drill->findChild<QWidget*>(QStringLiteral("drillBoard"));
    QVERIFY(board != nullptr);
    QCOMPARE(Accessible(board)->text(QAccessible::Name), QStringLiteral("数のばん"));
    QVERIFY(!Accessible(board)->text(QAccessible::Description).isEmpty());
    static QObject* focusedObject = nullptr;
    focusedObject = nullptr;
    QAccessible::setActive(true);
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
          if (event->type() == QAccessible::Focus) {
            focusedObject = event->object();
          }
        });
    const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });
    struct Step {
      Qt::Key key;
      int tile;
    };
    for (const Step step : {Step{Qt::Key_Right, 2}, Step{Qt::Key_Down, 12}, Step{Qt::Key_Left, 11},
                            Step{Qt::Key_End, 20}}) {
      QTest::keyClick(board, step.key);
      QCOMPARE(drill->keyboardCursor(), step.tile);
      // The focus as a screen reader follows it: from the window down its focused children.
      QAccessibleInterface* focus = Accessible(drill);
      for (QAccessibleInterface* next = focus->focusChild(); next != nullptr && next != focus;
           next = focus->focusChild()) {
        focus = next;
      }
      QCOMPARE(focus->object(), Control<numora::BoardTile>(drill, "tile", step.tile));
      QCOMPARE(focus->text(QAccessible::Name), QString::number(step.tile));
      QCOMPARE(focus->role(), QAccessible::Button);
      QVERIFY(focus->state().focused);
      QVERIFY(focus->state().focusable);
      for (int n = 1; n <= 100; ++n) {
        QCOMPARE(Accessible(Control<numora::BoardTile>(drill, "tile", n))->state().focused,
                 n == step.tile);
      }
      // Events reach assistive tools only where the platform has an accessibility bridge.
      if (QAccessible::isActive()) {
        QCOMPARE(focusedObject, Control<numora::BoardTile>(drill, "tile", step.tile));
      }
    }
    // Away from the board, no tile claims the focus.
    QTest::keyClick(board, Qt::Key_Tab);
    QVERIFY(!drill->boardHasFocus());
    for (int n = 1; n <= 100; ++n) {
      QVERIFY(!Accessible(Control<numora::BoardTile>(drill, "tile", n))->state().focused);
    }
  }

  // The hub's start buttons and level names are named and pressable; pressing a level name
  // starts its drill, whose tiles and 判定 are named and pressable in turn.
  void hubAndDrillControlsArePressable() {
    DrillEnv env;
    env.clock.Set(2026, 12, 10, 9, 0, 0);
    numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
    auto* hub = qobject_cast<HubWindow*>(env.ctx.hub.data());
    QVERIFY(hub != nullptr);
    for (int level = 1; level <= 4; ++level) {
      QAccessibleInterface* start = Accessible(Control<QPushButton>(hub, "startButton", level));
      QCOMPARE(start->text(QAccessible::Name), QStringLiteral("ｽﾀｰﾄ(%1)").arg(level));
      QVERIFY(Offers(start, QAccessibleActionInterface::pressAction()));
      QAccessibleInterface* name = Accessible(Control<numora::ClickLabel>(hub, "levelName", level));
      QCOMPARE(name->role(), QAccessible::StaticText);
      QCOMPARE(name->text(QAccessible::Name), QStringLiteral("ﾚﾍﾞﾙ%1").arg(level));
      QVERIFY(Offers(name, QAccessibleActionInterface::pressAction()));
    }
    Accessible(Control<numora::ClickLabel>(hub, "levelName", 2))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    auto* drill = qobject_cast<DrillWindow*>(env.ctx.drill.data());
    QVERIFY(drill != nullptr);
    QCOMPARE(Control<QLabel>(drill, "levelNameLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ2"));

    QCOMPARE(Accessible(Control<QLabel>(drill, "instructionLabel"))->text(QAccessible::Name),
             QStringLiteral("の約数を押しなさい"));
    QCOMPARE(Accessible(Control<QLabel>(drill, "targetLabel"))->text(QAccessible::Name),
             QString::number(drill->targetNumber()));
    QCOMPARE(Accessible(Control<QPushButton>(drill, "judgeButton"))->text(QAccessible::Name),
             QStringLiteral("判定"));
    QVERIFY(Offers(Accessible(Control<QPushButton>(drill, "judgeButton")),
                   QAccessibleActionInterface::pressAction()));
    for (int n = 1; n <= 100; ++n) {
      QAccessibleInterface* tile = Accessible(Control<numora::BoardTile>(drill, "tile", n));
      QCOMPARE(tile->text(QAccessible::Name), QString::number(n));
      QVERIFY(Offers(tile, QAccessibleActionInterface::pressAction()));
    }
    // 1 divides every target: pressed through the action, the tile is marked as pressed.
    numora::BoardTile* one = Control<numora::BoardTile>(drill, "tile", 1);
    Accessible(one)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!one->isEnabled());
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
