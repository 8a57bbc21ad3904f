#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"

namespace numora {

// Checks the results file of an installation already set up, reading it in bounded pieces: a path
// that cannot be opened (or written), a missing data folder, a length that is not a multiple of
// 44, records whose pupil or level lie outside the tables, damaged records, a left-over temporary
// file. Writes one Japanese line per problem ("✗") and information ("※": more records than the
// hub counts); true when there is no problem.
bool CheckResultsFile(const InstallationSettings& installation, std::ostream& report);

// The same judgement of the records of a results file's bytes (a backup's copy): "" when the
// length is a whole number of records and every record is sound, else a Japanese phrase saying
// how many records are not and which is the first.
std::string ResultsBytesProblem(const std::string& bytes);

// Runs dated after today (a computer whose clock was ahead when they were stored): they count in
// no period and not as today's runs. One Japanese line ("※") per run, at most the first 50 (then
// how many more), naming the pupil (with the roster name when given), the level and the date, and
// one "✗" line saying what to do. True when there is none.
bool ReportFutureRuns(const InstallationSettings& installation, double today,
                      const std::vector<std::string>& names, std::ostream& report);

}  // namespace numora
