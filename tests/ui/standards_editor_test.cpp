// The data-change gate of the hub and the level standards editor: the password cases, the keys of
// the overlay box, the change marks and flag, restoring, saving (and the standards taking effect
// at once), leaving with and without changes, and files that cannot be read or written.
// With NUMORA_SCREENSHOT_DIR set the gate and the editor are saved there as pictures; with
// NUMORA_DEMO_PROGRAM set as well (the program folder of a demo installation) the editor is
// shown over that installation's standards and results.

#include "core/admin/standards_editor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "core/admin/data_gate.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/installation/season.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "core/records/level_standards.h"
#include "core/roster/roster.h"
#include "drill_test_env.h"
#include "support/outcome.h"
#include "ui/admin/standards_editor_window.h"
#include "ui/hub/hub_window.h"

using numora::StandardsEditorWindow;
using numora::testing::Control;
using numora::testing::DrillEnv;
using numora::testing::Press;

namespace {

const char* const kHeader =
    "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n";

std::string StandardsText() {
  std::string text = kHeader;
  for (int l = 1; l <= 4; ++l) {
    text += std::to_string(30 + l) + ",60,100,3,1.5,,0,7,1,,,\r\n";
  }
  return text;
}

struct EditorEnv : DrillEnv {
  EditorEnv() {
    WriteStandards(StandardsText());
    if (!numora::LoadLevelStandards(state.catalogue, StandardsPath())) {
      qFatal("the test's standards file could not be loaded");
    }
  }
  ~EditorEnv() {
    delete ctx.standardsEditor.data();
    FlushDeletes();
  }
  std::string StandardsPath() const { return numora::LevelStandardsPath(state.installation); }
  void WriteStandards(const std::string& utf8) const {
    QVERIFY(numora::WriteWholeFile(StandardsPath(), numora::Utf8ToCp932(utf8)));
  }
  std::string StandardsOnDisk() const {
    std::string bytes;
    numora::ReadWholeFile(StandardsPath(), bytes);
    return numora::Cp932ToUtf8(bytes);
  }
  StandardsEditorWindow* Open() {
    numora::ShowStandardsEditor(ctx);
    return qobject_cast<StandardsEditorWindow*>(ctx.standardsEditor.data());
  }
  void Runs(int pupil, int level, std::initializer_list<int> seconds) {
    clock.Set(2026, 12, 1, 8, 0, 0);
    for (int s : seconds) {
      QVERIFY(numora::AppendRunRecord(state.installation, services, static_cast<int16_t>(pupil),
                                      static_cast<int16_t>(level), s));
    }
  }
  int Messages(const std::string& part) const {
    return static_cast<int>(
        std::count_if(host.messages.begin(), host.messages.end(),
                      [&](const std::string& m) { return m.find(part) != std::string::npos; }));
  }
};

QString Cell(const StandardsEditorWindow* editor, int row, int column) {
  return Control<QTableWidget>(editor, "standardsGrid")->item(row - 1, column)->text();
}

bool Yellow(const StandardsEditorWindow* editor, int row, int column) {
  return Control<QTableWidget>(editor, "standardsGrid")
             ->item(row - 1, column)
             ->background()
             .color() == QColor(255, 255, 0);
}

void Key(const StandardsEditorWindow* editor, Qt::Key key,
         Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(Control<QLineEdit>(editor, "cellEditor"), key, mods);
}

// Key by key, as a keyboard (or a tool sending the characters themselves) types them; characters
// without a key of their own come with their text only.
void Type(const StandardsEditorWindow* editor, const char* text) {
  auto* overlay = Control<QLineEdit>(editor, "cellEditor");
  for (const QChar c : QString::fromUtf8(text)) {
    QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : 0,
                    Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(overlay, &press);
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(overlay, &release);
  }
}

// The overlay lies exactly on the current cell.
bool OverlayOnCell(const StandardsEditorWindow* editor, int row, int column) {
  auto* table = Control<QTableWidget>(editor, "standardsGrid");
  auto* overlay = Control<QLineEdit>(editor, "cellEditor");
  const QRect cell = table->visualItemRect(table->item(row - 1, column));
  return overlay->isVisible() && overlay->parentWidget() == table->viewport() &&
         overlay->geometry() == cell && table->viewport()->rect().contains(overlay->geometry());
}

void Shoot(QWidget* w, const char* name) {
  const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w->grab().save(dir + "/" + name);
}

}  // namespace

class StandardsEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void opensOnTheFirstCellWithDistribution();
  void keysOfTheOverlay();
  void typingMarksAndSetsTheFlag();
  void typingReplacesAndDoubleClickEditsInside();
  void valuesAreCheckedBeforeSaving();
  void shiftDownCopiesMarkShowTheRangeAndAsk();
  void fullWidthInputIsStoredAsAscii();
  void aCellThatIsNoNumberIsRefusedByName();
  void gateEnterMovesToTheFirstButton();
  void restoreKeepsTheFlagAndLeavingAsks();
  void saveWritesTheFileAndStandardsGoLive();
  void leavingWithoutChangesAsksNothing();
  void unreadableAndUnwritableFiles();
  void gatePasswordCases();
  void gateBlocksTheHubWhileShown();
  void demoScreenshots();
};

