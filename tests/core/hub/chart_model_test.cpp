#include "core/hub/chart_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/app/app_state.h"
#include "core/hub/score_lists.h"
#include "core/platform/field_reader.h"
#include "core/platform/utf8_text.h"
#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"
#include "hub_test_support.h"
#include "support/fakes.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

using testing::AddPupil;
using testing::MakeHubState;
using testing::Record;

constexpr double kToday = 46366;  // 2026-12-10

const ChartText* FindText(const ChartBand& band, const std::string& text) {
  for (const ChartText& t : band.texts) {
    if (t.text == text) {
      return &t;
    }
  }
  return nullptr;
}

int CountLines(const ChartBand& band, ChartLineRole role) {
  return static_cast<int>(std::count_if(band.lines.begin(), band.lines.end(),
                                        [role](const ChartLine& l) { return l.role == role; }));
}

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MakeDate(2026, 12, 10), kToday);
    AddPupil(s, 1, "青木", 3);
    AddPupil(s, 2, "伊藤", 4);
    AddPupil(s, 3, "上田", 3);
  }
  ChartRequest Request(int pupil, std::vector<int> levels = {1}) const {
    ChartRequest r;
    r.pupil = pupil;
    r.currentPupil = pupil;
    r.levels = std::move(levels);
    r.filterText = "全学年";
    r.now = kToday + 0.5;
    return r;
  }
  std::unique_ptr<AppState> state = MakeHubState();
  AppState& s = *state;
};

TEST_F(ChartTest, PupilWithoutRunsHasScaleTenBlankCountAndNoAverage) {
  // Another pupil's runs give the school's figures; the pupil has none.
  std::vector<ResultEntry> records = {Record(kToday, 9, 0, 2, 1, 50),
                                      Record(kToday, 9, 5, 2, 1, 61)};
  s.stats.bestTime(1, 2) = 50;
  s.stats.Cell(1, 2).totalPoints = 15;
  const Chart chart = BuildChart(s.catalogue, s.roster, s.stats, records, Request(1));
  ASSERT_EQ(chart.bands.size(), 1U);
  const ChartBand& band = chart.bands[0];
  EXPECT_EQ(band.scale, 10);
  EXPECT_EQ(band.runs, 0);
  EXPECT_TRUE(band.points.empty());
  EXPECT_EQ(CountLines(band, ChartLineRole::kBestStep), 0);
  const std::vector<std::string> want = {
      "回数　　　　　　　   回",          "タイム  　　 　    本人 / 塾全体",
      "　　順位　　　　     位",  // no rank for a pupil who never ran the level
      "　　最高　　　　       /   50秒",  "ポイント  　　　",
      "　　順位　　　　     位",          "　　獲得ポイント     点",
      "　　　　　　　　　　　　/   15点", "　　　　　　　　　　　　 (塾平均)",
  };
  EXPECT_EQ(band.statistics, want);
  // Without a best there is no scale text and no date.
  EXPECT_EQ(FindText(band, "0秒"), nullptr);
  EXPECT_EQ(FindText(band, "10秒"), nullptr);
  // Line 5 keeps its place: "ポイント" is the sixth line position.
  const ChartText* points = FindText(band, "ポイント  　　　");
  ASSERT_NE(points, nullptr);
  EXPECT_DOUBLE_EQ(points->y, 0.05 + 5 * 0.08);
  EXPECT_DOUBLE_EQ(points->x, 1.05);
  EXPECT_DOUBLE_EQ(points->fontSize, 9);
  EXPECT_TRUE(points->cells);
}

