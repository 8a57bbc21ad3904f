#include "core/hub/score_lists.h"

#include <gtest/gtest.h>

#include "core/app/app_state.h"
#include "core/records/scoring.h"
#include "core/records/sentinels.h"
#include "hub_test_support.h"

namespace numora {
namespace {

using testing::AddPupil;
using testing::MakeHubState;
using testing::Record;

TEST(FieldPieces, FormatsEachPiece) {
  EXPECT_EQ(R2(1), " 1");
  EXPECT_EQ(R2(12), "12");
  EXPECT_EQ(R2(100), "00");
  EXPECT_EQ(R2(123), "23");
  EXPECT_EQ(Name5("山田太郎            "), "山田太郎　");
  EXPECT_EQ(Name5("長い名前の生徒さん"), "長い名前の");
  EXPECT_EQ(Name5("ab"), "ab　　　");
  EXPECT_EQ(Name5(""), "　　　　　");
  EXPECT_EQ(Time5(47), "  47秒");
  EXPECT_EQ(Time5(5), "   5秒");
  EXPECT_EQ(Time5(1234), "1234秒");
  EXPECT_EQ(Clock5((9 * 3600 + 5 * 60 + 3) / 86400.0), "09:05");
  EXPECT_EQ(Clock5(0), "00:00");
  // A time of day stored with a fraction (by an older copy) lists rounded to the nearest second,
  // as that copy lists it.
  EXPECT_EQ(Clock5((9 * 3600 + 14 * 60 + 59.6) / 86400.0), "09:15");
  EXPECT_EQ(Clock5((9 * 3600 + 14 * 60 + 59.4) / 86400.0), "09:14");
  EXPECT_EQ(Date5(MakeDate(2026, 3, 7)), "03/07");
}

TEST(RunBasePoints, LeavesOutTheMultiplier) {
  // The last case is a damaged record with a negative time: it earns nothing, as in the totals.
  struct Case {
    int target, seconds, points;
  } cases[] = {{60, 30, 11},     {60, 60, 5},   {60, 0, 55},
               {60, 61, 4},      {60, 119, 4},  {60, 120, 1},
               {60, 599, 1},     {60, 600, 0},  {60, kTimeOutSeconds, 0},
               {1500, 1200, 43}, {0, 0, 0},     {0, 5, 0},
               {30, 25, 5},      {60, -5000, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RunBasePoints(c.target, c.seconds), c.points) << c.target << " " << c.seconds;
  }
}

class RankingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddPupil(s, 1, "青木", 3);
    AddPupil(s, 2, "伊藤", 4);
    AddPupil(s, 3, "上田", 3);
    AddPupil(s, 4, "江口", 1);
    AddPupil(s, 5, "大野", 8);
  }
  std::unique_ptr<AppState> state = MakeHubState();
  AppState& s = *state;
};

TEST_F(RankingTest, TimeRankingSharesRanksAndPutsPupilsWithoutTimeLast) {
  s.stats.bestTime(1, 1) = 40;
  s.stats.bestTime(1, 2) = 40;
  s.stats.bestTime(1, 3) = 45;
  s.stats.bestTime(1, 5) = 50;  // pupil 4 has no time
  ListOptions o{3, "全学年", kHubTimeView, kCumulativeRanking};
  ScoreList list = BuildRankingList(s.roster, s.stats, 1, o);
  std::vector<std::string> want = {" 1③青木　　　    40 　", " 1④伊藤　　　    40 　",
                                   " 3●上田　　　    45 ●", " 4Ⅱ大野　　　    50 　",
                                   "--①江口　　　------ 　"};
  EXPECT_EQ(list.Texts(), want);
  EXPECT_EQ(list.scrollTo, 1);  // the line above the pupil's own
  EXPECT_FALSE(list.colour.has_value());
}

