#pragma once

// The results as a spreadsheet file: the same columns from numora-data export and from the
// results browser's "ファイル化", so a teacher's workbook reads either.

#include <cstdint>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/records/results_file.h"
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

}  // namespace numora