TEST_F(ChartTest, ThreeRunsMarkTheFirstTwoAsBestsJoinedAndTheThirdBlue) {
  std::vector<ResultEntry> records = {Record(kToday - 2, 9, 0, 1, 1, 40),
                                      Record(kToday - 1, 9, 0, 1, 1, 35),
                                      Record(kToday, 9, 0, 1, 1, 38)};
  s.stats.bestTime(1, 1) = 35;
  s.stats.Cell(1, 1).totalPoints = 33;
  const Chart chart = BuildChart(s.catalogue, s.roster, s.stats, records, Request(1));
  ASSERT_EQ(chart.bands.size(), 1U);
  const ChartBand& band = chart.bands[0];
  EXPECT_EQ(band.scale, 50);
  ASSERT_EQ(band.points.size(), 3U);
  const int seconds[] = {40, 35, 38};
  for (int k = 1; k <= 3; ++k) {
    const ChartPoint& p = band.points[static_cast<size_t>(k - 1)];
    EXPECT_EQ(p.run, k);
    EXPECT_DOUBLE_EQ(p.x, 0.7 * k / 3 + 0.2);
    EXPECT_DOUBLE_EQ(p.y, 0.8 - 0.7 * seconds[k - 1] / 50.0);
  }
  EXPECT_EQ(band.points[0].colour, kChartBestColour);
  EXPECT_EQ(band.points[1].colour, kChartBestColour);
  EXPECT_EQ(band.points[2].colour, kChartOtherColour);
  EXPECT_TRUE(band.points[1].newBest);
  EXPECT_FALSE(band.points[2].newBest);
  ASSERT_EQ(CountLines(band, ChartLineRole::kBestStep), 1);
  const ChartLine& step = *std::find_if(band.lines.begin(), band.lines.end(), [](const auto& l) {
    return l.role == ChartLineRole::kBestStep;
  });
  EXPECT_DOUBLE_EQ(step.x1, band.points[0].x);
  EXPECT_DOUBLE_EQ(step.y2, band.points[1].y);
  EXPECT_DOUBLE_EQ(step.width, 3);

  EXPECT_EQ(band.statistics[0], "回数　　　　　　　  3回");
  EXPECT_EQ(band.statistics[2], "　　順位　　　　   1●位");
  EXPECT_EQ(band.statistics[3], "　　最高　　　　   35秒 /   35秒");
  EXPECT_EQ(band.statistics[4], "　　平均　　　　   37秒 /   38秒");  // 113 / 3 cut, rounded
  EXPECT_EQ(band.statistics[7], "　　獲得ポイント   33点");

  // Scale texts, the first and the last best with their dates.
  const ChartText* zero = FindText(band, "0秒");
  ASSERT_NE(zero, nullptr);
  EXPECT_DOUBLE_EQ(zero->x, 0.12);
  EXPECT_DOUBLE_EQ(zero->y, 0.79);
  ASSERT_NE(FindText(band, "50秒"), nullptr);
  EXPECT_DOUBLE_EQ(FindText(band, "50秒")->y, 0.1);
  const ChartText* firstBest = FindText(band, "40秒");
  ASSERT_NE(firstBest, nullptr);
  EXPECT_DOUBLE_EQ(firstBest->y, band.points[0].y - 0.01);
  const ChartText* lastBest = FindText(band, "35秒");
  ASSERT_NE(lastBest, nullptr);
  EXPECT_DOUBLE_EQ(lastBest->x, band.points[1].x - 0.025);
  EXPECT_DOUBLE_EQ(lastBest->y, band.points[1].y + 0.04);
  EXPECT_NE(FindText(band, "2026/12/08"), nullptr);  // the first best's full date
  ASSERT_NE(FindText(band, "12/09"), nullptr);       // same year as the best before it
  EXPECT_DOUBLE_EQ(FindText(band, "12/09")->y, band.points[1].y + 0.1);
  // The date of the newest record, under the last plotted run.
  const ChartText* newest = FindText(band, "2026/12/10");
  ASSERT_NE(newest, nullptr);
  EXPECT_DOUBLE_EQ(newest->x, band.points[2].x - 0.025);
  EXPECT_DOUBLE_EQ(newest->y, 0.815);
}

TEST_F(ChartTest, RunsOf1800SecondsAndMoreCountInNoFigure) {
  std::vector<ResultEntry> records = {
      Record(kToday, 8, 0, 1, 1, 1800),
      Record(kToday, 8, 10, 1, 1, kTimeOutSeconds),
      Record(kToday, 8, 20, 1, 1, 42),
      Record(kToday, 8, 30, 1, 1, 2500),
      Record(kToday, 8, 40, 2, 1, 1800),
      Record(kToday, 8, 50, 2, 1, 1799),
      Record(kToday, 8, 55, 2, 1, kTimeOutSeconds),
  };
  const Chart chart = BuildChart(s.catalogue, s.roster, s.stats, records, Request(1));
  const ChartBand& band = chart.bands[0];
  EXPECT_EQ(band.runs, 1);
  EXPECT_EQ(band.runSum, 42);
  EXPECT_EQ(band.slowest, 42);
  EXPECT_EQ(band.scale, 50);
  EXPECT_EQ(band.schoolRuns, 2);
  EXPECT_EQ(band.schoolSum, 42 + 1799);
  EXPECT_EQ(band.schoolBest, 42);
  ASSERT_EQ(band.points.size(), 1U);
  EXPECT_TRUE(band.points[0].newBest);
  EXPECT_DOUBLE_EQ(band.points[0].x, 0.9);  // k = n = 1: the right end of the time axis
  EXPECT_EQ(band.statistics[3], "　　最高　　　　   42秒 /   42秒");
  EXPECT_EQ(band.statistics[4], "　　平均　　　　   42秒 /  921秒");
}

TEST_F(ChartTest, ScaleRoundsTheSlowestRunUpToTensAndStopsAt1000) {
  struct Case {
    int slowest, scale;
  } cases[] = {{9, 10}, {10, 20}, {49, 50}, {50, 60}, {989, 990}, {999, 1000}, {1500, 1000}};
  for (const Case& c : cases) {
    const Chart chart = BuildChart(s.catalogue, s.roster, s.stats,
                                   {Record(kToday, 8, 0, 1, 1, c.slowest)}, Request(1));
    EXPECT_EQ(chart.bands[0].scale, c.scale) << c.slowest;
  }
}