TEST_F(RankingTest, CumulativePointsRankingOrdersByTotalThenToday) {
  s.stats.Cell(2, 1).totalPoints = 500, s.stats.Cell(2, 1).todayPoints = 60;
  s.stats.Cell(2, 2).totalPoints = 20000, s.stats.Cell(2, 2).todayPoints = 50;
  s.stats.Cell(2, 3).totalPoints = 20000;
  s.stats.Cell(2, 5).totalPoints = 500, s.stats.Cell(2, 5).todayPoints = 60;
  ListOptions o{3, "全学年", kHubPointsView, kCumulativeRanking};
  std::vector<std::string> want = {" 1④伊藤　　　 50/20000", " 1●上田　　　  0/20000",
                                   " 3Ⅱ大野　　　 60/  500", " 3③青木　　　 60/  500",
                                   " 5①江口　　　  0/    0"};
  ScoreList list = BuildRankingList(s.roster, s.stats, 2, o);
  EXPECT_EQ(list.Texts(), want);
  EXPECT_EQ(list.scrollTo, 0);

  // Today's ranking: 60 today beats 50 today whatever the totals; zero points are not listed.
  o.rankingKind = kTodayRanking;
  want = {" 1Ⅱ大野　　　 60/  500", " 1③青木　　　 60/  500", " 3④伊藤　　　 50/20000"};
  list = BuildRankingList(s.roster, s.stats, 2, o);
  EXPECT_EQ(list.Texts(), want);
  EXPECT_EQ(list.scrollTo, -1);
}

// The rows behind a ranking carry what its lines show, so that nobody reads them back from text.
TEST_F(RankingTest, RowsCarryThePupilRankAndFiguresOfEachLine) {
  s.stats.Cell(2, 1).totalPoints = 500, s.stats.Cell(2, 1).todayPoints = 60;
  s.stats.Cell(2, 3).totalPoints = 20000;
  s.stats.bestTime(2, 3) = 45;
  for (const int view : {kHubTimeView, kHubPointsView}) {
    const ListOptions o{3, "全学年", view, kCumulativeRanking};
    const std::vector<RankingRow> rows = BuildRankingRows(s.roster, s.stats, 2, o);
    const ScoreList list = BuildRankingList(s.roster, s.stats, 2, o);
    ASSERT_EQ(rows.size(), list.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, list.rows[i].text);
      EXPECT_EQ(rows[i].pupil, list.rows[i].pupil);
      EXPECT_EQ(rows[i].text.substr(0, 2), rows[i].rankText);
      EXPECT_EQ(rows[i].totalPoints, s.stats.Cell(2, rows[i].pupil).totalPoints);
    }
  }
  const std::vector<RankingRow> points =
      BuildRankingRows(s.roster, s.stats, 2, {3, "全学年", kHubPointsView, kCumulativeRanking});
  EXPECT_EQ(points[0].pupil, 3);
  EXPECT_EQ(points[0].rank, 1);
  EXPECT_EQ(points[1].pupil, 1);
  EXPECT_EQ(points[1].todayPoints, 60);
  const std::vector<RankingRow> times =
      BuildRankingRows(s.roster, s.stats, 2, {3, "全学年", kHubTimeView, kCumulativeRanking});
  EXPECT_EQ(times.back().rankText, "--");  // no best time
}

// A ranking built once for no pupil at the hub gives every pupil the list built for that pupil:
// the own line's marks, its place among equal ranks and lines (pupils of the same name and grade,
// a pupil the roster lists twice, a name with the own mark in it), the grade filter and the row
// to scroll to.
TEST_F(RankingTest, ASharedRankingGivesEachPupilTheirOwnList) {
  AddPupil(s, 6, "青木", 3);  // the same line as pupil 1
  AddPupil(s, 7, "●印", 3);   // a name with the own mark
  AddPupil(s, 8, "大野", 8);  // the same line as pupil 5 without a time
  s.roster.order[static_cast<size_t>(++s.roster.count)] = 3;  // listed twice
  for (int p : {1, 2, 6}) {
    s.stats.bestTime(1, p) = 40;
    s.stats.Cell(1, p).totalPoints = 300;
    s.stats.Cell(1, p).todayPoints = 20;
  }
  s.stats.bestTime(1, 3) = 45;
  s.stats.bestTime(1, 7) = 45;
  s.stats.Cell(1, 3).totalPoints = 300;
  s.stats.Cell(1, 7).todayPoints = 20;
  for (const int view : {kHubTimeView, kHubPointsView}) {
    for (const int kind : {kCumulativeRanking, kTodayRanking}) {
      for (const char* filter : {"全学年", "小３", "中２"}) {
        const ListOptions nobody{0, filter, view, kind};
        const std::vector<RankingRow> shared = BuildRankingRows(s.roster, s.stats, 1, nobody);
        for (int viewer = 0; viewer <= 9; ++viewer) {
          ListOptions o = nobody;
          o.currentPupil = viewer;
          const ScoreList want = BuildRankingList(s.roster, s.stats, 1, o);
          const ScoreList got = RankingListFor(shared, s.roster, o);
          const std::string where = std::to_string(view) + " " + std::to_string(kind) + " " +
                                    filter + " " + std::to_string(viewer);
          EXPECT_EQ(got.Texts(), want.Texts()) << where;
          ASSERT_EQ(got.rows.size(), want.rows.size()) << where;
          for (size_t i = 0; i < got.rows.size(); ++i) {
            EXPECT_EQ(got.rows[i].pupil, want.rows[i].pupil) << where << " row " << i;
          }
          EXPECT_EQ(got.scrollTo, want.scrollTo) << where;
        }
      }
    }
  }
}

