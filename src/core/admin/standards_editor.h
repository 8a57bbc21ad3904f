#pragma once

// The standards editor's grid and its in-place editing, without any window: the cells, the
// current cell, the text of the overlay box that lies on it with its caret, the yellow change
// marks, the change flag, the keys, and the checks a grid passes before it is saved. The window
// draws this state and passes keys and clicks on.
//
// Editing works as in a spreadsheet. A cell that has just been chosen is selected: the first
// character typed replaces its whole text, and the following ones are added to that. F2 or a
// double-click edits inside the text instead: the caret then moves with Left, Right, Home and End,
// and characters go in where it stands. Moving to another cell (or Enter) ends either.

#include <string>
#include <string_view>
#include <vector>

#include "core/records/level_standards.h"

namespace numora {

inline constexpr int kStandardsGridColumns = 13;  // the level column and the twelve standards

// The texts of the grid's head row, column 0 ("レベル") to 12.
std::vector<std::string> StandardsGridHeads();
// The explanation of a grid column (0 to 12), each line ending with a line break; empty for the
// level column and columns 10 to 12. The number columns end with the values the column takes, and
// those whose heads are abbreviations say in plain words what the head stands for.
std::string StandardsColumnExplanation(int column);
// The tool tip of a column's head: what the head means, in plain words; empty for the level
// column and columns 10 to 12.
std::string StandardsHeadToolTip(int column);
// The question asked when leaving with unsaved changes, and its title.
inline constexpr const char* kSaveChangesQuestion = "データが変更されています。記録しますか？";
inline constexpr const char* kNoticeTitle = "注意";

// Columns 1 to 9 hold numbers (times, points, counts, the multiplier, days); 10 to 12 hold any
// text, as nothing reads them.
bool IsStandardsNumberColumn(int column);
// What a number column takes: whole numbers or any decimal, from minimum to maximum. An empty
// cell counts as 0 (for the over-practice limits 0 and empty both mean no limit).
struct StandardsColumnRange {
  bool whole = true;
  double minimum = 0;
  double maximum = 0;
};
StandardsColumnRange StandardsRangeOf(int column);  // for columns 1 to 9

// A cell the save stops at: row 0 when there is none.
struct StandardsCellProblem {
  int row = 0;
  int column = 0;
  std::string message;  // names the level and the column head, and says what to do
};
// What the grid holds as the save sees it: the first cell that cannot be saved (not a number, out
// of its column's range, or a target time the time limit can never reach), and the relations
// that are unusual but possible (a minimum time shorter than the target time), each asked about.
struct StandardsCheck {
  StandardsCellProblem refusal;              // row 0 when the grid may be saved
  std::vector<StandardsCellProblem> doubts;  // to ask about before saving
};
// The question asked about the doubts, naming each of them.
std::string StandardsDoubtQuestion(const std::vector<StandardsCellProblem>& doubts);
// The short line shown after a save: the file was written.
std::string StandardsSavedLine();

// Keys of the overlay box that have an action of their own.
enum class EditorKey {
  Escape,    // nothing at all
  Enter,     // refresh; cell text into the overlay
  Up,        // one row up, when not on the first
  Down,      // one row down, when not on the last
  CopyDown,  // Down with Shift (or another modifier): cell copy
  Left,      // one column left, down to column 1
  Right,     // one column right, up to column 12; while editing inside a cell, the caret moves
  Home,      // editing inside the cell: the caret to its start
  End,       // editing inside the cell: the caret to its end
  Edit,      // F2: edit inside the cell, the caret at the end of its text
  Other,     // any other key: refresh; the key then acts on the cell's text
};

// How typed characters act on the current cell.
enum class CellMode {
  Selected,  // just chosen: a typed character replaces the whole text
  Typing,    // a new text is being typed: characters are added at its end
  Editing,   // F2 or a double-click: characters go in at the caret, which the arrow keys move
};

class StandardsGrid {
 public:
  // Replaces every level row (level 1 first), clears the marks and makes row 1, column 1
  // current with its text in the overlay. The change flag is left as it is.
  void Load(std::vector<StandardsRow> levelRows);

  int levelRowCount() const { return static_cast<int>(rows_.size()); }
  // Row 1..levelRowCount, column 1..12; row 0 when there are no level rows.
  int row() const { return row_; }
  int column() const { return column_; }
  // The last row of the selection that the cell copy extends.
  int selectionEnd() const { return selectionEnd_; }
  // Cell texts: row 0 the heads, column 0 the level numbers.
  std::string CellText(int row, int column) const;
  bool IsMarked(int row, int column) const;
  bool dataChanged() const { return dataChanged_; }
  // Row 0 (the heads) and every level row, columns 1 to 12, as the file holds them.
  std::vector<StandardsRow> FileRows() const;
  // After a save: the change flag and the yellow marks are cleared, as the file now holds what
  // the grid shows.
  void MarkSaved();
  // The checks of every level row before a save (a row whose number cells are all empty is an
  // unused level and passes).
  StandardsCheck CheckForSave() const;

  const std::string& overlayText() const { return overlay_; }
  // Caret position in the overlay, in characters.
  int caret() const { return caret_; }
  CellMode mode() const { return mode_; }

  // A key pressed in the overlay. True when the distribution is to be refreshed (every key but
  // Escape). Characters, Backspace, Delete and space follow through the functions below.
  bool PressKey(EditorKey key);
  // Characters typed into the overlay: in a selected cell they replace its text, else they go in
  // at the caret. A space instead empties the overlay, which clears the cell.
  void TypeText(const std::string& text);
  // Backspace: in a selected cell it empties the cell (and typing goes on from there), else it
  // deletes the character before the caret.
  void Backspace();
  // Delete: in a selected cell it empties the cell, else it deletes the character after the caret.
  void DeleteForward();
  // The overlay's text changed in any other way (an input method, a paste): it goes to the cell.
  void SetOverlayText(const std::string& text, int caret);
  // The caret placed with the mouse while editing inside the cell.
  void PlaceCaret(int caret);
  // A click on a cell: it becomes current (the selection with it). True when it is a level cell.
  bool Click(int row, int column);
  // A double-click: the cell becomes current and is edited inside, the caret at its end.
  bool DoubleClick(int row, int column);

 private:
  // Overlay into the current cell: a different text marks the cell and sets the change flag.
  void TextToGrid();
  // Current cell into the overlay, caret after the tenth character (or at the end).
  void GridToText();
  // Starts typing anew in a selected cell: the overlay emptied, the caret at its start.
  void StartTyping();
  void MoveTo(int row, int column);
  bool HasCell() const { return row_ >= 1 && row_ <= levelRowCount(); }
  std::string& Cell(int row, int column);

  std::vector<StandardsRow> rows_;
  std::vector<std::array<bool, 12>> marks_;
  int row_ = 0;
  int column_ = 1;
  int selectionEnd_ = 0;
  std::string overlay_;
  int caret_ = 0;
  CellMode mode_ = CellMode::Selected;
  bool dataChanged_ = false;
};

}  // namespace numora
