// The standards editor without its window: the grid's keys, marks and change flag, reading the
// file into cells, the save (format, refusals, replacing the file whole) and the gate password.

#include "core/admin/standards_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/admin/data_gate.h"
#include "core/admin/standards_file.h"
#include "core/app/app_state.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "support/fakes.h"
#include "support/outcome.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Builds one level's twelve cells; the first is 30 plus the level, so level 1 shows "31" and level
// 5 "35", and the tests can tell rows apart by it. The minimum time "60" gives a time limit of
// 300, and columns 6 and 10 to 12 are left empty.
StandardsRow Row(int level) {
  return {std::to_string(30 + level), "60", "100", "3", "1.5", "", "0", "7", "1", "", "", ""};
}

// Fills levels 1 to `levels` and loads them. Grid rows count from 1, because row 0 holds the heads
// and column 0 the level numbers.
StandardsGrid Grid(int levels) {
  std::vector<StandardsRow> rows;
  for (int l = 1; l <= levels; ++l) rows.push_back(Row(l));
  StandardsGrid g;
  g.Load(rows);
  return g;
}

TEST(StandardsGridTest, OpensOnRowOneColumnOneWithCaretAfterTheTenthCharacter) {
  StandardsGrid g = Grid(3);
  EXPECT_EQ(g.row(), 1);
  EXPECT_EQ(g.column(), 1);
  // The overlay shows the selected cell's text, with the caret at its end when the text is short:
  // "31" gives caret 2.
  EXPECT_EQ(g.overlayText(), "31");
  EXPECT_EQ(g.caret(), 2);
  EXPECT_EQ(g.CellText(0, 0), "レベル");
  EXPECT_EQ(g.CellText(0, 5), "ﾎﾟｲﾝﾄ倍率");
  EXPECT_EQ(g.CellText(2, 0), "2");
  EXPECT_FALSE(g.dataChanged());

  // A long text shows its caret after the tenth character while the cell is only selected.
  std::vector<StandardsRow> rows{Row(1)};
  // Twelve characters, counted as characters rather than bytes, so the caret stops at 10 instead
  // of going to the end.
  rows[0][0] = "あいうえおかきくけこさし";
  g.Load(rows);
  EXPECT_EQ(g.caret(), 10);
  EXPECT_EQ(g.mode(), CellMode::Selected);
}