void StandardsEditorTest::opensOnTheFirstCellWithDistribution() {
  EditorEnv env;
  env.Runs(1, 1, {45, 45, 1234});
  env.Runs(2, 1, {400});
  env.Runs(1, 2, {12});
  StandardsEditorWindow* editor = env.Open();
  QVERIFY(editor != nullptr);
  QVERIFY(Control<QFrame>(editor, "editorPanel")->isVisible());
  QCOMPARE(Control<QLabel>(editor, "titleLabel")->text(),
           QStringLiteral("成績の基準となるデータを変更できます"));
  auto* table = Control<QTableWidget>(editor, "standardsGrid");
  QCOMPARE(table->columnCount(), 13);
  QCOMPARE(table->rowCount(), 4);
  QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("レベル"));
  QCOMPARE(table->horizontalHeaderItem(9)->text(), QStringLiteral("禁期間"));
  QCOMPARE(table->horizontalHeaderItem(10)->text(), QString());
  QCOMPARE(Cell(editor, 2, 0), QStringLiteral("2"));
  QCOMPARE(Cell(editor, 2, 1), QStringLiteral("32"));
  QCOMPARE(table->columnWidth(1), static_cast<int>(0.8 * table->columnWidth(2)));
  // Every head fits its column, the narrow column 1 included.
  for (int c = 0; c < table->columnCount(); ++c) {
    const QTableWidgetItem* head = table->horizontalHeaderItem(c);
    QVERIFY2(QFontMetrics(head->font()).horizontalAdvance(head->text()) <= table->columnWidth(c),
             qPrintable(head->text()));
  }
  QVERIFY(OverlayOnCell(editor, 1, 1));
  QCOMPARE(Control<QLineEdit>(editor, "cellEditor")->text(), QStringLiteral("31"));
  // The chosen cell shows its text selected: what is typed replaces it.
  QCOMPARE(Control<QLineEdit>(editor, "cellEditor")->selectedText(), QStringLiteral("31"));
  QCOMPARE(Control<QLabel>(editor, "explanationLabel")->text(),
           QString::fromStdString(numora::StandardsColumnExplanation(1)));
  QVERIFY(Control<QLabel>(editor, "explanationLabel")
              ->text()
              .startsWith(QStringLiteral(
                  "合格基準タイム\n　大部分の人ががんばったら出せそうなタイムにしてください\n")));
  // Each head says what it means in a tool tip; the abbreviations in plain words.
  QVERIFY(table->horizontalHeaderItem(6)->toolTip().startsWith(
      QStringLiteral("禁回（やりすぎ禁止の回数）")));
  QVERIFY(table->horizontalHeaderItem(8)->toolTip().startsWith(
      QStringLiteral("判期間（合格を判定する期間）")));
  QVERIFY(table->horizontalHeaderItem(0)->toolTip().isEmpty());
  auto* all = Control<QListWidget>(editor, "allRunsList");
  auto* best = Control<QListWidget>(editor, "bestTimesList");
  QCOMPARE(all->count(), 102);
  QCOMPARE(all->item(0)->text(), QStringLiteral("レベル1 今まで4回  （★=1）"));
  QCOMPARE(all->item(5)->text(), QStringLiteral("  40～★★"));
  QCOMPARE(all->item(101)->text(), QStringLiteral("1000～★"));
  QCOMPARE(best->item(0)->text(), QStringLiteral("レベル1 （★=1）"));
  QCOMPARE(best->item(5)->text(), QStringLiteral("  40～★"));
  QCOMPARE(best->item(31)->text(), QStringLiteral(" 300～★"));
  // Moving down shows the next level's runs.
  Key(editor, Qt::Key_Down);
  QCOMPARE(all->item(0)->text(), QStringLiteral("レベル2 今まで1回  （★=1）"));
  // A typed digit looks at the file and leaves the lists as they are; a run stored meanwhile
  // shows at the next key.
  const QListWidgetItem* heading = all->item(0);
  Type(editor, "5");
  QCOMPARE(all->item(0), heading);
  env.Runs(3, 2, {50});
  Key(editor, Qt::Key_Left);
  QCOMPARE(all->item(0)->text(), QStringLiteral("レベル2 今まで2回  （★=1）"));
  QCOMPARE(best->item(6)->text(), QStringLiteral("  50～★"));
  QCOMPARE(env.Messages(""), 0);
}