// Pupil numbers run from 1 to 5000: table slot 0 is nobody's, in the rankings and the run lists
// as in the chart and the statistics.
TEST_F(RankingTest, PupilNumberZeroIsNobody) {
  s.roster.order[static_cast<size_t>(++s.roster.count)] = 0;
  s.stats.bestTime(1, 0) = 10;
  const ListOptions o{3, "全学年", kHubTimeView, kCumulativeRanking};
  std::vector<int> pupils;
  for (const ScoreRow& row : BuildRankingList(s.roster, s.stats, 1, o).rows) {
    pupils.push_back(row.pupil);
  }
  EXPECT_EQ(pupils.size(), 5U);
  EXPECT_EQ(std::count(pupils.begin(), pupils.end(), 0), 0);
  const double today = MakeDate(2026, 12, 10);
  const std::vector<ScoreList> lists = BuildTodayRunLists(
      s.catalogue, s.roster, {Record(today, 9, 0, 0, 1, 30), Record(today, 9, 5, 1, 1, 31)},
      today + 0.5, o);
  EXPECT_EQ(lists[1].Texts(), std::vector<std::string>{"  31秒 09:05③青木　　　③4"});
}

TEST_F(RankingTest, GradeFilterKeepsSchoolWideRanks) {
  int times[] = {10, 20, 30, 40, 50};
  for (int p = 1; p <= 5; ++p) {
    s.stats.bestTime(3, p) = times[p - 1];
  }
  AddPupil(s, 6, "加藤", 3);
  s.stats.bestTime(3, 6) = 35;  // the sixth pupil ranks fourth
  ListOptions o{0, "小３", kHubTimeView, kCumulativeRanking};
  std::vector<std::string> want = {" 1③青木　　　    10 　", " 3③上田　　　    30 　",
                                   " 4③加藤　　　    35 　"};
  EXPECT_EQ(BuildRankingList(s.roster, s.stats, 3, o).Texts(), want);
  o.filterText = "中学生全体";
  EXPECT_EQ(BuildRankingList(s.roster, s.stats, 3, o).Texts(),
            std::vector<std::string>{" 6Ⅱ大野　　　    50 　"});
  o.filterText = "高１";  // a grade nobody belongs to
  EXPECT_TRUE(BuildRankingList(s.roster, s.stats, 3, o).rows.empty());
}

TEST(Ranking, RanksAbove99ShowTheirLastTwoDigitsAndEveryPupilIsRanked) {
  auto state = MakeHubState();
  AppState& s = *state;
  for (int p = 1; p <= 2500; ++p) {
    AddPupil(s, p, "生徒" + std::to_string(p), 5);
    s.stats.bestTime(1, p) = p;
  }
  ListOptions o{0, "全学年", kHubTimeView, kCumulativeRanking};
  ScoreList list = BuildRankingList(s.roster, s.stats, 1, o);
  ASSERT_EQ(list.rows.size(), 2500U);
  // Each pupil's time equals its rank; the line starts with the rank's last two digits.
  for (const auto& line : list.Texts()) {
    const size_t end = line.rfind(' ');
    const int time = std::stoi(line.substr(end - 6, 6));
    EXPECT_EQ(line.substr(0, 2), R2(time)) << line;
  }
  EXPECT_EQ(list.rows[0].text.substr(0, 2), " 1");
  EXPECT_EQ(list.rows[9].text.substr(0, 2), "00");  // rank 100 sorts after ranks 1 … 9
}

