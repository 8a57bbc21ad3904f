#include "core/roster/roster_import.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/installation/table_sizes.h"
#include "core/platform/cp932.h"
#include "core/platform/utf8_text.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

// Full-width digits (and the signs and points typed with them) become ASCII; blanks (half- and
// full-width) are dropped.
std::string Normalised(std::string_view text) {
  const std::string ascii = AsciiNumberInput(text);
  std::string out;
  out.reserve(ascii.size());
  for (size_t i = 0; i < ascii.size();) {
    if (std::string_view(ascii).substr(i, kWideSpace.size()) == kWideSpace) {
      i += kWideSpace.size();
    } else if (ascii[i] == ' ' || ascii[i] == '\t') {
      ++i;
    } else {
      out += ascii[i++];
    }
  }
  return out;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The records of a CSV text with the line each starts on. Quoted fields may hold commas, doubled
// quotes and line breaks.
struct CsvRow {
  int line = 0;
  std::vector<std::string> cells;
};

std::vector<CsvRow> SplitCsv(const std::string& text) {
  std::vector<CsvRow> rows;
  CsvRow row{1, {}};
  std::string cell;
  bool quoted = false;
  bool any = false;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') {
          ++line;
        }
        cell += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.cells.push_back(cell);
      cell.clear();
      any = true;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      row.cells.push_back(cell);
      rows.push_back(row);
      ++line;
      row = CsvRow{line, {}};
      cell.clear();
      any = false;
    } else {
      cell += c;
      any = true;
    }
  }
  if (any || !cell.empty()) {
    row.cells.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

constexpr int kTeacherYearsBack = 30;

bool IsTeacherName(const std::string& name) {
  return name.find("先生") != std::string::npos || name.find("★") != std::string::npos;
}

}  // namespace

int ParseGradeText(std::string_view text) {
  std::string t = Normalised(text);
  if (t == "年長") {
    return 0;
  }
  struct Stage {
    const char* prefix;
    int first;  // grade number of year 1
    int years;
  };
  // Longer prefixes first, so that 小学校 is not read as 小 followed by 学校.
  static const Stage kStages[] = {{"小学校", 1, 6}, {"小学", 1, 6}, {"小", 1, 6},
                                  {"中学校", 7, 3}, {"中学", 7, 3}, {"中", 7, 3},
                                  {"高校", 10, 1},  {"高", 10, 1},  {"幼", -3, 3}};
  for (const Stage& s : kStages) {
    if (!StartsWith(t, s.prefix)) {
      continue;
    }
    std::string rest = t.substr(std::string_view(s.prefix).size());
    for (const char* tail : {"年生", "年"}) {
      const std::string_view tv(tail);
      if (rest.size() > tv.size() && rest.compare(rest.size() - tv.size(), tv.size(), tv) == 0) {
        rest.resize(rest.size() - tv.size());
        break;
      }
    }
    if (rest.size() != 1 || rest[0] < '1' || rest[0] > '9') {
      return -1;
    }
    const int year = rest[0] - '0';
    if (s.first < 0) {
      // 幼３ is the only pre-school year the roster has a label for.
      return year == 3 ? 0 : -1;
    }
    return year <= s.years ? s.first + year - 1 : -1;
  }
  return -1;
}

