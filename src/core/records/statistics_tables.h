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

// The run points of the (level, seconds) pairs the rebuilds have met, kept from one rebuild to
// the next together with the standards they were worked out with (each level's target time and
// multiplier, the only standards the points depend on): a row per level for the times below
// kRowTimes, filled whole when first needed, and a small table by key for longer times.
struct RunPointsMemo {
  static constexpr std::size_t kRowTimes = 1024;
  std::vector<int32_t> rows = std::vector<int32_t>(kLevelSlots * kRowTimes);
  std::array<bool, kLevelSlots> known{};  // the level's row is filled for the standards below
  std::array<int32_t, kLevelSlots> targetTimes{};
  std::array<uint32_t, kLevelSlots> multiplierBits{};
  struct Slot {
    uint32_t key = ~uint32_t{0};  // level << 17 | seconds; all ones for none
    int32_t points = 0;
  };
  static constexpr std::size_t kSlots = 1024;
  std::vector<Slot> keyed = std::vector<Slot>(kSlots);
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
// aggregates per level and pupil.
struct StatisticsTables {
  // Positions 1 … resultEntryCount (position 0 unused).
  std::vector<ResultEntry> resultEntries = std::vector<ResultEntry>(kMaxResultEntries + 1);
  int resultEntryCount = 0;
  LevelPupilTable<int32_t> bestTime;
  std::array<int32_t, kLevelSlots> bestTimeAll{};

  // The aggregates of every level and pupil, cell (L, P) at LevelPupilIndex(L, P).
  std::vector<CellFigures> figures =
      std::vector<CellFigures>(static_cast<std::size_t>(kLevelSlots) * kPupilSlots);
  CellFigures& Cell(int level, int pupil) { return figures[LevelPupilIndex(level, pupil)]; }
  const CellFigures& Cell(int level, int pupil) const {
    return figures[LevelPupilIndex(level, pupil)];
  }

  // The cells (LevelPupilIndex) of the aggregates that the last rebuild wrote, each once,
  // and per cell the number of the rebuild that last wrote it (1 to 255, 0 for none). Only the
  // rebuild writes the aggregates, so every other cell is 0 (the averages keep their value): the
  // next rebuild overwrites a cell when it first meets it and clears only those of these cells it
  // did not meet, instead of clearing whole tables.
  std::vector<uint32_t> filledCells;
  std::vector<uint32_t> lastFilledCells;  // the list of the rebuild before (scratch space)
  std::vector<uint8_t> cellRebuild =
      std::vector<uint8_t>(static_cast<std::size_t>(kLevelSlots) * kPupilSlots);
  uint8_t rebuildNumber = 0;
  // The cells the last rebuild met after their first entry (scratch space kept for the next).
  std::vector<uint32_t> cellsMetAgain;
  RunPointsMemo pointsMemo;
};

// What the results scan has told the user in this program run, so each is told once.
struct ScanWarnings {
  bool unplaceableRecordTold = false;  // a record that cannot be placed in the tables
  bool interruptedDeleteTold = false;  // a delete that was interrupted
  bool damagedRecordTold = false;      // a record that cannot be read
};

}  // namespace numora
