/*
 * Wrappers that unpack AppState into the groups each area's function takes, so callers can pass
 * the whole state. BuildNameList also reads the roster and appends note rows to the lines.
 */
#include "core/app/app_steps.h"

#include <utility>

namespace numora {

Result<Notices> RebuildStatistics(AppState& state, Services& services) {
  return RebuildStatistics(state.installation, state.catalogue, state.stats, state.statsRebuild,
                           state.scanWarnings, services);
}

RunRecording RecordRun(AppState& state, Services& services, const FinishedRun& run) {
  return RecordRun(state.installation, state.catalogue, state.stats, services, run);
}

NameList BuildNameList(AppState& state, Services& services, int view, std::string_view filterText,
                       RosterReading* reading) {
  const double today = services.clock.Today();
  ComputeSchoolYear(state.installation, state.roster, today);
  // The school year is computed into the roster tables first, and the same today is used for both
  // steps.
  RosterReading read = ReadRoster(state.installation, state.roster, today);
  NameList lines = NameListLines(state.roster, state.stats, read.listed, view, filterText,
                                 !state.installation.hideOthersResults);
  // A list without names says why, below the dash line.
  for (std::string& note : NameListNote(read, filterText, lines.size() - 1)) {
    NameListRow row;
    row.text = std::move(note);
    row.note = true;
    lines.push_back(std::move(row));
  }
  if (reading != nullptr) {
    *reading = std::move(read);
  }
  return lines;
}

}  // namespace numora