TEST_F(RankingTest, TodayRunsListShowsTimesClocksAndPointsWithoutMultiplier) {
  const double today = MakeDate(2026, 12, 10);
  std::vector<ResultEntry> records = {
      Record(today, 9, 5, 1, 1, 47),
      Record(today, 10, 0, 3, 1, 25),
      Record(today, 11, 0, 1, 1, kTimeOutSeconds),
      Record(today - 1, 8, 0, 2, 2, 20),
      Record(today, 8, 0, 2, 5, 20),
      Record(today, 8, 30, 2, 2, 20),
      Record(today, 8, 40, 5, 2, 20),
  };
  ListOptions o{3, "小学生全体", kHubTimeView, kCumulativeRanking};
  std::vector<ScoreList> lists = BuildTodayRunLists(s.catalogue, s.roster, records, today + 0.5, o);
  ASSERT_EQ(lists.size(), 5U);
  std::vector<std::string> want1 = {"  25秒 10:00●上田　　　●5", "  47秒 09:05③青木　　　③4",
                                    "　　× 11:00③青木　　　③"};
  EXPECT_EQ(lists[1].Texts(), want1);
  // Each row keeps its pupil, and the colour its run gives; a time-out gives none.
  std::vector<int> pupils;
  std::vector<std::optional<uint32_t>> colours;
  for (const ScoreRow& row : lists[1].rows) {
    pupils.push_back(row.pupil);
    colours.push_back(row.colour);
  }
  EXPECT_EQ(pupils, (std::vector<int>{3, 1, 1}));
  EXPECT_EQ(colours,
            (std::vector<std::optional<uint32_t>>{kListGreen, kListLightGreen, std::nullopt}));
  EXPECT_EQ(lists[1].colour, kListLightGreen);  // slowest run 47: above 30, within 60
  EXPECT_EQ(lists[2].Texts(), std::vector<std::string>{"  20秒 08:30④伊藤　　　④19"});
  EXPECT_EQ(lists[2].colour, kListGreen);
  EXPECT_TRUE(lists[3].rows.empty());
  EXPECT_FALSE(lists[3].colour.has_value());
  EXPECT_EQ(lists[1].scrollTo, -1);
}

TEST_F(RankingTest, TodayRunsListReadsOnlyTheNewest1000Records) {
  const double today = MakeDate(2026, 12, 10);
  std::vector<ResultEntry> records;
  records.push_back(Record(today, 9, 0, 1, 3, 40));
  for (int i = 0; i < 999; ++i) {
    records.push_back(Record(today - 1, 9, 0, 1, 4, 40));
  }
  ListOptions o{0, "全学年", kHubTimeView, kCumulativeRanking};
  EXPECT_EQ(BuildTodayRunLists(s.catalogue, s.roster, records, today, o)[3].rows.size(), 1U);
  records.push_back(Record(today - 1, 9, 0, 1, 4, 40));
  EXPECT_TRUE(BuildTodayRunLists(s.catalogue, s.roster, records, today, o)[3].rows.empty());
}