void StandardsEditorTest::keysOfTheOverlay() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  auto* overlay = Control<QLineEdit>(editor, "cellEditor");
  auto* help = Control<QLabel>(editor, "explanationLabel");
  struct Step {
    Qt::Key key;
    int row, column;
  };
  const Step steps[] = {
      {Qt::Key_Up, 1, 1},     {Qt::Key_Left, 1, 1},   {Qt::Key_Down, 2, 1}, {Qt::Key_Right, 2, 2},
      {Qt::Key_Down, 3, 2},   {Qt::Key_Down, 4, 2},   {Qt::Key_Down, 4, 2}, {Qt::Key_Up, 3, 2},
      {Qt::Key_Escape, 3, 2}, {Qt::Key_Return, 3, 2},
  };
  for (const Step& s : steps) {
    const int before = editor->distributionRefreshes();
    Key(editor, s.key);
    QCOMPARE(editor->grid().row(), s.row);
    QCOMPARE(editor->grid().column(), s.column);
    QVERIFY(OverlayOnCell(editor, s.row, s.column));
    QCOMPARE(overlay->text(), Cell(editor, s.row, s.column));
    // Every key but Escape recomputes the distribution.
    QCOMPARE(editor->distributionRefreshes(), before + (s.key == Qt::Key_Escape ? 0 : 1));
  }
  QVERIFY(help->text().startsWith(
      QStringLiteral("合格最低ラインタイム\n  この５倍が時間切れになります\n")));
  for (int i = 0; i < 15; ++i) Key(editor, Qt::Key_Right);
  QCOMPARE(editor->grid().column(), 12);
  QVERIFY(OverlayOnCell(editor, 3, 12));
  QCOMPARE(help->text(), QString());
  // A click on a cell places the overlay there; a click on a level number does nothing.
  auto* table = Control<QTableWidget>(editor, "standardsGrid");
  const QRect cell = table->visualItemRect(table->item(0, 5));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(editor->grid().row(), 1);
  QCOMPARE(editor->grid().column(), 5);
  QVERIFY(OverlayOnCell(editor, 1, 5));
  QCOMPARE(help->text().left(7), QStringLiteral("ポイント倍率\n"));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualItemRect(table->item(2, 0)).center());
  QCOMPARE(editor->grid().row(), 1);
  QVERIFY(!editor->grid().dataChanged());
  // F2 edits inside the cell: Backspace deletes before the caret, Left moves the caret, and the
  // box shows the caret, not a selection.
  Key(editor, Qt::Key_F2);
  QVERIFY(overlay->selectedText().isEmpty());
  QCOMPARE(overlay->cursorPosition(), 3);
  Key(editor, Qt::Key_Backspace);
  QCOMPARE(Cell(editor, 1, 5), QStringLiteral("1."));
  Key(editor, Qt::Key_Left);
  QCOMPARE(editor->grid().column(), 5);
  QCOMPARE(overlay->cursorPosition(), 1);
  // Space empties the cell.
  Key(editor, Qt::Key_Space);
  QCOMPARE(Cell(editor, 1, 5), QString());
  QCOMPARE(overlay->text(), QString());
  QVERIFY(Yellow(editor, 1, 5));
  // Backspace on a chosen cell empties it too, as in a spreadsheet.
  Key(editor, Qt::Key_Right);
  Key(editor, Qt::Key_Backspace);
  QCOMPARE(Cell(editor, 1, 6), QString());
  Key(editor, Qt::Key_Right);
  Key(editor, Qt::Key_Backspace);
  QCOMPARE(Cell(editor, 1, 7), QString());
  QVERIFY(Yellow(editor, 1, 7));
}

// Typing into a chosen cell replaces what it holds (40 and then 45 is 45, not 4045); F2 or a
// double-click edits inside it.
void StandardsEditorTest::typingReplacesAndDoubleClickEditsInside() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  auto* overlay = Control<QLineEdit>(editor, "cellEditor");
  auto* table = Control<QTableWidget>(editor, "standardsGrid");
  Key(editor, Qt::Key_Space);
  Type(editor, "40");
  Key(editor, Qt::Key_Down);
  Key(editor, Qt::Key_Up);
  QCOMPARE(overlay->selectedText(), QStringLiteral("40"));
  Type(editor, "45");
  QCOMPARE(Cell(editor, 1, 1), QStringLiteral("45"));
  QCOMPARE(overlay->text(), QStringLiteral("45"));
  // A double-click on a cell edits inside it: the caret at the end, nothing selected.
  const QRect cell = table->visualItemRect(table->item(1, 2));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
  QCOMPARE(editor->grid().row(), 2);
  QCOMPARE(editor->grid().column(), 2);
  QCOMPARE(editor->grid().mode(), numora::CellMode::Editing);
  QVERIFY(overlay->selectedText().isEmpty());
  Type(editor, "5");
  QCOMPARE(Cell(editor, 2, 2), QStringLiteral("605"));
  // A single click into a chosen cell keeps its text selected: typing still replaces.
  Key(editor, Qt::Key_Return);
  QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
  QCOMPARE(overlay->selectedText(), QStringLiteral("605"));
  Type(editor, "70");
  QCOMPARE(Cell(editor, 2, 2), QStringLiteral("70"));
  Shoot(editor, "editor_replaced.png");
}

