#pragma once

// The rules of a run and of a pupil's standing on a level, in one place: the points one run
// earns against the level's target time, which stored runs count, the clear and over-practice
// rules, and today's total of runs. The statistics, the evaluation screen, the hub and the score
// lists all decide through these functions.

#include <cstdint>

#include "core/installation/level_catalogue.h"
#include "core/installation/table_sizes.h"
#include "core/records/sentinels.h"
#include "core/records/statistics_tables.h"

namespace numora {

// The time digits of a run: the number formed by the first three characters of the decimal text
// of its seconds (47 → 47, 99999 → 999, 1234 → 123).
int32_t TimeDigits(int32_t seconds);

// Which time the points formula uses within the target time: a stored run is scored by its time
// digits, the run just finished on the evaluation screen by its whole seconds. The two differ
// only for runs of 1000 seconds or more.
enum class PointsTime { kTimeDigits, kWholeSeconds };

// Points of one run without the level's multiplier: 5 to 55 within the target time (more the
// faster), 4 below twice and 1 below ten times the target, else 0; nothing for a time-out, a
// level without a positive target time, or a damaged negative time.
int32_t RunBasePoints(int32_t targetTime, int32_t seconds,
                      PointsTime basis = PointsTime::kTimeDigits);
// Whole points after the level's multiplier, multiplied in single precision and rounded down.
int32_t AwardedPoints(float pointMultiplier, int32_t basePoints);

// Points of one stored run as the statistics count them: the base points by time digits times the
// level's multiplier. 0 for a level outside 0..35.
int32_t RunPoints(const LevelCatalogue& catalogue, int level, int32_t seconds);

// A stored run counts as a run (in the run counts and averages) below this many seconds; the
// time-outs (kTimeOutSeconds) and damaged times above it only add their time digits and points.
inline bool CountsAsRun(int32_t seconds) {
  return seconds < kCountedRunsBelow;
}

// The first moment a level's pass period covers when it ends on the whole day today: a record
// counts when its date is later than this ("later than today minus the period", whole days, so a
// period of 7 covers today and the six days before it). An empty, 0 or negative period covers
// nothing: infinity.
double PassPeriodStart(const Value& days, double today);

// The level's clear requirements met by this many counted runs and points within its pass period.
// Inline: the class report judges it at every run of a level not yet cleared.
inline bool MeetsClearRequirements(const LevelCatalogue& catalogue, int level, int64_t runs,
                                   int64_t points) {
  if (!IsLevelSlot(level)) {
    return false;
  }
  const LevelStandard& s = catalogue.standards[static_cast<size_t>(level)];
  return points >= s.clearPoints && runs >= s.clearCount;
}

// The pupil meets the level's clear requirements within its pass period.
bool IsCleared(const LevelCatalogue& catalogue, const StatisticsTables& stats, int level,
               int pupil);
// The pupil had met the level's clear requirements over all stored runs: the test made before a
// run is stored, so the evaluation knows whether this run reached the goal for the first time.
bool WasClearedOverAllRuns(const LevelCatalogue& catalogue, const StatisticsTables& stats,
                           int level, int pupil);
// The pupil has reached the level's over-practice limit (runs or points) within its period; a
// limit of 0 or empty means none.
bool IsOverPractised(const LevelCatalogue& catalogue, const StatisticsTables& stats, int level,
                     int pupil);
// The pupil has cleared the catalogue's final level (false without a playable final level).
bool IsFinalLevelCleared(const LevelCatalogue& catalogue, const StatisticsTables& stats, int pupil);

// A pupil's counted runs today, summed over levels 1 to lastLevel. The counts are whole numbers
// kept in single precision; their sum is rounded to the nearest whole number, halves to even, as
// a whole-number field takes a single-precision value. The drill's status panel sums levels 1 to
// kStatusPanelLevels (NextRunNumbers), the evaluation screen and the hub every level (kLastLevel).
int TodayTotalRuns(const StatisticsTables& stats, int pupil, int lastLevel);

}  // namespace numora
