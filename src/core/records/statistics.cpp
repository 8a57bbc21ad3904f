#include "core/records/statistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/platform/saturate.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "core/records/results_store.h"
#include "core/records/scoring.h"
#include "core/records/sentinels.h"

namespace numora {

namespace {

// "Dated later than today minus the period" (PassPeriodStart): an empty, 0 or negative period
// covers nothing. A record dated after today (a computer whose clock was once set ahead) lies in no
// period: the rebuild also asks for the day to be today or earlier, so that such runs cannot keep
// a level's start button shut until that date.
double PeriodStart(const Value& days, double today) {
  return PassPeriodStart(days, today);
}

// The run points of (level, seconds) pairs: they depend on nothing else. Times below
// RunPointsMemo::kRowTimes find them in a row per level, worked out the first time a rebuild
// meets the level; longer ones (a file holds few different ones) in a small table by key. Both
// are kept between rebuilds and dropped for a level whose target time or multiplier has changed.
class PointsLookup {
 public:
  PointsLookup(const LevelCatalogue& catalogue, RunPointsMemo& memo)
      : catalogue_(catalogue), memo_(memo) {
    bool same = true;
    for (int level = 1; level < kLevelSlots; ++level) {
      const auto at = static_cast<size_t>(level);
      const LevelStandard& standard = catalogue.standards[at];
      const auto bits = std::bit_cast<uint32_t>(standard.pointMultiplier);
      if (memo.targetTimes[at] != standard.targetTime || memo.multiplierBits[at] != bits) {
        same = false;
        memo.known[at] = false;
        memo.targetTimes[at] = standard.targetTime;
        memo.multiplierBits[at] = bits;
      }
      rows_[at] = memo.known[at] ? memo.rows.data() + at * RunPointsMemo::kRowTimes : nullptr;
    }
    if (!same) {
      std::fill(memo.keyed.begin(), memo.keyed.end(), RunPointsMemo::Slot{});
    }
  }
  int32_t Of(int level, int32_t seconds) {
    const auto at = static_cast<size_t>(level);
    if (static_cast<uint32_t>(seconds) < RunPointsMemo::kRowTimes) {
      const int32_t* row = rows_[at];
      if (row == nullptr) [[unlikely]] {
        row = FillRow(level);
      }
      return row[seconds];
    }
    // Seconds of a kept entry lie in 0..99999 (17 bits) and a played level in 1..35.
    if (seconds < 0 || seconds >= (1 << 17)) {
      return RunPoints(catalogue_, level, seconds);
    }
    const uint32_t key = (static_cast<uint32_t>(level) << 17) | static_cast<uint32_t>(seconds);
    RunPointsMemo::Slot& slot =
        memo_.keyed[(key * 0x9E3779B1U >> 20) & (RunPointsMemo::kSlots - 1)];
    if (slot.key != key) {
      slot = {key, RunPoints(catalogue_, level, seconds)};
    }
    return slot.points;
  }

 private:
  const int32_t* FillRow(int level) {
    const auto at = static_cast<size_t>(level);
    int32_t* row = memo_.rows.data() + at * RunPointsMemo::kRowTimes;
    for (int32_t seconds = 0; seconds < static_cast<int32_t>(RunPointsMemo::kRowTimes); ++seconds) {
      row[seconds] = RunPoints(catalogue_, level, seconds);
    }
    memo_.known[at] = true;
    rows_[at] = row;
    return row;
  }

