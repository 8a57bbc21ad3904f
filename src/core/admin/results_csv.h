#pragma once

// The results as a spreadsheet file: the same columns from numora-data export and from the
// results browser's "ファイル化", so a teacher's workbook reads either.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/services.h"
#include "core/records/results_file.h"
#include "core/records/results_stream.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The byte order mark and the heading row, ended by CR LF. UTF-8 with a byte order mark is what a
// spreadsheet on a Japanese PC opens as UTF-8 without asking.
std::string ResultsCsvHeading();

// One record as a row ended by CR LF: record number, date (YYYY-MM-DD, read as a date by every
// spreadsheet whatever its language), time of day, pupil number, the roster's name and grade,
// level, seconds (empty for a time-out), "○" when timed out, the school code kept as text and the
// school's name ("他塾" for a record of another school).
std::string ResultsCsvRow(uint32_t recordNumber, const ResultRecord& record,
                          const InstallationSettings& installation, const RosterTables& roster);

// Rows of ResultsCsvRow for many records, appended to one buffer. The pieces that repeat from
// row to row are made once: each pupil's name and grade, the date of the previous record and the
// school code of the previous record (with whether it is this installation's).
class ResultsCsvWriter {
 public:
  ResultsCsvWriter(const InstallationSettings& installation, const RosterTables& roster);
  void AppendRow(std::string& out, uint32_t recordNumber, const ResultRecord& record);

 private:
  const std::string& PupilCells(int pupil);
  const std::string& DateCell(double date);
  void AppendSchoolCells(std::string& out, const std::array<char, 5>& code);

  const RosterTables& roster_;
  std::string installationCode_;  // the installation's school code as the file stores it
  std::string schoolNameCell_;
  std::string otherSchoolCell_;
  std::vector<std::string> pupilCells_;  // "name,grade" by pupil, made when first needed
  std::vector<char> pupilCellsMade_;
  std::string noPupilCells_;
  bool haveDate_ = false;
  uint64_t lastDate_ = 0;
  std::string lastDateCell_;
  bool haveCode_ = false;
  std::array<char, 5> lastCode_{};
  std::string lastCodeCells_;  // the code cell, ",", the school's name cell
};

// Bytes of CSV text handed on at a time.
inline constexpr size_t kCsvPieceBytes = size_t{256} << 10;

// Reads the results file at resultsPath in bounded pieces and hands the rows of every record, in
// pieces of about kCsvPieceBytes, to write (no heading). write returning false stops the reading.
ChunkedRead WriteResultsCsvRows(const std::string& resultsPath, Services* services,
                                const InstallationSettings& installation,
                                const RosterTables& roster,
                                const std::function<bool(std::string_view)>& write);

}  // namespace numora
