#pragma once

#include <string_view>

#include "core/app/app_state.h"
#include "core/platform/services.h"
#include "core/records/statistics.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"

namespace numora {

// The steps of the program that work on the whole application state, each handing its groups to
// the area that does the work.

// Clears the statistics tables, scans the results file of the installation and fills the tables
// (and the scan's warnings). "Today" is services.clock.Today(). Gives the scan's notices or its
// failure (RebuildStatistics of the statistics).
Result<Notices> RebuildStatistics(AppState& state, Services& services);

// Records a run that has just ended (RecordRun of the statistics).
RunRecording RecordRun(AppState& state, Services& services, const FinishedRun& run);

// The rebuild of the list on statistics just rebuilt: school year, the roster and the lines, and
// a note line when there is no name to choose (NameListNote). The reading (for its problems) is
// handed back when asked for.
NameList BuildNameList(AppState& state, Services& services, int view, std::string_view filterText,
                       RosterReading* reading = nullptr);

}  // namespace numora