  const LevelCatalogue& catalogue_;
  RunPointsMemo& memo_;
  std::array<const int32_t*, kLevelSlots> rows_{};
};

// A whole day number that a kept entry can have (0 or later), or -1 when today is none of them.
int32_t WholeDayOrNone(double today) {
  return today >= 0 && today < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(today)
                                                                   : -1;
}

// The last whole day that is not later than start: a whole day d of 0 or later is later than
// start exactly when d > ⌊start⌋. Limited to -1 (every such day is later) and the largest
// 32-bit number (none is).
int32_t LastDayBefore(double start) {
  const double whole = std::floor(start);
  if (!(whole < std::numeric_limits<int32_t>::max())) {  // also an undefined start
    return std::numeric_limits<int32_t>::max();
  }
  return whole < -1 ? -1 : static_cast<int32_t>(whole);
}

// The time digits of a stored time (0 to 99999 in a kept entry): the time itself below 1000.
inline int32_t TimeDigitsOf(int32_t seconds) {
  return seconds >= 0 && seconds < 1000 ? seconds : TimeDigits(seconds);
}

// ⌊x + 0.5⌋ of a non-negative average, without a call to floor: for x ≥ 0 the conversion to an
// integer cuts x + 0.5 down to the same whole number. (lround differs where x + 0.5 rounds up to
// a whole number in double precision.) A cell with one entry never comes here: FillCell sets its
// average.
float RoundedAverage(double sum, double runs) {
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): the rule is ⌊x + 0.5⌋, and x is never negative
  return static_cast<float>(static_cast<int64_t>(sum / runs + 0.5));
}

// What one entry adds, and where: its cell, whether it counts as a run, its points and time
// digits, and whether it lies in the level's pass period, its over-practice period and today.
struct EntryFigures {
  size_t cell;
  int16_t run;
  int32_t points;
  int32_t digits;
  bool inPass;
  bool inPractice;
  bool isToday;
};

// The first entry of a cell in this rebuild: its figures replace the last rebuild's, nothing
// going to a period it lies outside of. One counted run's average is its own time digits;
// without one the average keeps its value.
inline void FillCell(CellFigures& c, const EntryFigures& f) {
  c.totalRuns = f.run;
  c.totalPoints = f.points;
  c.totalTimeSum = f.digits;
  c.recentRuns = f.inPass ? f.run : int16_t{0};
  c.recentPoints = f.inPass ? f.points : 0;
  c.overPracticeWindowRuns = f.inPractice ? f.run : int16_t{0};
  c.overPracticeWindowPoints = f.inPractice ? f.points : 0;
  c.todayRuns = f.isToday ? static_cast<float>(f.run) : 0.0F;
  c.todayPoints = f.isToday ? f.points : 0;
  c.todayTimeSum = f.isToday ? static_cast<float>(f.digits) : 0.0F;
  if (f.run != 0) {
    c.totalAverageTime = static_cast<float>(f.digits);
    if (f.isToday) {
      c.todayAverageTime = static_cast<float>(f.digits);
    }
  }
}

// A further entry of a cell met before in this rebuild. At most 20000 entries: the run counts
// stay far below their 16-bit limit, and the time digits (at most 999 each) below the 32-bit one;
// only the points can reach it. The entries come in date order, so the tests of the periods and
// of today are rarely mispredicted, and skip the figures an entry adds nothing to.
inline void AddToCell(CellFigures& c, const EntryFigures& f) {
  c.totalRuns = static_cast<int16_t>(c.totalRuns + f.run);
  c.totalPoints = SaturatingAdd(c.totalPoints, f.points);
  c.totalTimeSum += f.digits;
  if (f.inPass) {
    c.recentRuns = static_cast<int16_t>(c.recentRuns + f.run);
    c.recentPoints = SaturatingAdd(c.recentPoints, f.points);
  }
  if (f.inPractice) {
    c.overPracticeWindowRuns = static_cast<int16_t>(c.overPracticeWindowRuns + f.run);
    c.overPracticeWindowPoints = SaturatingAdd(c.overPracticeWindowPoints, f.points);
  }
  if (f.isToday) {
    c.todayRuns += static_cast<float>(f.run);
    c.todayTimeSum += static_cast<float>(f.digits);
    c.todayPoints = SaturatingAdd(c.todayPoints, f.points);
  }
}

// Clears a cell's sums and counts; its averages keep their value.
inline void ClearCell(CellFigures& c) {
  const float totalAverage = c.totalAverageTime;
  const float todayAverage = c.todayAverageTime;
  c = CellFigures{};
  c.totalAverageTime = totalAverage;
  c.todayAverageTime = todayAverage;
}

// Adds the kept entries to the aggregates as the scan hands them over, while they are still in
// the processor's cache. Only the rebuild writes the aggregates, so every cell outside the last
// rebuild's list (rebuild.filledCells) is 0 (the averages keep their value): a cell is overwritten
// when first met, marked with this rebuild's number (rebuild.cellRebuild) and listed, and Finish
// clears only the last rebuild's cells not met this time.
class EntryAdder {
 public:
  EntryAdder(const LevelCatalogue& catalogue, StatisticsTables& stats, StatisticsRebuild& rebuild,
             const Clock& clock)
      : catalogue_(catalogue),
        stats_(stats),
        rebuild_(rebuild),
        clock_(clock),
        lookup_(catalogue, rebuild.pointsMemo),
        figures_(stats.figures.data()),
        cellRebuild_(rebuild.cellRebuild.data()) {
    if (rebuild.filledTables != figures_) {
      // Tables this rebuild context did not fill: whatever they hold is cleared once.
      for (CellFigures& c : stats.figures) {
        ClearCell(c);
      }
      rebuild.filledCells.clear();
      rebuild.filledTables = figures_;
    }
    // This rebuild's number; when the numbers wrap round, every mark is cleared.
    if (rebuild.rebuildNumber == UINT8_MAX) {
      rebuild.cellRebuild.Fill(0);
      for (const uint32_t cell : rebuild.filledCells) {
        cellRebuild_[cell] = 1;  // still to be cleared when not met
      }
      rebuild.rebuildNumber = 1;
    }
    thisRebuild_ = ++rebuild.rebuildNumber;
    rebuild.lastFilledCells.swap(rebuild.filledCells);
    rebuild.filledCells.resize(kMaxResultEntries);
    nextFilled_ = rebuild.filledCells.data();
    rebuild.cellsMetAgain.resize(kMaxResultEntries);
    nextMetAgain_ = rebuild.cellsMetAgain.data();
  }