TEST_F(ChartTest, AxisTextsStayClearOfEachOther) {
  // A first run just under the scale: its time text would run into the scale's text.
  const ChartBand band =
      BuildChart(s.catalogue, s.roster, s.stats, {Record(kToday, 8, 0, 1, 1, 49)}, Request(1))
          .bands[0];
  EXPECT_DOUBLE_EQ(FindText(band, "50秒")->y, 0.1);
  EXPECT_DOUBLE_EQ(FindText(band, "49秒")->x, 0.12);
  EXPECT_DOUBLE_EQ(FindText(band, "49秒")->y, 0.16);
  EXPECT_DOUBLE_EQ(FindText(band, "0秒")->y, 0.79);
  // The caption of the school's average stands a line under its "/", on the same cells.
  const ChartText* foot = FindText(band, "　　　　　　　　　　　　 (塾平均)");
  EXPECT_DOUBLE_EQ(foot->fontSize, 9);
  EXPECT_TRUE(foot->cells);
  EXPECT_DOUBLE_EQ(foot->x, 1.05);
  EXPECT_DOUBLE_EQ(foot->y, 0.05 + 9 * 0.08);
}

TEST_F(ChartTest, BestTimesAndDatesStackedAtOnePlaceNeverTouch) {
  // Eleven bests over eleven days: the first, every third between and the last are labelled.
  std::vector<ResultEntry> records;
  for (int d = 0; d <= 10; ++d) {
    records.push_back(Record(kToday - 10 + d, 9, 0, 1, 1, 60 - 2 * d));
  }
  for (ChartTarget target : {ChartTarget::kScreen, ChartTarget::kPaper}) {
    ChartRequest r = Request(1);
    r.target = target;
    const ChartBand band = BuildChart(s.catalogue, s.roster, s.stats, records, r).bands[0];
    ASSERT_EQ(band.points.size(), 11U);
    // Texts in the base size that start at the same x lie one above the other: a text is about
    // 0.04 band heights high, so they stand at least 0.06 apart.
    std::vector<const ChartText*> small;
    for (const ChartText& t : band.texts) {
      if (t.fontSize == kChartFontSize && !t.fromPageTop) small.push_back(&t);
    }
    int stacked = 0;
    for (size_t i = 0; i < small.size(); ++i) {
      for (size_t j = i + 1; j < small.size(); ++j) {
        if (std::abs(small[i]->x - small[j]->x) > 1e-9) continue;
        ++stacked;
        EXPECT_GE(std::abs(small[i]->y - small[j]->y), 0.06 - 1e-9)
            << small[i]->text << " / " << small[j]->text;
      }
    }
    EXPECT_GE(stacked, 8);  // axis texts, and time over date at the bests
  }
}

TEST_F(ChartTest, FourLevelsStartASecondPageWithTheNameAgain) {
  s.roster.names[1] = RosterText("青木　一郎");
  const Chart chart =
      BuildChart(s.catalogue, s.roster, s.stats, {}, Request(1, {4, 2, 1, 3, 3, 9}));
  ASSERT_EQ(chart.bands.size(), 4U);
  EXPECT_EQ(chart.pages, 2);
  const double tops[] = {0.05, 0.35, 0.65, 0.05};
  for (int i = 0; i < 4; ++i) {
    const ChartBand& band = chart.bands[static_cast<size_t>(i)];
    EXPECT_EQ(band.level, i + 1);
    EXPECT_EQ(band.page, i / 3);
    EXPECT_NEAR(band.top, tops[i], 1e-12);
    const ChartText* name = FindText(band, "青木　一郎");
    EXPECT_EQ(name != nullptr, i == 0 || i == 3) << i;
    if (name != nullptr) {
      EXPECT_TRUE(name->fromPageTop);
      EXPECT_DOUBLE_EQ(name->x, 0.01);
      EXPECT_DOUBLE_EQ(name->y, 0.02);
      EXPECT_DOUBLE_EQ(name->fontSize, 18);
    }
    const ChartText* title = FindText(band, "ヌモラ ﾚﾍﾞﾙ" + std::to_string(i + 1));
    ASSERT_NE(title, nullptr);
    EXPECT_DOUBLE_EQ(title->fontSize, 12);
    EXPECT_EQ(CountLines(band, ChartLineRole::kAxis), 2);
    EXPECT_EQ(CountLines(band, ChartLineRole::kRule), i % 3 == 0 ? 0 : 1);
  }
  EXPECT_EQ(chart.pupilName, "青木　一郎");
}

TEST_F(ChartTest, PaperHasATighterStatisticsBlock) {
  ChartRequest r = Request(1);
  r.target = ChartTarget::kPaper;
  const ChartBand band =
      BuildChart(s.catalogue, s.roster, s.stats, {Record(kToday - 1, 9, 0, 1, 1, 40)}, r).bands[0];
  EXPECT_DOUBLE_EQ(FindText(band, "ヌモラ ﾚﾍﾞﾙ1")->fontSize, 12);
  EXPECT_DOUBLE_EQ(FindText(band, "ポイント  　　　")->y, 0.05 + 5 * 0.06);
  EXPECT_DOUBLE_EQ(FindText(band, "　　　　　　　　　　　　 (塾平均)")->y, 0.05 + 9 * 0.06);
}

