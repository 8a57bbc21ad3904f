/*
 * Checks the text the hub shows for a pupil and a level, which levels the over-practice limits
 * close, and which level a typed key picks. The figures cover recent, target, today's and all-time
 * results, the header lines, the title font size and teacher names. Each test starts from
 * MakeHubState, whose four levels have a target of 30 seconds times the level, three clear runs,
 * 100 clear points and a ×1.5 multiplier. The expected strings follow from those numbers.
 */
#include "core/hub/hub_figures.h"

#include <gtest/gtest.h>

#include "core/app/app_state.h"
#include "core/roster/roster.h"
#include "hub_test_support.h"

namespace numora {
namespace {

using testing::MakeHubState;

TEST(HubFigures, ColumnLines) {
  auto state = MakeHubState();
  AppState& s = *state;
  s.session.currentPupil = 7;
  s.stats.Cell(1, 7).recentRuns = 3;
  s.stats.Cell(1, 7).recentPoints = 120;
  EXPECT_EQ(RecentPeriodLine(s.catalogue, s.session, s.stats, 1), "最近7日=3回 / 120点");
  EXPECT_EQ(RecentPeriodLine(s.catalogue, s.session, s.stats, 2), "最近7日=0回 / 0点");
  // Level 1 of the support state gives a 30-second target, a clear count of 3, 100 clear points
  // and a multiplier of 1.5.
  EXPECT_EQ(TargetLine(s.catalogue, 1), "目標=30秒 3回/100点(×1.5)");
  s.catalogue.standards[2].clearPoints = 9999;
  // With clear points of 9999, the target line shows dashes where the runs and points would be.
  EXPECT_EQ(TargetLine(s.catalogue, 2), "目標=60秒 --------");
  s.catalogue.standards[3].pointMultiplier = 1;
  // A whole multiplier prints without a decimal: ×1, not ×1.0.
  EXPECT_EQ(TargetLine(s.catalogue, 3), "目標=90秒 3回/100点(×1)");

  // With nothing recorded, today's figures show five dashes and the all-time figures show six.
  EXPECT_EQ(TodayFigures(s.session, s.stats, 1), "-----");
  EXPECT_EQ(AllTimeFigures(s.session, s.stats, 1), "------");
  s.stats.Cell(1, 7).todayRuns = 2, s.stats.Cell(1, 7).todayPoints = 110;
  s.stats.Cell(1, 7).totalRuns = 12, s.stats.Cell(1, 7).totalPoints = 480;
  EXPECT_EQ(TodayFigures(s.session, s.stats, 1), "2回/110点");
  EXPECT_EQ(AllTimeFigures(s.session, s.stats, 1), "12回/480点");
  s.stats.Cell(2, 7).todayPoints = 7;  // points but no counted run (time-outs only): still dashes
  EXPECT_EQ(TodayFigures(s.session, s.stats, 2), "-----");

  s.stats.Cell(3, 7).todayRuns = 1;
  s.stats.Cell(20, 7).todayRuns = 4;
  // Today's runs are summed over every level for the current pupil: 2 on level 1, 1 on level 3 and
  // 4 on level 20 give 7, even though level 20 lies past the four levels.
  EXPECT_EQ(TodayTotalRuns(s.session, s.stats), 7);
  EXPECT_EQ(TodayTotalRunsLine(7), "本日総回数＝7回");
}

TEST(HubFigures, HeaderLines) {
  auto state = MakeHubState();
  AppState& s = *state;
  s.session.pupilGrade = "小３";
  // The pupil line drops the trailing spaces the stored name carries.
  s.session.pupilName = "山田太郎            ";
  s.installation.schoolName = "ヌモラ塾";
  s.session.currentPupil = 12;
  EXPECT_EQ(PupilLine(s.session), "小３ 山田太郎");
  EXPECT_EQ(SchoolLine(s.installation, s.session), "ヌモラ塾:12");
  // Minutes are truncated, so 119.9 seconds after the start count as 1 minute.
  EXPECT_EQ(MinutesSinceStartLine(3600, 3600 + 119.9), "起動後1分");
  EXPECT_EQ(MinutesSinceStartLine(3600, 3600 + 120), "起動後2分");
  EXPECT_EQ(MinutesSinceStartLine(3600, 3600), "起動後0分");
  // A start at 86340 seconds and a now of 60 seconds count as 120 seconds, so times are read as
  // seconds of the day and wrap at 86400.
  EXPECT_EQ(MinutesSinceStartLine(86340, 60), "起動後2分");     // across midnight
  EXPECT_EQ(MinutesSinceStartLine(3601, 3600.5), "起動後0分");  // start rounded up
  EXPECT_EQ(TitleFontSize("ヌモラ"), 24);
  EXPECT_EQ(TitleFontSize("一二三四五六七八九"), 24);
  // Nine characters keep size 24, and a tenth drops it to 20.
  EXPECT_EQ(TitleFontSize("一二三四五六七八九十"), 20);
  // A name ending in 先生, or one starting with ★, counts as a teacher.
  EXPECT_TRUE(IsTeacher("田中先生"));
  EXPECT_TRUE(IsTeacher("★管理"));
  EXPECT_FALSE(IsTeacher("田中先"));
}

// Only levels 2 and 4 get window figures, so only level 2 can close: level 4, the final level,
// stays open even at its limit.
TEST(LevelAvailability, OverPracticeRule) {
  struct Case {
    const char* what;
    int limitRuns, limitPoints;  // over-practice limits of every level
    int runs, points;            // the pupil's window figures on levels 2 and 4
    bool finalCleared;
    std::vector<bool> enabled;  // levels 1..4
  } cases[] = {
      {"no limits", 0, 0, 50, 5000, false, {true, true, true, true}},
      {"run limit reached", 5, 0, 5, 0, false, {true, false, true, true}},
      {"run limit not reached", 5, 0, 4, 0, false, {true, true, true, true}},
      {"points limit reached", 0, 300, 0, 300, false, {true, false, true, true}},
      {"final level cleared", 5, 300, 9, 900, true, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    auto state = MakeHubState();
    AppState& s = *state;
    s.session.currentPupil = 9;
    for (int level = 1; level <= 4; ++level) {
      s.catalogue.standards[static_cast<size_t>(level)].overPracticeCount = c.limitRuns;
      s.catalogue.standards[static_cast<size_t>(level)].overPracticePoints = c.limitPoints;
    }
    for (int level : {2, 4}) {
      s.stats.Cell(level, 9).overPracticeWindowRuns = static_cast<int16_t>(c.runs);
      s.stats.Cell(level, 9).overPracticeWindowPoints = c.points;
    }
    if (c.finalCleared) {
      // Three recent runs and 100 recent points meet level 4's clear standard, which lifts the
      // limits on every level, level 2's 9 runs included.
      s.stats.Cell(4, 9).recentRuns = 3, s.stats.Cell(4, 9).recentPoints = 100;
    }
    LevelAvailability a = ComputeLevelAvailability(s.catalogue, s.session, s.stats);
    // The enabled flags are indexed by level, so the comparison skips slot 0.
    EXPECT_EQ(std::vector<bool>(a.enabled.begin() + 1, a.enabled.end()), c.enabled) << c.what;
    for (int level = 1; level <= 4; ++level) {
      // In these cases a level is over-practised exactly when it is disabled.
      EXPECT_EQ(a.overPractised[static_cast<size_t>(level)], !c.enabled[level - 1]) << c.what;
    }
    EXPECT_EQ(a.finalLevelCleared, c.finalCleared) << c.what;
  }
}

TEST(Shortcuts, DigitsAndLetters) {
  // Digits pick levels up to the level count. Zero gives -1, and a digit past the count or an
  // unknown key gives 0.
  EXPECT_EQ(ShortcutLevel("1", 4), 1);
  EXPECT_EQ(ShortcutLevel("4", 4), 4);
  EXPECT_EQ(ShortcutLevel("5", 4), 0);
  EXPECT_EQ(ShortcutLevel("0", 4), -1);
  EXPECT_EQ(ShortcutLevel("a", 4), 0);
  // The letters a to d reach levels 10 to 13, only when the level count is that high. A capital
  // letter gives 0.
  EXPECT_EQ(ShortcutLevel("a", 10), 10);
  EXPECT_EQ(ShortcutLevel("d", 13), 13);
  EXPECT_EQ(ShortcutLevel("A", 13), 0);
  EXPECT_EQ(ShortcutLevel("x", 13), 0);
  EXPECT_EQ(ShortcutLevel("", 4), 0);
}

}  // namespace
}  // namespace numora
