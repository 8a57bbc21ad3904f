/*
 * Builds the evaluation screen's contents from a finished run, its level's standard and statistics
 * that already include the run. Evaluate first computes points and text lines, then the clear and
 * goal flags. Only for a stored run does it pick the goal sound, message and sound.
 * ButtonsAfterDelay decides the later buttons from the catalogue and statistics alone.
 */
#include "core/drill/evaluation.h"

#include "core/installation/table_sizes.h"
#include "core/platform/value.h"
#include "core/records/sentinels.h"

namespace numora {

namespace {

const LevelStandard& StandardOf(const LevelCatalogue& catalogue, int level) {
  return catalogue.standards[static_cast<std::size_t>(level)];
}

}  // namespace

std::string PointsLine(int32_t basePoints, float pointMultiplier, int32_t awarded) {
  return "獲得ポイント：" + std::to_string(basePoints) + "点×" + FormatSingle(pointMultiplier) +
         "→" + std::to_string(awarded) + "点";
}

std::string RunTimeLine(int32_t t) {
  // Times at or above kCountsAsTimeOutFrom, such as the time-out mark, show the no-record text
  // instead of seconds.
  if (t >= kCountsAsTimeOutFrom) {
    return kNoRecordText;
  }
  return kRunTimePrefix + std::to_string(t) + kRunTimeUnit;
}

std::string LevelRunsLine(float todayRunsOnLevel) {
  return " (このレベル　" + FormatSingle(todayRunsOnLevel) + "回目)";
}

std::string TotalRunsLine(int todayTotalRuns) {
  return "（" + std::to_string(todayTotalRuns) + "回目)";
}

bool GoalPanelAllowed(const LevelCatalogue& catalogue) {
  // Slot 0 is skipped; a single level with a clear count of 9999 withholds the panel on every
  // level.
  for (int l = 1; l < kLevelSlots; ++l) {
    if (StandardOf(catalogue, l).clearCount == 9999) {
      return false;
    }
  }
  return true;
}

bool IsFinalLevel(const LevelCatalogue& catalogue, int level) {
  return catalogue.finalLevel == level;
}

EvaluationResult Evaluate(const LevelCatalogue& catalogue, const StatisticsTables& stats,
                          const FinishedRun& run, const RunRecording& recording) {
  const int level = run.level;
  const int pupil = run.pupil;
  EvaluationResult r;
  // Outside the level and pupil slots, the result stays all default: zero points, empty lines and
  // no flags.
  if (!IsLevelPupilSlot(level, pupil)) {
    return r;
  }
  const LevelStandard& s = StandardOf(catalogue, level);
  const int32_t t = run.recordedTime;

  // Base points compare the recorded time with the target time in whole seconds; the level's
  // multiplier then scales them, as the points line shows.
  r.basePoints = RunBasePoints(s.targetTime, t, PointsTime::kWholeSeconds);
  r.awardedPoints = AwardedPoints(s.pointMultiplier, r.basePoints);
  r.pointsLine = PointsLine(r.basePoints, s.pointMultiplier, r.awardedPoints);
  r.timeLine = RunTimeLine(t);
  r.levelRunsLine = LevelRunsLine(stats.Cell(level, pupil).todayRuns);
  // The pupil's runs today over all levels up to kLastLevel.
  r.todayTotalRuns = TodayTotalRuns(stats, pupil, kLastLevel);
  r.totalRunsLine = TotalRunsLine(r.todayTotalRuns);

  r.cleared = IsCleared(catalogue, stats, level, pupil);
  // The goal counts only when this run's level is the catalogue's final level and it is now
  // cleared.
  const bool goalLevel = r.cleared && IsFinalLevel(catalogue, level);
  r.showGoalPanel = goalLevel && GoalPanelAllowed(catalogue);
  if (!recording.stored) {
    // Not in the results file: nothing was earned or beaten. The clear line and the goal panel
    // show what the stored runs say, and the goal sound waits for a stored run that reaches it.
    r.basePoints = 0;
    r.awardedPoints = 0;
    r.pointsLine = kUnstoredPointsText;
    r.message = kUnstoredRunText;
    return r;
  }
  // clearedBefore separates the first clear of the goal level from later ones, so later clears
  // play no goal sound.
  r.playGoalSound = goalLevel && !recording.clearedBefore;

  // One message and sound is chosen, in this order: time-out, level best, personal best. Otherwise
  // a time at or under the minimum time gets only the not-passed sound and no message line.
  if (run.timedOut) {
    r.message = "時間切れ";
  } else if (recording.newLevelBest) {
    r.message = "！！！最高新記録！！！";
    r.sound = EvaluationSound::kLevelBest;
  } else if (recording.newPersonalBest) {
    r.message = "新記録おめでとう";
    r.sound = EvaluationSound::kPersonalBest;
  } else if (t <= s.minimumTime) {
    r.sound = EvaluationSound::kNotPassed;
  }
  return r;
}

EvaluationButtons ButtonsAfterDelay(const LevelCatalogue& catalogue, const StatisticsTables& stats,
                                    int level, int pupil) {
  EvaluationButtons b;
  // Nothing changes unless the level is both over-practised and cleared by this pupil.
  if (!IsOverPractised(catalogue, stats, level, pupil) ||
      !IsCleared(catalogue, stats, level, pupil)) {
    return b;
  }
  // On the final level the clear line is hidden. On other levels, while the final level is not
  // cleared, retry goes away and the line points on to the next level.
  if (IsFinalLevel(catalogue, level)) {
    b.hideClearLine = true;
  } else if (!IsFinalLevelCleared(catalogue, stats, pupil)) {
    b.clearLineText = kMoveOnText;
    b.showRetry = false;
  }
  return b;
}

}  // namespace numora
