// The evaluation screen's rules: run points, its lines, the message and sound of a run, the clear
// and goal rules and the buttons offered afterwards.

#include <gtest/gtest.h>

#include "core/app/app_state.h"
#include "core/drill/evaluation.h"
#include "core/records/sentinels.h"

namespace numora {
namespace {

TEST(EvaluationPoints, FollowTheTargetTimeTable) {
  struct Case {
    int32_t target;
    int32_t t;
    int32_t points;
  };
  // For target 40, an exact hit gives 5, half the target gives 11 and 0 s gives 55. Above the
  // target, up to just under twice it, gives 4. From twice it gives 1, and from ten times it gives
  // 0. A target of 0 or less always gives 0.
  const Case cases[] = {
      {40, 40, 5},
      {40, 20, 11},
      {40, 0, 55},
      {40, 60, 4},
      {40, 79, 4},
      {40, 80, 1},
      {40, 399, 1},
      {40, 400, 0},
      {40, kTimeOutSeconds, 0},
      {60, 30, 11},
      {60, 61, 4},
      {60, 119, 4},
      {60, 120, 1},
      {60, 599, 1},
      {60, 600, 0},
      {60, kCountsAsTimeOutFrom, 0},
      {0, 30, 0},
      {0, 0, 0},
      {-5, 3, 0},
      {1500, 1200, 5},  // the run's own seconds, not the stored time digits
  };
  for (const Case& c : cases) {
    // Points are taken from whole seconds of the run here.
    EXPECT_EQ(RunBasePoints(c.target, c.t, PointsTime::kWholeSeconds), c.points)
        << c.target << " " << c.t;
  }
}

TEST(EvaluationPoints, MultiplierWorksInSinglePrecision) {
  // 1.5 × 11 is 16.5, and the award is 16.
  EXPECT_EQ(AwardedPoints(1.5f, 11), 16);
  EXPECT_EQ(AwardedPoints(1.0f, 55), 55);
  EXPECT_EQ(AwardedPoints(0.7f, 10), 7);  // 0.7f × 10 rounds to 7 in single precision
  EXPECT_EQ(AwardedPoints(0.0f, 30), 0);
  // The multiplier is written without trailing zeros, so 1.0 reads as "1".
  EXPECT_EQ(PointsLine(11, 1.5f, 16), "獲得ポイント：11点×1.5→16点");
  EXPECT_EQ(PointsLine(0, 1.0f, 0), "獲得ポイント：0点×1→0点");
  // The line prints the award it is given, 38, and does not work it out from 55 × 0.7.
  EXPECT_EQ(PointsLine(55, 0.7f, 38), "獲得ポイント：55点×0.7→38点");
}

TEST(EvaluationLines, TimeAndTodaysCounts) {
  EXPECT_EQ(RunTimeLine(95), "今の成績：95秒");
  // 99997 is still shown as a time, while both time-out values show the no-record text.
  EXPECT_EQ(RunTimeLine(99997), "今の成績：99997秒");
  EXPECT_EQ(RunTimeLine(kCountsAsTimeOutFrom), "記録なし");
  EXPECT_EQ(RunTimeLine(kTimeOutSeconds), "記録なし");
  EXPECT_EQ(LevelRunsLine(3), " (このレベル　3回目)");
  EXPECT_EQ(TotalRunsLine(5), "（5回目)");
}

// A level-2 pupil 7 state with standards that make the clear and over-practice rules easy to set.
AppState MakeState() {
  // Every level needs 30 recent points over 3 recent runs to clear and counts as over-practised at
  // 5 window runs; level 4 is the goal.
  AppState s;
  s.catalogue.finalLevel = 4;
  for (int l = 1; l <= 4; ++l) {
    LevelStandard& st = s.catalogue.standards[static_cast<std::size_t>(l)];
    st.targetTime = 40;
    st.minimumTime = 60;
    st.clearPoints = 30;
    st.clearCount = 3;
    st.pointMultiplier = 1.0f;
    st.overPracticeCount = 5;
    st.overPracticePoints = 0;
  }
  s.session.currentPupil = 7;
  return s;
}

// Sets exactly the clear thresholds, so one point or one run fewer is not cleared (checked below).
void Clear(AppState& s, int level) {
  s.stats.Cell(level, 7).recentRuns = 3;
  s.stats.Cell(level, 7).recentPoints = 30;
}

RunRecording Stored() {
  RunRecording r;
  r.stored = true;
  return r;
}

// A run that could not be stored earned nothing and beat nothing, whatever else holds: the screen
// says so, and shows no points, no best-time message and plays no sound.
TEST(Evaluate, UnstoredRunShowsNoPointsBestOrSound) {
  struct Case {
    const char* name;
    int level;
    int32_t t;
    bool timedOut, levelBest, personalBest, clearedFromStoredRuns;
  };
  const Case cases[] = {
      {"would be a level best", 2, 10, false, true, true, false},
      {"would be a personal best", 2, 30, false, false, true, false},
      {"at the minimum time (the not-passed cue)", 2, 60, false, false, false, false},
      {"a time-out", 2, kTimeOutSeconds, true, false, false, false},
      {"goal level cleared by the stored runs", 4, 20, false, true, true, true},
  };
  // Cleared is still reported for an unstored run, because it is read from the statistics and not
  // from the recording.
  for (const Case& c : cases) {
    AppState s = MakeState();
    if (c.clearedFromStoredRuns) Clear(s, c.level);
    const FinishedRun run{7, c.level, c.t, c.timedOut};
    RunRecording recording;
    recording.stored = false;
    recording.failure = "ディスクがいっぱいです";
    recording.newLevelBest = c.levelBest;  // never set by RecordRun then; ignored all the same
    recording.newPersonalBest = c.personalBest;
    const EvaluationResult r = Evaluate(s.catalogue, s.stats, run, recording);
    EXPECT_EQ(r.message, kUnstoredRunText) << c.name;
    EXPECT_EQ(r.pointsLine, kUnstoredPointsText) << c.name;
    EXPECT_EQ(r.awardedPoints, 0) << c.name;
    EXPECT_EQ(r.sound, EvaluationSound::kNone) << c.name;
    EXPECT_FALSE(r.playGoalSound) << c.name;
    EXPECT_EQ(r.cleared, c.clearedFromStoredRuns) << c.name;
    EXPECT_EQ(r.timeLine, c.timedOut ? "記録なし" : "今の成績：" + std::to_string(c.t) + "秒")
        << c.name;
  }
}

TEST(Evaluate, FirstMatchingMessageAndItsSound) {
  struct Case {
    const char* name;
    bool timedOut, levelBest, personalBest;
    int32_t t;
    const char* message;
    EvaluationSound sound;
  };
  // Checked in this order: a time-out first, then a level best with a personal best, then a
  // personal best alone. A run at exactly the 60 s minimum time gets the not-passed sound with no
  // message, and 61 s gets no sound.
  const Case cases[] = {
      {"time-out", 1, 0, 0, kTimeOutSeconds, "時間切れ", EvaluationSound::kNone},
      {"time-out wins", 1, 1, 1, kTimeOutSeconds, "時間切れ", EvaluationSound::kNone},
      {"both bests", 0, 1, 1, 30, "！！！最高新記録！！！", EvaluationSound::kLevelBest},
      {"personal best", 0, 0, 1, 30, "新記録おめでとう", EvaluationSound::kPersonalBest},
      {"at the minimum time", 0, 0, 0, 60, "", EvaluationSound::kNotPassed},
      {"over the minimum time", 0, 0, 0, 61, "", EvaluationSound::kNone},
  };
  for (const Case& c : cases) {
    AppState s = MakeState();
    RunRecording recording;
    recording.stored = true;
    recording.newLevelBest = c.levelBest;
    recording.newPersonalBest = c.personalBest;
    const EvaluationResult r =
        Evaluate(s.catalogue, s.stats, FinishedRun{7, 2, c.t, c.timedOut}, recording);
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(r.sound, c.sound) << c.name;
  }
  AppState s = MakeState();
  const EvaluationResult r =
      Evaluate(s.catalogue, s.stats, FinishedRun{7, 2, kTimeOutSeconds, true}, Stored());
  EXPECT_EQ(r.timeLine, "記録なし");
  // A timed-out run earns 0 points, with the level's multiplier of 1 shown.
  EXPECT_EQ(r.pointsLine, "獲得ポイント：0点×1→0点");
}

TEST(Evaluate, CountsAfterTheRebuild) {
  AppState s = MakeState();
  s.stats.Cell(2, 7).todayRuns = 3;
  s.stats.Cell(1, 7).todayRuns = 1;
  // Today's total adds the runs of every level, level 20 included: 3 + 1 + 1 = 5.
  s.stats.Cell(20, 7).todayRuns = 1;
  const EvaluationResult r = Evaluate(s.catalogue, s.stats, FinishedRun{7, 2, 50, false}, Stored());
  EXPECT_EQ(r.levelRunsLine, " (このレベル　3回目)");
  EXPECT_EQ(r.todayTotalRuns, 5);
  EXPECT_EQ(r.totalRunsLine, "（5回目)");
}

TEST(Evaluate, ClearGoalPanelAndGoalSound) {
  struct Case {
    const char* name;
    int level;
    bool cleared;
    bool clearedBefore;
    bool anyClearCount9999;
    bool showGoal, goalSound;
  };
  // The goal panel needs the goal level (4) cleared. Its sound plays only when that level was not
  // cleared before. A clear count of 9999 in any standard hides the panel but keeps the sound.
  const Case cases[] = {
      {"goal cleared for the first time", 4, true, 0, false, true, true},
      {"goal cleared again", 4, true, 1, false, true, false},
      {"goal panel suppressed by 9999", 4, true, 0, true, false, true},
      {"goal level not cleared", 4, false, 0, false, false, false},
      {"other level cleared", 2, true, 0, false, false, false},
  };
  for (const Case& c : cases) {
    AppState s = MakeState();
    if (c.cleared) Clear(s, c.level);
    RunRecording recording;
    recording.stored = true;
    recording.clearedBefore = c.clearedBefore;
    // Standard 9 is not one of the levels run here; its clear count alone suppresses the panel.
    if (c.anyClearCount9999) s.catalogue.standards[9].clearCount = 9999;
    const EvaluationResult r =
        Evaluate(s.catalogue, s.stats, FinishedRun{7, c.level, 50, false}, recording);
    EXPECT_EQ(r.cleared, c.cleared) << c.name;
    EXPECT_EQ(r.showGoalPanel, c.showGoal) << c.name;
    EXPECT_EQ(r.playGoalSound, c.goalSound) << c.name;
  }
  // One point or one run short is not cleared.
  AppState s = MakeState();
  Clear(s, 2);
  s.stats.Cell(2, 7).recentPoints = 29;
  EXPECT_FALSE(IsCleared(s.catalogue, s.stats, 2, 7));
  Clear(s, 2);
  s.stats.Cell(2, 7).recentRuns = 2;
  EXPECT_FALSE(IsCleared(s.catalogue, s.stats, 2, 7));
}

TEST(ButtonsAfterDelay, OverPractisedClearedLevelsSendThePupilOn) {
  struct Case {
    const char* name;
    int level;
    bool cleared;
    int16_t windowRuns;
    int32_t windowPoints;
    int32_t pointsLimit;
    int finalCleared;
    bool retry;
    bool hideClearLine;
    const char* clearLine;
  };
  // Over-practice comes from 5 window runs or from window points reaching the points limit. A
  // cleared, over-practised level below the goal drops the retry button and shows the move-on
  // line. If the goal is already cleared, retry stays. On the goal level itself, retry stays and
  // the clear line is hidden.
  const Case cases[] = {
      {"not over-practised", 2, true, 4, 0, 0, 0, true, false, ""},
      {"over-practised, not cleared", 2, false, 5, 0, 0, 0, true, false, ""},
      {"over-practised cleared level 2", 2, true, 5, 0, 0, 0, false, false,
       "次のレベルへ進みましょう"},
      {"the same by points", 2, true, 0, 80, 80, 0, false, false, "次のレベルへ進みましょう"},
      {"goal already cleared", 2, true, 5, 0, 0, 1, true, false, ""},
      {"over-practised goal level", 4, true, 5, 0, 0, 0, true, true, ""},
  };
  for (const Case& c : cases) {
    AppState s = MakeState();
    if (c.cleared) Clear(s, c.level);
    s.stats.Cell(c.level, 7).overPracticeWindowRuns = c.windowRuns;
    s.stats.Cell(c.level, 7).overPracticeWindowPoints = c.windowPoints;
    s.catalogue.standards[static_cast<std::size_t>(c.level)].overPracticePoints = c.pointsLimit;
    // Read from the statistics, whichever screen ran before.
    if (c.finalCleared != 0) Clear(s, 4);
    const EvaluationButtons b = ButtonsAfterDelay(s.catalogue, s.stats, c.level, 7);
    EXPECT_EQ(b.showRetry, c.retry) << c.name;
    EXPECT_EQ(b.hideClearLine, c.hideClearLine) << c.name;
    EXPECT_EQ(b.clearLineText, c.clearLine) << c.name;
  }
  // A limit of 0 or empty means no limit.
  AppState s = MakeState();
  Clear(s, 2);
  // An empty count, like 0, sets no limit, so even 500 window runs are not over-practice.
  s.catalogue.standards[2].overPracticeCount = Value();
  s.stats.Cell(2, 7).overPracticeWindowRuns = 500;
  EXPECT_FALSE(IsOverPractised(s.catalogue, s.stats, 2, 7));
}

}  // namespace
}  // namespace numora
