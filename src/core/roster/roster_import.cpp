/*
 * Turns a spreadsheet export of pupils (CSV or tab-separated, in Shift_JIS, UTF-8 or UTF-16) into
 * pupils for the roster file, collecting each problem as a Japanese message tied to its line.
 * ParseRosterCsv detects the encoding, decodes the bytes to UTF-8, picks the delimiter from the
 * first non-blank line and splits the rows with SplitTableRows. It then maps heading texts to
 * columns and checks each row, deriving a birth school year from a grade (ParseGradeText), a birth
 * date (BirthSchoolYear) or a birth-year column. A row with any problem contributes one message
 * and no pupil, and the caller gets both lists. RosterFileText writes accepted pupils back as
 * eight-field roster lines.
 */
#include "core/roster/roster_import.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/installation/table_sizes.h"
#include "core/platform/cp932.h"
#include "core/platform/utf8_text.h"
#include "core/roster/class_file.h"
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
    // The full-width space spans several bytes, so it is matched as a byte sequence before single
    // bytes are looked at. Blanks are dropped anywhere, so "小 3" and "小3" compare equal.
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
  // Allowing at most six digits keeps every later std::stoi within int. An empty text fails.
  return !text.empty() && text.size() <= 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

constexpr int kTeacherYearsBack = 30;

bool IsTeacherName(const std::string& name) {
  return name.find("先生") != std::string::npos || name.find("★") != std::string::npos;
}

}  // namespace

