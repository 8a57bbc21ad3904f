#include "core/records/statistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/platform/saturate.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "core/records/scoring.h"
#include "core/records/sentinels.h"

namespace numora {

namespace {

// "Dated later than today minus the period": whole days, so a period of 7 covers today and the
// six days before it. An empty, 0 or negative period covers nothing, not even a record dated
// after today (a computer whose clock was once set ahead).
double PeriodStart(const Value& days, double today) {
  const double n = days.Number();
  if (!(n > 0)) {
    return std::numeric_limits<double>::infinity();
  }
  return today - n;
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
// a whole number in double precision.)
// One run's average is its own whole sum: that case, the usual one, skips the division.
float RoundedAverage(double sum, double runs) {
  if (runs == 1 && sum >= 0 && sum == static_cast<double>(static_cast<int64_t>(sum))) {
    return static_cast<float>(sum);
  }
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): the rule is ⌊x + 0.5⌋, and x is never negative
  return static_cast<float>(static_cast<int64_t>(sum / runs + 0.5));
}

}  // namespace

Result<Notices> RebuildStatistics(const InstallationSettings& installation,
                                  const LevelCatalogue& catalogue, StatisticsTables& stats,
                                  ScanWarnings& scanWarnings, Services& services) {
  int16_t* totalRuns = stats.totalRuns.cells.data();
  int16_t* recentRuns = stats.recentRuns.cells.data();
  float* todayRuns = stats.todayRuns.cells.data();
  int32_t* todayPoints = stats.todayPoints.cells.data();
  int32_t* totalTimeSum = stats.totalTimeSum.cells.data();
  int32_t* totalPoints = stats.totalPoints.cells.data();
  int32_t* recentPoints = stats.recentPoints.cells.data();
  float* todayTimeSum = stats.todayTimeSum.cells.data();
  int16_t* practiceRuns = stats.overPracticeWindowRuns.cells.data();
  int32_t* practicePoints = stats.overPracticeWindowPoints.cells.data();
  const auto clear = [&](size_t cell) {
    totalRuns[cell] = 0;
    recentRuns[cell] = 0;
    todayRuns[cell] = 0;
    todayPoints[cell] = 0;
    totalTimeSum[cell] = 0;
    totalPoints[cell] = 0;
    recentPoints[cell] = 0;
    todayTimeSum[cell] = 0;
    practiceRuns[cell] = 0;
    practicePoints[cell] = 0;
  };

  // This rebuild's number; when the numbers wrap round, every mark is cleared.
  uint8_t* cellRebuild = stats.cellRebuild.data();
  if (stats.rebuildNumber == UINT8_MAX) {
    std::fill(stats.cellRebuild.begin(), stats.cellRebuild.end(), uint8_t{0});
    for (const uint32_t cell : stats.filledCells) {
      cellRebuild[cell] = 1;  // still to be cleared below when not met
    }
    stats.rebuildNumber = 1;
  }
  const uint8_t thisRebuild = ++stats.rebuildNumber;
  // The cells this rebuild fills go after those of the last one, which leave the list at the end.
  std::vector<uint32_t>& filled = stats.filledCells;
  const size_t lastCount = filled.size();
  // Clears the cells of the last rebuild that this one did not fill, and drops them from the list.
  const auto clearLeftOver = [&]() {
    for (size_t k = 0; k < lastCount; ++k) {
      if (cellRebuild[filled[k]] != thisRebuild) {
        clear(filled[k]);
      }
    }
    filled.erase(filled.begin(), filled.begin() + static_cast<std::ptrdiff_t>(lastCount));
  };

  Result<Notices> scan = ScanResults(installation, stats, scanWarnings, services);
  if (!scan.ok()) {
    clearLeftOver();
    return scan;
  }

  const double today = std::floor(services.clock.Today());
  const int32_t todayDay = WholeDayOrNone(today);
  // Per level: the last days before its two periods, and its run points by time.
  PointsLookup lookup(catalogue, stats.pointsMemo);
  struct LevelRule {
    int32_t passAfter = 0;
    int32_t practiceAfter = 0;
  };
  std::array<LevelRule, kLevelSlots> rules{};
  for (int level = 1; level < kLevelSlots; ++level) {
    const LevelStandard& standard = catalogue.standards[static_cast<size_t>(level)];
    rules[static_cast<size_t>(level)] = {
        LastDayBefore(PeriodStart(standard.passPeriodDays, today)),
        LastDayBefore(PeriodStart(standard.overPracticePeriodDays, today))};
  }

  filled.reserve(lastCount + static_cast<size_t>(stats.resultEntryCount));
  const ResultEntry* entries = stats.resultEntries.data();
  for (int32_t i = 1; i <= stats.resultEntryCount; ++i) {
    const ResultEntry& e = entries[i];
    const int level = e.level;
    const int pupil = e.pupilNumber;
    if (!IsPlayedLevel(level) || !IsPupilNumber(pupil)) {
      continue;
    }
    const size_t cell = LevelPupilIndex(level, pupil);
    const int32_t seconds = e.seconds;
    const int16_t run = seconds < kCountedRunsBelow ? 1 : 0;
    const int32_t points = lookup.Of(level, seconds);
    const int32_t digits = TimeDigitsOf(seconds);
    // A kept entry's date is a day number from 0 to about 110000: its whole days without floor.
    const auto day = static_cast<int32_t>(e.runDate);
    const LevelRule& rule = rules[static_cast<size_t>(level)];
    const bool inPass = day > rule.passAfter;
    const bool inPractice = day > rule.practiceAfter;
    const bool isToday = day == todayDay;
    // What the entry adds to each table: nothing to a period it lies outside of.
    const int16_t passRun = inPass ? run : int16_t{0};
    const int32_t passPoints = inPass ? points : 0;
    const int16_t practiceRun = inPractice ? run : int16_t{0};
    const int32_t practicePointsAdded = inPractice ? points : 0;
    const float todayRun = isToday ? static_cast<float>(run) : 0.0F;
    const float todayDigits = isToday ? static_cast<float>(digits) : 0.0F;
    const int32_t todayPointsAdded = isToday ? points : 0;
    if (cellRebuild[cell] != thisRebuild) {
      // The first entry of the cell in this rebuild: its figures replace the last rebuild's.
      cellRebuild[cell] = thisRebuild;
      filled.push_back(static_cast<uint32_t>(cell));
      totalRuns[cell] = run;
      recentRuns[cell] = passRun;
      practiceRuns[cell] = practiceRun;
      todayRuns[cell] = todayRun;
      totalPoints[cell] = points;
      recentPoints[cell] = passPoints;
      practicePoints[cell] = practicePointsAdded;
      todayPoints[cell] = todayPointsAdded;
      totalTimeSum[cell] = digits;
      todayTimeSum[cell] = todayDigits;
      continue;
    }
    // At most 20000 entries: the run counts stay far below their 16-bit limit, and the time
    // digits (at most 999 each) below the 32-bit one; only the points can reach it. The entries
    // come in date order, so the tests of the periods and of today are rarely mispredicted,
    // and skip the tables an entry adds nothing to.
    totalRuns[cell] = static_cast<int16_t>(totalRuns[cell] + run);
    totalPoints[cell] = SaturatingAdd(totalPoints[cell], points);
    totalTimeSum[cell] += digits;
    if (inPass) {
      recentRuns[cell] = static_cast<int16_t>(recentRuns[cell] + run);
      recentPoints[cell] = SaturatingAdd(recentPoints[cell], points);
    }
    if (inPractice) {
      practiceRuns[cell] = static_cast<int16_t>(practiceRuns[cell] + run);
      practicePoints[cell] = SaturatingAdd(practicePoints[cell], points);
    }
    if (isToday) {
      todayRuns[cell] += todayRun;
      todayTimeSum[cell] += todayDigits;
      todayPoints[cell] = SaturatingAdd(todayPoints[cell], points);
    }
  }
  clearLeftOver();

  // The rounded averages of the cells filled; a cell without a counted run keeps its average.
  float* totalAverage = stats.totalAverageTime.cells.data();
  float* todayAverage = stats.todayAverageTime.cells.data();
  for (const uint32_t cell : filled) {
    if (totalRuns[cell] >= 1) {
      totalAverage[cell] = RoundedAverage(totalTimeSum[cell], totalRuns[cell]);
    }
    if (todayRuns[cell] >= 1) {
      todayAverage[cell] = RoundedAverage(todayTimeSum[cell], todayRuns[cell]);
    }
  }
  return scan;
}

RunRecording RecordRun(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                       const StatisticsTables& stats, Services& services, int pupil, int level,
                       int32_t time) {
  RunRecording done;
  done.clearedBefore = WasClearedOverAllRuns(catalogue, stats, level, pupil);
  const Result<void> appended = AppendRunRecord(installation, services, static_cast<int16_t>(pupil),
                                                static_cast<int16_t>(level), time);
  done.stored = appended.ok();
  if (!done.stored) {
    done.failure = appended.failure().message;
  }
  if (!done.stored || !IsLevelSlot(level) || !IsPupilSlot(pupil)) {
    return done;
  }
  // Compared with the best times of the last scan; the tables keep them as the scan built them
  // until the next rebuild, which reads the new record from the file.
  done.newPersonalBest = stats.bestTime(level, pupil) > time;
  done.newLevelBest = stats.bestTimeAll[static_cast<size_t>(level)] > time;
  return done;
}

}  // namespace numora