// Typing into a selected cell replaces its text, as in a spreadsheet; F2 or a double-click edits
// inside it, the caret moved with Left, Right, Home and End.
TEST(StandardsGridTest, TypingReplacesAndF2EditsInside) {
  // Each act stands for the grid calls a window makes for one user action. Typing, Backspace and
  // Delete report the key through PressKey(Other) before the text or edit arrives.
  enum Act { kType, kF2, kHome, kEnd, kLeft, kRight, kBack, kDel, kEnter, kDouble, kCompose };
  struct Step {
    Act act;
    const char* text = "";
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* cell;  // level 1, column 1 afterwards (it held "31")
    CellMode mode;
  };
  // Each case starts on a fresh two-level grid with level 1, column 1 holding "31". For example,
  // "F2 and Left" moves the caret from 2 to 1, and "9" is inserted there, giving "391".
  const Case cases[] = {
      {"typed over", {{kType, "4"}, {kType, "5"}}, "45", CellMode::Typing},
      {"F2 adds at the end", {{kF2}, {kType, "5"}}, "315", CellMode::Editing},
      {"F2 and Home", {{kF2}, {kHome}, {kType, "1"}}, "131", CellMode::Editing},
      {"F2 and Left", {{kF2}, {kLeft}, {kType, "9"}}, "391", CellMode::Editing},
      {"Left stops at the start",
       {{kF2}, {kLeft}, {kLeft}, {kLeft}, {kType, "0"}},
       "031",
       CellMode::Editing},
      {"Right stops at the end",
       {{kF2}, {kHome}, {kRight}, {kRight}, {kRight}, {kType, "7"}},
       "317",
       CellMode::Editing},
      {"End after Home", {{kHome}, {kEnd}, {kType, "8"}}, "318", CellMode::Editing},
      {"Backspace empties a selected cell", {{kBack}, {kType, "7"}}, "7", CellMode::Typing},
      {"Backspace while typing", {{kType, "45"}, {kBack}}, "4", CellMode::Typing},
      {"Delete empties a selected cell", {{kDel}}, "", CellMode::Selected},
      {"Delete while editing", {{kF2}, {kHome}, {kDel}}, "1", CellMode::Editing},
      {"Enter ends typing", {{kType, "4"}, {kEnter}, {kType, "5"}}, "5", CellMode::Typing},
      {"double-click edits inside", {{kDouble}, {kType, "2"}}, "312", CellMode::Editing},
      {"an input method replaces a selected cell", {{kCompose, "４５"}}, "45", CellMode::Typing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandardsGrid g = Grid(2);
    for (const Step& step : c.steps) {
      switch (step.act) {
        case kType:
          // A selected cell turns to Typing on its first text and loses what it held; a cell in
          // Typing or Editing keeps its text and inserts at the caret.
          g.PressKey(EditorKey::Other);
          g.TypeText(step.text);
          break;
        case kF2:
          g.PressKey(EditorKey::Edit);
          break;
        case kHome:
          g.PressKey(EditorKey::Home);
          break;
        case kEnd:
          g.PressKey(EditorKey::End);
          break;
        case kLeft:
          g.PressKey(EditorKey::Left);
          break;
        case kRight:
          g.PressKey(EditorKey::Right);
          break;
        case kBack:
          g.PressKey(EditorKey::Other);
          g.Backspace();
          break;
        case kDel:
          g.PressKey(EditorKey::Other);
          g.DeleteForward();
          break;
        case kEnter:
          g.PressKey(EditorKey::Enter);
          break;
        case kDouble:
          // Double-clicking the cell that is already selected returns true and enters Editing with
          // the caret at the end, as F2 does.
          EXPECT_TRUE(g.DoubleClick(1, 1));
          break;
        case kCompose:
          // Input-method text arrives whole, with the caret after its last character. In this
          // number column, full-width "４５" is stored as "45".
          g.SetOverlayText(step.text, static_cast<int>(CharCount(step.text)));
          break;
      }
    }
    EXPECT_EQ(g.row(), 1);
    EXPECT_EQ(g.column(), 1);
    EXPECT_EQ(g.CellText(1, 1), c.cell);
    EXPECT_EQ(g.overlayText(), c.cell);
    EXPECT_EQ(g.mode(), c.mode);
    // Edits stay in the selected cell; the neighbour in column 2 keeps "60".
    EXPECT_EQ(g.CellText(1, 2), "60");
    // No case here ends on the loaded "31", so every case expects a mark.
    EXPECT_EQ(g.IsMarked(1, 1), std::string(c.cell) != "31");
  }
  // Moving on selects the next cell, whatever was being typed or edited.
  StandardsGrid g = Grid(2);
  g.PressKey(EditorKey::Edit);
  // A move drops Editing, so the next text replaces the new cell's content instead of inserting
  // into it.
  g.PressKey(EditorKey::Down);
  EXPECT_EQ(g.mode(), CellMode::Selected);
  g.TypeText("9");
  EXPECT_EQ(g.CellText(2, 1), "9");
  // Right moves here because the cell is only Selected after typing "9"; "75" then replaces column
  // 2's "60".
  g.PressKey(EditorKey::Right);
  EXPECT_EQ(g.column(), 2);
  g.TypeText("75");
  EXPECT_EQ(g.CellText(2, 2), "75");
  // The mouse places the caret only while a cell is edited inside.
  g.PlaceCaret(0);
  // PlaceCaret is ignored while the cell is only Selected, so the caret stays after "75".
  EXPECT_EQ(g.caret(), 2);
  g.PressKey(EditorKey::Edit);
  // Once in Editing, the caret goes between '7' and '5', and "0" is inserted there, giving "705".
  g.PlaceCaret(1);
  g.TypeText("0");
  EXPECT_EQ(g.CellText(2, 2), "705");
}

// Up and Left from the first cell stay put. Three Downs in three rows stop at row 3, and fifteen
// Rights stop at column 12, the last one. Escape, Enter and Other do not move the selection.
TEST(StandardsGridTest, MovesStopAtTheEdges) {
  struct Case {
    std::vector<EditorKey> keys;
    int row, column;
  } cases[] = {
      {{EditorKey::Up}, 1, 1},
      {{EditorKey::Left}, 1, 1},
      {{EditorKey::Down, EditorKey::Down, EditorKey::Down}, 3, 1},
      {{EditorKey::Down, EditorKey::Up}, 1, 1},
      {std::vector<EditorKey>(15, EditorKey::Right), 1, 12},
      {{EditorKey::Right, EditorKey::Right, EditorKey::Left}, 1, 2},
      {{EditorKey::Escape, EditorKey::Enter, EditorKey::Other}, 1, 1},
  };
  for (const Case& c : cases) {
    StandardsGrid g = Grid(3);
    for (EditorKey k : c.keys) g.PressKey(k);
    EXPECT_EQ(g.row(), c.row);
    EXPECT_EQ(g.column(), c.column);
    // After each move, the overlay shows the text of whichever cell is now selected.
    EXPECT_EQ(g.overlayText(), g.CellText(c.row, c.column));
    EXPECT_FALSE(g.dataChanged());
  }
}

// PressKey's result tells whether the view must be redrawn; of these keys, only Escape answers
// false.
TEST(StandardsGridTest, EveryKeyButEscapeRefreshes) {
  StandardsGrid g = Grid(2);
  EXPECT_FALSE(g.PressKey(EditorKey::Escape));
  for (EditorKey k : {EditorKey::Enter, EditorKey::Up, EditorKey::Down, EditorKey::CopyDown,
                      EditorKey::Left, EditorKey::Right, EditorKey::Other}) {
    EXPECT_TRUE(g.PressKey(k));
  }
}

// Typing marks the cell. The mark stays when "31" is typed back, so a typed cell stays marked even
// when its text is back as loaded.
TEST(StandardsGridTest, TypingMarksTheCellAndKeepsTheMarkWhenTypedBack) {
  StandardsGrid g = Grid(3);
  g.PressKey(EditorKey::Other);
  g.TypeText("5");
  EXPECT_EQ(g.CellText(1, 1), "5");
  EXPECT_TRUE(g.IsMarked(1, 1));
  EXPECT_TRUE(g.dataChanged());
  g.PressKey(EditorKey::Other);
  g.Backspace();
  g.TypeText("31");
  EXPECT_EQ(g.CellText(1, 1), "31");
  EXPECT_TRUE(g.IsMarked(1, 1));
  EXPECT_FALSE(g.IsMarked(1, 2));
  // MarkSaved clears both the change flag and every mark.
  g.MarkSaved();
  EXPECT_FALSE(g.dataChanged());
  EXPECT_FALSE(g.IsMarked(1, 1));  // the file now holds what the grid shows
  g.PressKey(EditorKey::Other);
  g.TypeText("7");
  // Load starts afresh, dropping the mark of the unsaved "7".
  g.Load({Row(1)});
  EXPECT_FALSE(g.IsMarked(1, 1));
}

// A space typed into a selected cell empties it. It marks the cell only when that empties text:
// the empty column 6 stays unmarked, while column 5's "1.5" becomes "" and is marked.
TEST(StandardsGridTest, SpaceClearsTheCellAndMarksOnlyAChange) {
  StandardsGrid g = Grid(2);
  g.PressKey(EditorKey::Right);
  g.PressKey(EditorKey::Right);
  g.PressKey(EditorKey::Right);
  g.PressKey(EditorKey::Right);
  g.PressKey(EditorKey::Right);  // column 6, empty
  g.PressKey(EditorKey::Other);
  g.TypeText(" ");
  EXPECT_FALSE(g.IsMarked(1, 6));
  EXPECT_FALSE(g.dataChanged());
  g.PressKey(EditorKey::Left);
  g.PressKey(EditorKey::Other);
  g.TypeText(" ");
  EXPECT_EQ(g.CellText(1, 5), "");
  EXPECT_EQ(g.overlayText(), "");
  EXPECT_TRUE(g.IsMarked(1, 5));
  EXPECT_TRUE(g.dataChanged());
}

// Eight levels. CopyDown keeps the selected row as the source, grows the selection one row at a
// time, and copies the source text into each new row. Row 5's "35" overwrites row 6's "36", then
// row 7's "37".
TEST(StandardsGridTest, ShiftDownCopiesMarkChangedCellsAndSetTheChange) {
  StandardsGrid g = Grid(8);
  for (int i = 0; i < 4; ++i) g.PressKey(EditorKey::Down);
  ASSERT_EQ(g.row(), 5);
  EXPECT_EQ(g.selectionEnd(), 5);
  g.PressKey(EditorKey::CopyDown);
  EXPECT_EQ(g.CellText(6, 1), "35");
  EXPECT_EQ(g.CellText(7, 1), "37");
  g.PressKey(EditorKey::CopyDown);
  EXPECT_EQ(g.CellText(7, 1), "35");
  EXPECT_EQ(g.row(), 5);
  EXPECT_EQ(g.selectionEnd(), 7);
  EXPECT_TRUE(g.IsMarked(6, 1));
  EXPECT_TRUE(g.IsMarked(7, 1));
  EXPECT_FALSE(g.IsMarked(5, 1));  // the source cell is unchanged
  EXPECT_TRUE(g.dataChanged());
  // At the last row there is nothing to extend.
  g.PressKey(EditorKey::CopyDown);
  g.PressKey(EditorKey::CopyDown);
  EXPECT_EQ(g.selectionEnd(), 8);
  g.PressKey(EditorKey::CopyDown);
  EXPECT_EQ(g.selectionEnd(), 8);
  // A move starts a new selection at the new row.
  g.PressKey(EditorKey::Up);
  EXPECT_EQ(g.selectionEnd(), 4);
}

// Column 2 holds "60" on every row, so each copy leaves the text as it was. The selection still
// grows, but nothing is marked and the change flag stays off.
TEST(StandardsGridTest, CopyingTheSameTextChangesNothing) {
  StandardsGrid g = Grid(3);
  g.PressKey(EditorKey::Right);  // column 2 holds "60" on every row
  g.PressKey(EditorKey::CopyDown);
  g.PressKey(EditorKey::CopyDown);
  EXPECT_EQ(g.selectionEnd(), 3);
  EXPECT_FALSE(g.IsMarked(2, 2));
  EXPECT_FALSE(g.dataChanged());
}

// Number columns convert full-width digits and '－', full-width 'ー' and '．' or '。' to ASCII. A
// character with no ASCII form, such as "五" or "ｘ", is kept while the characters around it are
// still converted: "５ｘ" becomes "5ｘ".
TEST(StandardsGridTest, FullWidthInputBecomesAsciiInNumberColumns) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"５５", "55"},    {"－３", "-3"}, {"ー３", "-3"}, {"１．５", "1.5"},
      {"１。５", "1.5"}, {"12", "12"},   {"五", "五"},   {"５ｘ", "5ｘ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(AsciiNumberInput(c.typed), c.stored);
    // Typed key by key, or delivered whole by an input method.
    StandardsGrid keys = Grid(1);
    keys.PressKey(EditorKey::Other);
    // The space empties "31" first, so the typed text makes up the whole cell. The caret then sits
    // after the stored characters: "１．５" becomes "1.5" with caret 3.
    keys.TypeText(" ");
    keys.TypeText(c.typed);
    EXPECT_EQ(keys.CellText(1, 1), c.stored);
    EXPECT_EQ(keys.caret(), static_cast<int>(CharCount(c.stored)));
    StandardsGrid composed = Grid(1);
    // The input-method path converts the same way and needs no PressKey first.
    composed.SetOverlayText(c.typed, static_cast<int>(CharCount(c.typed)));
    EXPECT_EQ(composed.CellText(1, 1), c.stored);
    EXPECT_EQ(composed.overlayText(), c.stored);
  }
  // Columns 10 to 12 are free text and keep what was typed.
  StandardsGrid g = Grid(1);
  // Nine Rights from column 1 reach column 10; typing replaces the selected cell without a
  // PressKey.
  for (int i = 0; i < 9; ++i) g.PressKey(EditorKey::Right);
  ASSERT_EQ(g.column(), 10);
  g.TypeText("５５");
  EXPECT_EQ(g.CellText(1, 10), "５５");
}

