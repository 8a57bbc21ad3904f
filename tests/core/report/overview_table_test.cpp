// The class overview screen without its window: how its lines sort by each column, which pupils
// a print takes, the period it asks for and the levels a pupil's chart opens on.

#include "core/report/overview_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/report/class_report.h"

namespace numora {
namespace {

// Five pupils in roster order 11, 12, 13, 14, 15.
std::vector<OverviewLine> Lines() {
  std::vector<OverviewLine> lines(5);
  const int pupils[] = {11, 12, 13, 14, 15};
  const char* names[] = {"田中", "青木", "伊藤", "上田", "江藤"};
  const int grades[] = {3, 7, 3, 1, 0};
  const int runs[] = {9, 10, 0, 100, 9};
  const std::optional<int32_t> last[] = {46000, 46002, std::nullopt, 45990, 46002};
  const int cleared[] = {1, 0, 0, 3, 4};
  const int current[] = {2, 1, 1, 4, 4};
  const std::optional<int32_t> best[] = {95, 120, std::nullopt, 300, 40};
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].pupil = pupils[i];
    lines[i].name = names[i];
    lines[i].gradeNumber = grades[i];
    lines[i].runs = runs[i];
    lines[i].lastDay = last[i];
    lines[i].clearedLevel = cleared[i];
    lines[i].currentLevel = current[i];
    lines[i].currentBest = best[i];
  }
  lines[4].atGoal = true;
  lines[0].improved = true;
  lines[2].noPractice = true;
  lines[3].stuck = true;
  lines[3].improved = true;
  return lines;
}

std::vector<int> PupilsInOrder(const std::vector<OverviewLine>& lines, OverviewSort sort) {
  std::vector<int> pupils;
  for (size_t i : SortOverview(lines, sort)) {
    pupils.push_back(lines[i].pupil);
  }
  return pupils;
}

TEST(SortOverviewTest, EachColumnSortsByWhatItMeans) {
  struct Case {
    int column;
    bool descending;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {-1, false, {11, 12, 13, 14, 15}},  // roster order
      {0, true, {15, 14, 13, 12, 11}},
      // Numbers as numbers (9 before 10 before 100), alike ones in roster order either way.
      {3, false, {13, 11, 15, 12, 14}},
      {3, true, {14, 12, 11, 15, 13}},
      // Grades by grade: 幼 (0), 小１, 小３, 小３, 中１.
      {2, false, {15, 14, 11, 13, 12}},
      // Dates as dates; a pupil who never ran comes last both ways.
      {6, false, {14, 11, 12, 15, 13}},
      {6, true, {12, 15, 11, 14, 13}},
      // No level cleared is an empty cell.
      {7, false, {11, 14, 15, 12, 13}},
      // "ゴール" after every level.
      {8, true, {15, 14, 11, 12, 13}},
      {9, false, {15, 11, 12, 14, 13}},
      // The marks by what they ask of the teacher; no mark last.
      {10, false, {13, 14, 11, 12, 15}},
  };
  const std::vector<OverviewLine> lines = Lines();
  for (const Case& c : cases) {
    EXPECT_EQ(PupilsInOrder(lines, {c.column, c.descending}), c.want)
        << "column " << c.column << (c.descending ? " descending" : "");
  }
  // Names in the one collation of the lists, whatever it is: the same order as the list boxes.
  const std::vector<int> byName = PupilsInOrder(lines, {1, false});
  EXPECT_EQ(byName.size(), 5U);
  EXPECT_EQ(PupilsInOrder(lines, {1, true}), std::vector<int>(byName.rbegin(), byName.rend()));
}

TEST(OverviewTableTest, HeadingClicksCycleAndPrintsFollowTheRoster) {
  OverviewTable table(MakeDate(2026, 12, 13) + 0.4);
  EXPECT_EQ(PeriodText(table.Request().period), "2026-12-07〜2026-12-13");
  EXPECT_EQ(table.Request().filterText, "全学年");
  ClassReport report;
  report.period = table.Request().period;
  report.filterText = "小３";
  report.lines = Lines();
  table.Show(report);
  EXPECT_EQ(table.Caption(), "2026-12-07〜2026-12-13\u3000小３\u30005人");

  table.SortBy(3);
  EXPECT_EQ(table.Row(0).pupil, 13);
  table.SortBy(3);
  EXPECT_EQ(table.Row(0).pupil, 14);
  EXPECT_TRUE(table.Sort().descending);
  // A new reading keeps the sort.
  table.Show(report);
  EXPECT_EQ(table.Row(0).pupil, 14);
  EXPECT_EQ(table.RowOfPupil(12), std::optional<size_t>(1));
  // Rows 0 and 1 on the screen are pupils 14 and 12: printed in roster order.
  EXPECT_EQ(table.PupilsOf({1, 0}), (std::vector<int>{12, 14}));
  EXPECT_EQ(table.PupilsOf({}), (std::vector<int>{11, 12, 13, 14, 15}));
  table.SortBy(3);
  EXPECT_EQ(table.Sort().column, -1);
  EXPECT_EQ(table.Row(0).pupil, 11);
  table.SortBy(3);
  table.SortBy(6);  // another column starts ascending
  EXPECT_FALSE(table.Sort().descending);
  EXPECT_EQ(table.Row(0).pupil, 14);
}

TEST(OverviewTableTest, APeriodThatEndsBeforeItBeginsIsRefused) {
  OverviewTable table(MakeDate(2026, 12, 13));
  const ReportPeriod before = table.Request().period;
  const Result<void> refused = table.SetPeriod(46010, 46000);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.failure().message.find("より後"), std::string::npos);
  EXPECT_EQ(table.Request().period.firstDay, before.firstDay);
  ASSERT_TRUE(table.SetPeriod(46000, 46000).ok());
  EXPECT_EQ(table.Request().period.lastDay, 46000);
}

TEST(OverviewChartLevelsTest, TheCurrentLevelAndTheLevelsRunTheHighestThree) {
  struct Case {
    int current;
    std::vector<int> ran;
    std::vector<int> want;
  };
  for (const Case& c : std::vector<Case>{
           {1, {}, {1}},               // never ran: the first level
           {2, {1}, {1, 2}},           // the level cleared and the one to run
           {1, {1, 2, 3}, {1, 2, 3}},  // moved on without clearing level 1
           {4, {1, 2, 3, 4}, {2, 3, 4}},
           {4, {1}, {1, 4}},                 // levels skipped are not charted empty
           {4, {1, 2, 3, 4, 9}, {2, 3, 4}},  // a level beyond the catalogue is left out
       }) {
    OverviewLine line;
    line.currentLevel = c.current;
    for (int level : c.ran) {
      line.levelBests.emplace_back(level, 40);
    }
    EXPECT_EQ(OverviewChartLevels(line, 4), c.want) << c.current << " " << c.ran.size();
  }
}

}  // namespace
}  // namespace numora