// A4 portrait: a pupil of every level gets one page, its four bands filling it; fewer bands keep
// the height of three a page.
TEST_F(ChartTest, PaperPutsUpToFourLevelsOnOnePortraitPage) {
  struct Case {
    std::vector<int> levels;
    double height;
  };
  for (const Case& c : std::vector<Case>{{{1, 2, 3, 4}, 0.225}, {{1, 2, 3}, 0.3}, {{2}, 0.3}}) {
    ChartRequest r = Request(1, c.levels);
    r.target = ChartTarget::kPaper;
    std::vector<ResultEntry> runs;
    for (int level : c.levels) {
      runs.push_back(Record(kToday - 1, 9, 0, 1, level, 40));
    }
    const Chart chart = BuildChart(s.catalogue, s.roster, s.stats, runs, r);
    EXPECT_EQ(chart.pages, 1);
    ASSERT_EQ(chart.bands.size(), c.levels.size());
    for (size_t i = 0; i < chart.bands.size(); ++i) {
      EXPECT_EQ(chart.bands[i].page, 0);
      EXPECT_DOUBLE_EQ(chart.bands[i].height, c.height);
      EXPECT_NEAR(chart.bands[i].top, 0.05 + c.height * static_cast<double>(i), 1e-12);
    }
    // The last band ends above the legend.
    EXPECT_LE(chart.bands.back().top + chart.bands.back().height, 0.95 + 1e-12);
  }
}

// On paper the levels the pupil never ran are left out (a time-out counts as a run; another
// pupil's runs do not); a pupil who ran none gets one page that says so in words, without axes or
// ranks. The screen keeps every chosen level.
TEST_F(ChartTest, PaperLeavesOutTheLevelsThePupilNeverRan) {
  const std::vector<ResultEntry> records = {Record(kToday - 2, 9, 0, 1, 2, 40),
                                            Record(kToday - 1, 9, 0, 1, 4, kTimeOutSeconds),
                                            Record(kToday - 1, 9, 0, 2, 3, 50)};
  struct Case {
    int pupil;
    ChartTarget target;
    std::vector<int> levels;
  } cases[] = {
      {1, ChartTarget::kPaper, {2, 4}},
      {1, ChartTarget::kScreen, {1, 2, 3, 4}},
      {3, ChartTarget::kPaper, {}},  // ran nothing: a page in words
  };
  for (const Case& c : cases) {
    ChartRequest r = Request(c.pupil, {1, 2, 3, 4});
    r.target = c.target;
    const Chart chart = BuildChart(s.catalogue, s.roster, s.stats, records, r);
    std::vector<int> levels;
    for (const ChartBand& band : chart.bands) {
      levels.push_back(band.level);
    }
    EXPECT_EQ(levels, c.levels) << c.pupil;
    EXPECT_EQ(chart.pages, c.target == ChartTarget::kScreen && c.levels.size() > 3 ? 2 : 1);
    EXPECT_EQ(chart.pageMarks.size(), c.target == ChartTarget::kPaper ? size_t(chart.pages) : 0U);
    if (c.levels.empty()) {
      const ChartBand& page = chart.pageMarks.front();
      EXPECT_NE(FindText(page, "まだ練習の記録がありません。"), nullptr);
      EXPECT_NE(FindText(page, chart.pupilName), nullptr);
      EXPECT_EQ(FindText(page, "自己ベスト更新"), nullptr);  // no legend for no chart
      EXPECT_TRUE(page.points.empty() && page.lines.empty() && page.timeOuts.empty());
      for (const ChartText& t : page.texts) {
        EXPECT_EQ(t.text.find("位"), std::string::npos) << t.text;
      }
    }
  }
}

// Every printed page names the school and the print date at its top and explains the colours and
// the line at its foot, below the third band and clear of it.
TEST_F(ChartTest, PrintedPagesCarryTheSchoolTheDateAndALegend) {
  ChartRequest r = Request(1, {1, 2, 3, 4});
  r.target = ChartTarget::kPaper;
  r.schoolName = "みどりが丘小学校";
  const Chart chart =
      BuildChart(s.catalogue, s.roster, s.stats, {Record(kToday - 1, 9, 0, 1, 1, 40)}, r);
  ASSERT_EQ(chart.pageMarks.size(), 1U);
  for (int page = 0; page < 1; ++page) {
    const ChartBand& marks = chart.pageMarks[static_cast<size_t>(page)];
    EXPECT_EQ(marks.page, page);
    for (const char* text : {"みどりが丘小学校", "印刷日 2026/12/10", "自己ベスト更新",
                             "そのほかの回", "それまでの自己ベスト（赤い点をつないだ線）",
                             "時間切れ（グラフの上の端）", kChartRankMarksLegend}) {
      EXPECT_NE(FindText(marks, text), nullptr) << text;
    }
    ASSERT_EQ(marks.timeOuts.size(), 1U);  // the time-out's cross explained
    ASSERT_EQ(marks.points.size(), 2U);
    EXPECT_EQ(marks.points[0].colour, kChartBestColour);
    EXPECT_EQ(marks.points[1].colour, kChartOtherColour);
    ASSERT_EQ(marks.lines.size(), 1U);
    EXPECT_EQ(marks.lines[0].colour, kChartBestColour);
    EXPECT_DOUBLE_EQ(marks.lines[0].width, kChartStepWidth);
    // The last band ends at 0.95 of the page; the legend lies below it, the school and the
    // date above the first band (at 0.05), the page's height counting 1.
    EXPECT_DOUBLE_EQ(marks.height, 1);
    for (const ChartText& t : marks.texts) {
      EXPECT_TRUE(t.y < 0.04 || (t.y > 0.95 && t.y < 0.99)) << t.text << " " << t.y;
    }
    // The legend's items stand one after the other within the page's width (two half widths),
    // each text of 9 points clear of the next: A4 portrait is 595 points wide.
    std::vector<const ChartText*> row;
    for (const ChartText& t : marks.texts) {
      if (t.y > 0.95 && t.y < 0.96) {
        row.push_back(&t);
      }
    }
    ASSERT_EQ(row.size(), 4U);
    for (size_t i = 0; i < row.size(); ++i) {
      const double end = row[i]->x + static_cast<double>(CharCount(row[i]->text)) * 9 / 297.64;
      EXPECT_LT(end, i + 1 < row.size() ? row[i + 1]->x : 2.0) << row[i]->text;
    }
  }
}

