/*
 * Scores one run against its level's target time and judges a pupil's standing on a level from the
 * catalogue's standards and the per-cell figures of the statistics tables. RunBasePoints turns a
 * time into base points, AwardedPoints applies the level's multiplier, and RunPoints chains the
 * two for stored runs. The clear, over-practice and today's-runs checks read stats.Cell and return
 * false or 0 when the level or pupil is outside its slots.
 */
#include "core/records/scoring.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/installation/table_sizes.h"
#include "core/platform/saturate.h"
#include "core/platform/value.h"
#include "core/records/sentinels.h"

namespace numora {

namespace {

// No bounds check here: callers pass only levels already accepted by IsLevelSlot or
// IsLevelPupilSlot.
const LevelStandard& StandardOf(const LevelCatalogue& catalogue, int level) {
  return catalogue.standards[static_cast<size_t>(level)];
}

}  // namespace

int32_t TimeDigits(int32_t seconds) {
  // The number formed by the first three characters of the decimal text (no sign, no padding).
  int64_t v = std::llabs(static_cast<int64_t>(seconds));
  // The value is widened to 64 bits before llabs, so even the most negative int32 has a positive
  // magnitude; -5432 becomes 5432, then 543.
  while (v >= 1000) {
    v /= 10;
  }
  return static_cast<int32_t>(v);
}

int32_t RunBasePoints(int32_t targetTime, int32_t seconds, PointsTime basis) {
  // A level without a positive target time cannot be scored (the formula divides by it).
  if (seconds >= kCountsAsTimeOutFrom || targetTime <= 0) {
    return 0;
  }
  if (seconds <= targetTime) {
    const int32_t used = basis == PointsTime::kTimeDigits ? TimeDigits(seconds) : seconds;
    // Target 60, time 30: share 0.5, cubed 0.125, times 50 plus 5 is 11.25, floored to 11; a time
    // of 0 gives the maximum, 55.
    const double share = (static_cast<double>(targetTime) - static_cast<double>(used)) / targetTime;
    // A damaged record with a negative time could give a negative share: it earns nothing.
    return share < 0 ? 0 : SaturatingCast<int32_t>(std::floor(share * share * share * 50.0 + 5.0));
  }
  // The doubled and tenfold targets are computed in 64 bits so that a large target cannot
  // overflow.
  if (seconds < 2 * static_cast<int64_t>(targetTime)) {
    return 4;
  }
  if (seconds < 10 * static_cast<int64_t>(targetTime)) {
    return 1;
  }
  return 0;
}

int32_t AwardedPoints(float pointMultiplier, int32_t basePoints) {
  // The multiplier is single precision, and so is its product with the base points.
  // A damaged multiplier (1e9, infinite) saturates instead of wrapping round.
  const float product = pointMultiplier * static_cast<float>(basePoints);
  // Rounds down, so a multiplier of 1.5 on 11 base points gives 16.5 and awards 16.
  return SaturatingCast<int32_t>(std::floor(product));
}

int32_t RunPoints(const LevelCatalogue& catalogue, int level, int32_t seconds) {
  if (!IsLevelSlot(level)) {
    return 0;
  }
  const LevelStandard& standard = StandardOf(catalogue, level);
  return AwardedPoints(standard.pointMultiplier, RunBasePoints(standard.targetTime, seconds));
}

double PassPeriodStart(const Value& days, double today) {
  const double n = days.Number();
  // Written as a negation so that a NaN period also covers nothing.
  if (!(n > 0)) {
    return std::numeric_limits<double>::infinity();
  }
  return today - n;
}

bool IsCleared(const LevelCatalogue& catalogue, const StatisticsTables& stats, int level,
               int pupil) {
  if (!IsLevelPupilSlot(level, pupil)) {
    return false;
  }
  const CellFigures& figures = stats.Cell(level, pupil);
  return MeetsClearRequirements(catalogue, level, figures.recentRuns, figures.recentPoints);
}

bool WasClearedOverAllRuns(const LevelCatalogue& catalogue, const StatisticsTables& stats,
                           int level, int pupil) {
  if (!IsLevelPupilSlot(level, pupil)) {
    return false;
  }
  const LevelStandard& s = StandardOf(catalogue, level);
  const CellFigures& figures = stats.Cell(level, pupil);
  return figures.totalRuns >= s.clearCount && figures.totalPoints >= s.clearPoints;
}

bool IsOverPractised(const LevelCatalogue& catalogue, const StatisticsTables& stats, int level,
                     int pupil) {
  if (!IsLevelPupilSlot(level, pupil)) {
    return false;
  }
  const LevelStandard& s = StandardOf(catalogue, level);
  const double runsLimit = s.overPracticeCount.Number();
  const double pointsLimit = s.overPracticePoints.Number();
  const CellFigures& figures = stats.Cell(level, pupil);
  // Reaching either limit is enough; a limit of 0 disables only that half.
  return (runsLimit != 0 && figures.overPracticeWindowRuns >= runsLimit) ||
         (pointsLimit != 0 && figures.overPracticeWindowPoints >= pointsLimit);
}

bool IsFinalLevelCleared(const LevelCatalogue& catalogue, const StatisticsTables& stats,
                         int pupil) {
  return IsPlayedLevel(catalogue.finalLevel) &&
         IsCleared(catalogue, stats, catalogue.finalLevel, pupil);
}

int TodayTotalRuns(const StatisticsTables& stats, int pupil, int lastLevel) {
  if (!IsPupilSlot(pupil)) {
    return 0;
  }
  double sum = 0;
  // The loop also stops at the first level outside the level slots, whatever lastLevel is.
  for (int l = 1; l <= lastLevel && IsLevelSlot(l); ++l) {
    sum += stats.Cell(l, pupil).todayRuns;
  }
  // Under the default rounding mode nearbyint rounds halves to even, so 2.5 becomes 2.
  return SaturatingCast<int>(std::nearbyint(sum));
}

}  // namespace numora
