// The pupil's screens by keyboard alone, as switch access sends keys: the drill board as a grid
// of tiles under a cursor, "判定" by a key and once per double-click, the hub's score lists and
// period box, the view options as radio groups, the focus frame of "メニューへ", and the style's
// indicators and scroll bars scaled with the canvas.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>
#include <memory>

#include "drill_test_env.h"
#include "support/hub_env.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui/hub/hub_window.h"
#include "ui/roster/name_selection_window.h"
#include "ui_test_support.h"

using numora::DrillWindow;
using numora::HubWindow;
using numora::testing::Control;
using numora::testing::DrillEnv;

namespace {

DrillWindow* StartDrill(DrillEnv& env) {
  numora::StartDrill(env.ctx, 1);
  return qobject_cast<DrillWindow*>(env.ctx.drill.data());
}

// A key as the keyboard gives it: to the widget with the focus, or to the window.
void Key(QWidget* window, Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr && focus->window() == window ? focus : window, key);
}

// Moves the board's cursor to tile n with arrow keys from where it is.
void CursorTo(DrillWindow* w, int n) {
  while ((w->keyboardCursor() - 1) / 10 != (n - 1) / 10) {
    Key(w, Qt::Key_Down);
  }
  while (w->keyboardCursor() != n) {
    Key(w, Qt::Key_Right);
  }
}

void AnswerRightByKeys(DrillWindow* w) {
  const int target = w->targetNumber();
  for (int n = 1; n <= 100; ++n) {
    if (target % n == 0) {
      CursorTo(w, n);
      Key(w, Qt::Key_Space);
    }
  }
  Key(w, Qt::Key_J);
}

// The press, release, double-click and release a windowing system delivers for a double-click.
void DoubleClick(QWidget* w) {
  const QPointF at(w->rect().center());
  const QPointF global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent releaseAgain(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
  QApplication::sendEvent(w, &twice);
  QApplication::sendEvent(w, &releaseAgain);
}

// How many pixels differ between two pictures of one widget.
int Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    }
  }
  return n;
}

}  // namespace

class KeyboardAccessTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    env_ = std::make_unique<DrillEnv>();
    numora::testing::AddRoster(*env_, numora::testing::RosterFile::kNone);
  }
  void cleanup() {
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  // The cursor starts on tile 1 with the board focused and wraps at the edges: left and right in
  // reading order over the whole board, up and down within the column.
  void arrowsMoveTheCursorAndWrap_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("right") << 45 << int(Qt::Key_Right) << 46;
    QTest::newRow("right at a row's end") << 10 << int(Qt::Key_Right) << 11;
    QTest::newRow("right at 100") << 100 << int(Qt::Key_Right) << 1;
    QTest::newRow("left at 1") << 1 << int(Qt::Key_Left) << 100;
    QTest::newRow("left at a row's start") << 21 << int(Qt::Key_Left) << 20;
    QTest::newRow("down") << 45 << int(Qt::Key_Down) << 55;
    QTest::newRow("down at the bottom") << 97 << int(Qt::Key_Down) << 7;
    QTest::newRow("up at the top") << 3 << int(Qt::Key_Up) << 93;
    QTest::newRow("home") << 47 << int(Qt::Key_Home) << 41;
    QTest::newRow("end") << 41 << int(Qt::Key_End) << 50;
  }
  void arrowsMoveTheCursorAndWrap() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    DrillWindow* w = StartDrill(*env_);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(w->boardHasFocus());
    QCOMPARE(w->keyboardCursor(), 1);
    CursorTo(w, from);
    Key(w, static_cast<Qt::Key>(key));
    QCOMPARE(w->keyboardCursor(), to);
    // The frame is on that tile alone; the tile's accessible name is its number.
    for (int n = 1; n <= 100; ++n) {
      QCOMPARE(Control<numora::BoardTile>(w, "tile", n)->keyboardCursor(), n == to);
    }
    QAccessibleInterface* tile =
        QAccessible::queryAccessibleInterface(Control<numora::BoardTile>(w, "tile", to));
    QCOMPARE(tile->text(QAccessible::Name), QString::number(to));
  }

  // Space and Enter press the tile under the cursor and the focus stays on the board; a pressed
  // tile takes no second press; a wrong tile is one wrong answer; J judges.
  void spaceEnterAndJPlayAProblem() {
    DrillEnv& env = *env_;
    DrillWindow* w = StartDrill(env);
    QVERIFY(QTest::qWaitForWindowActive(w));
    const int target = w->targetNumber();
    CursorTo(w, 1);
    Key(w, Qt::Key_Enter);
    QVERIFY(!Control<numora::BoardTile>(w, "tile", 1)->isEnabled());
    QVERIFY(w->boardHasFocus());
    Key(w, Qt::Key_Space);  // tile 1 again: nothing
    QCOMPARE(w->hintPairsShown(), 0);
    Key(w, Qt::Key_J);  // too early: a wrong answer, the board open again
    QCOMPARE(w->hintPairsShown(), 1);
    QVERIFY(Control<numora::BoardTile>(w, "tile", 1)->isEnabled());
    int wrong = 2;
    while (target % wrong == 0) ++wrong;
    CursorTo(w, wrong);
    Key(w, Qt::Key_Return);
    QCOMPARE(w->hintPairsShown(), 2);
    QVERIFY(w->boardHasFocus());
    AnswerRightByKeys(w);
    QCOMPARE(w->runState().correctCount, 1);
    QVERIFY(w->boardHasFocus());
    // The frame shows only while the board has the focus; a mouse press still gives "判定" it.
    Key(w, Qt::Key_Tab);
    QVERIFY(!w->boardHasFocus());
    QVERIFY(!Control<numora::BoardTile>(w, "tile", w->keyboardCursor())->keyboardCursor());
    Key(w, Qt::Key_Left);
    QVERIFY(w->boardHasFocus());
    numora::testing::Press(Control<numora::BoardTile>(w, "tile", 1));
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(Control<QPushButton>(w, "judgeButton")));
  }

  // A whole run of ten problems by keys alone ends in the evaluation.
  void aWholeRunByKeys() {
    DrillEnv& env = *env_;
    DrillWindow* w = StartDrill(env);
    QVERIFY(QTest::qWaitForWindowActive(w));
    for (int i = 0; i < 10 && env.ctx.evaluation.isNull(); ++i) {
      AnswerRightByKeys(w);
    }
    QCOMPARE(w->runState().correctCount, 10);
    QVERIFY(w->runState().allAnswered);
    env.EndPause();
    QVERIFY(!env.ctx.evaluation.isNull());
  }

  // A double-click on "判定" before every divisor is pressed is one wrong answer.
  void doubleClickOnJudgeIsOneWrongAnswer() {
    DrillEnv& env = *env_;
    DrillWindow* w = StartDrill(env);
    QVERIFY(w != nullptr);
    const float start = w->runState().runStart;
    DoubleClick(Control<QPushButton>(w, "judgeButton"));
    QCOMPARE(w->hintPairsShown(), 1);
    QCOMPARE(w->runState().runStart, start - 10.0f);
    QCOMPARE(env.Played("/snd/ng.wav"), 1);
  }

  // Tab reaches a score list; its keys scroll it without choosing a line.
  void scoreListsScrollByKeys() {
    DrillEnv& env = *env_;
    for (int day = 1; day <= 10; ++day) {
      numora::testing::Runs(env, 1 + day % 5, 1, day, {30, 31, 32, 33, 34, 35});
    }
    env.clock.Set(2026, 12, 10, 9, 0, 0);
    HubWindow* hub = numora::testing::Show(env);
    QVERIFY(QTest::qWaitForWindowActive(hub));
    Control<QRadioButton>(hub, "listButton", numora::HubListButton::kAllRuns)
        ->setChecked(true);  // all runs: sixty lines on level 1
    QListWidget* list = Control<QListWidget>(hub, "scoreList", 1);
    QVERIFY(list->count() > 30);
    QVERIFY(list->focusPolicy() & Qt::TabFocus);
    QVERIFY(!(list->focusPolicy() & Qt::ClickFocus));
    const QImage unfocused = list->grab().toImage();
    for (int i = 0; i < 60 && QApplication::focusWidget() != list; ++i) {
      Key(hub, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    // Its frame shows the focus: a band round the list changes.
    QVERIFY(Differing(unfocused, list->grab().toImage()) >= 2 * (list->width() + list->height()));
    QScrollBar* bar = list->verticalScrollBar();
    Key(hub, Qt::Key_Home);
    QCOMPARE(bar->value(), bar->minimum());
    Key(hub, Qt::Key_Down);
    QCOMPARE(bar->value(), bar->minimum() + bar->singleStep());
    Key(hub, Qt::Key_PageDown);
    QVERIFY(bar->value() > bar->singleStep());
    Key(hub, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    Key(hub, Qt::Key_Up);
    QCOMPARE(bar->value(), bar->maximum() - bar->singleStep());
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
  }

  // The period box keeps the focus through the rebuild that each change starts: every Down
  // reaches it and chooses the next period.
  void periodBoxKeepsTheFocus() {
    DrillEnv& env = *env_;
    env.clock.Set(2026, 12, 10, 9, 0, 0);
    HubWindow* hub = numora::testing::Show(env);
    QVERIFY(QTest::qWaitForWindowActive(hub));
    Control<QRadioButton>(hub, "listButton", numora::HubListButton::kAllRuns)->setChecked(true);
    QComboBox* period = Control<QComboBox>(hub, "periodBox");
    QVERIFY(period->isVisible());
    period->setFocus();
    const int first = period->currentIndex();
    for (int step = 1; step <= 2; ++step) {
      Key(hub, Qt::Key_Down);
      QCOMPARE(period->currentIndex(), first + step);
      QCOMPARE(hub->viewState().period(), first + step + 1);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(period));
    }
  }

  // Each view group is one stop for Tab, on its checked option; arrows move to the next option
  // and check it, so Space never meets an unchecked option.
  void viewOptionsAreRadioGroups() {
    DrillEnv& env = *env_;
    env.clock.Set(2026, 12, 10, 9, 0, 0);
    HubWindow* hub = numora::testing::Show(env);
    QVERIFY(QTest::qWaitForWindowActive(hub));
    QVERIFY(Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kPoints)->isChecked());
    QSet<QWidget*> reached;
    for (int i = 0; i < 80; ++i) {
      Key(hub, Qt::Key_Tab);
      reached.insert(QApplication::focusWidget());
    }
    for (auto kind : {numora::HubViewKind::kTime, numora::HubViewKind::kPoints,
                      numora::HubViewKind::kPersonal}) {
      QRadioButton* button = Control<QRadioButton>(hub, "viewButton", kind);
      QCOMPARE(reached.contains(button), button->isChecked());
    }
    for (auto list : {numora::HubListButton::kRanking, numora::HubListButton::kToday,
                      numora::HubListButton::kAllRuns}) {
      QRadioButton* button = Control<QRadioButton>(hub, "listButton", list);
      QCOMPARE(reached.contains(button), button->isChecked());
    }
    Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kPoints)->setFocus();
    Key(hub, Qt::Key_Left);
    QVERIFY(Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime)->isChecked());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Control<QRadioButton>(
                                              hub, "viewButton", numora::HubViewKind::kTime)));
    Key(hub, Qt::Key_Space);
    QVERIFY(Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime)->isChecked());
  }

  // The evaluation's "メニューへ" shows plainly that it has the focus.
  void menuButtonShowsItsFocus() {
    DrillEnv& env = *env_;
    numora::RunRecording recording;
    numora::ShowEvaluation(env.ctx, numora::FinishedRun{DrillEnv::kPupil, 1, 50, false}, recording);
    auto* eval = qobject_cast<numora::EvaluationWindow*>(env.ctx.evaluation.data());
    QVERIFY(eval != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(eval));
    QPushButton* menu = Control<QPushButton>(eval, "menuButton");
    menu->setVisible(true);
    QPushButton* again = Control<QPushButton>(eval, "againButton");
    again->setVisible(true);
    again->setFocus();
    const QImage without = menu->grab().toImage();
    menu->setFocus();
    QVERIFY(menu->hasFocus());
    const QImage with = menu->grab().toImage();
    // A frame three pixels wide or more round the button: at least that many pixels change.
    const int frame = 2 * 3 * (menu->width() + menu->height() - 12);
    QVERIFY2(Differing(without, with) >= frame,
             qPrintable(QStringLiteral("%1 < %2").arg(Differing(without, with)).arg(frame)));
  }

  // At 1920 × 1080 the radio circles, scroll bars and the combo box arrow grow with the text,
  // and the name list ends under a whole line.
  void indicatorsScaleWithTheCanvas() {
    DrillEnv& env = *env_;
    for (int day = 1; day <= 10; ++day) {
      numora::testing::Runs(env, 1 + day % 5, 1, day, {30, 31, 32, 33, 34, 35});
    }
    env.clock.Set(2026, 12, 10, 9, 0, 0);
    HubWindow* hub = numora::testing::Show(env);
    Control<QRadioButton>(hub, "listButton", numora::HubListButton::kAllRuns)
        ->setChecked(true);  // all runs: a list long enough for its scroll bar
    hub->showNormal();
    hub->resize(1024, 768);
    QApplication::processEvents();
    QStyle* style = QApplication::style();
    QRadioButton* option = Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime);
    QListWidget* list = Control<QListWidget>(hub, "scoreList", 1);
    QComboBox* box = Control<QComboBox>(hub, "gradeFilterBox");
    auto arrowWidth = [&] {
      QStyleOptionComboBox o;
      o.initFrom(box);
      o.rect = box->rect();
      return style->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, box).width();
    };
    const int circle = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option);
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int arrow = arrowWidth();
    QVERIFY(list->verticalScrollBar()->isVisible());
    const int shownBar = list->verticalScrollBar()->width();
    hub->resize(1920, 1080);
    QApplication::processEvents();
    const double f = hub->scale();
    QVERIFY(f > 1.3);
    QVERIFY(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) >=
            static_cast<int>(circle * f) - 1);
    QVERIFY(style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) >=
            static_cast<int>(bar * f) - 1);
    QVERIFY(arrowWidth() >= static_cast<int>(arrow * f) - 1);
    QVERIFY2(list->verticalScrollBar()->width() >= static_cast<int>(shownBar * f) - 1,
             qPrintable(
                 QStringLiteral("%1 → %2").arg(shownBar).arg(list->verticalScrollBar()->width())));
  }

  void nameListEndsUnderAWholeLine_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1366x768") << QSize(1366, 768);
  }
  void nameListEndsUnderAWholeLine() {
    QFETCH(QSize, screen);
    DrillEnv& env = *env_;
    env.state.installation.dataRootFolder = env.state.installation.dataFolder;
    env.state.installation.schoolYearStartMonth = 4;
    numora::ShowNameSelection(env.ctx);
    auto* w = qobject_cast<numora::NameSelectionWindow*>(env.ctx.nameSelection.data());
    QVERIFY(w != nullptr);
    w->showNormal();
    w->resize(screen);
    QApplication::processEvents();
    QListWidget* list = Control<QListWidget>(w, "nameList");
    const int row = list->sizeHintForRow(0);
    QVERIFY(row > 0);
    QCOMPARE(list->viewport()->height() % row, 0);
  }

  // The selection screen's view options are one radio group too.
  void selectionViewOptionsAreARadioGroup() {
    DrillEnv& env = *env_;
    env.state.installation.dataRootFolder = env.state.installation.dataFolder;
    env.state.installation.schoolYearStartMonth = 4;
    numora::ShowNameSelection(env.ctx);
    auto* w = qobject_cast<numora::NameSelectionWindow*>(env.ctx.nameSelection.data());
    QVERIFY(QTest::qWaitForWindowActive(w));
    for (std::size_t i = 0; i < 4; ++i) {
      QCOMPARE(bool(Control<QRadioButton>(w, "viewOption", i)->focusPolicy() & Qt::TabFocus),
               Control<QRadioButton>(w, "viewOption", i)->isChecked());
    }
    Control<QRadioButton>(w, "viewOption", 1)->setChecked(false);
    Control<QRadioButton>(w, "viewOption", 2)->setChecked(true);
    for (std::size_t i = 0; i < 4; ++i) {
      QCOMPARE(bool(Control<QRadioButton>(w, "viewOption", i)->focusPolicy() & Qt::TabFocus),
               i == 2);
    }
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