// "学校全体" and "(学校平均)" for a name ending in 学校, "塾全体" and "(塾平均)" otherwise.
TEST_F(ChartTest, TheWholeSchoolIsNamedAsTheInstallationIsNamed) {
  const struct {
    const char* name;
    bool school;
  } cases[] = {{"みどりが丘小学校", true},
               {"第一中学校　", true},
               {"ヌモラ塾", false},
               {"学校の前の教室", false},
               {"", false},
               {"学校", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChartSchoolIsASchool(c.name), c.school) << c.name;
    ChartRequest r = Request(1);
    r.target = ChartTarget::kPaper;
    r.schoolName = c.name;
    const ChartBand band =
        BuildChart(s.catalogue, s.roster, s.stats, {Record(kToday - 1, 9, 0, 1, 1, 40)}, r)
            .bands[0];
    const std::string word = c.school ? "学校" : "塾";
    EXPECT_NE(FindText(band, "タイム  　　 　    本人 / " + word + "全体"), nullptr) << c.name;
    EXPECT_NE(FindText(band, "　　　　　　　　　　　　 (" + word + "平均)"), nullptr) << c.name;
  }
}

TEST_F(ChartTest, RanksBelongToThePupilEvenWhenNamesContainOneAnother) {
  AddPupil(s, 4, "山田花子", 3);
  AddPupil(s, 5, "山田", 3);
  s.stats.bestTime(1, 4) = 20;
  s.stats.bestTime(1, 5) = 30;
  s.stats.Cell(1, 4).totalPoints = 90;
  s.stats.Cell(1, 5).totalPoints = 40;
  ChartRequest r = Request(5);
  r.currentPupil = 1;  // charted from another pupil's hub: the grade mark, not "●"
  const ChartBand band = BuildChart(s.catalogue, s.roster, s.stats, {}, r).bands[0];
  EXPECT_EQ(band.timeRankText, " 2③");
  EXPECT_EQ(band.pointsRankText, " 2③");
  EXPECT_EQ(band.pointsTotal, 40);
  EXPECT_EQ(band.schoolPointsPupils, 2);
  EXPECT_EQ(band.statistics[7], "　　　　　　　　　　　　/   65点");  // no average line

  // Totals of six digits are shown whole.
  s.stats.Cell(1, 5).totalPoints = 123456;
  const ChartBand big = BuildChart(s.catalogue, s.roster, s.stats, {}, r).bands[0];
  EXPECT_EQ(big.pointsTotal, 123456);
  EXPECT_EQ(big.statistics[6], "　　獲得ポイント123456点");

  // A pupil who is no ranking member gets an empty rank, whatever was charted before.
  s.roster.names[9] = RosterText("山田");
  const ChartBand outside = BuildChart(s.catalogue, s.roster, s.stats, {}, Request(9)).bands[0];
  EXPECT_EQ(outside.timeRankText, "");
  EXPECT_EQ(outside.statistics[2], "　　順位　　　　     位");
  EXPECT_EQ(outside.statistics[5], "　　順位　　　　     位");
}

TEST_F(ChartTest, TimeOutsStandOnTheTopEdgeBetweenTheRunsTheyCameBetween) {
  // Runs in file order: 40, time-out, 35, time-out, 2000 s (too slow to plot: marked too).
  std::vector<ResultEntry> records = {
      Record(kToday - 3, 8, 0, 1, 1, 40), Record(kToday - 2, 8, 0, 1, 1, kTimeOutSeconds),
      Record(kToday - 1, 8, 0, 1, 1, 35), Record(kToday, 8, 0, 1, 1, kTimeOutSeconds),
      Record(kToday, 9, 0, 1, 1, 2000)};
  const ChartBand band = BuildChart(s.catalogue, s.roster, s.stats, records, Request(1)).bands[0];
  ASSERT_EQ(band.points.size(), 2U);
  ASSERT_EQ(band.timeOuts.size(), 3U);
  // Plotted runs at 0.55 and 0.9 (k / n of 0.7 from 0.2); a time-out after k runs at (k + ½) / n.
  EXPECT_DOUBLE_EQ(band.timeOuts[0].x, 0.2 + 0.7 * 1.5 / 2);
  EXPECT_DOUBLE_EQ(band.timeOuts[1].x, 0.9);  // after the last run: kept on the axis
  for (const ChartTimeOut& t : band.timeOuts) {
    EXPECT_DOUBLE_EQ(t.y, 0.1);  // the top of the value axis
  }
  EXPECT_DOUBLE_EQ(band.timeOuts[0].date, kToday - 2);

  // Only time-outs: spread evenly over the axis, and still no figure counts them.
  std::vector<ResultEntry> only = {Record(kToday, 8, 0, 2, 1, kTimeOutSeconds),
                                   Record(kToday, 9, 0, 2, 1, kTimeOutSeconds)};
  const ChartBand none = BuildChart(s.catalogue, s.roster, s.stats, only, Request(2)).bands[0];
  EXPECT_EQ(none.runs, 0);
  ASSERT_EQ(none.timeOuts.size(), 2U);
  EXPECT_DOUBLE_EQ(none.timeOuts[0].x, 0.2 + 0.7 / 3);
  EXPECT_DOUBLE_EQ(none.timeOuts[1].x, 0.2 + 0.7 * 2 / 3);
}