TEST(StandardsGridTest, NonNumberCellsAreNamedWithLevelAndHead) {
  StandardsGrid g = Grid(3);
  // CheckForSave reports the first refusal; a refusal row of 0 means nothing is refused.
  EXPECT_EQ(g.CheckForSave().refusal.row, 0);
  g.PressKey(EditorKey::Down);
  g.PressKey(EditorKey::Right);
  g.PressKey(EditorKey::Edit);
  g.TypeText("x");               // level 2, 最低Time: "60x"
  g.PressKey(EditorKey::Enter);  // while editing inside, Right would move the caret
  for (int i = 0; i < 8; ++i) g.PressKey(EditorKey::Right);
  g.TypeText("memo");  // column 10 takes any text
  g.PressKey(EditorKey::Down);
  // From column 10, three Lefts reach column 7, 禁点, on level 3.
  for (int i = 0; i < 3; ++i) g.PressKey(EditorKey::Left);
  g.TypeText(" ");  // level 3, 禁点 emptied: allowed (no limit)
  EXPECT_EQ(g.CellText(3, 7), "");
  const StandardsCellProblem p = g.CheckForSave().refusal;
  EXPECT_EQ(p.row, 2);
  EXPECT_EQ(p.column, 2);
  // The refusal names the level, the column's head and the offending text, and row and column
  // point at that cell so the window can select it.
  EXPECT_NE(p.message.find("レベル2の「最低Time」の「60x」は数ではありません"), std::string::npos)
      << p.message;
  g.Click(2, 2);
  // Clicking selects the cell, and the typed "６０" replaces "60x" as "60", which clears the
  // refusal.
  g.TypeText("６０");
  EXPECT_EQ(g.CheckForSave().refusal.row, 0);
}