std::vector<CsvRow> SplitTableRows(const std::string& text, char delimiter) {
  std::vector<CsvRow> rows;
  // Each row carries the line its first cell started on, which is what the messages report.
  CsvRow row{1, {}};
  std::string cell;
  bool quoted = false;
  bool any = false;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one quote character.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        // A line break inside a quoted cell stays in the cell but still advances the count, so the
        // rows after it keep their real line numbers.
        if (c == '\n') {
          ++line;
        }
        cell += c;
      }
      continue;
    }
    // A quote opens quoting anywhere in a cell: ab"c,d"e is the single cell abc,de.
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == delimiter) {
      row.cells.push_back(cell);
      cell.clear();
      any = true;
    } else if (c == '\r' || c == '\n') {
      // A CRLF pair ends a line once, not twice.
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
  // A final line without a line break is kept, but a trailing line break adds no empty row. A
  // blank line in the middle becomes a row with one empty cell.
  if (any || !cell.empty()) {
    row.cells.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

int ParseGradeText(std::string_view text) {
  std::string t = Normalised(text);
  // 年長 is read as grade 0, the same grade as 幼３.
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
  // Examples: "小学校4年生" gives prefix 小学校 and rest "4", so grade 4; "中2" gives 8; "高1" gives 10;
  // "高2" gives −1.
  for (const Stage& s : kStages) {
    if (!StartsWith(t, s.prefix)) {
      continue;
    }
    std::string rest = t.substr(std::string_view(s.prefix).size());
    for (const char* tail : {"年生", "年"}) {
      const std::string_view tv(tail);
      // The size test leaves at least one character in front of the tail. Only one tail is
      // stripped, the longer one tested first.
      if (rest.size() > tv.size() && rest.compare(rest.size() - tv.size(), tv.size(), tv) == 0) {
        rest.resize(rest.size() - tv.size());
        break;
      }
    }
    // Exactly one digit from 1 to 9 must remain, so "10" or "4組" fails.
    if (rest.size() != 1 || rest[0] < '1' || rest[0] > '9') {
      return -1;
    }
    const int year = rest[0] - '0';
    if (s.first < 0) {
      // 幼３ is the only pre-school year the roster has a label for.
      return year == 3 ? 0 : -1;
    }
    // A year beyond the stage's length fails: 小7 gives −1.
    return year <= s.years ? s.first + year - 1 : -1;
  }
  return -1;
}

int ParseGradeText(std::string_view text, SchoolKind kind) {
  // Labels are tried first. Only a bare number such as "2" or "2年" is read by school kind: 8 in a
  // lower-secondary school, 2 otherwise.
  const int grade = ParseGradeText(text);
  if (grade >= 0) {
    return grade;
  }
  std::string t = Normalised(text);
  for (const char* tail : {"年生", "年"}) {
    const std::string_view tv(tail);
    if (t.size() > tv.size() && t.compare(t.size() - tv.size(), tv.size(), tv) == 0) {
      t.resize(t.size() - tv.size());
      break;
    }
  }
  if (t.size() != 1 || t[0] < '1' || t[0] > '9') {
    return -1;
  }
  const int year = t[0] - '0';
  if (kind == SchoolKind::kLowerSecondary) {
    return year <= 3 ? 6 + year : -1;
  }
  return year <= 6 ? year : -1;
}

int BirthSchoolYear(std::string_view text, int startMonth) {
  std::string t = Normalised(text);
  int parts[3] = {0, 0, 0};
  // Eight digits such as 20160503 are split at fixed places into year, month and day.
  if (t.size() == 8 && AllDigits(t.substr(0, 4)) && AllDigits(t.substr(4))) {
    parts[0] = std::stoi(t.substr(0, 4));
    parts[1] = std::stoi(t.substr(4, 2));
    parts[2] = std::stoi(t.substr(6, 2));
  } else {
    // 2016/5/3, 2016-05-03, 2016.5.3, 2016年5月3日: three runs of digits and nothing else.
    int n = 0;
    std::string digits;
    // The loop runs one step past the end so that the last run of digits is stored.
    for (size_t i = 0; i <= t.size(); ++i) {
      const bool digit = i < t.size() && t[i] >= '0' && t[i] <= '9';
      if (digit) {
        digits += t[i];
        continue;
      }
      if (!digits.empty()) {
        // A fourth run of digits, or a run longer than four digits, makes the date unreadable (0).
        if (n == 3 || digits.size() > 4) {
          return 0;
        }
        parts[n++] = std::stoi(digits);
        digits.clear();
      }
      if (i < t.size()) {
        const std::string_view rest = std::string_view(t).substr(i);
        size_t skip = 1;
        // The multi-byte separators 年月日 are skipped whole. i moves by skip − 1 because the loop
        // adds the last 1.
        for (const char* sep : {"年", "月", "日"}) {
          if (StartsWith(rest, sep)) {
            skip = std::string_view(sep).size();
          }
        }
        if (skip == 1 && t[i] != '/' && t[i] != '-' && t[i] != '.') {
          return 0;
        }
        i += skip - 1;
      }
    }
    if (n != 3) {
      return 0;
    }
  }
  const int year = parts[0];
  const int month = parts[1];
  const int day = parts[2];
  // The day is checked only against 1–31, whatever the month.
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
    return 0;
  }
  // With start month 4: 2016/3/31 and 2016/4/1 give 2015, while 2016/4/2 gives 2016.
  return month < startMonth || (month == startMonth && day == 1) ? year - 1 : year;
}

namespace {

// UTF-16 with its byte-order mark as UTF-8; an unpaired surrogate becomes U+FFFD and its line is
// listed.
DecodedText DecodeUtf16(std::string_view bytes, bool bigEndian) {
  DecodedText decoded;
  decoded.encoding = TextEncoding::Utf8;
  int line = 1;
  // Two bytes make one UTF-16 unit; the order depends on the byte-order mark.
  const auto unit = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  const auto put = [&](char32_t cp) { AppendUtf8(cp, decoded.utf8); };
  // A line with several bad units is counted once. The line list stops growing at kMaxListedLines,
  // but the count keeps going.
  const auto bad = [&]() {
    put(0xFFFD);
    if (decoded.invalidLines.empty() || decoded.invalidLines.back() != line) {
      ++decoded.invalidLineCount;
      if (decoded.invalidLines.size() < DecodedText::kMaxListedLines) {
        decoded.invalidLines.push_back(line);
      }
    }
  };
  // Decoding starts at byte 2, past the byte-order mark.
  size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    // A high surrogate followed by a low one makes one code point: D83D DE00 gives U+1F600. A
    // surrogate without its partner goes to bad().
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      put(0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
      i += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      bad();
    } else {
      if (u == '\n') {
        ++line;
      }
      put(u);
    }
  }
  // An odd byte count leaves one byte over, which is reported like a bad unit.
  if (i < bytes.size()) {
    bad();  // an odd byte at the end
  }
  return decoded;
}

// The character positions (1-based) and texts of the characters of a cell that a saving encoding
// lost: "?" (what Excel writes for a character Shift-JIS has no code for) and "�".
std::vector<std::pair<size_t, std::string>> LostCharacters(std::string_view cell) {
  std::vector<std::pair<size_t, std::string>> lost;
  size_t position = 0;
  for (size_t i = 0; i < cell.size();) {
    const Utf8Char c = DecodeUtf8At(cell, i);
    ++position;
    if (c.codePoint == '?' || c.codePoint == 0xFFFD || !c.valid) {
      lost.emplace_back(position, c.codePoint == '?' ? "?" : "�");
    }
    i += c.length;
  }
  return lost;
}

// The characters of a name that CP932 cannot hold, with their positions (1-based).
std::vector<std::pair<size_t, std::string>> NonCp932Characters(std::string_view cell) {
  std::vector<std::pair<size_t, std::string>> found;
  size_t position = 0;
  for (size_t i = 0; i < cell.size();) {
    const Utf8Char c = DecodeUtf8At(cell, i);
    ++position;
    bool ok = true;
    // Each character is converted on its own, so every character that cannot be encoded is listed
    // with its own position.
    Utf8ToCp932(cell.substr(i, c.length), &ok);
    if (!ok) {
      found.emplace_back(position, std::string(cell.substr(i, c.length)));
    }
    i += c.length;
  }
  return found;
}

}  // namespace

