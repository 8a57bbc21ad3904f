/*
 * Converts the school's class data between its in-memory table, indexed by pupil number, and the
 * class file's CSV text, and orders pupil lists by that data. ClassFileText writes a byte-order
 * mark, the year line, the headings and one row per pupil with any class data. ParseClassFile
 * reverses this and refuses the first bad row with a message naming its line. ReadClassFile and
 * WriteClassFile add the file's path and the system error around these two. SortPupils reads the
 * class fields from the roster's tables for the order asked for.
 */
#include "core/roster/class_file.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "core/platform/collation.h"
#include "core/platform/csv.h"
#include "core/platform/field_reader.h"
#include "core/platform/output_file.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/roster/roster_import.h"

namespace numora {

namespace {

// The UTF-8 byte-order mark, written first and stripped on reading when present.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// At most six ASCII digits, so std::stoi on a text that passes cannot overflow an int; "1234567"
// fails.
bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Full-width letters become half-width (Ａ → A); everything else is kept.
std::string HalfWidthLetters(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8At(text, i);
    // Both full-width ranges map by the same offset: Ａ U+FF21 gives 'A', and ｂ U+FF42 gives 0xFF42
    // − 0xFF21 + 'A' = 0x62, 'b'.
    if (c.valid && ((c.codePoint >= 0xFF21 && c.codePoint <= 0xFF3A) ||
                    (c.codePoint >= 0xFF41 && c.codePoint <= 0xFF5A))) {
      out += static_cast<char>(c.codePoint - 0xFF21 + 'A');
    } else {
      // Anything else, including bytes that are not valid UTF-8, is copied as it stands.
      out.append(text.substr(i, c.length));
    }
    i += c.length;
  }
  return out;
}

}  // namespace

std::string ClassFilePath(const InstallationSettings& installation) {
  // Plain concatenation: no separator is added between the folder and the name.
  return installation.dataRootFolder + kClassFileName;
}

std::string ClassYearFilePath(const InstallationSettings& installation, int schoolYear) {
  return installation.dataRootFolder + "学級名簿_" + std::to_string(schoolYear) + "年度.txt";
}

const char* StandingText(PupilStanding standing) {
  switch (standing) {
    case PupilStanding::kMovedAway:
      return "転出";
    case PupilStanding::kGraduated:
      return "卒業";
    case PupilStanding::kEnrolled:
      break;
  }
  // Reached for kEnrolled and for any value outside the three named ones.
  return "在籍";
}

std::string NormalClassText(std::string_view text) {
  // Digits and letters are made half-width before the closing 組 is looked for, and blanks are
  // trimmed again afterwards: "１ 組" becomes "1".
  std::string t = HalfWidthLetters(AsciiNumberInput(TrimWideBlanks(text)));
  constexpr std::string_view kKumi = "組";
  // A text that is only "組" is kept, so the class never becomes empty through this step.
  if (t.size() > kKumi.size() && t.compare(t.size() - kKumi.size(), kKumi.size(), kKumi) == 0) {
    t.resize(t.size() - kKumi.size());
  }
  return TrimWideBlanks(t);
}

std::string ClassLabel(std::string_view classText) {
  // The inverse of NormalClassText for display: "1" gives "1組".
  return classText.empty() ? std::string() : std::string(classText) + "組";
}

std::string ClassFileText(const ClassData& data) {
  std::string text(kUtf8Mark);
  // A school year of 0 is written as an empty cell, which parsing reads back as 0.
  text += std::string(kClassFileYearHeading) + "," +
          (data.schoolYear > 0 ? std::to_string(data.schoolYear) : std::string()) + "\r\n";
  text += std::string(kClassFileHeadings) + "\r\n";
  const PupilClass empty;
  // Slot 0 is never written, and rows holding only default values are left out, since a missing
  // row reads back as those same defaults.
  for (size_t p = 1; p < data.pupils.size(); ++p) {
    const PupilClass& c = data.pupils[p];
    if (c.studentId.empty() && c.classText.empty() && c.attendance == 0 && c.kana.empty() &&
        c.standing == empty.standing) {
      continue;
    }
    // Free text goes through CsvField; numbers and the standing are written plain, and an
    // attendance of 0 as an empty cell.
    text += std::to_string(p) + "," + CsvField(c.studentId) + "," + CsvField(c.classText) + "," +
            (c.attendance > 0 ? std::to_string(c.attendance) : std::string()) + "," +
            CsvField(c.kana) + "," + StandingText(c.standing) + "\r\n";
  }
  return text;
}