// Values outside their column's range and a target time past the time limit are named and
// refused; a minimum time below the target is asked about.
void StandardsEditorTest::valuesAreCheckedBeforeSaving() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  Type(editor, "4045");  // level 1, target time, with a minimum time of 60
  Press(Control<QPushButton>(editor, "saveButton"));
  QCOMPARE(env.Messages("レベル1の「目標Time」4045秒は、時間切れ（「最低Time」60秒の５倍の300秒）"),
           1);
  QCOMPARE(env.StandardsOnDisk(), StandardsText());
  QCOMPARE(editor->grid().column(), 1);
  // Out of a column's range: named with its range.
  Type(editor, "45");
  Key(editor, Qt::Key_Down);
  for (int i = 0; i < 3; ++i) Key(editor, Qt::Key_Right);
  Type(editor, "10000");  // level 2, ｸﾘｱ回数
  Press(Control<QPushButton>(editor, "saveButton"));
  QCOMPARE(env.Messages("レベル2の「ｸﾘｱ回数」の「10000」は大きすぎます"), 1);
  QCOMPARE(editor->grid().row(), 2);
  QCOMPARE(editor->grid().column(), 4);
  QCOMPARE(env.StandardsOnDisk(), StandardsText());
  Type(editor, "3");
  // A minimum time below the target: asked; No keeps the grid and goes to the cell.
  Key(editor, Qt::Key_Left);
  Key(editor, Qt::Key_Left);
  Type(editor, "40");  // level 2, 最低Time
  Key(editor, Qt::Key_Left);
  Type(editor, "50");  // level 2, 目標Time: above the minimum time
  env.host.answerYes = false;
  Press(Control<QPushButton>(editor, "saveButton"));
  QCOMPARE(env.Messages("「最低Time」40秒が「目標Time」50秒より短くなっています"), 1);
  QCOMPARE(env.Messages("このまま記録しますか？"), 1);
  QCOMPARE(env.StandardsOnDisk(), StandardsText());
  QCOMPARE(editor->grid().row(), 2);
  QCOMPARE(editor->grid().column(), 2);
  Shoot(editor, "editor_asked.png");
  // Yes saves as it stands.
  env.host.answerYes = true;
  Press(Control<QPushButton>(editor, "saveButton"));
  QVERIFY(env.StandardsOnDisk().find("\r\n45,60,") != std::string::npos);
  QVERIFY(env.StandardsOnDisk().find("\r\n50,40,100,3,") != std::string::npos);
  QVERIFY(!editor->grid().dataChanged());
}

void StandardsEditorTest::typingMarksAndSetsTheFlag() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  Key(editor, Qt::Key_Down);
  Type(editor, "5");
  QCOMPARE(Cell(editor, 2, 1), QStringLiteral("5"));
  QVERIFY(Yellow(editor, 2, 1));
  QVERIFY(!Yellow(editor, 1, 1));
  QVERIFY(editor->grid().dataChanged());
  Key(editor, Qt::Key_Backspace);  // typed back to the file's value: the mark stays
  Type(editor, "32");
  QCOMPARE(Cell(editor, 2, 1), QStringLiteral("32"));
  QVERIFY(Yellow(editor, 2, 1));
  // A space in an empty cell changes nothing.
  for (int i = 0; i < 5; ++i) Key(editor, Qt::Key_Right);
  Key(editor, Qt::Key_Space);
  QVERIFY(!Yellow(editor, 2, 6));
}

