#pragma once

#include <cstdint>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/finished_run.h"
#include "core/records/scoring.h"
#include "core/records/statistics_tables.h"

namespace numora {

// Clears the statistics tables, scans the results file and fills the per-level-per-pupil tables.
// "Today" is services.clock.Today(). Gives what the scan has to tell the user (ScanResults), or
// the scan's failure, after which the program ends.
Result<Notices> RebuildStatistics(const InstallationSettings& installation,
                                  const LevelCatalogue& catalogue, StatisticsTables& stats,
                                  ScanWarnings& scanWarnings, Services& services);

// What recording a run did, for the evaluation screen.
struct RunRecording {
  bool stored = false;  // the record is in the results file
  std::string failure;  // when it is not: the message for the user (under kUnstoredRunTitle)
  // Not stored because another program copy held the file (a sharing conflict): worth recording
  // again later, which a window does from a timer.
  bool heldUp = false;
  bool newPersonalBest = false;
  bool newLevelBest = false;
  bool clearedBefore = false;  // the level was cleared before this run
};

// Records a run that has just ended (its pupil's time for its level): appends the result record
// under the file lock and says whether it was stored and which best times it set, judged against
// the statistics as last rebuilt. The statistics are left as the scan built them: the new bests
// travel in the returned value, and the next rebuild reads the new record from the file. A run
// that could not be stored (the user is told, with its figures) sets no best time.
RunRecording RecordRun(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                       const StatisticsTables& stats, Services& services, const FinishedRun& run);

}  // namespace numora