Result<ClassData> ParseClassFile(std::string_view bytes, const std::string& shownPath) {
  ClassData data;
  std::string text(bytes);
  if (text.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0) {
    text.erase(0, kUtf8Mark.size());
  }
  const auto refuse = [&](int line, const std::string& why) {
    return Failure{FailureKind::kRefused,
                   std::string("学級名簿「") + kClassFileName + "」の " + std::to_string(line) +
                       " 行目が読めません（" + why +
                       "）。バックアップから戻すか、その行を直してください: " + shownPath};
  };
  // A cell the program wrote through CsvField may carry the apostrophe that keeps a spreadsheet
  // from evaluating it.
  const auto cellText = [](const std::string& cell) {
    // The apostrophe is dropped only when the rest starts like a formula, so "'=1" gives "=1"
    // while "'abc" keeps its apostrophe.
    return cell.size() > 1 && cell[0] == '\'' && StartsLikeFormula(cell.substr(1)) ? cell.substr(1)
                                                                                   : cell;
  };
  bool headingsSeen = false;
  for (const CsvRow& row : SplitTableRows(text, ',')) {
    // Rows whose cells are all blank are skipped, wherever they stand.
    if (std::all_of(row.cells.begin(), row.cells.end(),
                    [](const std::string& c) { return TrimBlanks(c).empty(); })) {
      continue;
    }
    const std::string first(TrimBlanks(row.cells[0]));
    if (first == kClassFileYearHeading) {
      const std::string year = row.cells.size() > 1 ? std::string(TrimBlanks(row.cells[1])) : "";
      // The year must be empty or exactly four digits; it may stand anywhere, and the last year
      // row wins.
      if (!year.empty() && (!AllDigits(year) || year.size() != 4)) {
        return refuse(row.line, "年度は西暦4けたで書きます");
      }
      data.schoolYear = year.empty() ? 0 : std::stoi(year);
      continue;
    }
    // The headings row is recognised by its first cell alone; its other cells are not compared.
    if (first == "番号") {
      headingsSeen = true;
      continue;
    }
    if (!headingsSeen) {
      return refuse(row.line, std::string("見出しの行「") + kClassFileHeadings + "」がありません");
    }
    // AllDigits runs before std::stoi, so the conversion cannot throw.
    if (!AllDigits(first) || !IsPupilNumber(std::stoi(first))) {
      return refuse(row.line, "番号は 1 から 5000 までの数です");
    }
    PupilClass c;
    const auto cell = [&](size_t i) {
      // Cells missing at the end of a short row read as empty.
      return i < row.cells.size() ? cellText(std::string(TrimBlanks(row.cells[i]))) : std::string();
    };
    c.studentId = cell(1);
    // Hand-typed classes are normalised on reading, so "１組" is kept as "1".
    c.classText = NormalClassText(cell(2));
    const std::string attendance = cell(3);
    if (!attendance.empty() && !AllDigits(attendance)) {
      return refuse(row.line, "出席番号は数で書きます");
    }
    c.attendance = attendance.empty() ? 0 : std::stoi(attendance);
    c.kana = cell(4);
    const std::string standing = cell(5);
    if (standing == "転出") {
      c.standing = PupilStanding::kMovedAway;
    } else if (standing == "卒業") {
      c.standing = PupilStanding::kGraduated;
    } else if (standing.empty() || standing == "在籍") {
      c.standing = PupilStanding::kEnrolled;
    } else {
      return refuse(row.line, "在籍の列は 在籍・転出・卒業 のどれかです");
    }
    // A pupil number given twice keeps its last row.
    data.pupils[static_cast<size_t>(std::stoi(first))] = c;
  }
  return data;
}