TEST_F(ChartTest, RanksAreLeftOutWhenTheRequestHidesThem) {
  s.stats.bestTime(1, 1) = 40;
  s.stats.Cell(1, 1).totalPoints = 50;
  ChartRequest r = Request(1);
  const ChartBand shown = BuildChart(s.catalogue, s.roster, s.stats, {}, r).bands[0];
  EXPECT_EQ(shown.timeRankText, " 1●");
  r.showRanks = false;
  const ChartBand hidden = BuildChart(s.catalogue, s.roster, s.stats, {}, r).bands[0];
  EXPECT_EQ(hidden.timeRankText, "");
  EXPECT_EQ(hidden.pointsRankText, "");
  EXPECT_EQ(hidden.pointsTotal, 50);  // the pupil's own figures stay
  EXPECT_EQ(hidden.statistics[2], "　　順位　　　　     位");
}

TEST_F(ChartTest, TodaysPointsRankingCountsOnlyPupilsWithPointsToday) {
  s.stats.Cell(2, 1).totalPoints = 100;
  s.stats.Cell(2, 2).totalPoints = 300, s.stats.Cell(2, 2).todayPoints = 10;
  ChartRequest r = Request(1, {2});
  r.rankingKind = kTodayRanking;
  const ChartBand band = BuildChart(s.catalogue, s.roster, s.stats, {}, r).bands[0];
  EXPECT_EQ(band.pointsRankText, "");
  EXPECT_EQ(band.schoolPointsPupils, 1);
  EXPECT_EQ(band.schoolPointsSum, 300);
  r.rankingKind = kCumulativeRanking;
  const ChartBand total = BuildChart(s.catalogue, s.roster, s.stats, {}, r).bands[0];
  EXPECT_EQ(total.pointsRankText, " 2●");
  EXPECT_EQ(total.schoolPointsSum, 400);
}

TEST_F(ChartTest, APupilOutsideTheFilterGetsStatisticsButNoPoints) {
  std::vector<ResultEntry> records = {Record(kToday, 8, 0, 1, 1, 40)};
  ChartRequest r = Request(1);
  r.filterText = "小４";  // pupil 1 is in the third year
  const ChartBand band = BuildChart(s.catalogue, s.roster, s.stats, records, r).bands[0];
  EXPECT_EQ(band.runs, 1);
  EXPECT_TRUE(band.points.empty());
  EXPECT_EQ(band.statistics[0], "回数　　　　　　　  1回");
  EXPECT_EQ(FindText(band, "0秒"), nullptr);
}

TEST_F(ChartTest, EveryThirdBestIsLabelledWhenThereAreMoreThanFive) {
  std::vector<ResultEntry> records;
  const int seconds[] = {70, 65, 60, 55, 50, 45, 40, 80};
  // Bests 1..6 in 2025, best 7 in 2026.
  for (int i = 0; i < 8; ++i) {
    const double date = i < 6 ? MakeDate(2025, 1 + i, 1) : MakeDate(2026, i - 5, 15);
    records.push_back(Record(date, 8, 0, 1, 1, seconds[i]));
  }
  const ChartBand band = BuildChart(s.catalogue, s.roster, s.stats, records, Request(1)).bands[0];
  ASSERT_EQ(std::count_if(band.points.begin(), band.points.end(),
                          [](const ChartPoint& p) { return p.newBest; }),
            7);
  EXPECT_EQ(CountLines(band, ChartLineRole::kBestStep), 6);
  // Best 3 is labelled (3 ≤ 7 − 2); best 6 is not (6 > 5); best 7 is the last.
  const ChartPoint& third = band.points[2];
  const ChartText* t = FindText(band, "60秒");
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->y, third.y + 0.01);
  EXPECT_EQ(FindText(band, "45秒"), nullptr);
  ASSERT_NE(FindText(band, "40秒"), nullptr);
  // Best 3 shares its year with best 2: month and day only. Best 7 follows a best of another
  // year: its full date.
  EXPECT_NE(FindText(band, "03/01"), nullptr);
  EXPECT_EQ(FindText(band, "2025/03/01"), nullptr);
  EXPECT_NE(FindText(band, "2026/01/15"), nullptr);
}