void StandardsEditorTest::shiftDownCopiesMarkShowTheRangeAndAsk() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  auto* range = Control<QFrame>(editor, "copyRange");
  auto* table = Control<QTableWidget>(editor, "standardsGrid");
  QVERIFY(!range->isVisible());
  Key(editor, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(Cell(editor, 2, 1), QStringLiteral("31"));
  Key(editor, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(Cell(editor, 3, 1), QStringLiteral("31"));
  QCOMPARE(Cell(editor, 4, 1), QStringLiteral("34"));
  QCOMPARE(editor->grid().row(), 1);
  // The copied cells are marked like typed ones, the source is not.
  QVERIFY(!Yellow(editor, 1, 1));
  QVERIFY(Yellow(editor, 2, 1));
  QVERIFY(Yellow(editor, 3, 1));
  QVERIFY(!Yellow(editor, 4, 1));
  QVERIFY(editor->grid().dataChanged());
  // The range written by the copy is framed: rows 1 to 3 of column 1.
  QVERIFY(range->isVisible());
  QCOMPARE(
      range->geometry(),
      table->visualItemRect(table->item(0, 1)).united(table->visualItemRect(table->item(2, 1))));
  Shoot(editor, "editor_copy_range.png");
  // A move ends the selection and its frame.
  Key(editor, Qt::Key_Right);
  QVERIFY(!range->isVisible());
  // Leaving asks; answered No, nothing is written.
  env.host.answerYes = false;
  Press(Control<QPushButton>(editor, "backButton"));
  DrillEnv::FlushDeletes();
  QCOMPARE(env.Messages(numora::kSaveChangesQuestion), 1);
  QCOMPARE(env.StandardsOnDisk(), StandardsText());
  QVERIFY(env.ctx.hub != nullptr);
  QVERIFY(env.ctx.standardsEditor == nullptr);
}

void StandardsEditorTest::fullWidthInputIsStoredAsAscii() {
  struct Case {
    const char* typed;
    const char* stored;
    bool throughInputMethod;  // one commit of the input method, else key by key
    int column;               // 1 the target time, 5 the points multiplier
    const char* refused;      // the save's refusal, named as stored in ASCII; "" when saved
  };
  const Case cases[] = {
      {"５５", "55", false, 1, ""},
      {"５５", "55", true, 1, ""},
      {"－５", "-5", true, 1, "「目標Time」の「-5」は小さすぎます"},
      {"ー５", "-5", true, 5, "「ﾎﾟｲﾝﾄ倍率」の「-5」は小さすぎます"},
      {"１．５", "1.5", false, 5, ""},
      {"１。５", "1.5", true, 5, ""},
      {"１．５", "1.5", true, 1, "「目標Time」の「1.5」は整数ではありません"},
  };
  for (const Case& c : cases) {
    EditorEnv env;
    StandardsEditorWindow* editor = env.Open();
    auto* overlay = Control<QLineEdit>(editor, "cellEditor");
    for (int i = 1; i < c.column; ++i) Key(editor, Qt::Key_Right);
    Key(editor, Qt::Key_Space);  // the cell emptied
    if (c.throughInputMethod) {
      QInputMethodEvent preedit(QString::fromUtf8(c.typed), {});
      QCoreApplication::sendEvent(overlay, &preedit);
      QInputMethodEvent commit;
      commit.setCommitString(QString::fromUtf8(c.typed));
      QCoreApplication::sendEvent(overlay, &commit);
    } else {
      Type(editor, c.typed);
    }
    QCOMPARE(Cell(editor, 1, c.column), QString::fromUtf8(c.stored));
    QCOMPARE(overlay->text(), QString::fromUtf8(c.stored));
    QCOMPARE(overlay->cursorPosition(), static_cast<int>(QString::fromUtf8(c.stored).size()));
    Press(Control<QPushButton>(editor, "saveButton"));
    if (*c.refused != '\0') {
      QVERIFY2(env.Messages(c.refused) == 1, c.typed);
      QCOMPARE(env.StandardsOnDisk(), StandardsText());
      continue;
    }
    const std::string line = c.column == 1 ? std::string("\r\n") + c.stored + ",60,"
                                           : std::string(",100,3,") + c.stored + ",,0,";
    QVERIFY2(env.StandardsOnDisk().find(line) != std::string::npos, c.typed);
    QCOMPARE(env.host.messages.size(), size_t{0});
  }
}

void StandardsEditorTest::aCellThatIsNoNumberIsRefusedByName() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  Key(editor, Qt::Key_Down);
  Key(editor, Qt::Key_Down);
  Key(editor, Qt::Key_Right);
  Key(editor, Qt::Key_F2);
  Type(editor, "秒");  // level 3, 最低Time: "60秒"
  Key(editor, Qt::Key_Up);
  Key(editor, Qt::Key_Up);
  Press(Control<QPushButton>(editor, "saveButton"));
  QCOMPARE(env.Messages("レベル3の「最低Time」の「60秒」は数ではありません"), 1);
  QCOMPARE(env.StandardsOnDisk(), StandardsText());
  QVERIFY(editor->grid().dataChanged());
  QVERIFY(Control<QLabel>(editor, "saveStatus")->text().isEmpty());
  // The editor goes to the cell, so the teacher can type it again at once.
  QCOMPARE(editor->grid().row(), 3);
  QCOMPARE(editor->grid().column(), 2);
  QVERIFY(OverlayOnCell(editor, 3, 2));
  Type(editor, "60");
  Press(Control<QPushButton>(editor, "saveButton"));
  QCOMPARE(env.StandardsOnDisk(), StandardsText());
  QCOMPARE(Control<QLabel>(editor, "saveStatus")->text(),
           QString::fromStdString(numora::StandardsSavedLine()));
  // The line stands clear of every other control, so it is read whole.
  {
    auto* status = Control<QLabel>(editor, "saveStatus");
    const QRect line(status->mapTo(editor, QPoint(0, 0)), status->size());
    QVERIFY(status->sizeHint().width() <= status->width());
    for (const char* other : {"allRunsList", "bestTimesList", "explanationHead", "explanationLabel",
                              "keyHelpLabel", "standardsGrid"}) {
      auto* w = editor->findChild<QWidget*>(QLatin1String(other));
      QVERIFY2(w != nullptr, other);
      QVERIFY2(!line.intersects(QRect(w->mapTo(editor, QPoint(0, 0)), w->size())), other);
    }
  }
  // The next change takes the line away again.
  Type(editor, "0");
  QVERIFY(Control<QLabel>(editor, "saveStatus")->text().isEmpty());
  // Leaving with the refused cell, answered Yes: the editor stays with the edit.
  EditorEnv env2;
  editor = env2.Open();
  Type(editor, "x");
  env2.host.answerYes = true;
  Press(Control<QPushButton>(editor, "backButton"));
  DrillEnv::FlushDeletes();
  QVERIFY(env2.ctx.standardsEditor != nullptr);
  QCOMPARE(env2.StandardsOnDisk(), StandardsText());
}

void StandardsEditorTest::gateEnterMovesToTheFirstButton() {
  EditorEnv env;
  env.state.session.pupilName = "山田先生";
  env.state.installation.dataChangePassword = numora::Value("abc");
  numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
  QWidget* hub = env.ctx.hub.data();
  // The hub is the active window, as on a desktop: the form's own Enter sees the focus widget.
  QApplication::setActiveWindow(hub);
  Press(Control<QPushButton>(hub, "dataButton"));
  auto* entry = Control<QLineEdit>(hub, "passwordEntry");
  QCOMPARE(QApplication::focusWidget(), entry);
  QTest::keyClicks(entry, QStringLiteral("abc"));
  // Enter opens nothing by itself: it goes on to "データ変更", Tab from there to the editor's.
  QTest::keyClick(entry, Qt::Key_Return);
  QVERIFY(env.ctx.resultsBrowser == nullptr);
  QVERIFY(env.ctx.standardsEditor == nullptr);
  QCOMPARE(QApplication::focusWidget(), Control<QPushButton>(hub, "browserButton"));
  QCOMPARE(hub->focusWidget()->nextInFocusChain(), Control<QPushButton>(hub, "editorButton"));
  QCOMPARE(env.host.messages.size(), size_t{0});
  // Enter on the focused button opens its window.
  QTest::keyClick(hub->focusWidget(), Qt::Key_Return);
  DrillEnv::FlushDeletes();
  QVERIFY(env.ctx.resultsBrowser != nullptr);
  QVERIFY(env.ctx.hub == nullptr);
  delete env.ctx.resultsBrowser.data();
  DrillEnv::FlushDeletes();
}

