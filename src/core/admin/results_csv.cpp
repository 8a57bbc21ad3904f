#include "core/admin/results_csv.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/platform/cp932.h"
#include "core/platform/csv.h"
#include "core/platform/dates.h"
#include "core/platform/utf8_text.h"
#include "core/records/result_record.h"
#include "core/records/sentinels.h"

namespace numora {

namespace {

constexpr std::string_view kOtherSchool = "他塾";

// The dates a record can sensibly hold (years 100 to 9999).
bool IsShowableDate(double date) {
  return std::isfinite(date) && date >= -657434.0 && date < 2958466.0;
}

// ISO order with hyphens: LibreOffice reads 2026/12/09 as a date only under a Japanese locale,
// 2026-12-09 under every locale, and Excel reads both.
std::string CsvDate(double date) {
  if (!IsShowableDate(date)) {
    return "不正な日付";
  }
  std::string text = FormatShortDate(date);
  for (char& c : text) {
    if (c == '/') {
      c = '-';
    }
  }
  return text;
}

std::string CsvTimeOfDay(double time) {
  return IsShowableDate(time) ? FormatTimeOfDay(time) : std::string();
}

// A school code such as 01234 is a name, not a number: a spreadsheet that reads it as a number
// drops the leading zero, and no plain value keeps it in both Excel and LibreOffice. The cell is
// therefore written as the text formula ="01234" (quoted for the CSV), which both evaluate to the
// text 01234 itself.
std::string CsvSchoolCode(const std::string& code) {
  if (code.empty()) {
    return {};
  }
  std::string formula = "=\"";
  for (char c : code) {
    if (c == '"') {
      formula += '"';
    }
    formula += c;
  }
  formula += '"';
  std::string quoted = "\"";
  for (char c : formula) {
    if (c == '"') {
      quoted += '"';
    }
    quoted += c;
  }
  return quoted + "\"";
}

bool ValidPupil(int pupil) {
  return pupil >= 0 && pupil < kPupilSlots;
}

// Compared byte for byte with the record's five bytes, as the results browser compares them.
bool SameSchool(const InstallationSettings& installation, const ResultRecord& record) {
  const std::string code = Utf8ToCp932(installation.schoolCode);
  return code.size() == record.schoolCode.size() &&
         std::memcmp(code.data(), record.schoolCode.data(), code.size()) == 0;
}

}  // namespace

std::string ResultsCsvHeading() {
  return "\xEF\xBB\xBF記録番号,日付,時刻,番号,名前,学年,レベル,秒,時間切れ,学校コード,学校名\r\n";
}

std::string ResultsCsvRow(uint32_t recordNumber, const ResultRecord& record,
                          const InstallationSettings& installation, const RosterTables& roster) {
  const bool valid = ValidPupil(record.pupilNumber);
  const auto slot = static_cast<size_t>(valid ? record.pupilNumber : 0);
  const std::string name = valid ? TrimWideBlanks(roster.names[slot]) : std::string();
  const std::string grade = valid ? TrimWideBlanks(roster.grades[slot]) : std::string();
  const bool timedOut = record.seconds == kTimeOutSeconds;
  std::string row = std::to_string(recordNumber);
  row += ',';
  row += CsvDate(record.runDate);
  row += ',';
  row += CsvTimeOfDay(record.runTime);
  row += ',';
  row += std::to_string(record.pupilNumber);
  row += ',';
  row += CsvField(name);
  row += ',';
  row += CsvField(grade);
  row += ',';
  row += std::to_string(record.level);
  row += ',';
  row += timedOut ? std::string() : std::to_string(record.seconds);
  row += timedOut ? ",○," : ",,";
  row += CsvSchoolCode(TextFieldToUtf8(record.schoolCode));
  row += ',';
  row += CsvField(SameSchool(installation, record) ? installation.schoolName
                                                   : std::string(kOtherSchool));
  row += "\r\n";
  return row;
}

}  // namespace numora