// What a save refuses or asks about, cell by cell: each column's range, whole numbers, and the
// target time against the time limit (five times the minimum time) and the minimum time.
TEST(StandardsGridTest, SaveChecksRangesAndTheTimesRelations) {
  // With Row's minimum time of 60, the time limit is 300. A target of 301 is refused on column 1,
  // while 300 or 61 is accepted but doubted because the minimum is shorter than the target.
  // Changing column 2 to 6 drops the limit to 30, so level 1's target of 31 is refused on column
  // 1, not column 2.
  struct Case {
    int column;
    const char* text;
    int refusedColumn;   // 0: not refused
    const char* words;   // in the refusal, or in the doubt
    bool doubt = false;  // asked about instead
  };
  // The ranges seen here: target 1 to 17999 whole seconds, multiplier 0 to 100 with decimals, 禁回
  // whole numbers, 判期間 and 禁期間 1 to 3650. An empty target is refused, while an empty 禁回 is
  // allowed. Column 10 takes any text.
  const Case cases[] = {
      {1, "4045", 1, "の「目標Time」4045秒は、時間切れ（「最低Time」60秒の５倍の300秒）より長く"},
      {1, "301", 1, "300秒以下にしてから"},
      {1, "300", 0, "「最低Time」60秒が「目標Time」300秒より短く", true},
      {1, "61", 0, "「最低Time」60秒が「目標Time」61秒より短く", true},
      {1, "60", 0, ""},
      {1, "0", 1, "の「目標Time」の「0」は小さすぎます。「目標Time」に入れられるのは 1 から 17999"},
      {1, "", 1, "の「目標Time」が空です"},
      {1, "40.5", 1, "の「40.5」は整数ではありません"},
      {2, "18000", 2, "「最低Time」の「18000」は大きすぎます"},
      {2, "20", 0, "「最低Time」20秒が「目標Time」31秒より短く", true},
      {2, "6", 1, "時間切れ（「最低Time」6秒の５倍の30秒）"},
      {3, "9999", 0, ""},
      {4, "10000", 4, "「ｸﾘｱ回数」の「10000」は大きすぎます"},
      {5, "1.25", 0, ""},
      {5, "0", 0, ""},
      {5, "-1", 5,
       "「ﾎﾟｲﾝﾄ倍率」の「-1」は小さすぎます。「ﾎﾟｲﾝﾄ倍率」に入れられるのは 0 から 100 までの数"},
      {6, "", 0, ""},
      {6, "2.5", 6, "整数ではありません"},
      {7, "0", 0, ""},
      {7, "1000000", 7, "大きすぎます"},
      {8, "0", 8, "「判期間」の「0」は小さすぎます"},
      {9, "3651", 9, "「禁期間」の「3651」は大きすぎます"},
      {10, "メモ", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
    StandardsGrid g = Grid(3);
    // Click selects the cell, the space empties it, and the case text then makes up the whole
    // cell, even when it is "".
    g.Click(1, c.column);
    g.TypeText(" ");
    g.TypeText(c.text);
    const StandardsCheck check = g.CheckForSave();
    EXPECT_EQ(check.refusal.column, c.refusedColumn);
    EXPECT_EQ(check.refusal.row, c.refusedColumn == 0 ? 0 : 1);
    if (c.refusedColumn != 0) {
      EXPECT_NE(check.refusal.message.find(c.words), std::string::npos) << check.refusal.message;
      EXPECT_NE(check.refusal.message.find("レベル1の"), std::string::npos);
      EXPECT_NE(check.refusal.message.find("記録しませんでした"), std::string::npos);
    }
    // Doubts do not stop a save. Each one is filed against the minimum-time column 2, and
    // StandardsDoubtQuestion joins their messages before ending on the question whether to save
    // anyway.
    ASSERT_EQ(check.doubts.size(), c.doubt ? 1u : 0u);
    if (c.doubt) {
      EXPECT_EQ(check.doubts[0].row, 1);
      EXPECT_EQ(check.doubts[0].column, 2);
      EXPECT_NE(check.doubts[0].message.find(c.words), std::string::npos)
          << check.doubts[0].message;
      const std::string question = StandardsDoubtQuestion(check.doubts);
      EXPECT_NE(question.find(check.doubts[0].message), std::string::npos);
      EXPECT_TRUE(question.ends_with("このまま記録しますか？")) << question;
    }
  }
  // A level row whose number cells are all empty is an unused level; the first refusal is named
  // even when a later row has a doubt too.
  std::vector<StandardsRow> rows{Row(1), StandardsRow{}, Row(3)};
  rows[2][1] = "20";
  rows[0][3] = "x";
  StandardsGrid g;
  g.Load(rows);
  // Level 1's "x" in column 4 is refused first. Once it is fixed, level 3's minimum of 20 under
  // its target of 33 remains only as a doubt.
  EXPECT_EQ(g.CheckForSave().refusal.row, 1);
  g.Click(1, 4);
  g.TypeText("3");
  const StandardsCheck check = g.CheckForSave();
  EXPECT_EQ(check.refusal.row, 0);
  ASSERT_EQ(check.doubts.size(), 1u);
  EXPECT_EQ(check.doubts[0].row, 3);
}

// Click returns false and leaves the selection where it was for the heads row 0, the level-number
// column 0, and row 4 past the last of three levels.
TEST(StandardsGridTest, ClickChoosesALevelCellOnly) {
  StandardsGrid g = Grid(3);
  EXPECT_TRUE(g.Click(3, 4));
  EXPECT_EQ(g.overlayText(), "3");
  EXPECT_FALSE(g.Click(0, 4));
  EXPECT_FALSE(g.Click(2, 0));
  EXPECT_FALSE(g.Click(4, 1));
  EXPECT_EQ(g.row(), 3);
  EXPECT_EQ(g.column(), 4);
}

// With no levels, the selection row is 0 and keys, typing and copying do nothing. FileRows still
// gives one row, the heads line that a save writes first.
TEST(StandardsGridTest, AnEmptyGridIgnoresTyping) {
  StandardsGrid g;
  g.Load({});
  EXPECT_EQ(g.row(), 0);
  g.PressKey(EditorKey::Down);
  g.TypeText("1");
  g.PressKey(EditorKey::CopyDown);
  EXPECT_EQ(g.overlayText(), "");
  EXPECT_FALSE(g.dataChanged());
  EXPECT_EQ(g.FileRows().size(), 1u);
}

// Columns 1 to 9 have an explanation and a tool tip; column 0 and the free-text columns 10 to 12
// get empty text for both.
TEST(StandardsGridTest, ColumnExplanationsAndHeadToolTips) {
  // The explanations begin with the lines the editor always had, then say what the column takes.
  EXPECT_TRUE(StandardsColumnExplanation(2).starts_with(
      "合格最低ラインタイム\n  この５倍が時間切れになります\n"));
  EXPECT_TRUE(StandardsColumnExplanation(8).starts_with(
      "合格判定をする日数\n　何日前からのポイントを有効にするか\n"));
  struct Case {
    int column;
    const char* range;
    const char* plainWords;  // what the abbreviated head stands for
  };
  const Case cases[] = {
      {1, "入れられる値：1～17999 の整数（秒）", "目標Time"},
      {5, "入れられる値：0～100 の数（小数も入れられます）", "ﾎﾟｲﾝﾄ倍率"},
      {6, "入れられる値：0～9999 の整数", "「禁回」は「やりすぎ禁止の回数」"},
      {7, "入れられる値：0～999999 の整数", "「禁点」は「やりすぎ禁止のポイント」"},
      {8, "入れられる値：1～3650 の整数（日）", "「判期間」は「合格を判定する期間」"},
      {9, "入れられる値：1～3650 の整数（日）", "「禁期間」は「やりすぎを判定する期間」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const std::string text = StandardsColumnExplanation(c.column);
    EXPECT_NE(text.find(c.range), std::string::npos) << text;
    if (c.column >= 6) {
      EXPECT_NE(text.find(c.plainWords), std::string::npos) << text;
    }
    EXPECT_TRUE(text.ends_with("\n"));
    // The head's tool tip starts with the head and says what it means.
    const std::string tip = StandardsHeadToolTip(c.column);
    // The tip begins with the column's head, taken from StandardsGridHeads at the same index as
    // the column.
    EXPECT_TRUE(tip.starts_with(StandardsGridHeads()[static_cast<size_t>(c.column)])) << tip;
    EXPECT_GT(CharCount(tip), 20u);
  }
  for (int c : {0, 10, 11, 12}) {
    EXPECT_EQ(StandardsColumnExplanation(c), "") << c;
    EXPECT_EQ(StandardsHeadToolTip(c), "") << c;
  }
}

// Each test gets its own temporary folder, named with the test and the process id so simultaneous
// runs never share the file. The Japanese file name goes through u8path so it is encoded correctly
// for the platform.
class StandardsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("numora_standards_file_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = PathText(dir_ / fs::u8path("タイム回数データ.txt"));
  }
  void TearDown() override {
    // Owner permissions are restored first, because a test may leave the folder read-only, and
    // remove_all could not clear it then.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  // The standards file is CP932, so Write converts the UTF-8 test text. ReadBack returns the raw
  // bytes for comparing with what was written.
  void Write(const std::string& utf8) { ASSERT_TRUE(WriteWholeFile(path_, Utf8ToCp932(utf8))); }
  std::string ReadBack() {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path_, bytes));
    return bytes;
  }
  // Counts the folder's entries; a count of 1 shows a save left no extra file beside the data
  // file.
  size_t FilesInFolder() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
  std::string path_;
};