  // Adds the entries at positions first … last (the scan keeps only entries of played levels and
  // pupils 1 to 5000). The loop works on local copies of the members it changes or reads per
  // entry: a store to the table of bytes may alias any member, which would then be read again.
  void Add(int32_t first, int32_t last) {
    if (!rulesSet_) {
      SetRules();
    }
    CellFigures* const figures = figures_;
    uint8_t* const cellRebuild = cellRebuild_;
    const uint8_t thisRebuild = thisRebuild_;
    const int32_t todayDay = todayDay_;
    uint32_t* nextFilled = nextFilled_;
    uint32_t* nextMetAgain = nextMetAgain_;
    const ResultEntry* entries = stats_.resultEntries.data();
    for (int32_t i = first; i <= last; ++i) {
      const ResultEntry& e = entries[i];
      const int level = e.level;
      const int32_t seconds = e.seconds;
      // A kept entry's date is a day number from 0 to about 110000: its whole days without floor.
      const auto day = static_cast<int32_t>(e.runDate);
      const LevelRule& rule = rules_[static_cast<size_t>(level)];
      const EntryFigures f{LevelPupilIndex(level, e.pupilNumber),
                           static_cast<int16_t>(seconds < kCountedRunsBelow ? 1 : 0),
                           lookup_.Of(level, seconds),
                           TimeDigitsOf(seconds),
                           day > rule.passAfter && day <= todayDay,
                           day > rule.practiceAfter && day <= todayDay,
                           day == todayDay};
      if (cellRebuild[f.cell] != thisRebuild) {
        cellRebuild[f.cell] = thisRebuild;
        *nextFilled++ = static_cast<uint32_t>(f.cell);
        FillCell(figures[f.cell], f);
      } else {
        *nextMetAgain++ = static_cast<uint32_t>(f.cell);  // its average is worked out at the end
        AddToCell(figures[f.cell], f);
      }
    }
    nextFilled_ = nextFilled;
    nextMetAgain_ = nextMetAgain;
  }

  // Clears the last rebuild's cells that this one did not meet and works out the averages of
  // the cells met more than once (a cell without a counted run keeps its average).
  void Finish() {
    rebuild_.filledCells.resize(static_cast<size_t>(nextFilled_ - rebuild_.filledCells.data()));
    for (const uint32_t cell : rebuild_.lastFilledCells) {
      if (cellRebuild_[cell] != thisRebuild_) {
        ClearCell(figures_[cell]);
      }
    }
    for (const uint32_t* at = rebuild_.cellsMetAgain.data(); at != nextMetAgain_; ++at) {
      CellFigures& c = figures_[*at];
      if (c.totalRuns >= 1) {
        c.totalAverageTime = RoundedAverage(c.totalTimeSum, c.totalRuns);
      }
      if (c.todayRuns >= 1) {
        c.todayAverageTime = RoundedAverage(c.todayTimeSum, c.todayRuns);
      }
    }
  }

