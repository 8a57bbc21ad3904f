/*
 * Reads and writes the level standards file as a grid of cell texts for the standards editor.
 * ReadStandardsGrid cuts the file's fields into rows of StandardsRow's size, drops the first group
 * as the header, and adds notices for a cut-off last row or for too many rows. SaveStandardsFile
 * takes rows with the header at index 0 and refuses cells that the comma-separated format or CP932
 * cannot carry. Only then does it hand the whole text to WriteOutputFile, so every refusal returns
 * before anything is written.
 */
#include "core/admin/standards_file.h"

#include <string>
#include <utility>
#include <vector>

#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/output_file.h"
#include "core/platform/system_error.h"
#include "core/platform/value.h"

namespace numora {

namespace {

constexpr const char* kFileName = "タイム回数データ.txt";

// Every message names the file the same way through this label.
std::string FileLabel() {
  return std::string("基準データファイル「") + kFileName + "」";
}

// A cell holding a comma, a double quote or a line break, which the file cannot carry.
std::string UnwritableCellMessage(int level, const std::string& head, int column,
                                  const std::string& cell) {
  // An empty header cell falls back to the 1-based column number, e.g. column index 4 shows as
  // "5列目".
  const std::string name = head.empty() ? std::to_string(column) + "列目" : head;
  return "レベル" + std::to_string(level) + "の「" + name + "」の「" + cell +
         "」には , や \" は使えません（ファイルに書けない文字です）。直してから記録してください。";
}

}  // namespace

Result<StandardsGridReading> ReadStandardsGrid(const std::string& utf8Path) {
  std::string bytes;
  if (!ReadWholeFile(utf8Path, bytes)) {
    return Failure{FailureKind::kFailed,
                   FileLabel() + "が見つからないか読めません。表は空のまま開きます。" +
                       "このファイルは上書きしません。\n" + ShownPath(utf8Path)};
  }
  StandardsGridReading reading;
  FieldReader in = FieldReader::FromBytes(bytes);
  int line = -1;
  while (!in.AtEnd()) {
    ++line;
    StandardsRow row;
    for (std::string& cell : row) {
      // The check comes before each read, and the outer loop only starts while fields remain, so
      // only a row that runs out after its first cell is flagged.
      if (in.AtEnd()) {
        reading.incompleteLastRow = true;
      }
      cell = Value::FromField(in.NextText()).Text();
    }
    if (line > 0) {
      reading.rows.push_back(std::move(row));
    }
  }
  if (reading.incompleteLastRow) {
    // The level given is the count of rows kept, which is the cut-off row's own level when that
    // row is not the header.
    reading.notice = FileLabel() + "の最後の行は途中で終わっています（レベル" +
                     std::to_string(reading.rows.size()) + "）。足りない欄は空で表示します。\n" +
                     ShownPath(utf8Path);
  }
  // Rows beyond the limit are kept rather than cut; this notice is appended after any
  // incomplete-row notice, separated by a newline.
  if (reading.rows.size() > static_cast<size_t>(kMaxStandardsLevels)) {
    if (!reading.notice.empty()) {
      reading.notice += "\n";
    }
    reading.notice += FileLabel() + "にはレベルが" + std::to_string(reading.rows.size()) +
                      "行あります。プログラムが使うのはレベル35までです。このままでは記録" +
                      "できません。ファイルからレベル36以降の行を消してください。\n" +
                      ShownPath(utf8Path);
  }
  return reading;
}

Result<void> SaveStandardsFile(const std::string& utf8Path, const std::vector<StandardsRow>& rows,
                               Services* services) {
  const std::string notSaved = "記録しませんでした（ファイルは元のままです）。";
  // rows includes the header at index 0, so 36 rows (header plus 35 levels) is the most accepted;
  // the message counts levels as rows.size() - 1.
  if (rows.size() > static_cast<size_t>(kMaxStandardsLevels) + 1) {
    return Failure{FailureKind::kRefused,
                   "レベルの行が" + std::to_string(rows.size() - 1) +
                       "行あります。プログラムが使えるのはレベル35までなので、" + notSaved +
                       "ファイルからレベル36以降の行を消してから「元に戻す」を押してください。\n" +
                       ShownPath(utf8Path)};
  }
  const StandardsRow header = StandardsHeaderRow();
  std::string text;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& cell = rows[r][c];
      // A comma or double quote would shift fields on reading back, and CR or LF would split the
      // row. Row index r is the level number because row 0 is the header.
      if (cell.find_first_of(",\"\r\n") != std::string::npos) {
        return Failure{FailureKind::kRefused, UnwritableCellMessage(static_cast<int>(r), header[c],
                                                                    static_cast<int>(c) + 1, cell) +
                                                  notSaved};
      }
      text += cell;
      // With 12 cells this puts commas after cells 1 to 11 and CR LF after cell 12.
      text += c + 1 < rows[r].size() ? "," : "\r\n";
    }
  }
  bool convertible = true;
  // Conversion runs on the whole text only after every cell has passed, so a CP932 refusal also
  // leaves the file untouched.
  const std::string bytes = Utf8ToCp932(text, &convertible);
  if (!convertible) {
    return Failure{
        FailureKind::kRefused,
        "Shift-JIS で書けない文字が入っています。直してから記録してください。" + notSaved};
  }
  // Through the one durable writer: other program copies read either the old file or the new one
  // whole, and a kill leaves the old file.
  OutputOptions options;
  options.services = services;
  const Result<OutputEnd> written = WriteOutputFile(utf8Path, bytes, options);
  // The failure keeps the system error code alongside the message.
  if (!written) {
    return Failure{FailureKind::kFailed,
                   FileLabel() + "に書き込めません（" +
                       SystemErrorText(written.failure().systemError) + "）。" + notSaved +
                       "フォルダーに書き込めるか、ディスクに空きがあるかを確かめてください。\n" +
                       ShownPath(utf8Path),
                   written.failure().systemError};
  }
  return {};
}

std::string StandardsNotOverwrittenText(const std::string& utf8Path) {
  // Unlike the other messages, the path is appended as given rather than through ShownPath.
  return "基準データファイル「タイム回数データ.txt」を読めなかったので、上書きしません。"
         "ファイルを直してから「元に戻す」を押してください。\n" +
         utf8Path;
}

}  // namespace numora
