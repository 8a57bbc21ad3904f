/*
 * Implements the standards editor's grid: the texts that describe its columns (heads,
 * explanations, tool tips, accepted ranges), the checks run before a save, and spreadsheet-like
 * editing of one cell through an overlay string. Every edit works on overlay_ and caret_ first,
 * then TextToGrid writes the overlay back into the current cell, marking the cell and setting
 * dataChanged_ when the text differs. GridToText goes the other way after a move and reloads the
 * caret. mode_ decides whether a typed character replaces the cell text or goes in at the caret.
 * Rows and columns are 1-based, so rows_ and marks_ are indexed with row-1 and column-1, and
 * HasCell guards each edit when there are no level rows.
 */
#include "core/admin/standards_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/platform/utf8_text.h"
#include "core/platform/value.h"

namespace numora {

namespace {

// GridToText puts the caret at the smaller of this and the text's length: "12" gives caret 2, and
// a 15-character text gives 10.
constexpr int kCaretColumn = 10;  // the caret goes after the tenth character

// The caret counts characters; the overlay is edited by bytes.
size_t ByteOffset(const std::string& utf8, int caret) {
  // A negative caret counts as 0. The result is a byte offset, so inserts and erases never split a
  // multi-byte character.
  return CharOffset(utf8, static_cast<size_t>(std::max(0, caret)));
}

int CharacterCount(const std::string& utf8) {
  return static_cast<int>(CharCount(utf8));
}

}  // namespace

bool IsStandardsNumberColumn(int column) {
  return column >= 1 && column <= 9;
}

std::string StandardsSavedLine() {
  return "タイム回数データ.txt に記録しました。";
}

// Index 0 is the level column and index c is column c, because the header row's texts follow
// "レベル"; HeadOf depends on this order.
std::vector<std::string> StandardsGridHeads() {
  std::vector<std::string> heads{"レベル"};
  for (const std::string& h : StandardsHeaderRow()) {
    heads.push_back(h);
  }
  return heads;
}

namespace {

// The head of a number column as the messages name it.
std::string HeadOf(int column) {
  // Callers pass number columns 1 to 9 only, which lie within the heads.
  return StandardsGridHeads()[static_cast<size_t>(column)];
}

// "入れられる値：…" for a number column.
std::string RangeLine(int column) {
  // Column 5 is the only range that is not whole, so only its line uses the decimal wording.
  const StandardsColumnRange range = StandardsRangeOf(column);
  return "  入れられる値：" + FormatNumber(range.minimum) + "～" + FormatNumber(range.maximum) +
         (range.whole ? " の整数" : " の数（小数も入れられます）");
}

}  // namespace

// The time maximum works out as 5 × 17999 = 89995 seconds, below 90000. Any other column falls to
// the default: whole, 0 to 0.
StandardsColumnRange StandardsRangeOf(int column) {
  // Times stay below the 90000 seconds from which a stored time reads as a time-out, also five
  // times over (the time limit); counts and points within what the program's table holds.
  switch (column) {
    case 1:
    case 2:
      return {true, 1, 17999};
    case 3:
    case 4:
    case 6:
      return {true, 0, 9999};
    case 5:
      return {false, 0, 100};
    case 7:
      return {true, 0, 999999};
    case 8:
    case 9:
      return {true, 1, 3650};
    default:
      return {};
  }
}

std::string StandardsColumnExplanation(int column) {
  switch (column) {
    case 1:
      return "合格基準タイム\n　大部分の人ががんばったら出せそうなタイムにしてください\n" +
             RangeLine(1) + "（秒）。最低Timeの５倍（時間切れ）より長くはできません\n";
    case 2:
      return "合格最低ラインタイム\n  この５倍が時間切れになります\n" + RangeLine(2) +
             "（秒）。ふつうは目標Timeより長くします\n";
    case 3:
      return "目標ポイント\n　　 目標ポイント\n" + RangeLine(3) + "。9999 はポイントの条件なし\n";
    case 4:
      return "目標回数\n　　 目標回数\n" + RangeLine(4) + "\n";
    case 5:
      return "ポイント倍率\n  ポイントを何倍にして加算するか\n"
             "  むずかしいレベルや生徒のいやがるレベルは高くしてください\n" +
             RangeLine(5) + "\n";
    case 6:
      return "やりすぎ禁止回数\n  何回やったらやりすぎ禁止にするか\n"
             "  見出しの「禁回」は「やりすぎ禁止の回数」のことです。0 か空なら回数の制限なし\n" +
             RangeLine(6) + "\n";
    case 7:
      return "やりすぎ禁止ポイント\n  何ポイントとったらやりすぎ禁止にするか\n"
             "  見出しの「禁点」は「やりすぎ禁止のポイント」のことです。0 "
             "か空ならポイントの制限なし"
             "\n" +
             RangeLine(7) + "\n";
    case 8:
      return "合格判定をする日数\n　何日前からのポイントを有効にするか\n"
             "  "
             "見出しの「判期間」は「合格を判定する期間」のことです。この日数の回数とポイントで合格"
             "を"
             "決めます\n" +
             RangeLine(8) + "（日）\n";
    case 9:
      return "やりすぎ判定をする日数\n　何日前からのポイントを有効にするか\n"
             "  "
             "見出しの「禁期間」は「やりすぎを判定する期間」のことです。この日数の回数とポイントで"
             "やりすぎを決めます\n" +
             RangeLine(9) + "（日）\n";
    default:
      return {};
  }
}

std::string StandardsHeadToolTip(int column) {
  switch (column) {
    case 1:
      return "目標Time：合格の基準のタイム（秒）。この秒数より速いと、ポイントが多くなります";
    case 2:
      return "最低Time：合格の最低ラインのタイム（秒）。この５倍の秒数で時間切れになります";
    case 3:
      return "ｸﾘｱﾎﾟｲﾝﾄ：レベルをクリアするのに、判期間のあいだに集めるポイント（9999 は条件なし）";
    case 4:
      return "ｸﾘｱ回数：レベルをクリアするのに、判期間のあいだにやる回数";
    case 5:
      return "ﾎﾟｲﾝﾄ倍率：1回のポイントを何倍にして加えるか";
    case 6:
      return "禁回（やりすぎ禁止の回数）：禁期間のあいだにこの回数やると、そのレベルはやりすぎで"
             "選べなくなります。0 か空なら制限なし";
    case 7:
      return "禁点（やりすぎ禁止のポイント）：禁期間のあいだにこのポイントをとると、そのレベルは"
             "やりすぎで選べなくなります。0 か空なら制限なし";
    case 8:
      return "判期間（合格を判定する期間）：この日数のあいだの回数とポイントで、合格（クリア）を"
             "決めます";
    case 9:
      return "禁期間（やりすぎを判定する期間）：この日数のあいだの回数とポイントで、やりすぎを"
             "決めます";
    default:
      return {};
  }
}

// Each doubt's message goes on its own line, and the question comes last.
std::string StandardsDoubtQuestion(const std::vector<StandardsCellProblem>& doubts) {
  std::string text;
  for (const StandardsCellProblem& d : doubts) {
    text += d.message + "\n";
  }
  return text + "このまま記録しますか？";
}

// marks_ gets one row of twelve false flags per level row. When the vector is empty, row_ is 0, so
// HasCell is false and every edit does nothing. The selection collapses to the current row.
void StandardsGrid::Load(std::vector<StandardsRow> levelRows) {
  rows_ = std::move(levelRows);
  marks_.assign(rows_.size(), std::array<bool, 12>{});
  row_ = rows_.empty() ? 0 : 1;
  column_ = 1;
  selectionEnd_ = row_;
  mode_ = CellMode::Selected;
  GridToText();
}

// Column 0 shows the row number as the level, and row 0 shows the heads.
std::string StandardsGrid::CellText(int row, int column) const {
  if (row == 0) {
    const std::vector<std::string> heads = StandardsGridHeads();
    return column >= 0 && column < kStandardsGridColumns ? heads[static_cast<size_t>(column)] : "";
  }
  if (row < 1 || row > levelRowCount() || column < 0 || column > 12) {
    return {};
  }
  if (column == 0) {
    return std::to_string(row);
  }
  return rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

bool StandardsGrid::IsMarked(int row, int column) const {
  if (row < 1 || row > levelRowCount() || column < 1 || column > 12) {
    return false;
  }
  return marks_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

// The head row comes first, so the file holds one row more than the grid's level rows.
std::vector<StandardsRow> StandardsGrid::FileRows() const {
  std::vector<StandardsRow> rows{StandardsHeaderRow()};
  rows.insert(rows.end(), rows_.begin(), rows_.end());
  return rows;
}

void StandardsGrid::MarkSaved() {
  dataChanged_ = false;
  marks_.assign(rows_.size(), std::array<bool, 12>{});
}

namespace {

// Appended to every refusal, so each message also says the file was not touched.
constexpr std::string_view kNotSaved = "（記録しませんでした。ファイルは元のままです）。";

std::string Seconds(double value) {
  return FormatNumber(value) + "秒";
}

// The refusal of one number cell, or an empty message when the cell may be saved.
std::string CellRefusal(int row, int column, const std::string& text) {
  const std::string where = "レベル" + std::to_string(row) + "の「" + HeadOf(column) + "」";
  const StandardsColumnRange range = StandardsRangeOf(column);
  const std::string takes = "「" + HeadOf(column) + "」に入れられるのは " +
                            FormatNumber(range.minimum) + " から " + FormatNumber(range.maximum) +
                            (range.whole ? " までの整数" : " までの数") + "です。";
  const std::string_view trimmed = TrimBlanks(text);
  if (!trimmed.empty() && !IsNumericText(trimmed)) {
    return where + "の「" + text +
           "」は数ではありません。半角の数字で入れ直してから記録してください" +
           std::string(kNotSaved);
  }
  const double value = trimmed.empty() ? 0 : NumericValue(trimmed);
  if (range.whole && value != std::floor(value)) {
    return where + "の「" + text + "」は整数ではありません。" + takes +
           "入れ直してから記録してください" + std::string(kNotSaved);
  }
  if (value < range.minimum || value > range.maximum) {
    const std::string shown =
        trimmed.empty() ? "が空です。"
                        : "の「" + text + "」は" +
                              (value < range.minimum ? "小さすぎます。" : "大きすぎます。");
    return where + shown + takes + "入れ直してから記録してください" + std::string(kNotSaved);
  }
  return {};
}

// Only columns 1 to 9 decide; text in columns 10 to 12 does not make a row count as used.
bool EmptyLevelRow(const StandardsRow& cells) {
  for (int c = 1; c < kStandardsGridColumns; ++c) {
    if (IsStandardsNumberColumn(c) && !TrimBlanks(cells[static_cast<size_t>(c - 1)]).empty()) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Rows are checked in order, and the first refusal ends the check. Doubts already found in earlier
// rows stay in the result beside that refusal.
StandardsCheck StandardsGrid::CheckForSave() const {
  StandardsCheck check;
  for (int r = 1; r <= levelRowCount(); ++r) {
    const StandardsRow& cells = rows_[static_cast<size_t>(r - 1)];
    if (EmptyLevelRow(cells)) {
      continue;  // a level the file has no standards for: nothing plays it
    }
    for (int c = 1; c < kStandardsGridColumns; ++c) {
      if (!IsStandardsNumberColumn(c)) {
        continue;
      }
      std::string refusal = CellRefusal(r, c, cells[static_cast<size_t>(c - 1)]);
      if (!refusal.empty()) {
        check.refusal = {r, c, std::move(refusal)};
        return check;
      }
    }
    // cells[0] is column 1 (the target time) and cells[1] is column 2 (the minimum time). Both
    // have passed CellRefusal, so they are numbers of at least 1.
    const double target = NumericValue(cells[0]);
    const double minimum = NumericValue(cells[1]);
    const std::string level = "レベル" + std::to_string(r);
    // With target 100 and minimum 15, the limit is 5 × 15 = 75, which is less than 100, so column
    // 1 is refused. With minimum 80, the limit of 400 passes, but 80 < 100 adds a doubt on column
    // 2.
    if (target > 5 * minimum) {
      // The time limit ends every run before the target time: every run would meet it.
      check.refusal = {r, 1,
                       level + "の「目標Time」" + Seconds(target) + "は、時間切れ（「最低Time」" +
                           Seconds(minimum) + "の５倍の" + Seconds(5 * minimum) +
                           "）より長くなっています。これでは時間内に終わった回がすべて目標に"
                           "届いてしまいます。目標Timeを" +
                           Seconds(5 * minimum) + "以下にしてから記録してください" +
                           std::string(kNotSaved)};
      return check;
    }
    if (minimum < target) {
      check.doubts.push_back(
          {r, 2,
           level + "の「最低Time」" + Seconds(minimum) + "が「目標Time」" + Seconds(target) +
               "より短くなっています（ふつうは最低Timeのほうが長くなります）。"});
    }
  }
  return check;
}

// Callers keep row within 1 to levelRowCount and column within 1 to 12.
std::string& StandardsGrid::Cell(int row, int column) {
  return rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

void StandardsGrid::TextToGrid() {
  if (!HasCell()) {
    return;
  }
  std::string& cell = Cell(row_, column_);
  if (overlay_ != cell) {
    marks_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] = true;
    dataChanged_ = true;
  }
  cell = overlay_;
}

void StandardsGrid::GridToText() {
  overlay_ = HasCell() ? Cell(row_, column_) : std::string();
  caret_ = std::min(kCaretColumn, CharacterCount(overlay_));
}

void StandardsGrid::StartTyping() {
  overlay_.clear();
  caret_ = 0;
  mode_ = CellMode::Typing;
}

// Text typed into the previous cell was already written by TextToGrid at each edit, so nothing is
// lost when leaving it. The caret is not touched here; the callers' GridToText resets it.
void StandardsGrid::MoveTo(int row, int column) {
  row_ = row;
  column_ = column;
  selectionEnd_ = row;
  mode_ = CellMode::Selected;
  // The new cell's text goes into the overlay; being equal to the cell it marks nothing.
  overlay_ = Cell(row_, column_);
  TextToGrid();
}

// When there are no level rows, every key except Escape only runs GridToText and returns true.
bool StandardsGrid::PressKey(EditorKey key) {
  if (key == EditorKey::Escape) {
    return false;
  }
  const bool editing = mode_ == CellMode::Editing;
  if (HasCell()) {
    switch (key) {
      case EditorKey::Up:
        if (row_ > 1) {
          MoveTo(row_ - 1, column_);
        }
        mode_ = CellMode::Selected;
        break;
      case EditorKey::Down:
        if (row_ < levelRowCount()) {
          MoveTo(row_ + 1, column_);
        }
        mode_ = CellMode::Selected;
        break;
      case EditorKey::Left:
        // While editing, the caret moves and the method returns before GridToText, which would
        // otherwise reset the caret to column 10.
        if (editing) {
          caret_ = std::max(0, caret_ - 1);
          return true;
        }
        if (column_ > 1) {
          MoveTo(row_, column_ - 1);
        }
        mode_ = CellMode::Selected;
        break;
      case EditorKey::Right:
        if (editing) {
          caret_ = std::min(CharacterCount(overlay_), caret_ + 1);
          return true;
        }
        if (column_ < 12) {
          MoveTo(row_, column_ + 1);
        }
        mode_ = CellMode::Selected;
        break;
      case EditorKey::Home:
      case EditorKey::End:
      case EditorKey::Edit:
        // Keys that move the caret edit inside the cell.
        mode_ = CellMode::Editing;
        // Home puts the caret at 0; End and Edit put it at the end of the text.
        caret_ = key == EditorKey::Home ? 0 : CharacterCount(overlay_);
        return true;
      case EditorKey::Enter:
        mode_ = CellMode::Selected;
        break;
      case EditorKey::CopyDown:
        // The copies change cells like typing does: a cell whose text changes is marked and
        // the change flag is set, so that leaving asks whether to save them.
        mode_ = CellMode::Selected;
        // Each press extends the selection by one row and then copies the overlay into every row
        // from row_ to selectionEnd_. From row 3 with selectionEnd_ 3, one press fills rows 3 and
        // 4, and only row 4 is marked if its text differed. On the last row, nothing happens.
        if (selectionEnd_ < levelRowCount()) {
          ++selectionEnd_;
          for (int r = row_; r <= selectionEnd_; ++r) {
            std::string& cell = Cell(r, column_);
            if (cell != overlay_) {
              marks_[static_cast<size_t>(r - 1)][static_cast<size_t>(column_ - 1)] = true;
              dataChanged_ = true;
              cell = overlay_;
            }
          }
        }
        break;
      default:
        // A key that acts on the text: what is being typed or edited keeps its caret.
        return true;
    }
  }
  GridToText();
  return true;
}

// In a selected cell "120", typing "9" empties the overlay, inserts "9" at caret 0, moves the
// caret to 1 and writes "9" into the cell, marking it. After that the mode is Typing, so later
// characters go in at the advancing caret.
void StandardsGrid::TypeText(const std::string& text) {
  if (!HasCell() || text.empty()) {
    return;
  }
  if (text == " ") {
    StartTyping();
  } else {
    if (mode_ == CellMode::Selected) {
      StartTyping();
    }
    // Number columns get full-width digits as ASCII, both here and in SetOverlayText.
    const std::string typed = IsStandardsNumberColumn(column_) ? AsciiNumberInput(text) : text;
    overlay_.insert(ByteOffset(overlay_, caret_), typed);
    caret_ += CharacterCount(typed);
  }
  TextToGrid();
}

void StandardsGrid::Backspace() {
  if (!HasCell()) {
    return;
  }
  // The mode becomes Typing, so the next Backspace deletes characters instead of emptying the cell
  // again.
  if (mode_ == CellMode::Selected) {
    StartTyping();
  } else if (caret_ > 0) {
    const size_t from = ByteOffset(overlay_, caret_ - 1);
    overlay_.erase(from, ByteOffset(overlay_, caret_) - from);
    --caret_;
  }
  TextToGrid();
}

void StandardsGrid::DeleteForward() {
  if (!HasCell()) {
    return;
  }
  // Unlike Backspace, the mode stays Selected, so the next typed character also starts a new text.
  // The caret does not move when a character after it is deleted.
  if (mode_ == CellMode::Selected) {
    overlay_.clear();
    caret_ = 0;
  } else if (caret_ < CharacterCount(overlay_)) {
    const size_t from = ByteOffset(overlay_, caret_);
    overlay_.erase(from, ByteOffset(overlay_, caret_ + 1) - from);
  }
  TextToGrid();
}

void StandardsGrid::SetOverlayText(const std::string& text, int caret) {
  if (!HasCell()) {
    return;
  }
  // An input method delivers full-width digits; a number cell keeps them as ASCII.
  overlay_ = IsStandardsNumberColumn(column_) ? AsciiNumberInput(text) : text;
  caret_ = std::clamp(caret, 0, CharacterCount(overlay_));
  if (mode_ == CellMode::Selected) {
    mode_ = CellMode::Typing;
  }
  TextToGrid();
}

// Outside Editing the mouse caret is ignored, because typing then starts anew or appends.
void StandardsGrid::PlaceCaret(int caret) {
  if (HasCell() && mode_ == CellMode::Editing) {
    caret_ = std::clamp(caret, 0, CharacterCount(overlay_));
  }
}

// Bounds are checked before MoveTo, because Cell does no checking. GridToText then resets the
// caret, which MoveTo leaves as it was.
bool StandardsGrid::Click(int row, int column) {
  if (row < 1 || row > levelRowCount() || column < 1 || column > 12) {
    return false;
  }
  MoveTo(row, column);
  GridToText();
  return true;
}

// The Edit key switches to Editing with the caret at the end of the cell's text.
bool StandardsGrid::DoubleClick(int row, int column) {
  if (!Click(row, column)) {
    return false;
  }
  PressKey(EditorKey::Edit);
  return true;
}

}  // namespace numora