 private:
  // Per level, the last days before its two periods. Taken when the first entries come, after the
  // file was read (the scan may have waited for another program copy).
  void SetRules() {
    const double today = std::floor(clock_.Today());
    todayDay_ = WholeDayOrNone(today);
    for (int level = 1; level < kLevelSlots; ++level) {
      const LevelStandard& standard = catalogue_.standards[static_cast<size_t>(level)];
      rules_[static_cast<size_t>(level)] = {
          LastDayBefore(PeriodStart(standard.passPeriodDays, today)),
          LastDayBefore(PeriodStart(standard.overPracticePeriodDays, today))};
    }
    rulesSet_ = true;
  }

  struct LevelRule {
    int32_t passAfter = 0;
    int32_t practiceAfter = 0;
  };

  const LevelCatalogue& catalogue_;
  StatisticsTables& stats_;
  StatisticsRebuild& rebuild_;
  const Clock& clock_;
  PointsLookup lookup_;
  CellFigures* figures_;
  uint8_t* cellRebuild_;
  std::array<LevelRule, kLevelSlots> rules_{};
  int32_t todayDay_ = -1;
  bool rulesSet_ = false;
  uint8_t thisRebuild_ = 0;
  uint32_t* nextFilled_ = nullptr;
  uint32_t* nextMetAgain_ = nullptr;
};

}  // namespace

Result<Notices> RebuildStatistics(const InstallationSettings& installation,
                                  const LevelCatalogue& catalogue, StatisticsTables& stats,
                                  StatisticsRebuild& rebuild, ScanWarnings& scanWarnings,
                                  Services& services) {
  EntryAdder adder(catalogue, stats, rebuild, services.clock);
  Result<Notices> scan =
      ScanResults(installation, stats, scanWarnings, services,
                  [&adder](int32_t first, int32_t last) { adder.Add(first, last); });
  adder.Finish();
  return scan;
}

RunRecording RecordRun(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                       const StatisticsTables& stats, Services& services, const FinishedRun& run) {
  return RecordRuns(installation, catalogue, stats, services, {run}).front();
}

std::vector<RunRecording> RecordRuns(const InstallationSettings& installation,
                                     const LevelCatalogue& catalogue, const StatisticsTables& stats,
                                     Services& services, const std::vector<FinishedRun>& runs) {
  std::vector<RunRecording> done(runs.size());
  std::vector<ResultRecord> records;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FinishedRun& run = runs[i];
    done[i].clearedBefore = WasClearedOverAllRuns(catalogue, stats, run.level, run.pupil);
    records.push_back(RunRecordFor(installation, static_cast<int16_t>(run.pupil),
                                   static_cast<int16_t>(run.level), run.recordedTime));
  }
  if (records.empty()) {
    return done;
  }
  const Result<uint32_t> appended =
      AppendRecordsToFile(ResultsFilePath(installation), services, records);
  if (!appended.ok()) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      done[i].failure = UnstoredRunMessage(runs[i].pupil, runs[i].level, runs[i].recordedTime,
                                           services.clock.Now(), appended.failure().message);
      // Another program copy held the file: worth recording again later.
      done[i].heldUp = appended.failure().kind == FailureKind::kConflict;
    }
    return done;
  }
  // Compared with the best times of the last scan, and with the runs recorded before in the same
  // call; the tables keep them as the scan built them until the next rebuild, which reads the new
  // records from the file.
  std::unordered_map<std::size_t, int32_t> pupilBests;
  std::array<int32_t, kLevelSlots> levelBests = stats.bestTimeAll;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const FinishedRun& run = runs[i];
    done[i].stored = true;
    if (!IsLevelPupilSlot(run.level, run.pupil)) {
      continue;
    }
    int32_t& best = pupilBests
                        .try_emplace(LevelPupilIndex(run.level, run.pupil),
                                     stats.bestTime(run.level, run.pupil))
                        .first->second;
    done[i].newPersonalBest = best > run.recordedTime;
    best = std::min(best, run.recordedTime);
    int32_t& levelBest = levelBests[static_cast<std::size_t>(run.level)];
    done[i].newLevelBest = levelBest > run.recordedTime;
    levelBest = std::min(levelBest, run.recordedTime);
  }
  return done;
}

}  // namespace numora