TEST_F(RankingTest, AllRunsWeekRulesOnSundayAndMonday) {
  auto dates = [&](double now, int period) {
    std::vector<ResultEntry> records;  // one run a day from 5 December up to the day of now
    for (double day = MakeDate(2026, 12, 5); day <= now; ++day) {
      records.push_back(Record(day, 9, 0, 1, 1, 40));
    }
    ListOptions o{0, "全学年", kHubTimeView, kCumulativeRanking};
    std::vector<std::string> d;
    const std::vector<ScoreList> lists =
        BuildAllRunLists(s.catalogue, s.roster, records, now, period, o);
    for (const auto& line : lists[1].Texts()) {
      d.push_back(line.substr(line.find(' ', 6) + 1, 5));
    }
    return d;
  };
  const double sunday = MakeDateTime(2026, 12, 13, 9, 0, 0);
  const double monday = MakeDateTime(2026, 12, 14, 9, 0, 0);
  EXPECT_EQ(dates(sunday, 1), (std::vector<std::string>{"12/07", "12/08", "12/09", "12/10", "12/11",
                                                        "12/12", "12/13"}));
  EXPECT_EQ(dates(monday, 1), (std::vector<std::string>{"12/14"}));
  EXPECT_EQ(dates(monday, 2).front(), "12/07");
  EXPECT_EQ(dates(monday, 2).size(), 8U);
  EXPECT_EQ(dates(sunday, 2).front(), "12/05");  // 14 days reach past the first record
  EXPECT_EQ(AllResultsPeriodDays(2, sunday), 14);
  EXPECT_EQ(AllResultsPeriodDays(1, MakeDate(2026, 12, 12)), 6);  // Saturday
  EXPECT_EQ(AllResultsPeriodDays(3, sunday), 30);
  EXPECT_EQ(AllResultsPeriodDays(4, sunday), 365);
  EXPECT_EQ(AllResultsPeriodDays(5, sunday), 3650);
}

TEST_F(RankingTest, AllRunsFormatsOfBothViews) {
  const double day = MakeDate(2026, 12, 10);
  std::vector<ResultEntry> records = {
      Record(day, 9, 0, 1, 1, 47), Record(day - 2, 9, 0, 3, 1, kTimeOutSeconds),
      Record(day, 9, 0, 1, 9, 47), Record(day - 40, 9, 0, 1, 1, 20)};
  ListOptions o{3, "全学年", kHubTimeView, kCumulativeRanking};
  auto lists = BuildAllRunLists(s.catalogue, s.roster, records, day + 0.5, 3, o);
  EXPECT_EQ(lists[1].Texts(),
            (std::vector<std::string>{"  47秒 12/10③青木　　　③4", "　　× 12/08●上田　　　●"}));
  EXPECT_EQ(lists[1].colour, kListLightGreen);
  o.viewMode = kHubPointsView;
  lists = BuildAllRunLists(s.catalogue, s.roster, records, day + 0.5, 3, o);
  EXPECT_EQ(lists[1].Texts(),
            (std::vector<std::string>{"    4 12/10③青木　　　③47秒", "　　× 12/08●上田　　　●"}));
  EXPECT_FALSE(lists[1].colour.has_value());
  EXPECT_EQ(BuildAllRunLists(s.catalogue, s.roster, records, day + 0.5, 5, o)[1].rows.size(), 3U);
}

TEST(ColourRule, ComparesTheSlowestTimedRunWithTheStandards) {
  auto state = MakeHubState();  // level 1: target 30, minimum 60
  const LevelStandard& standard = state->catalogue.standards[1];
  // The time the rule compares is the one a line shows in its second to fifth characters.
  struct Run {
    int32_t seconds;
    uint32_t colour;
  } runs[] = {
      {30, kListGreen},         {31, kListLightGreen}, {60, kListLightGreen}, {61, kListGrey},
      {0, kListGreen},          {999, kListGrey},      {1005, kListGreen},    {1061, kListGrey},
      {12345, kListGrey},       {-5, kListGreen},      {-99, kListGreen},     {-123, kListGrey},
      {-1031, kListLightGreen},
  };
  for (const Run& r : runs) {
    EXPECT_EQ(RunColour(standard, r.seconds), r.colour) << r.seconds;
  }
  // A list takes the colour of its last row with one; a list of time-outs or none keeps its own.
  const ScoreRow fast{1, "fast", kListGreen};
  const ScoreRow slow{2, "slow", kListGrey};
  const ScoreRow timeOut{3, "time-out", std::nullopt};
  struct Case {
    std::vector<ScoreRow> rows;
    std::optional<uint32_t> colour;
  } cases[] = {
      {{fast, slow}, kListGrey},
      {{slow, fast, timeOut}, kListGreen},
      {{timeOut}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListColour(c.rows), c.colour) << c.rows.size();
  }
}

}  // namespace
}  // namespace numora
