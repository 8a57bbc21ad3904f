#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/finished_run.h"
#include "core/records/scoring.h"
#include "core/records/statistics_tables.h"

namespace numora {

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

// What the statistics rebuild keeps for its next run, beside the tables it fills: which cells it
// wrote last (so that the next rebuild clears only those instead of whole tables), its scratch
// lists and the run points it has worked out. Owned by whoever rebuilds (the application state
// beside its tables), so that the tables every screen reads hold figures only.
struct StatisticsRebuild {
  // The cells (LevelPupilIndex) of the aggregates that the last rebuild wrote, each once, and per
  // cell the number of the rebuild that last wrote it (1 to 255, 0 for none). Only the rebuild
  // writes the aggregates, so every other cell of filledTables is 0 (the averages keep their
  // value): the next rebuild overwrites a cell when it first meets it and clears only those of
  // these cells it did not meet.
  std::vector<uint32_t> filledCells;
  LevelPupilTable<uint8_t> cellRebuild;
  uint8_t rebuildNumber = 0;
  // The aggregates those cells lie in. Tables met for the first time (another program state, a
  // copy) are cleared whole once, as nothing is known of what they hold.
  const CellFigures* filledTables = nullptr;
  // Scratch space kept from one rebuild to the next: the list of the rebuild before, and the
  // cells met after their first entry.
  std::vector<uint32_t> lastFilledCells;
  std::vector<uint32_t> cellsMetAgain;
  RunPointsMemo pointsMemo;
};

// Scans the results file and fills the per-level-per-pupil tables afresh; rebuild is what the
// last rebuild into these tables kept. "Today" is services.clock.Today(). Gives what the scan has
// to tell the user (ScanResults), or the scan's failure, after which the program ends.
Result<Notices> RebuildStatistics(const InstallationSettings& installation,
                                  const LevelCatalogue& catalogue, StatisticsTables& stats,
                                  StatisticsRebuild& rebuild, ScanWarnings& scanWarnings,
                                  Services& services);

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

// Runs that ended at the same moment (a school server storing a class's runs), recorded as
// RecordRun records one: their records are appended together under one hold of the lock, and
// each run's best times are judged against the last rebuild and the runs before it here. RecordRun
// is this with one run.
std::vector<RunRecording> RecordRuns(const InstallationSettings& installation,
                                     const LevelCatalogue& catalogue, const StatisticsTables& stats,
                                     Services& services, const std::vector<FinishedRun>& runs);

}  // namespace numora
