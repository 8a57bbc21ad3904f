#include "core/records/statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/platform/saturate.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "core/records/scoring.h"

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

// The run points and time digits of the (level, seconds) pairs met in one rebuild: they depend
// on nothing else, and a file holds few different times per level, so most entries find them here.
constexpr size_t kMemoSlots = 4096;
constexpr uint32_t kNoMemoKey = ~uint32_t{0};  // no key: levels stay below 2^14

class PointsMemo {
 public:
  struct Figures {
    uint32_t key = kNoMemoKey;
    int32_t points = 0;
    int32_t digits = 0;
  };
  explicit PointsMemo(const LevelCatalogue& catalogue) : catalogue_(catalogue) {}
  Figures Of(int level, int32_t seconds) {
    // Seconds of a kept entry lie in 0..99999 (17 bits) and a played level in 1..35.
    if (seconds < 0 || seconds >= (1 << 17)) {
      return {kNoMemoKey, RunPoints(catalogue_, level, seconds), TimeDigits(seconds)};
    }
    const uint32_t key = (static_cast<uint32_t>(level) << 17) | static_cast<uint32_t>(seconds);
    Figures& slot = slots_[(key * 0x9E3779B1U >> 20) & (kMemoSlots - 1)];
    if (slot.key != key) {
      slot = {key, RunPoints(catalogue_, level, seconds), TimeDigits(seconds)};
    }
    return slot;
  }

 private:
  const LevelCatalogue& catalogue_;
  std::array<Figures, kMemoSlots> slots_{};
};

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
  std::array<double, kLevelSlots> passStart{};
  std::array<double, kLevelSlots> practiceStart{};
  for (int level = 1; level < kLevelSlots; ++level) {
    const LevelStandard& standard = catalogue.standards[static_cast<size_t>(level)];
    passStart[static_cast<size_t>(level)] = PeriodStart(standard.passPeriodDays, today);
    practiceStart[static_cast<size_t>(level)] = PeriodStart(standard.overPracticePeriodDays, today);
  }

  PointsMemo memo(catalogue);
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
    if (cellRebuild[cell] != thisRebuild) {
      cellRebuild[cell] = thisRebuild;
      filled.push_back(static_cast<uint32_t>(cell));
      clear(cell);
    }
    const bool counted = CountsAsRun(e.seconds);
    const PointsMemo::Figures figures = memo.Of(level, e.seconds);
    const int32_t points = figures.points;
    const int32_t digits = figures.digits;
    // A kept entry's date is a non-negative number of days: its whole days without floor.
    const auto day = static_cast<double>(static_cast<int64_t>(e.runDate));
    if (counted) {
      ++totalRuns[cell];
    }
    if (day > passStart[static_cast<size_t>(level)]) {
      if (counted) {
        ++recentRuns[cell];
      }
      recentPoints[cell] = SaturatingAdd(recentPoints[cell], points);
    }
    if (day > practiceStart[static_cast<size_t>(level)]) {
      if (counted) {
        ++practiceRuns[cell];
      }
      practicePoints[cell] = SaturatingAdd(practicePoints[cell], points);
    }
    totalPoints[cell] = SaturatingAdd(totalPoints[cell], points);
    totalTimeSum[cell] = SaturatingAdd(totalTimeSum[cell], digits);
    if (day == today) {
      if (counted) {
        todayRuns[cell] += 1.0F;
      }
      todayTimeSum[cell] += static_cast<float>(digits);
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