Result<ClassData> ReadClassFile(const InstallationSettings& installation) {
  const std::string path = ClassFilePath(installation);
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(path, bytes, error)) {
    if (IsMissingFileError(error)) {
      // A missing file gives year 0 and default data for every pupil.
      return ClassData{};
    }
    return Failure{FailureKind::kFailed,
                   std::string("学級名簿「") + kClassFileName + "」を読めません（" +
                       SystemErrorText(error) +
                       "）。読み取りの権限を確かめてください: " + ShownPath(path),
                   error};
  }
  return ParseClassFile(bytes, ShownPath(path));
}

Result<void> WriteClassFile(const InstallationSettings& installation, const ClassData& data) {
  const std::string path = ClassFilePath(installation);
  const Result<OutputEnd> written = WriteOutputFile(path, ClassFileText(data));
  if (!written) {
    // Keeps the writer's failure kind and system error, with its message wrapped in the class
    // file's name.
    return Failure{written.failure().kind,
                   std::string("学級名簿「") + kClassFileName + "」を書き込めません（" +
                       written.failure().message + "）。何も変えていません。",
                   written.failure().systemError};
  }
  return {};
}

bool ParsePupilOrder(std::string_view text, PupilOrder& order) {
  if (text == "roster") {
    order = PupilOrder::kRoster;
  } else if (text == "attendance" || text == "出席番号") {
    order = PupilOrder::kAttendance;
  } else if (text == "kana" || text == "ふりがな") {
    order = PupilOrder::kKana;
  } else {
    // On an unknown text, order is left untouched.
    return false;
  }
  return true;
}

void SortPupils(const RosterTables& roster, PupilOrder order, std::vector<int>& pupils) {
  const auto classOf = [&](int p) -> const PupilClass& {
    // Pupil numbers must index roster.classes.
    return roster.classes[static_cast<size_t>(p)];
  };
  // kRoster leaves the list as given.
  if (order == PupilOrder::kAttendance) {
    // Classes named by numbers go by their value (2組 before 10組), others after them by text.
    const auto classKey = [&](int p) {
      const std::string& c = classOf(p).classText;
      const bool number =
          !c.empty() && c.size() <= 6 &&
          std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      // Tuples order empty classes last, then number classes before text ones, then by value: "2"
      // → (false, false, 2), "10" → (false, false, 10), "A" → (false, true, 0), "" → (true, true,
      // 0), so 2, 10, A, then pupils without a class.
      return std::make_tuple(c.empty(), !number, number ? std::stoi(c) : 0, c);
    };
    std::stable_sort(pupils.begin(), pupils.end(), [&](int a, int b) {
      const auto ka = classKey(a);
      const auto kb = classKey(b);
      if (ka != kb) {
        return ka < kb;
      }
      // An attendance of 0 means none and sorts last within the class; equal numbers keep their
      // order through the stable sort.
      const int na = classOf(a).attendance == 0 ? INT32_MAX : classOf(a).attendance;
      const int nb = classOf(b).attendance == 0 ? INT32_MAX : classOf(b).attendance;
      return na < nb;
    });
  } else if (order == PupilOrder::kKana) {
    std::stable_sort(pupils.begin(), pupils.end(), [&](int a, int b) {
      const std::string& ka = classOf(a).kana;
      const std::string& kb = classOf(b).kana;
      // Pupils with a ふりがな come first; two without one, or with the same one, fall through to
      // comparing names.
      if (ka.empty() != kb.empty()) {
        return kb.empty();
      }
      if (ka != kb) {
        return ListLineLess(ka, kb);
      }
      return ListLineLess(roster.names[static_cast<size_t>(a)],
                          roster.names[static_cast<size_t>(b)]);
    });
  }
}

}  // namespace numora