void StandardsEditorTest::restoreKeepsTheFlagAndLeavingAsks() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  Key(editor, Qt::Key_Right);
  Type(editor, "9");
  QCOMPARE(Cell(editor, 1, 2), QStringLiteral("9"));
  Press(Control<QPushButton>(editor, "restoreButton"));
  QCOMPARE(Cell(editor, 1, 2), QStringLiteral("60"));
  QVERIFY(!Yellow(editor, 1, 2));
  QCOMPARE(editor->grid().row(), 1);
  QCOMPARE(editor->grid().column(), 1);
  QVERIFY(OverlayOnCell(editor, 1, 1));
  QVERIFY(editor->grid().dataChanged());
  // Answered No: nothing is written and the hub comes back.
  env.host.answerYes = false;
  Press(Control<QPushButton>(editor, "backButton"));
  DrillEnv::FlushDeletes();
  QCOMPARE(env.Messages(std::string("注意|") + numora::kSaveChangesQuestion), 1);
  QCOMPARE(env.StandardsOnDisk(), StandardsText());
  QVERIFY(env.ctx.hub != nullptr);
  QVERIFY(env.ctx.standardsEditor == nullptr);
}

void StandardsEditorTest::saveWritesTheFileAndStandardsGoLive() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  Key(editor, Qt::Key_Down);
  Key(editor, Qt::Key_Right);
  Key(editor, Qt::Key_Backspace);
  Key(editor, Qt::Key_Backspace);
  Type(editor, "80");
  QVERIFY(Control<QLabel>(editor, "saveStatus")->text().isEmpty());
  Press(Control<QPushButton>(editor, "saveButton"));
  QVERIFY(!editor->grid().dataChanged());
  // The teacher sees that it was stored: the status line, and no more yellow marks.
  QVERIFY(!Yellow(editor, 2, 2));
  QCOMPARE(Control<QLabel>(editor, "saveStatus")->text(),
           QStringLiteral("タイム回数データ.txt に記録しました。"));

  std::string expected = kHeader;
  for (int l = 1; l <= 4; ++l) {
    expected += std::to_string(30 + l) + (l == 2 ? ",80" : ",60") + ",100,3,1.5,,0,7,1,,,\r\n";
  }
  QCOMPARE(QString::fromStdString(env.StandardsOnDisk()), QString::fromStdString(expected));
  QCOMPARE(env.state.catalogue.standards[2].minimumTime, 80);
  QVERIFY(!Control<QFrame>(editor, "cover")->isVisible());
  // Leaving after the save asks nothing.
  Press(Control<QPushButton>(editor, "backButton"));
  QCOMPARE(env.Messages(numora::kSaveChangesQuestion), 0);

  // Answered Yes when leaving: saved, then the hub.
  EditorEnv env2;
  editor = env2.Open();
  Type(editor, "45");
  env2.host.answerYes = true;
  Press(Control<QPushButton>(editor, "backButton"));
  DrillEnv::FlushDeletes();
  QCOMPARE(env2.state.catalogue.standards[1].targetTime, 45);
  QVERIFY(env2.StandardsOnDisk().find("\r\n45,60,") != std::string::npos);
  QVERIFY(env2.ctx.hub != nullptr);
}

void StandardsEditorTest::leavingWithoutChangesAsksNothing() {
  EditorEnv env;
  StandardsEditorWindow* editor = env.Open();
  Key(editor, Qt::Key_Down);
  Key(editor, Qt::Key_Right);
  Press(Control<QPushButton>(editor, "backButton"));
  DrillEnv::FlushDeletes();
  QCOMPARE(static_cast<int>(env.host.messages.size()), 0);
  QVERIFY(env.ctx.hub != nullptr);
  QVERIFY(env.ctx.standardsEditor == nullptr);
}