// The file's first line: nine heads, then three empty fields to make twelve, ending in CRLF.
const char* const kHeader =
    "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n";

TEST_F(StandardsFileTest, ReadsCellsAsTheFieldsShowAndSavesTheirTexts) {
  // Number fields are read as numbers, so "040" shows as "40" and "1.50" as "1.5". Text that is
  // not a number, such as "abc", is kept as written, and missing fields read as "".
  Write(std::string(kHeader) + "040,60,100,3,1.50,,0,7,1,,,\r\n" +
        "35,55,abc,3,1.5,,,14,2,x,,9\r\n");
  const Result<StandardsGridReading> read = ReadStandardsGrid(path_);
  ASSERT_TRUE(read) << testing::FailureText(read);
  const StandardsGridReading& r = read.value();
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0],
            (StandardsRow{"40", "60", "100", "3", "1.5", "", "0", "7", "1", "", "", ""}));
  EXPECT_EQ(r.rows[1][2], "abc");
  EXPECT_EQ(r.rows[1][11], "9");
  EXPECT_TRUE(r.notice.empty());

  StandardsGrid g;
  g.Load(r.rows);
  g.PressKey(EditorKey::Edit);
  g.TypeText("5");
  // FileRows writes the heads line and then the levels. The edited level becomes "405", while the
  // second level goes back as it was read, CRLF included.
  const Result<void> saved = SaveStandardsFile(path_, g.FileRows());
  ASSERT_TRUE(saved) << testing::FailureText(saved);
  EXPECT_EQ(ReadBack(), Utf8ToCp932(std::string(kHeader) + "405,60,100,3,1.5,,0,7,1,,,\r\n" +
                                    "35,55,abc,3,1.5,,,14,2,x,,9\r\n"));
  EXPECT_EQ(FilesInFolder(), 1u);  // no new file left behind

  AppState s;
  // The application's own loader reads the saved file, and level 1 is at standards[1] with target
  // 405 and multiplier 1.5.
  ASSERT_TRUE(LoadLevelStandards(s.catalogue, path_));
  EXPECT_EQ(s.catalogue.standards[1].targetTime, 405);
  EXPECT_EQ(s.catalogue.standards[1].pointMultiplier, 1.5f);
}

