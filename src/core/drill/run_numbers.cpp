/*
 * Numbers the pupil's next run from the last-rebuilt statistics, adding one to today's runs over
 * the status-panel levels and on the level.
 */
#include "core/drill/run_numbers.h"

#include "core/installation/table_sizes.h"
#include "core/records/scoring.h"

namespace numora {

RunNumbers NextRunNumbers(const StatisticsTables& stats, int level, int pupil) {
  RunNumbers numbers;
  numbers.today = TodayTotalRuns(stats, pupil, kStatusPanelLevels) + 1;
  // Outside the tables onLevel stays empty, so the cell is never read.
  if (IsLevelPupilSlot(level, pupil)) {
    numbers.onLevel = stats.Cell(level, pupil).todayRuns + 1.0F;
  }
  return numbers;
}

}  // namespace numora
