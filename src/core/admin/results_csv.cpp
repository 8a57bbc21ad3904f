#include "core/admin/results_csv.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/installation/table_sizes.h"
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

// The decimal text of a number.
void AppendNumber(std::string& out, int64_t value) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// "HH:MM:SS", as FormatTimeOfDay writes it; nothing for a time that is no time.
void AppendTimeOfDay(std::string& out, double time) {
  if (!IsShowableDate(time)) {
    return;
  }
  const int s = ShownSecondOfDay(time);
  const char text[] = {
      static_cast<char>('0' + s / 36000),     static_cast<char>('0' + (s / 3600) % 10), ':',
      static_cast<char>('0' + (s / 600) % 6), static_cast<char>('0' + (s / 60) % 10),   ':',
      static_cast<char>('0' + (s % 60) / 10), static_cast<char>('0' + s % 10)};
  out.append(text, sizeof text);
}

}  // namespace

std::string ResultsCsvHeading() {
  return "\xEF\xBB\xBF記録番号,日付,時刻,番号,名前,学年,レベル,秒,時間切れ,学校コード,学校名\r\n";
}

std::string ResultsCsvRow(uint32_t recordNumber, const ResultRecord& record,
                          const InstallationSettings& installation, const RosterTables& roster) {
  ResultsCsvWriter writer(installation, roster);
  std::string row;
  writer.AppendRow(row, recordNumber, record);
  return row;
}

ResultsCsvWriter::ResultsCsvWriter(const InstallationSettings& installation,
                                   const RosterTables& roster)
    : roster_(roster),
      installationCode_(Utf8ToCp932(installation.schoolCode)),
      schoolNameCell_(CsvField(installation.schoolName)),
      otherSchoolCell_(CsvField(kOtherSchool)),
      pupilCells_(kPupilSlots),
      pupilCellsMade_(kPupilSlots, 0),
      noPupilCells_(CsvField("") + "," + CsvField("")) {}

const std::string& ResultsCsvWriter::PupilCells(int pupil) {
  if (!IsPupilSlot(pupil)) {
    return noPupilCells_;
  }
  const auto slot = static_cast<size_t>(pupil);
  if (pupilCellsMade_[slot] == 0) {
    pupilCells_[slot] = CsvField(TrimWideBlanks(roster_.names[slot])) + "," +
                        CsvField(TrimWideBlanks(roster_.grades[slot]));
    pupilCellsMade_[slot] = 1;
  }
  return pupilCells_[slot];
}

// Compared bit for bit, so that a stored date that is not a number is remembered too.
const std::string& ResultsCsvWriter::DateCell(double date) {
  const auto bits = std::bit_cast<uint64_t>(date);
  if (!haveDate_ || bits != lastDate_) {
    lastDate_ = bits;
    lastDateCell_ = CsvDate(date);
    haveDate_ = true;
  }
  return lastDateCell_;
}

// The school code cell and the school's name cell. The code is compared byte for byte with the
// installation's, as the results browser compares them.
void ResultsCsvWriter::AppendSchoolCells(std::string& out, const std::array<char, 5>& code) {
  if (!haveCode_ || code != lastCode_) {
    lastCode_ = code;
    haveCode_ = true;
    const bool same = installationCode_.size() == code.size() &&
                      std::memcmp(installationCode_.data(), code.data(), code.size()) == 0;
    lastCodeCells_ = CsvSchoolCode(TextFieldToUtf8(code));
    lastCodeCells_ += ',';
    lastCodeCells_ += same ? schoolNameCell_ : otherSchoolCell_;
  }
  out += lastCodeCells_;
}

void ResultsCsvWriter::AppendRow(std::string& out, uint32_t recordNumber,
                                 const ResultRecord& record) {
  const bool timedOut = record.seconds == kTimeOutSeconds;
  AppendNumber(out, recordNumber);
  out += ',';
  out += DateCell(record.runDate);
  out += ',';
  AppendTimeOfDay(out, record.runTime);
  out += ',';
  AppendNumber(out, record.pupilNumber);
  out += ',';
  out += PupilCells(record.pupilNumber);
  out += ',';
  AppendNumber(out, record.level);
  out += ',';
  if (!timedOut) {
    AppendNumber(out, record.seconds);
  }
  out += timedOut ? ",○," : ",,";
  AppendSchoolCells(out, record.schoolCode);
  out += "\r\n";
}

ChunkedRead WriteResultsCsvRows(const std::string& resultsPath, Services* services,
                                const InstallationSettings& installation,
                                const RosterTables& roster,
                                const std::function<bool(std::string_view)>& write) {
  ResultsCsvWriter writer(installation, roster);
  std::string text;
  text.reserve(kCsvPieceBytes + 4096);
  bool written = true;
  ChunkedRead read = ReadRecordsInChunks(
      resultsPath, services, kReaderRetry,
      [&](uint32_t first, const unsigned char* bytes, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
          writer.AppendRow(text, first + i,
                           DecodeResultRecord(bytes + static_cast<size_t>(i) * kResultRecordSize));
          if (text.size() >= kCsvPieceBytes) {
            written = write(text);
            text.clear();
            if (!written) {
              return false;
            }
          }
        }
        return true;
      });
  if (written && !text.empty()) {
    write(text);
  }
  return read;
}

}  // namespace numora