TEST_F(ChartTest, BothPassesReadTheSameRecordsSoNoPointPassesTheAxisEnd) {
  // 25000 runs: far more than the hub's 20000-record window, all within 3650 days.
  std::vector<ResultEntry> records;
  for (int i = 0; i < 25000; ++i) {
    records.push_back(Record(kToday - 3000 + i / 10, 8, 0, 1 + i % 2, 1, 30 + i % 40));
  }
  records.push_back(Record(kToday - 3651, 8, 0, 1, 1, 5));  // too old: left out
  const ChartBand band = BuildChart(s.catalogue, s.roster, s.stats, records, Request(1)).bands[0];
  EXPECT_EQ(band.runs, 12500);
  EXPECT_EQ(band.statistics[0], "回数　　　　　　　12500回");  // whole, not its last three digits
  ASSERT_EQ(band.points.size(), 12500U);
  EXPECT_DOUBLE_EQ(band.points.back().x, 0.9);
  for (const ChartPoint& p : band.points) {
    ASSERT_LE(p.x, 0.9 + 1e-12);
  }
}

TEST_F(ChartTest, PersonalRunListsHoldThePupilsOwnRunsInDateOrder) {
  std::vector<ResultEntry> records = {
      Record(kToday, 9, 5, 1, 2, 47),      Record(kToday - 1, 15, 0, 1, 2, kTimeOutSeconds),
      Record(kToday - 1, 8, 7, 1, 1, 123), Record(kToday, 9, 0, 2, 1, 30),
      Record(kToday, 9, 0, 1, 7, 30),      Record(kToday - 3651, 9, 0, 1, 1, 30),
  };
  const auto lists =
      BuildPersonalRunLists(s.catalogue, s.roster, records, kToday + 0.5, 1, "全学年");
  ASSERT_EQ(lists.size(), 5U);
  EXPECT_EQ(lists[1], std::vector<std::string>{"2026/12/09 08:07:00 123秒"});
  EXPECT_EQ(lists[2],
            (std::vector<std::string>{"2026/12/09 15:00:00", "2026/12/10 09:05:00  47秒"}));
  EXPECT_TRUE(lists[3].empty());
  EXPECT_TRUE(
      BuildPersonalRunLists(s.catalogue, s.roster, records, kToday + 0.5, 1, "小５")[2].empty());
}

TEST(ChartRoster, ListsStatusZeroPupilsAndKeepsTheRankingMembers) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() / ("numora_chart_roster_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    std::ofstream out(root / testing::NativePath(kRosterFileName), std::ios::binary);
    out << "1,2017,0,0,\"Aoki\",0,\"\",\"\"\r\n"
           "2,2016,0,0,\"Ito\",2,\"\",\"\"\r\n"
           "3,2017,0,0,\"Ueda\",0,\"\",\"\"\r\n";
  }
  auto state = MakeHubState();
  AppState& s = *state;
  s.installation.dataRootFolder = PathText(root) + "/";
  s.installation.schoolYearStartMonth = 4;
  s.installation.rosterStatusTwoActive = 1;
  AddPupil(s, 1, "Aoki", 3);
  std::string notice;
  const std::vector<ChartRosterRow> rows =
      ChartRosterLines(s.installation, s.roster, kToday, notice);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0].text, "小３ /  Aoki/1");
  EXPECT_EQ(rows[0].pupil, 1);
  EXPECT_EQ(rows[1].text, "小３ /  Ueda/3");
  EXPECT_EQ(rows[1].pupil, 3);
  EXPECT_TRUE(notice.empty());
  EXPECT_EQ(s.roster.count, 1);  // the ranking members are untouched
  EXPECT_EQ(s.roster.order[1], 1);
  EXPECT_TRUE(s.installation.rosterStatusTwoActive);
  EXPECT_EQ(TrimSpaces(s.roster.names[3]), "Ueda");
  fs::remove_all(root);
}

// A file longer than one piece of the reading: the chart keeps the chosen pupil's runs within
// 3650 days, and the school's figures and the last record's date from every pupil's.
class ChartRecordsTest : public ::testing::Test {
 protected:
  static constexpr int kRecords = 30000;
  static ResultRecord Nth(int i) {
    ResultRecord r;
    r.runDate = kToday - 4000 + i / 10;  // the first 3510 are 3650 days old or older
    r.pupilNumber = static_cast<int16_t>(1 + i % 3);
    r.level = static_cast<int16_t>(1 + (i / 3) % 2);
    r.seconds = i % 5 == 0 ? 1800 : 20 + i % 50;
    return r;
  }
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
    state->installation.dataFolder = PathText(folder) + "/";
    services.clock.SetNow(kToday + 0.5);
    std::ofstream out(testing::NativePath(ResultsFilePath(state->installation)), std::ios::binary);
    unsigned char bytes[kResultRecordSize];
    for (int i = 0; i < kRecords; ++i) {
      EncodeResultRecord(Nth(i), bytes);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }
  void TearDown() override { fs::remove_all(folder); }
  ChartScope Scope() const {
    ChartScope scope;
    scope.now = kToday + 0.5;
    return scope;
  }
  using Path = std::filesystem::path;
  Path folder = fs::temp_directory_path() / ("numora_chart_records_" + std::to_string(::getpid()));
  std::unique_ptr<AppState> state = MakeHubState();
  FakeServices services;
};