TEST_F(StandardsFileTest, TruncatedAndLongFilesAreToldAndKeptWhole) {
  std::string text = kHeader;
  // 37 whole level lines, then "99,60" with no line end: 38 rows, the last one cut short, its
  // third field empty.
  for (int l = 1; l <= 37; ++l) text += std::to_string(l) + ",60,100,3,1,10,0,7,1,,,\r\n";
  text += "99,60";
  Write(text);
  const Result<StandardsGridReading> read = ReadStandardsGrid(path_);
  ASSERT_TRUE(read) << testing::FailureText(read);
  const StandardsGridReading& r = read.value();
  EXPECT_EQ(r.rows.size(), 38u);
  EXPECT_TRUE(r.incompleteLastRow);
  EXPECT_EQ(r.rows[37][1], "60");
  EXPECT_EQ(r.rows[37][2], "");
  EXPECT_NE(r.notice.find("途中で終わっています"), std::string::npos);
  EXPECT_NE(r.notice.find("レベル36以降"), std::string::npos);

  std::vector<StandardsRow> rows{StandardsHeaderRow()};
  rows.insert(rows.end(), r.rows.begin(), r.rows.end());
  // Heads plus 38 levels is refused; the message names 35, and the file keeps its old bytes.
  const Result<void> refused = SaveStandardsFile(path_, rows);
  EXPECT_FALSE(refused);
  EXPECT_NE(testing::FailureText(refused).find("35"), std::string::npos);
  EXPECT_EQ(ReadBack(), Utf8ToCp932(text));
  // Cut to the heads plus 35 levels, the same rows save.
  rows.resize(36);
  const Result<void> saved = SaveStandardsFile(path_, rows);
  EXPECT_TRUE(saved) << testing::FailureText(saved);
}

