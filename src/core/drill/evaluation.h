#pragma once

// The rules of the evaluation screen after a run: the points of the run, the lines it shows, the
// message and sound chosen for the run, the clear and goal rules and the buttons offered.

#include <cstdint>
#include <string>

#include "core/installation/level_catalogue.h"
#include "core/records/finished_run.h"
#include "core/records/scoring.h"
#include "core/records/statistics.h"
#include "core/records/statistics_tables.h"

namespace numora {

// "獲得ポイント：11点×1.5→16点"
std::string PointsLine(int32_t basePoints, float pointMultiplier, int32_t awarded);
// "今の成績：95秒", or "記録なし" for a timed-out run.
std::string RunTimeLine(int32_t t);
inline constexpr const char* kRunTimePrefix = "今の成績：";
inline constexpr const char* kRunTimeUnit = "秒";
inline constexpr const char* kNoRecordText = "記録なし";
// " (このレベル　3回目)"
std::string LevelRunsLine(float todayRunsOnLevel);
// "（5回目)"
std::string TotalRunsLine(int todayTotalRuns);

// The goal panel may be shown: no level 1 to 35 has a clear count of 9999.
bool GoalPanelAllowed(const LevelCatalogue& catalogue);
bool IsFinalLevel(const LevelCatalogue& catalogue, int level);

enum class EvaluationSound {
  kNone,
  kLevelBest,     // the fixed "最高1.wav"
  kPersonalBest,  // a variant of cue 8
  kNotPassed,     // a variant of cue 10
};

// What the evaluation screen shows and plays once the statistics include the run just recorded.
struct EvaluationResult {
  int32_t basePoints = 0;
  int32_t awardedPoints = 0;
  std::string pointsLine;
  std::string timeLine;
  std::string levelRunsLine;
  std::string totalRunsLine;
  int todayTotalRuns = 0;
  std::string message;  // empty: no message line
  EvaluationSound sound = EvaluationSound::kNone;
  bool cleared = false;        // shows "このレベルクリア"
  bool showGoalPanel = false;  // "目標レベルクリア。おめでとう！"
  bool playGoalSound = false;  // "合格.wav": the goal level cleared for the first time
};
// The finished run as its recording left it. A run that was not stored shows that it was not,
// and no points, best-time message or sound.
EvaluationResult Evaluate(const LevelCatalogue& catalogue, const StatisticsTables& stats,
                          const FinishedRun& run, const RunRecording& recording);

// What the screen offers half a second later. Whether the goal level is cleared is worked out
// here from the statistics, so the answer does not depend on which screen ran before.
struct EvaluationButtons {
  bool showRetry = true;       // "もう一度"
  bool hideClearLine = false;  // the clear line is emptied and hidden
  std::string clearLineText;   // non-empty: the clear line's new caption
};
EvaluationButtons ButtonsAfterDelay(const LevelCatalogue& catalogue, const StatisticsTables& stats,
                                    int level, int pupil);

inline constexpr const char* kClearedText = "このレベルクリア";
inline constexpr const char* kGoalText = "目標レベルクリア。おめでとう！";
inline constexpr const char* kMoveOnText = "次のレベルへ進みましょう";
// The message line and the points line of a run that could not be stored.
inline constexpr const char* kUnstoredRunText = "この成績は記録されませんでした";
inline constexpr const char* kUnstoredPointsText = "獲得ポイント：なし（記録されていません）";

}  // namespace numora