TEST_F(ChartRecordsTest, OneReadingKeepsThePupilsRunsAndTheSchoolsFigures) {
  size_t pupilRuns = 0;
  ChartSchoolLevel level2;
  for (int i = 3510; i < kRecords; ++i) {
    const ResultRecord r = Nth(i);
    pupilRuns += r.pupilNumber == 2 ? 1 : 0;
    if (r.level == 2 && r.seconds < 1800) {
      ++level2.runs;
      level2.sum += r.seconds;
      level2.best = std::min(level2.best, r.seconds);
    }
  }
  ChartScope scope = Scope();
  scope.pupil = 2;
  const ChartReading reading =
      ReadChartRecords(state->installation, state->stats, services.services, scope);
  ASSERT_FALSE(reading.failure.has_value());
  const std::vector<ChartRun>& runs = reading.records.RunsOf(2);
  ASSERT_EQ(runs.size(), pupilRuns);
  EXPECT_EQ(runs.front().date, Nth(3511).runDate);
  EXPECT_EQ(runs.back().seconds, Nth(kRecords - 2).seconds);  // in file order, time-outs kept
  EXPECT_TRUE(reading.records.RunsOf(1).empty());
  EXPECT_EQ(reading.records.School(2).runs, level2.runs);
  EXPECT_EQ(reading.records.School(2).sum, level2.sum);
  EXPECT_EQ(reading.records.School(2).best, level2.best);
  EXPECT_EQ(reading.records.LastDate(4), Nth(kRecords - 1).runDate);
  EXPECT_EQ(reading.records.LastDate(0), std::nullopt);
  EXPECT_TRUE(services.host.messages.empty());

  // Every pupil's runs, of the chosen levels only.
  scope.everyPupil = true;
  scope.levels = {2};
  const ChartReading all =
      ReadChartRecords(state->installation, state->stats, services.services, scope);
  for (int pupil = 1; pupil <= 3; ++pupil) {
    const std::vector<ChartRun>& kept = all.records.RunsOf(pupil);
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](const ChartRun& r) {
      return r.level == 2 && r.date > kToday + 0.5 - kChartDays;
    }));
  }
}

TEST_F(ChartRecordsTest, AnUnreadableFileGivesTheLastRebuildsRecordsAndAFailure) {
  state->stats.resultEntryCount = 2;
  state->stats.resultEntries[1] = Record(kToday, 9, 0, 1, 1, 41);
  state->stats.resultEntries[2] = Record(kToday, 9, 5, 1, 1, 42);
  fs::remove(testing::NativePath(ResultsFilePath(state->installation)));
  fs::create_directory(testing::NativePath(ResultsFilePath(state->installation)));
  ChartScope scope = Scope();
  scope.pupil = 1;
  const ChartReading reading =
      ReadChartRecords(state->installation, state->stats, services.services, scope);
  ASSERT_TRUE(reading.failure.has_value());
  EXPECT_EQ(reading.failure->message.rfind("成績累積データを読めませんでした。", 0), 0U);
  EXPECT_NE(reading.failure->message.find(ResultsFilePath(state->installation)), std::string::npos);
  ASSERT_EQ(reading.records.RunsOf(1).size(), 2U);
  EXPECT_EQ(reading.records.RunsOf(1)[1].seconds, 42);
  EXPECT_TRUE(services.host.messages.empty());  // the window or the command tells the user
}

// A class's charts from one reading and one ranking of each level are the charts each pupil gets
// alone, on paper as on the screen.
TEST_F(ChartTest, ChartsOfAClassFromOneReadingEqualEachPupilsOwn) {
  const std::vector<ResultEntry> records = {
      Record(kToday - 2, 9, 0, 1, 1, 50), Record(kToday - 2, 9, 1, 2, 1, 40),
      Record(kToday - 1, 9, 0, 3, 2, 70), Record(kToday - 1, 9, 2, 1, 2, kTimeOutSeconds),
      Record(kToday, 9, 0, 2, 1, 35),     Record(kToday, 9, 3, 1, 1, 45),
  };
  s.stats.bestTime(1, 1) = 45;
  s.stats.bestTime(1, 2) = 35;
  s.stats.bestTime(2, 3) = 70;
  s.stats.Cell(1, 1).totalPoints = 12;
  s.stats.Cell(1, 2).totalPoints = 30;
  s.stats.Cell(1, 2).todayPoints = 8;
  for (const ChartTarget target : {ChartTarget::kScreen, ChartTarget::kPaper}) {
    ChartRequest r = Request(1, {1, 2, 3});
    r.currentPupil = 2;
    r.target = target;
    ChartRecords gathered(ChartScope::ForAll(r));
    for (const ResultEntry& e : records) {
      gathered.Add(e);
    }
    const ChartRankings rankings = BuildChartRankings(s.roster, s.stats, r.levels, r);
    for (int pupil = 1; pupil <= 3; ++pupil) {
      r.pupil = pupil;
      const Chart together = BuildChart(s.catalogue, s.roster, gathered, rankings, r);
      const Chart alone = BuildChart(s.catalogue, s.roster, s.stats, records, r);
      ASSERT_EQ(together.bands.size(), alone.bands.size());
      for (size_t i = 0; i < alone.bands.size(); ++i) {
        EXPECT_EQ(together.bands[i].statistics, alone.bands[i].statistics) << pupil;
        EXPECT_EQ(together.bands[i].points.size(), alone.bands[i].points.size()) << pupil;
        EXPECT_EQ(together.bands[i].texts.size(), alone.bands[i].texts.size()) << pupil;
      }
    }
  }
}

}  // namespace
}  // namespace numora
