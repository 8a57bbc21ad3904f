#pragma once

// A class list saved from a spreadsheet or exported by a school-affairs system, turned into pupils
// for the roster. The file may be UTF-8 (with or without the byte-order mark), UTF-16 with its
// byte-order mark (a spreadsheet's "Unicode text", tab-separated) or CP932; cells are separated by
// commas or tabs, whichever the heading row uses. The heading row names the columns:
//   番号 or 学籍番号   a replacing import takes 番号 as the pupil number; a merging import takes
//                     学籍番号 (else 番号) as the school's own number of the child
//   氏名 or 名前       the name (CP932 must hold it: the roster is CP932)
//   ふりがな           the reading (optional)
//   学年               as teachers write it (小４, 中3, 小学2年) or as a bare number, read with the
//                     school's kind (4 is 小４ at a primary school)
//   組, 出席番号       the class and the attendance number (optional)
//   生年月日 or 生まれ年度  instead of, or beside, 学年
// Other columns are left alone. A grade becomes the birth school year counted from the school year.

#include <string>
#include <string_view>
#include <vector>

namespace numora {

// The rows of a delimited text with the line each starts on. Quoted cells may hold the delimiter,
// doubled quotes and line breaks.
struct CsvRow {
  int line = 0;
  std::vector<std::string> cells;
};
std::vector<CsvRow> SplitTableRows(const std::string& text, char delimiter);

enum class SchoolKind { kPrimary, kLowerSecondary };

struct ImportOptions {
  bool merge = false;  // 番号 is the school's number of the child, not the pupil number
  SchoolKind kind = SchoolKind::kPrimary;
  int startMonth = 4;  // the school year's first month, for birth dates
};

struct ImportedPupil {
  int pupilNumber = 0;  // a replacing import: the 番号 column; a merge gives it later
  int birthYear = 0;    // a teacher given without either: thirty years back (no grade)
  std::string name;
  std::string studentId;  // a merging import: 学籍番号 (else 番号); "" when the list has none
  std::string kana;
  std::string classText;  // NormalClassText of 組
  int attendance = 0;
  int line = 0;  // the line it came from
};

struct RosterImport {
  std::vector<ImportedPupil> pupils;  // in the file's order
  // One line per unusable line or heading problem: "N 行目: why". Nothing is written when any.
  std::vector<std::string> problems;
  std::string encodingName;   // how the file was saved, for the report
  bool classColumns = false;  // the list has 組, 出席番号 or ふりがな
};

// Reads the class list's bytes for the given school year.
RosterImport ParseRosterCsv(std::string_view bytes, int schoolYear,
                            const ImportOptions& options = {});

// The grade number (0 幼３ … 10 高１) of a grade as teachers write it, with half- or full-width
// digits: "小１", "小1", "小学1年", "中学校３年生", "高1", "幼3", "年長"; -1 for anything else.
int ParseGradeText(std::string_view text);
// The same, taking a bare year ("4", "４年") by the school's kind.
int ParseGradeText(std::string_view text, SchoolKind kind);

// The school year of birth of a birth date as "2016/5/3", "2016-05-03", "2016年5月3日" or
// "20160503": a child born on the first day of the start month goes with the year before, as
// school entry counts them. 0 for anything else.
int BirthSchoolYear(std::string_view text, int startMonth);

// The roster file's text (UTF-8, CR LF, eight fields a pupil, status 0).
std::string RosterFileText(const std::vector<ImportedPupil>& pupils);

}  // namespace numora