TEST_F(StandardsFileTest, MissingFileIsToldWithItsPath) {
  const Result<StandardsGridReading> r = ReadStandardsGrid(path_);
  // The failure names both the file and its folder.
  EXPECT_FALSE(r);
  EXPECT_NE(testing::FailureText(r).find("タイム回数データ.txt"), std::string::npos);
  EXPECT_NE(testing::FailureText(r).find(dir_.string()), std::string::npos);
}

TEST_F(StandardsFileTest, RefusesCellsTheFileCannotCarry) {
  Write("keep");
  // Each bad value is a comma, a line break, a double quote, or a character with no CP932 form.
  // Each is refused before anything is written, so "keep" stays.
  for (const char* bad : {"1,5", "a\r\nb", "\"q\"", "x\"", "😀"}) {
    std::vector<StandardsRow> rows{StandardsHeaderRow(), Row(1)};
    rows[1][1] = bad;
    const std::string error = testing::FailureText(SaveStandardsFile(path_, rows));
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_NE(error.find("記録しませんでした"), std::string::npos) << error;
    EXPECT_EQ(ReadBack(), "keep") << bad;
  }
}

TEST_F(StandardsFileTest, ReadOnlyFolderLeavesTheOldFile) {
  Write("keep");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // The skip check comes after the folder is made read-only, and TearDown still restores it.
  if (testing::PermissionBitsDoNotBind()) GTEST_SKIP() << "root writes anywhere";
  const std::string error =
      testing::FailureText(SaveStandardsFile(path_, {StandardsHeaderRow(), Row(1)}));
  EXPECT_FALSE(error.empty());
  // The message says the file cannot be written and names the folder.
  EXPECT_NE(error.find("書き込めません"), std::string::npos);
  EXPECT_NE(error.find(dir_.string()), std::string::npos);
  EXPECT_EQ(ReadBack(), "keep");
}

