#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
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
  bool newPersonalBest = false;
  bool newLevelBest = false;
  bool clearedBefore = false;  // the level was cleared before this run
};

// Records the run that has just ended (the pupil's time for the level): appends the result record
// under the file lock and says whether it was stored and which best times it set, judged against
// the statistics as last rebuilt. The statistics are left as the scan built them: the new bests
// travel in the returned value, and the next rebuild reads the new record from the file. A run
// that could not be stored (the user is told, with its figures) sets no best time.
RunRecording RecordRun(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                       const StatisticsTables& stats, Services& services, int pupil, int level,
                       int32_t time);

// Runs that ended at the same moment (a school server storing a class's runs), recorded as
// RecordRun records one: their records are appended together under one hold of the lock, and
// each run's best times are judged against the last rebuild and the runs before it here.
struct RunToRecord {
  int pupil = 0;
  int level = 0;
  int32_t time = 0;
};
std::vector<RunRecording> RecordRuns(const InstallationSettings& installation,
                                     const LevelCatalogue& catalogue, const StatisticsTables& stats,
                                     Services& services, const std::vector<RunToRecord>& runs);

}  // namespace numora
