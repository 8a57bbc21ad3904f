#include "core/records/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/platform/saturate.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "core/records/scoring.h"

namespace numora {

namespace {

template <class T>
void ClearPlayableCells(LevelPupilTable<T>& table) {
  for (int level = 1; level < kLevelSlots; ++level) {
    auto row = table.cells.begin() + static_cast<std::ptrdiff_t>(LevelPupilIndex(level, 1));
    std::fill(row, row + (kPupilSlots - 1), T{});
  }
}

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

}  // namespace

Result<Notices> RebuildStatistics(const InstallationSettings& installation,
                                  const LevelCatalogue& catalogue, StatisticsTables& stats,
                                  ScanWarnings& scanWarnings, Services& services) {
  ClearPlayableCells(stats.totalRuns);
  ClearPlayableCells(stats.recentRuns);
  ClearPlayableCells(stats.todayRuns);
  ClearPlayableCells(stats.todayPoints);
  ClearPlayableCells(stats.totalTimeSum);
  ClearPlayableCells(stats.totalPoints);
  ClearPlayableCells(stats.recentPoints);
  ClearPlayableCells(stats.todayTimeSum);
  ClearPlayableCells(stats.overPracticeWindowRuns);
  ClearPlayableCells(stats.overPracticeWindowPoints);

  Result<Notices> scan = ScanResults(installation, stats, scanWarnings, services);
  if (!scan.ok()) {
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

  for (int32_t i = 1; i <= stats.resultEntryCount; ++i) {
    const ResultEntry& e = stats.resultEntries[static_cast<size_t>(i)];
    const int level = e.level;
    const int pupil = e.pupilNumber;
    if (level < 1 || level >= kLevelSlots || pupil < 1 || pupil >= kPupilSlots) {
      continue;
    }
    const size_t cell = LevelPupilIndex(level, pupil);
    const bool counted = CountsAsRun(e.seconds);
    const int32_t points = RunPoints(catalogue, level, e.seconds);
    const int32_t digits = TimeDigits(e.seconds);
    const double day = std::floor(e.runDate);
    if (counted) {
      ++stats.totalRuns[cell];
    }
    if (day > passStart[static_cast<size_t>(level)]) {
      if (counted) {
        ++stats.recentRuns[cell];
      }
      stats.recentPoints[cell] = SaturatingAdd(stats.recentPoints[cell], points);
    }
    if (day > practiceStart[static_cast<size_t>(level)]) {
      if (counted) {
        ++stats.overPracticeWindowRuns[cell];
      }
      stats.overPracticeWindowPoints[cell] =
          SaturatingAdd(stats.overPracticeWindowPoints[cell], points);
    }
    stats.totalPoints[cell] = SaturatingAdd(stats.totalPoints[cell], points);
    stats.totalTimeSum[cell] = SaturatingAdd(stats.totalTimeSum[cell], digits);
    if (day == today) {
      if (counted) {
        stats.todayRuns[cell] += 1.0F;
      }
      stats.todayTimeSum[cell] += static_cast<float>(digits);
      stats.todayPoints[cell] = SaturatingAdd(stats.todayPoints[cell], points);
    }
  }

  for (int level = 1; level < kLevelSlots; ++level) {
    for (int pupil = 1; pupil < kPupilSlots; ++pupil) {
      const size_t cell = LevelPupilIndex(level, pupil);
      if (stats.totalRuns[cell] >= 1) {
        stats.totalAverageTime[cell] = static_cast<float>(std::floor(
            static_cast<double>(stats.totalTimeSum[cell]) / stats.totalRuns[cell] + 0.5));
      }
      if (stats.todayRuns[cell] >= 1) {
        stats.todayAverageTime[cell] = static_cast<float>(std::floor(
            static_cast<double>(stats.todayTimeSum[cell]) / stats.todayRuns[cell] + 0.5));
      }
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
