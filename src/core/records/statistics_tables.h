#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/installation/table_sizes.h"

namespace numora {

// The kept fields of one record of the results file.
struct ResultEntry {
  double runDate = 0;
  double runTime = 0;
  int16_t pupilNumber = 0;
  int16_t level = 0;
  int32_t seconds = 0;
};

// The aggregates of one pupil on one level, side by side: the rebuild writes all of them for each
// entry, and a screen showing a pupil's level reads several, so a cell lies in one or two cache
// lines instead of in twelve tables.
struct CellFigures {
  int32_t totalPoints = 0;
  int32_t recentPoints = 0;
  int32_t overPracticeWindowPoints = 0;
  int32_t todayPoints = 0;
  int32_t totalTimeSum = 0;
  float todayTimeSum = 0;
  float todayRuns = 0;
  float totalAverageTime = 0;
  float todayAverageTime = 0;
  int16_t totalRuns = 0;
  int16_t recentRuns = 0;
  int16_t overPracticeWindowRuns = 0;
};

// What the last scan of the results file built: the entry list, the best times and the
// aggregates per level and pupil. Figures only: what the rebuild keeps for its own next run lies
// in a StatisticsRebuild of whoever rebuilds.
struct StatisticsTables {
  // Positions 1 … resultEntryCount (position 0 unused).
  std::vector<ResultEntry> resultEntries = std::vector<ResultEntry>(kMaxResultEntries + 1);
  int resultEntryCount = 0;
  LevelPupilTable<int32_t> bestTime;
  std::array<int32_t, kLevelSlots> bestTimeAll{};

  // The aggregates of every level and pupil. Cell reads and writes them checked: outside the
  // tables it gives a cell of zeros.
  LevelPupilTable<CellFigures> figures;
  CellFigures& Cell(int level, int pupil) { return figures(level, pupil); }
  const CellFigures& Cell(int level, int pupil) const { return figures(level, pupil); }
};

// What the results scan has told the user in this program run, so each is told once.
struct ScanWarnings {
  bool unplaceableRecordTold = false;  // a record that cannot be placed in the tables
  bool interruptedDeleteTold = false;  // a delete that was interrupted
  bool damagedRecordTold = false;      // a record that cannot be read
};

}  // namespace numora