RosterImport ParseRosterCsv(std::string_view bytes, int schoolYear) {
  RosterImport result;
  const DecodedText decoded = DecodeTextFile(bytes);
  switch (decoded.encoding) {
    case TextEncoding::Cp932:
      result.encodingName = "Shift_JIS (CP932)";
      break;
    case TextEncoding::Utf8:
      result.encodingName = "UTF-8";
      break;
    case TextEncoding::Utf8WithBom:
      result.encodingName = "UTF-8 (BOM付き)";
      break;
  }
  for (int line : decoded.invalidLines) {
    result.problems.push_back(std::to_string(line) +
                              " 行目: 文字コードとして読めない文字があります。"
                              "Excel では「CSV UTF-8」で保存し直してください。");
  }
  if (!result.problems.empty()) {
    return result;
  }
  const std::vector<CsvRow> rows = SplitCsv(decoded.utf8);
  auto blank = [](const CsvRow& r) {
    return std::all_of(r.cells.begin(), r.cells.end(),
                       [](const std::string& c) { return Normalised(c).empty(); });
  };
  auto header = std::find_if_not(rows.begin(), rows.end(), blank);
  if (header == rows.end()) {
    result.problems.emplace_back(
        "1 行目: 名簿の行がありません。見出しの行（番号, 名前, 学年）と"
        "生徒の行を入れてください。");
    return result;
  }
  std::map<std::string, size_t> columns;
  for (size_t i = 0; i < header->cells.size(); ++i) {
    columns.emplace(Normalised(header->cells[i]), i);
  }
  const auto column = [&](const char* name) {
    const auto it = columns.find(name);
    return it == columns.end() ? std::string::npos : it->second;
  };
  const size_t numberColumn = column("番号");
  const size_t nameColumn = column("名前");
  const size_t gradeColumn = column("学年");
  const size_t birthColumn = column("生まれ年度");
  const std::string headLine = std::to_string(header->line) + " 行目: ";
  if (numberColumn == std::string::npos || nameColumn == std::string::npos) {
    result.problems.push_back(headLine +
                              "見出しの行に「番号」と「名前」の列が必要です（見出しの行を"
                              "表の1行目に置いてください）。");
  }
  if (gradeColumn == std::string::npos && birthColumn == std::string::npos) {
    result.problems.push_back(headLine + "見出しの行に「学年」か「生まれ年度」の列が必要です。");
  }
  if (!result.problems.empty()) {
    return result;
  }
  const auto cell = [](const CsvRow& r, size_t c) {
    return c == std::string::npos || c >= r.cells.size() ? std::string() : r.cells[c];
  };
  std::map<int, int> seen;  // pupil number → line
  for (auto row = header + 1; row != rows.end(); ++row) {
    if (blank(*row)) {
      continue;
    }
    const std::string at = std::to_string(row->line) + " 行目: ";
    std::vector<std::string> why;
    ImportedPupil pupil;
    pupil.line = row->line;
    const std::string number = Normalised(cell(*row, numberColumn));
    if (!AllDigits(number) || !IsPupilNumber(std::stoi(number))) {
      why.push_back("番号は 1 から 5000 までの数にしてください（「" + number + "」）");
    } else {
      pupil.pupilNumber = std::stoi(number);
      if (const auto it = seen.find(pupil.pupilNumber); it != seen.end()) {
        why.push_back("番号 " + number + " は " + std::to_string(it->second) +
                      " 行目と同じです。番号は一人ずつ別にしてください");
      } else {
        seen.emplace(pupil.pupilNumber, row->line);
      }
    }
    pupil.name = TrimWideBlanks(TrimSpaces(cell(*row, nameColumn)));
    bool convertible = true;
    Utf8ToCp932(pupil.name, &convertible);
    if (pupil.name.empty()) {
      why.emplace_back("名前がありません");
    } else if (pupil.name.find('"') != std::string::npos ||
               WithoutControlCharacters(pupil.name) != pupil.name) {
      why.emplace_back("名前に「\"」や改行・タブなどの制御文字は使えません");
    } else if (CharCount(pupil.name) > kRosterTextChars) {
      why.push_back("名前は " + std::to_string(kRosterTextChars) + " 文字までにしてください（" +
                    std::to_string(CharCount(pupil.name)) + " 文字あります）");
    } else if (!convertible) {
      why.emplace_back(
          "名前に名簿ファイル（Shift_JIS）で書けない文字があります。"
          "よく似た字に置き換えてください");
    }
    const std::string gradeText = Normalised(cell(*row, gradeColumn));
    const std::string birthText = Normalised(cell(*row, birthColumn));
    int fromGrade = 0;
    int fromBirth = 0;
    if (!gradeText.empty()) {
      const int grade = ParseGradeText(gradeText);
      if (grade < 0) {
        why.push_back("学年「" + cell(*row, gradeColumn) +
                      "」が読めません（小１〜小６、中１〜中３ のように書いてください）");
      } else {
        fromGrade = schoolYear - 6 - grade;
      }
    }
    if (!birthText.empty()) {
      if (!AllDigits(birthText) || birthText.size() != 4 || std::stoi(birthText) < 1900 ||
          std::stoi(birthText) > schoolYear) {
        why.push_back("生まれ年度「" + cell(*row, birthColumn) +
                      "」は 2015 のような西暦4けたで書いてください");
      } else {
        fromBirth = std::stoi(birthText);
      }
    }
    if (fromGrade != 0 && fromBirth != 0 && fromGrade != fromBirth) {
      why.push_back("学年と生まれ年度が合いません（学年からは " + std::to_string(fromGrade) +
                    " 年度生まれです）");
    }
    pupil.birthYear = fromGrade != 0 ? fromGrade : fromBirth;
    if (gradeText.empty() && birthText.empty()) {
      if (IsTeacherName(pupil.name)) {
        // A teacher needs no grade; a year thirty years back gives none, and the roster still
        // holds the four-digit year its reader expects.
        pupil.birthYear = schoolYear - kTeacherYearsBack;
      } else {
        why.emplace_back("学年（または生まれ年度）がありません");
      }
    }
    if (!why.empty()) {
      std::string text = at;
      for (size_t i = 0; i < why.size(); ++i) {
        text += (i == 0 ? "" : "。") + why[i];
      }
      result.problems.push_back(text + "。");
      continue;
    }
    result.pupils.push_back(pupil);
  }
  if (result.problems.empty() && result.pupils.empty()) {
    result.problems.push_back(std::to_string(header->line) +
                              " 行目: 見出しの下に生徒の行がありません。");
  }
  return result;
}

std::string RosterFileText(const std::vector<ImportedPupil>& pupils) {
  std::string text;
  for (const ImportedPupil& p : pupils) {
    // The reader takes a quoted field whole, commas and all.
    const std::string name = p.name.find(',') == std::string::npos ? p.name : "\"" + p.name + "\"";
    text += std::to_string(p.pupilNumber) + "," + std::to_string(p.birthYear) + ",0,0," + name +
            ",0,,\r\n";
  }
  return text;
}

}  // namespace numora
