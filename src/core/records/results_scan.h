#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/results_store.h"
#include "core/records/statistics_tables.h"

namespace numora {

// Reads the results file into resultEntries, resultEntryCount, bestTime and bestTimeAll.
//
// Only the newest 20000 complete records are read (record numbers are 32-bit, so a file of any
// length works), and every keepable record of that window is kept. A record whose pupil lies
// outside 0..5000 or whose level lies outside 0..35 cannot be placed in the tables: it is left out
// (not kept, no best time) and the user is told once per program run (scanWarnings); so is a
// damaged record (a date, time of day or seconds no run can have, RecordDamage). Sharing
// conflicts are waited out one second at a time (kScanRetry) through services.retryWait; where
// that declines, the conflict comes back at once as a kConflict failure. Gives what the
// user is to be told, in order (a left-over of an interrupted deletion, the first record left
// out, the first damaged record), each under kScanMessageTitle. Any other error fails with the
// scan's error message: the program shows it under kScanMessageTitle and ends.
//
// takeKept, when given, is called with the positions of the entries kept (first, last) in pieces
// as the records are read, in order, after the file was read and before the level bests are set.
using KeptEntriesHandler = std::function<void(int32_t first, int32_t last)>;
Result<Notices> ScanResults(const InstallationSettings& installation, StatisticsTables& stats,
                            ScanWarnings& scanWarnings, Services& services,
                            const KeptEntriesHandler& takeKept = {});
inline constexpr const char* kScanMessageTitle = "注意";

// The plain sentence that opens the message about a record left out of the tables: which record,
// why, and where to look for details.
std::string UnplaceableRecordSentence(int64_t recordNumber);

// The message about a damaged record left out of the tables (told once per program run): which
// record, why, and where to look for details.
std::string DamagedRecordSentence(int64_t recordNumber, const std::string& damage);

// The steps the scan's diagnostic text names by number: the three of reading the results file,
// and placing a record in the tables.
enum class ScanStep : int {
  kOpening = 3,
  kMeasuring = 4,
  kReading = 5,
  kPlacing = 8,
};
// The scan's step where an attempt on the results file stopped.
ScanStep ScanStepOf(ResultsStep step);

// The scan's message for a record that cannot be placed in the tables (and for other errors,
// with the step that failed, and the record's values).
std::string ScanErrorMessage(ScanStep step, int errorNumber, const std::string& description,
                             double runDate, int64_t recordNumber, double runTime, int pupil,
                             int level, int32_t seconds);

}  // namespace numora