RosterImport ParseRosterCsv(std::string_view bytes, int schoolYear, const ImportOptions& options) {
  RosterImport result;
  // Only a UTF-16 byte-order mark selects UTF-16; every other input goes to DecodeTextFile.
  const bool utf16le = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                       static_cast<unsigned char>(bytes[1]) == 0xFE;
  const bool utf16be = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                       static_cast<unsigned char>(bytes[1]) == 0xFF;
  const DecodedText decoded =
      utf16le || utf16be ? DecodeUtf16(bytes, utf16be) : DecodeTextFile(bytes);
  bool cp932 = false;
  if (utf16le || utf16be) {
    result.encodingName = "UTF-16（Unicode テキスト）";
  } else {
    switch (decoded.encoding) {
      case TextEncoding::Cp932:
        result.encodingName = "Shift_JIS (CP932)";
        cp932 = true;
        break;
      case TextEncoding::Utf8:
        result.encodingName = "UTF-8";
        break;
      case TextEncoding::Utf8WithBom:
        result.encodingName = "UTF-8 (BOM付き)";
        break;
    }
  }
  for (int line : decoded.invalidLines) {
    result.problems.push_back(
        std::to_string(line) +
        " 行目: 文字コードとして読めない文字があります。"
        "Excel では「CSV UTF-8」か「Unicode テキスト」で保存し直してください。");
  }
  // Any undecodable line stops the import before the table is parsed, so only encoding problems
  // are reported.
  if (!result.problems.empty()) {
    return result;
  }
  // The heading row decides the delimiter: a tab-separated list has tabs and perhaps commas in
  // its names, a CSV has commas.
  char delimiter = ',';
  {
    const std::string& t = decoded.utf8;
    size_t start = 0;
    while (start < t.size()) {
      const size_t end = std::min(t.find('\n', start), t.size());
      const std::string_view line = std::string_view(t).substr(start, end - start);
      // The first line with content decides: "番号\t氏名\t学年" has more tabs than commas and selects
      // the tab.
      if (!Normalised(line).empty()) {
        if (std::count(line.begin(), line.end(), '\t') >
            std::count(line.begin(), line.end(), ',')) {
          delimiter = '\t';
        }
        break;
      }
      start = end + 1;
    }
  }
  const std::vector<CsvRow> rows = SplitTableRows(decoded.utf8, delimiter);
  auto blank = [](const CsvRow& r) {
    return std::all_of(r.cells.begin(), r.cells.end(),
                       [](const std::string& c) { return Normalised(c).empty(); });
  };
  // Blank rows are skipped wherever they are, and the first non-blank row is taken as the heading.
  auto header = std::find_if_not(rows.begin(), rows.end(), blank);
  if (header == rows.end()) {
    result.problems.emplace_back(
        "1 行目: 名簿の行がありません。見出しの行（番号, 氏名, 学年）と"
        "児童・生徒の行を入れてください。");
    return result;
  }
  std::map<std::string, size_t> columns;
  for (size_t i = 0; i < header->cells.size(); ++i) {
    // Headings are normalised, so "氏 名" matches "氏名". With duplicate headings, emplace keeps the
    // first column.
    columns.emplace(Normalised(header->cells[i]), i);
  }
  // The names are tried in order and the first heading found wins; npos means the column is
  // absent.
  const auto column = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const auto it = columns.find(name);
      if (it != columns.end()) {
        return it->second;
      }
    }
    return std::string::npos;
  };
  const size_t numberColumn = column({"番号"});
  // In merge mode, a 番号 column can serve as the student number when there is no 学籍番号 column.
  const size_t idColumn = options.merge ? column({"学籍番号", "番号"}) : column({"学籍番号"});
  const size_t nameColumn = column({"氏名", "名前"});
  const size_t kanaColumn = column({"ふりがな", "フリガナ", "よみがな"});
  const size_t gradeColumn = column({"学年"});
  const size_t classColumn = column({"組", "学級"});
  const size_t attendanceColumn = column({"出席番号"});
  const size_t birthDateColumn = column({"生年月日"});
  const size_t birthColumn = column({"生まれ年度"});
  result.classColumns = kanaColumn != std::string::npos || classColumn != std::string::npos ||
                        attendanceColumn != std::string::npos;
  const std::string headLine = std::to_string(header->line) + " 行目: ";
  if (nameColumn == std::string::npos) {
    result.problems.push_back(headLine +
                              "見出しの行に「氏名」か「名前」の列が必要です（見出しの行を"
                              "表の1行目に置いてください）。");
  }
  // A new roster without merge needs explicit pupil numbers.
  if (!options.merge && numberColumn == std::string::npos) {
    result.problems.push_back(
        headLine +
        (idColumn != std::string::npos
             ? "「学籍番号」の名簿は今の名簿に足して取り込みます。--merge を付けてください。"
             : "見出しの行に「番号」の列が必要です（今の名簿に足すときは --merge を"
               "付けます）。"));
  }
  if (gradeColumn == std::string::npos && birthColumn == std::string::npos &&
      birthDateColumn == std::string::npos) {
    result.problems.push_back(headLine +
                              "見出しの行に「学年」「生年月日」「生まれ年度」のどれかの列が"
                              "必要です。");
  }
  // Heading problems end the import before any row is checked.
  if (!result.problems.empty()) {
    return result;
  }
  // A missing column, or a row shorter than the heading, gives an empty cell.
  const auto cell = [](const CsvRow& r, size_t c) {
    return c == std::string::npos || c >= r.cells.size() ? std::string() : r.cells[c];
  };
  const auto heading = [&](size_t c) { return TrimWideBlanks(header->cells[c]); };
  std::map<int, int> seen;                   // pupil number → line
  std::map<std::string, int> seenIds;        // student number → line
  std::map<std::string, int> seenNameYears;  // name and birth year → line
  for (auto row = header + 1; row != rows.end(); ++row) {
    if (blank(*row)) {
      continue;
    }
    const std::string at = std::to_string(row->line) + " 行目: ";
    std::vector<std::string> why;
    ImportedPupil pupil;
    pupil.line = row->line;
    if (!options.merge) {
      const std::string number = Normalised(cell(*row, numberColumn));
      // std::stoi runs only after AllDigits has passed.
      if (!AllDigits(number) || !IsPupilNumber(std::stoi(number))) {
        why.push_back("番号は 1 から 5000 までの数にしてください（「" + number + "」）");
      } else {
        pupil.pupilNumber = std::stoi(number);
        // The first occurrence keeps the number; a later one is reported with the line of the
        // earlier one.
        if (const auto it = seen.find(pupil.pupilNumber); it != seen.end()) {
          why.push_back("番号 " + number + " は " + std::to_string(it->second) +
                        " 行目と同じです。番号は一人ずつ別にしてください");
        } else {
          seen.emplace(pupil.pupilNumber, row->line);
        }
      }
    }
    if (idColumn != std::string::npos) {
      // Student numbers are compared as trimmed text. Empty ones are never checked for duplicates.
      pupil.studentId = TrimWideBlanks(AsciiNumberInput(cell(*row, idColumn)));
      if (!pupil.studentId.empty()) {
        if (const auto it = seenIds.find(pupil.studentId); it != seenIds.end()) {
          why.push_back(heading(idColumn) + " " + pupil.studentId + " は " +
                        std::to_string(it->second) + " 行目と同じです");
        } else {
          seenIds.emplace(pupil.studentId, row->line);
        }
      }
    }
    pupil.name = TrimWideBlanks(TrimSpaces(cell(*row, nameColumn)));
    pupil.kana = TrimWideBlanks(cell(*row, kanaColumn));
    // Characters the saving lost or that the roster cannot hold, by line, column and position.
    const auto place = [&](size_t c, size_t position) {
      return std::to_string(c + 1) + " 列目（" + heading(c) + "）の " + std::to_string(position) +
             " 文字目";
    };
    // A cell with lost characters skips the CP932 check, so the same character is not reported
    // twice.
    bool lost = false;
    for (const size_t c : {nameColumn, kanaColumn}) {
      if (c == std::string::npos) {
        continue;
      }
      for (const auto& [position, ch] : LostCharacters(TrimWideBlanks(TrimSpaces(cell(*row, c))))) {
        lost = true;
        why.push_back(place(c, position) + "が「" + ch + "」です。保存したときに文字が失われて" +
                      (cp932 ? "います（Shift_JIS で書けない字は「?」になります）。"
                               "「CSV UTF-8」か「Unicode テキスト」で保存し直してください"
                             : "います。元の表から保存し直してください"));
      }
    }
    // Only the first failing name check is reported for a row.
    if (pupil.name.empty()) {
      why.emplace_back("名前がありません");
    } else if (pupil.name.find('"') != std::string::npos ||
               WithoutControlCharacters(pupil.name) != pupil.name) {
      why.emplace_back("名前に「\"」や改行・タブなどの制御文字は使えません");
    } else if (CharCount(pupil.name) > kRosterTextChars) {
      why.push_back("名前は " + std::to_string(kRosterTextChars) + " 文字までにしてください（" +
                    std::to_string(CharCount(pupil.name)) + " 文字あります）");
    } else if (!lost) {
      for (const auto& [position, ch] : NonCp932Characters(pupil.name)) {
        why.push_back(place(nameColumn, position) + "の「" + ch +
                      "」は名簿ファイル（Shift_JIS）に書けない字です。よく似た字に置き換えて"
                      "ください");
      }
    }
    if (classColumn != std::string::npos) {
      pupil.classText = NormalClassText(cell(*row, classColumn));
    }
    if (attendanceColumn != std::string::npos) {
      const std::string attendance = Normalised(cell(*row, attendanceColumn));
      if (!attendance.empty() &&
          (!AllDigits(attendance) || std::stoi(attendance) < 1 || std::stoi(attendance) > 999)) {
        why.push_back("出席番号「" + cell(*row, attendanceColumn) +
                      "」は 1 から 999 の数にしてください");
      } else if (!attendance.empty()) {
        pupil.attendance = std::stoi(attendance);
      }
    }
    const std::string gradeText = Normalised(cell(*row, gradeColumn));
    const std::string birthText = Normalised(cell(*row, birthColumn));
    const std::string birthDateText = Normalised(cell(*row, birthDateColumn));
    int fromGrade = 0;
    int fromBirth = 0;
    if (!gradeText.empty()) {
      const int grade = ParseGradeText(gradeText, options.kind);
      if (grade < 0) {
        why.push_back("学年「" + cell(*row, gradeColumn) +
                      "」が読めません（小１〜小６、中１〜中３、または 4 のように書いてください）");
      } else {
        // This is the inverse of GradeNumber: school year 2024 and grade 4 give 2014.
        fromGrade = schoolYear - 6 - grade;
      }
    }
    if (!birthText.empty()) {
      // A birth year must have four digits and lie between 1900 and the school year.
      if (!AllDigits(birthText) || birthText.size() != 4 || std::stoi(birthText) < 1900 ||
          std::stoi(birthText) > schoolYear) {
        why.push_back("生まれ年度「" + cell(*row, birthColumn) +
                      "」は 2015 のような西暦4けたで書いてください");
      } else {
        fromBirth = std::stoi(birthText);
      }
    }
    if (!birthDateText.empty()) {
      const int year = BirthSchoolYear(birthDateText, options.startMonth);
      if (year == 0 || year > schoolYear) {
        why.push_back("生年月日「" + cell(*row, birthDateColumn) +
                      "」は 2016/05/03 のように西暦で書いてください");
      } else if (fromBirth != 0 && fromBirth != year) {
        why.emplace_back("生年月日と生まれ年度が合いません");
      } else {
        fromBirth = year;
      }
    }
    if (fromGrade != 0 && fromBirth != 0 && fromGrade != fromBirth) {
      why.push_back("学年と生まれ年度が合いません（学年からは " + std::to_string(fromGrade) +
                    " 年度生まれです）");
    }
    // The grade wins when it is given. A fromGrade of 0 means no grade was given; grade 0 itself
    // gives schoolYear − 6, which is never 0 for a real school year.
    pupil.birthYear = fromGrade != 0 ? fromGrade : fromBirth;
    if (gradeText.empty() && birthText.empty() && birthDateText.empty()) {
      if (IsTeacherName(pupil.name)) {
        // A teacher needs no grade; a year thirty years back gives none, and the roster still
        // holds the four-digit year its reader expects.
        pupil.birthYear = schoolYear - kTeacherYearsBack;
      } else {
        why.emplace_back("学年（または生年月日・生まれ年度）がありません");
      }
    }
    // Duplicate name and year are checked only for rows that are otherwise clean.
    if (why.empty() && options.merge && pupil.studentId.empty()) {
      // Without the school's number, name and birth year are what tells two children apart.
      const std::string key = Normalised(pupil.name) + "\n" + std::to_string(pupil.birthYear);
      if (const auto it = seenNameYears.find(key); it != seenNameYears.end()) {
        why.push_back("同じ名前と生まれ年度の人が " + std::to_string(it->second) +
                      " 行目にいます。学籍番号の列を入れて見分けられるようにしてください");
      } else {
        seenNameYears.emplace(key, row->line);
      }
    }
    // All of a row's problems go into one message, joined by "。".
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
  // A heading with no usable rows under it is a problem of its own. Rows rejected with messages do
  // not trigger it.
  if (result.problems.empty() && result.pupils.empty()) {
    result.problems.push_back(std::to_string(header->line) +
                              " 行目: 見出しの下に児童・生徒の行がありません。");
  }
  return result;
}

std::string RosterFileText(const std::vector<ImportedPupil>& pupils) {
  std::string text;
  for (const ImportedPupil& p : pupils) {
    // The reader takes a quoted field whole, commas and all.
    const std::string name = p.name.find(',') == std::string::npos ? p.name : "\"" + p.name + "\"";
    // The fields are pupil number, birth year, two zero numbers, the name, status 0 and two empty
    // texts, each line ended by CRLF. Names with a quote were rejected above, so quoting needs no
    // escaping.
    text += std::to_string(p.pupilNumber) + "," + std::to_string(p.birthYear) + ",0,0," + name +
            ",0,,\r\n";
  }
  return text;
}

}  // namespace numora
