#pragma once

#include <cstdint>
#include <string>

#include "core/installation/app_state.h"
#include "core/platform/services.h"
#include "core/records/scoring.h"

namespace numora {

// Clears the statistics tables, scans the results file and fills the per-level-per-pupil tables.
// "Today" is services.clock.Today().
void RebuildStatistics(AppState& state, Services& services);

// What recording a run did, for the evaluation screen.
struct RunRecording {
  bool stored = false;  // the record is in the results file
  std::string failure;  // why it is not (the text the user was shown)
  bool newPersonalBest = false;
  bool newLevelBest = false;
  bool clearedBefore = false;  // the level was cleared before this run
};

// Records the run that has just ended: appends the result record (recordedTime, currentPupil)
// under the file lock and says whether it was stored and which best times it set, judged against
// the statistics as last rebuilt. The statistics are left as the scan built them: the new bests
// travel in the returned value, and the next rebuild reads the new record from the file. A run
// that could not be stored (the user is told, with its figures) sets no best time.
RunRecording RecordRun(const AppState& state, Services& services, int level);

}  // namespace numora