TEST_F(StandardsFileTest, AFailedReplaceLeavesNoNewFileBehind) {
  // A folder in place of the file: the new file is written but cannot be renamed over it.
  fs::create_directories(fs::u8path(path_) / "x");
  const std::string error =
      testing::FailureText(SaveStandardsFile(path_, {StandardsHeaderRow(), Row(1)}));
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("書き込めません"), std::string::npos);
  EXPECT_NE(error.find(dir_.string()), std::string::npos);
  // Only the directory is left in the folder, so the save removed its new file after the rename
  // failed.
  EXPECT_EQ(FilesInFolder(), 1u);
  EXPECT_TRUE(fs::is_directory(fs::u8path(path_) / "x"));
}

TEST_F(StandardsFileTest, SavesAtOnceLeaveOneWholeFile) {
  // Two writers saving over and over: every read finds one writer's file, whole.
  std::vector<StandardsRow> a{StandardsHeaderRow()}, b{StandardsHeaderRow()};
  for (int l = 1; l <= 35; ++l) {
    a.push_back(Row(l));
    StandardsRow other = Row(l);
    other[0] = "99";
    b.push_back(other);
  }
  ASSERT_TRUE(SaveStandardsFile(path_, a));
  const std::string bytesA = ReadBack();
  ASSERT_TRUE(SaveStandardsFile(path_, b));
  const std::string bytesB = ReadBack();
  std::atomic<bool> failed{false};
  std::string firstFailure;
  std::mutex failureLock;
  // As the editor saves: a replacement the other writer holds up for a moment (Windows) is tried
  // again, waiting really.
  auto writer = [&](const std::vector<StandardsRow>& rows) {
    FakeServices fake;
    SleepingWait wait;
    Services services{fake.clock, fake.random, fake.sound, wait};
    for (int i = 0; i < 100; ++i) {
      if (const Result<void> saved = SaveStandardsFile(path_, rows, &services); !saved) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failed.exchange(true)) firstFailure = saved.failure().message;
      }
    }
  };
  std::thread t1(writer, a), t2(writer, b);
  for (int i = 0; i < 200; ++i) {
    std::string bytes;
    int readError = 0;
    if (!ReadWholeFile(path_, bytes, readError)) {
      ADD_FAILURE() << "read " << i << ": " << SystemErrorText(readError);
      break;
    }
    // Each read must equal one writer's whole file; a mix or a partial write fails here.
    EXPECT_TRUE(bytes == bytesA || bytes == bytesB);
  }
  t1.join();
  t2.join();
  EXPECT_FALSE(failed) << firstFailure;
  EXPECT_EQ(FilesInFolder(), 1u);
}

// The password is compared as text. An empty Value matches only "", case and trailing spaces
// count, and 1234 matches "1234" but not "01234". Value::FromField("0077") matches "77", so the
// field is read as the number 77.
TEST(DataGateTest, PasswordIsComparedAsText) {
  struct Case {
    Value stored;
    const char* typed;
    bool opens;
  } cases[] = {
      {Value(), "", true},           {Value(), "x", false},
      {Value("abc"), "", false},     {Value("abc"), "abc", true},
      {Value("abc"), "ABC", false},  {Value(1234), "1234", true},
      {Value(1234), "01234", false}, {Value(1.5), "1.5", true},
      {Value("ｱｲ"), "ｱｲ", true},     {Value::FromField("0077"), "77", true},
      {Value("abc"), "abc ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataChangePasswordMatches(c.stored, c.typed), c.opens) << c.typed;
  }
}

// Whatever calls the gate, it opens only for a teacher with the password the settings file sets.
TEST(DataGateTest, OpensOnlyForATeacherWithASetPassword) {
  struct Case {
    const char* pupil;
    Value stored;
    const char* typed;
    DataGateDecision decision;
  } cases[] = {
      {"山田先生", Value("abc"), "abc", DataGateDecision::kOpen},
      {"★小野", Value(1234), "1234", DataGateDecision::kOpen},
      {"山田先生", Value("abc"), "abd", DataGateDecision::kWrongPassword},
      {"山田　花子", Value("abc"), "abc", DataGateDecision::kNotTeacher},
      {"山田　花子", Value(), "", DataGateDecision::kNotTeacher},
      {"先田　生子", Value("abc"), "abc", DataGateDecision::kNotTeacher},
      {"山田先生", Value(), "", DataGateDecision::kNoPasswordSet},
      {"山田先生", Value(), "x", DataGateDecision::kNoPasswordSet},
      {"山田先生", Value::FromField(""), "", DataGateDecision::kNoPasswordSet},
  };
  for (const Case& c : cases) {
    const DataGateDecision d = DecideDataGate(c.pupil, c.stored, c.typed);
    EXPECT_EQ(d, c.decision) << c.pupil << " " << c.typed;
    // A refusal text exists for every decision but kOpen. The no-password refusal names 共通データ.txt,
    // the file where the password is set.
    EXPECT_EQ(DataGateRefusal(d).empty(), d == DataGateDecision::kOpen) << c.pupil;
  }
  EXPECT_NE(DataGateRefusal(DataGateDecision::kNoPasswordSet).find("共通データ.txt"),
            std::string::npos);
}

}  // namespace
}  // namespace numora