void StandardsEditorTest::unreadableAndUnwritableFiles() {
  {
    // A cell the file cannot carry (a comma in a free column): told, nothing written, still
    // changed.
    EditorEnv env;
    StandardsEditorWindow* editor = env.Open();
    for (int i = 0; i < 9; ++i) Key(editor, Qt::Key_Right);
    Key(editor, Qt::Key_F2);
    Type(editor, "x,");
    Press(Control<QPushButton>(editor, "saveButton"));
    QCOMPARE(env.Messages("記録しませんでした"), 1);
    QVERIFY(editor->grid().dataChanged());
    QCOMPARE(env.StandardsOnDisk(), StandardsText());
    // Leaving, answered Yes, with a save that fails stays with the edits.
    Press(Control<QPushButton>(editor, "backButton"));
    QVERIFY(env.ctx.standardsEditor != nullptr);
    QCOMPARE(Cell(editor, 1, 10), QStringLiteral("x,"));
  }
  {
    // A folder that cannot be written.
    EditorEnv env;
    StandardsEditorWindow* editor = env.Open();
    Type(editor, "1");
    const QString folder = QString::fromStdString(env.state.installation.dataFolder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool root = ::geteuid() == 0;
    Press(Control<QPushButton>(editor, "saveButton"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!root) {
      QCOMPARE(env.Messages("書き込めません"), 1);
      QVERIFY(editor->grid().dataChanged());
      QVERIFY(Yellow(editor, 1, 1));
      QCOMPARE(env.StandardsOnDisk(), StandardsText());
      QCOMPARE(env.state.catalogue.standards[1].targetTime, 31);
    }
  }
  {
    // No standards file: told with its name; the editor opens empty and never writes one.
    EditorEnv env;
    QVERIFY(QFile::remove(QString::fromStdString(env.StandardsPath())));
    QFile::remove(QString::fromStdString(numora::ResultsFilePath(env.state.installation)));
    StandardsEditorWindow* editor = env.Open();
    QCOMPARE(env.Messages("タイム回数データ.txt"), 1);
    QCOMPARE(Control<QTableWidget>(editor, "standardsGrid")->rowCount(), 0);
    QVERIFY(!Control<QLineEdit>(editor, "cellEditor")->isVisible());
    Press(Control<QPushButton>(editor, "saveButton"));
    QCOMPARE(env.Messages("直してから「元に戻す」"), 1);
    QVERIFY(!QFile::exists(QString::fromStdString(env.StandardsPath())));
    // The results file is missing as well: told once, not at every key.
    QCOMPARE(env.Messages("成績累積データ.dat"), 1);
    Press(Control<QPushButton>(editor, "restoreButton"));
    QCOMPARE(env.Messages("成績累積データ.dat"), 1);
    QVERIFY(
        !QFile::exists(QString::fromStdString(numora::ResultsFilePath(env.state.installation))));
  }
  {
    // Restoring from a file that has gone keeps the grid as it is.
    EditorEnv env;
    StandardsEditorWindow* editor = env.Open();
    Type(editor, "2");
    QVERIFY(QFile::remove(QString::fromStdString(env.StandardsPath())));
    Press(Control<QPushButton>(editor, "restoreButton"));
    QCOMPARE(Cell(editor, 1, 1), QStringLiteral("2"));
    QVERIFY(Yellow(editor, 1, 1));
  }
}

void StandardsEditorTest::gatePasswordCases() {
  struct Case {
    numora::Value stored;
    QString typed;
    bool opens;
  };
  // No password in the settings file keeps the gate shut, whatever is typed.
  const Case cases[] = {
      {numora::Value(), QString(), false},
      {numora::Value(), QStringLiteral("x"), false},
      {numora::Value("abc"), QString(), false},
      {numora::Value("abc"), QStringLiteral("ABC"), false},
      {numora::Value("abc"), QStringLiteral("abc"), true},
      {numora::Value::FromField("0123"), QStringLiteral("0123"), false},
      {numora::Value::FromField("0123"), QStringLiteral("123"), true},
  };
  for (const Case& c : cases) {
    EditorEnv env;
    env.state.session.pupilName = "山田先生";
    env.state.installation.dataChangePassword = c.stored;
    numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
    QWidget* hub = env.ctx.hub.data();
    auto* dataButton = Control<QPushButton>(hub, "dataButton");
    QVERIFY(dataButton->isVisible());
    auto* gate = Control<QFrame>(hub, "gatePanel");
    QVERIFY(!gate->isVisible());
    Press(dataButton);
    QVERIFY(gate->isVisible());
    QCOMPARE(Control<QLabel>(hub, "passwordLabel")->text(), QStringLiteral("データ変更パスワード"));
    auto* entry = Control<QLineEdit>(hub, "passwordEntry");
    QCOMPARE(entry->echoMode(), QLineEdit::Password);
    QTest::keyClicks(entry, c.typed);
    Press(Control<QPushButton>(hub, "editorButton"));
    DrillEnv::FlushDeletes();
    if (c.opens) {
      QVERIFY(env.ctx.standardsEditor != nullptr);
      QVERIFY(env.ctx.hub == nullptr);
      QCOMPARE(env.Messages("パスワード"), 0);
    } else {
      const std::string said = c.stored.Text().empty()
                                   ? std::string("注意|") + numora::kNoPasswordMessage
                                   : std::string("注意|パスワードを入力して下さい");
      QCOMPARE(env.host.messages.back(), said);
      QVERIFY(env.ctx.standardsEditor == nullptr);
      QVERIFY(gate->isVisible());
      QCOMPARE(entry->text(), c.typed);
    }
  }
}

void StandardsEditorTest::gateBlocksTheHubWhileShown() {
  EditorEnv env;
  env.state.session.pupilName = "★田中";
  env.state.installation.dataChangePassword = numora::Value(1234);
  numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
  QWidget* hub = env.ctx.hub.data();
  Press(Control<QPushButton>(hub, "dataButton"));
  auto* gate = Control<QFrame>(hub, "gatePanel");
  auto* entry = Control<QLineEdit>(hub, "passwordEntry");
  // Digits go into the password, not to the level shortcuts; start buttons do nothing.
  entry->setFocus();
  QTest::keyClicks(entry, QStringLiteral("1234"));
  QCOMPARE(entry->text(), QStringLiteral("1234"));
  Press(Control<QPushButton>(hub, "startButton", 1));
  QVERIFY(env.ctx.drill == nullptr);
  // "戻る" hides the panel; the hub works again.
  Press(Control<QPushButton>(hub, "gateBackButton"));
  QVERIFY(!gate->isVisible());
  // A pupil has no button.
  EditorEnv pupil;
  numora::ShowHub(pupil.ctx, numora::HubEntryOf(pupil.state.session));
  QVERIFY(pupil.ctx.hub.data()->findChild<QPushButton*>(QStringLiteral("dataButton")) == nullptr);
  // A fresh hub after the editor has the panel hidden and the password gone.
  Press(Control<QPushButton>(hub, "dataButton"));
  QCOMPARE(entry->text(), QStringLiteral("1234"));  // the same hub keeps what was typed
  entry->clear();
  QTest::keyClicks(entry, QStringLiteral("1234"));
  Press(Control<QPushButton>(hub, "editorButton"));
  DrillEnv::FlushDeletes();
  QVERIFY(env.ctx.hub == nullptr);
  Press(Control<QPushButton>(qobject_cast<StandardsEditorWindow*>(env.ctx.standardsEditor.data()),
                             "backButton"));
  DrillEnv::FlushDeletes();
  QVERIFY(env.ctx.hub != nullptr);
  QVERIFY(!Control<QFrame>(env.ctx.hub.data(), "gatePanel")->isVisible());
  QCOMPARE(Control<QLineEdit>(env.ctx.hub.data(), "passwordEntry")->text(), QString());
  // "データ変更" opens the results browser in place of the hub; its "戻る" shows a fresh hub.
  QWidget* fresh = env.ctx.hub.data();
  Press(Control<QPushButton>(fresh, "dataButton"));
  QTest::keyClicks(Control<QLineEdit>(fresh, "passwordEntry"), QStringLiteral("1234"));
  Press(Control<QPushButton>(fresh, "browserButton"));
  DrillEnv::FlushDeletes();
  QVERIFY(env.ctx.hub == nullptr);
  QVERIFY(env.ctx.resultsBrowser != nullptr);
  Press(Control<QPushButton>(env.ctx.resultsBrowser.data(), "backButton"));
  DrillEnv::FlushDeletes();
  QVERIFY(env.ctx.resultsBrowser == nullptr);
  QVERIFY(env.ctx.hub != nullptr);
}

void StandardsEditorTest::demoScreenshots() {
  const QString program = qEnvironmentVariable("NUMORA_DEMO_PROGRAM");
  if (qEnvironmentVariable("NUMORA_SCREENSHOT_DIR").isEmpty() || program.isEmpty()) {
    QSKIP("screenshots only when NUMORA_SCREENSHOT_DIR and NUMORA_DEMO_PROGRAM are set");
  }
  EditorEnv env;
  numora::SystemClock clock;
  env.clock.SetNow(clock.Now());
  auto& s = env.state;
  std::string programFolder = program.toStdString();
  if (programFolder.back() != '/') programFolder += '/';
  std::string error;
  error = numora::testing::FailureText(numora::SetUpPathsAndSettings(s, programFolder));
  QVERIFY2(error.empty(), error.c_str());
  QVERIFY(numora::LoadLevelStandards(s.catalogue, env.StandardsPath()).ok());
  numora::ReadRoster(s.installation, s.roster, env.clock.Today());
  constexpr int kTeacher = 901;  // 山田先生 of the demo roster
  s.session.currentPupil = kTeacher;
  s.session.pupilName = s.roster.names[kTeacher];
  s.session.pupilStartTime = static_cast<int32_t>(env.clock.Timer()) - 600;
  numora::SetUpCatalogue(s.catalogue);
  numora::SetSeasonColour(s.installation, env.clock.Today());
  numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
  QWidget* hub = env.ctx.hub.data();
  hub->resize(1024, 768);
  Press(Control<QPushButton>(hub, "dataButton"));
  QTest::keyClicks(Control<QLineEdit>(hub, "passwordEntry"),
                   QString::fromStdString(s.installation.dataChangePassword.Text()));
  Shoot(hub, "data_gate.png");
  Press(Control<QPushButton>(hub, "editorButton"));
  DrillEnv::FlushDeletes();
  auto* editor = qobject_cast<StandardsEditorWindow*>(env.ctx.standardsEditor.data());
  QVERIFY(editor != nullptr);
  editor->resize(1024, 768);
  Key(editor, Qt::Key_Down);
  for (int i = 0; i < 4; ++i) Key(editor, Qt::Key_Right);
  Type(editor, "0");
  QVERIFY(OverlayOnCell(editor, 2, 5));
  Shoot(editor, "standards_editor.png");
}

QTEST_MAIN(StandardsEditorTest)
#include "standards_editor_test.moc"
