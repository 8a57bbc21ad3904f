#pragma once

// A class list saved from a spreadsheet (CSV: UTF-8 with or without the byte-order mark, or
// CP932) turned into the roster file's own text. The header row names the columns 番号 and 名前
// and either 学年 (as teachers write it: 小１, 中3, 小学2年 …) or 生まれ年度; other columns are
// left alone. A grade becomes the birth school year counted from the installation's school year.

#include <string>
#include <string_view>
#include <vector>

namespace numora {

struct ImportedPupil {
  int pupilNumber = 0;
  int birthYear = 0;  // a teacher given without either: thirty years back (no grade)
  std::string name;
  int line = 0;  // the CSV line it came from
};

struct RosterImport {
  std::vector<ImportedPupil> pupils;  // in the file's order
  // One line per unusable CSV line or header problem: "N 行目: why".
  std::vector<std::string> problems;
  std::string encodingName;  // how the file was saved, for the report
};

// Reads the CSV bytes for the given school year. Rows with every cell blank are left out (a
// spreadsheet saves them below a table); every other unusable row is listed in problems.
RosterImport ParseRosterCsv(std::string_view bytes, int schoolYear);

// The grade number (0 幼３ … 10 高１) of a grade as teachers write it, with half- or full-width
// digits: "小１", "小1", "小学1年", "中学校３年生", "高1", "幼3", "年長"; -1 for anything else.
// A teacher (a name holding 先生 or ★) may be given without a grade.
int ParseGradeText(std::string_view text);

// The roster file's text (UTF-8, CR LF, eight fields a pupil, status 0).
std::string RosterFileText(const std::vector<ImportedPupil>& pupils);

}  // namespace numora
