#include "core/records/statistics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/platform/dates.h"
#include "core/platform/file_replace.h"
#include "core/platform/saturate.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "core/records/sentinels.h"
#include "support/fakes.h"
#include "support/outcome.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

ResultRecord Rec(double date, int pupil, int level, int32_t seconds) {
  ResultRecord r;
  r.runDate = std::floor(date);
  r.runTime = 0.4;
  r.pupilNumber = static_cast<int16_t>(pupil);
  r.level = static_cast<int16_t>(level);
  r.seconds = seconds;
  return r;
}

class RecordsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("numora_stats_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    state_ = std::make_unique<AppState>();
    state_->installation.dataFolder = folder_.string() + "/";
    LevelStandard& one = state_->catalogue.standards[1];
    one.targetTime = 60;
    one.pointMultiplier = 1;
    one.clearPoints = 20;
    one.clearCount = 2;
    one.passPeriodDays = 7;
    one.overPracticePeriodDays = 3;
    fake_.clock.Set(2026, 12, 10, 9, 0, 0);
  }
  void TearDown() override { fs::remove_all(folder_); }

  double Today() const { return fake_.clock.Today(); }
  // A rebuild that reads the file: what it has to tell, as "title|text".
  std::vector<std::string> Rebuild() { return Told(RebuildStatistics(*state_, fake_.services)); }
  std::vector<std::string> Scan() {
    return Told(
        ScanResults(state_->installation, state_->stats, state_->scanWarnings, fake_.services));
  }
  static std::vector<std::string> Told(const Result<Notices>& outcome) {
    EXPECT_TRUE(outcome.ok()) << outcome.failure().message;
    std::vector<std::string> told;
    if (outcome.ok()) {
      for (const Notice& n : outcome.value()) {
        told.push_back(n.title + "|" + n.text);
      }
    }
    return told;
  }

  void Write(const std::vector<ResultRecord>& records, const std::string& tail = "") {
    std::ofstream out(testing::NativePath(ResultsFilePath(state_->installation)),
                      std::ios::binary | std::ios::trunc);
    for (const auto& r : records) {
      unsigned char bytes[kResultRecordSize];
      EncodeResultRecord(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), kResultRecordSize);
    }
    out << tail;
  }

  fs::path folder_;
  std::unique_ptr<AppState> state_;
  FakeServices fake_;
};

TEST(RunPointsTest, PointsFollowTargetTimeAndMultiplier) {
  struct Case {
    int32_t target;
    float multiplier;
    int32_t seconds;
    int32_t points;
  };
  const Case cases[] = {
      {60, 1, 30, 11},
      {60, 1, 60, 5},
      {60, 1, 0, 55},
      {60, 1, 61, 4},
      {60, 1, 119, 4},
      {60, 1, 120, 1},
      {60, 1, 599, 1},
      {60, 1, 600, 0},
      {60, 1, kTimeOutSeconds, 0},
      {60, 1.5F, 30, 16},
      {1500, 1, 1200, 43},
      {60, 2, kCountsAsTimeOutFrom, 0},
      // A level without a positive target time scores nothing instead of dividing by zero.
      {0, 1, 0, 0},
      {0, 1, 30, 0},
      {-5, 1, 10, 0},
      // A damaged record with a negative time earns nothing rather than negative points.
      {60, 1, -1234, 0},
      // Multipliers below 1 round the single-precision product down.
      {60, 0.7F, 60 * 2, 0},
      {60, 0.7F, 50, 3},
  };
  auto state = std::make_unique<AppState>();
  for (const Case& c : cases) {
    state->catalogue.standards[2].targetTime = c.target;
    state->catalogue.standards[2].pointMultiplier = c.multiplier;
    EXPECT_EQ(RunPoints(state->catalogue, 2, c.seconds), c.points)
        << "target " << c.target << " × " << c.multiplier << ", " << c.seconds << " s";
  }
  state->catalogue.standards[3].targetTime = 60;
  state->catalogue.standards[3].pointMultiplier = 0.7F;
  // 0 seconds: base 55 → ⌊38.5⌋; 54 s: base ⌊(6/60)³×50+5⌋ = 5 → ⌊3.5⌋.
  EXPECT_EQ(RunPoints(state->catalogue, 3, 0), 38);
  state->catalogue.standards[3].pointMultiplier = 1.4F;
  EXPECT_EQ(RunPoints(state->catalogue, 3, 60), 7);  // 1.4f × 5 is 7 in single precision
  EXPECT_EQ(RunPoints(state->catalogue, 36, 30), 0);
  EXPECT_EQ(RunPoints(state->catalogue, -1, 30), 0);
}

TEST(RunPointsTest, TimeDigitsAreTheFirstThreeDecimalDigits) {
  const std::pair<int32_t, int32_t> cases[] = {
      {47, 47},   {0, 0}, {5, 5}, {999, 999}, {1000, 100}, {1234, 123}, {kTimeOutSeconds, 999},
      {6000, 600}};
  for (auto [seconds, digits] : cases) EXPECT_EQ(TimeDigits(seconds), digits) << seconds;
}

TEST_F(RecordsFixture, TodayCountsSumsAndRoundedAverage) {
  const double today = Today();
  Write({Rec(today, 5, 1, 47), Rec(today, 5, 1, 48), Rec(today, 5, 1, kTimeOutSeconds),
         Rec(today - 1, 5, 1, 30)});
  Rebuild();
  EXPECT_EQ(state_->stats.Cell(1, 5).todayRuns, 2);
  EXPECT_EQ(state_->stats.Cell(1, 5).todayTimeSum,
            47 + 48 + 999);  // a time-out adds 999 to the sum
  EXPECT_EQ(state_->stats.Cell(1, 5).todayPoints,
            RunPoints(state_->catalogue, 1, 47) + RunPoints(state_->catalogue, 1, 48));
  EXPECT_EQ(state_->stats.Cell(1, 5).todayAverageTime, std::floor((47 + 48 + 999) / 2.0 + 0.5));
  EXPECT_EQ(state_->stats.Cell(1, 5).totalRuns, 3);
  EXPECT_EQ(state_->stats.Cell(1, 5).totalTimeSum, 47 + 48 + 999 + 30);
  EXPECT_EQ(state_->stats.Cell(1, 5).totalPoints, RunPoints(state_->catalogue, 1, 47) +
                                                      RunPoints(state_->catalogue, 1, 48) +
                                                      RunPoints(state_->catalogue, 1, 30));
  EXPECT_EQ(state_->stats.Cell(1, 5).totalAverageTime,
            std::floor((47 + 48 + 999 + 30) / 3.0 + 0.5));

  // The two-run example: 47 and 48 seconds average to ⌊47.5 + 0.5⌋ = 48.
  Write({Rec(today, 6, 1, 47), Rec(today, 6, 1, 48)});
  Rebuild();
  EXPECT_EQ(state_->stats.Cell(1, 6).todayAverageTime, 48);
  EXPECT_EQ(state_->stats.Cell(1, 6).todayTimeSum, 95);

  // The next day nobody has run today: counts are 0, the averages keep their last value.
  fake_.clock.Advance(86400);
  Rebuild();
  EXPECT_EQ(state_->stats.Cell(1, 6).todayRuns, 0);
  EXPECT_EQ(state_->stats.Cell(1, 6).todayTimeSum, 0);
  EXPECT_EQ(state_->stats.Cell(1, 6).todayAverageTime, 48);
  EXPECT_EQ(state_->stats.Cell(1, 6).totalAverageTime, 48);
}

// Each rebuild gives the figures of its file alone, whatever the rebuilds before it filled: the
// same tables as the first rebuild of a fresh state, over enough rebuilds to wrap round the
// rebuild numbers that mark filled cells.
TEST_F(RecordsFixture, EveryRebuildStartsFromZeroWhateverTheLastOneFilled) {
  const double today = Today();
  state_->catalogue.standards[2].targetTime = 90;
  state_->catalogue.standards[2].passPeriodDays = 2;
  const std::vector<std::vector<ResultRecord>> files = {
      {Rec(today, 5, 1, 40), Rec(today, 7, 2, 50), Rec(today - 1, 9, 1, 30), Rec(today, 5, 1, 70)},
      {Rec(today, 5, 1, 44), Rec(today - 5, 8, 2, kTimeOutSeconds), Rec(today, 5000, 35, 12)},
      {},
      {Rec(today - 2, 7, 2, 61), Rec(today, 9, 1, 1234)},
  };
  for (int round = 0; round < 300; ++round) {
    const auto& records = files[static_cast<size_t>(round) % files.size()];
    Write(records);
    ASSERT_TRUE(RebuildStatistics(*state_, fake_.services));
    auto fresh = std::make_unique<AppState>();
    fresh->installation = state_->installation;
    fresh->catalogue = state_->catalogue;
    ASSERT_TRUE(RebuildStatistics(*fresh, fake_.services));
    const StatisticsTables& got = state_->stats;
    const StatisticsTables& want = fresh->stats;
    // Every cell's sums and counts (the averages keep their value by rule, so they are compared
    // only where this file sets them, below).
    const auto sumsAndCounts = [](const CellFigures& c) {
      return std::make_tuple(c.totalRuns, c.totalPoints, c.totalTimeSum, c.todayRuns, c.todayPoints,
                             c.todayTimeSum, c.recentRuns, c.recentPoints, c.overPracticeWindowRuns,
                             c.overPracticeWindowPoints);
    };
    for (int level = 0; level < kLevelSlots; ++level) {
      for (int pupil = 0; pupil < kPupilSlots; ++pupil) {
        ASSERT_EQ(sumsAndCounts(got.Cell(level, pupil)), sumsAndCounts(want.Cell(level, pupil)))
            << "round " << round << ", level " << level << ", pupil " << pupil;
      }
    }
    for (const ResultRecord& r : records) {
      if (want.Cell(r.level, r.pupilNumber).totalRuns >= 1) {
        ASSERT_EQ(got.Cell(r.level, r.pupilNumber).totalAverageTime,
                  want.Cell(r.level, r.pupilNumber).totalAverageTime);
      }
      if (want.Cell(r.level, r.pupilNumber).todayRuns >= 1) {
        ASSERT_EQ(got.Cell(r.level, r.pupilNumber).todayAverageTime,
                  want.Cell(r.level, r.pupilNumber).todayAverageTime);
      }
    }
  }
  // Pupil 7 ran level 2 only in the files before the empty one: the counts went, the average of
  // its last rebuild with runs stays.
  EXPECT_EQ(state_->stats.Cell(2, 7).totalRuns, 1);
  Write({});
  ASSERT_TRUE(RebuildStatistics(*state_, fake_.services));
  EXPECT_EQ(state_->stats.Cell(2, 7).totalRuns, 0);
  EXPECT_EQ(state_->stats.Cell(2, 7).totalAverageTime, 61);
}

// What the rebuild keeps for its next run lives beside the tables, not in them: a rebuild into
// tables it did not fill last (filled elsewhere, or a copy) cannot know which cells hold figures,
// so it starts them from zero, and the tables it fills before and after stay right.
TEST_F(RecordsFixture, ARebuildIntoTablesItDidNotFillStartsThemFromZero) {
  const double today = Today();
  Write({Rec(today, 5, 1, 40), Rec(today, 6, 1, 50)});
  state_->stats.Cell(3, 9).totalRuns = 4;  // left by something other than this rebuild
  state_->stats.Cell(3, 9).totalAverageTime = 33;
  Rebuild();
  EXPECT_EQ(state_->stats.Cell(3, 9).totalRuns, 0);
  EXPECT_EQ(state_->stats.Cell(3, 9).totalAverageTime, 33) << "an average keeps its value";
  EXPECT_EQ(state_->stats.Cell(1, 5).totalRuns, 1);

  StatisticsTables copy = state_->stats;
  copy.Cell(2, 2).todayPoints = 7;
  Write({Rec(today, 5, 1, 40)});
  ASSERT_TRUE(RebuildStatistics(state_->installation, state_->catalogue, copy, state_->statsRebuild,
                                state_->scanWarnings, fake_.services));
  EXPECT_EQ(copy.Cell(2, 2).todayPoints, 0);
  EXPECT_EQ(copy.Cell(1, 6).totalRuns, 0);
  EXPECT_EQ(copy.Cell(1, 5).totalRuns, 1);
  // Back to the program's own tables, which still show pupil 6's run of the last rebuild there.
  Rebuild();
  EXPECT_EQ(state_->stats.Cell(1, 6).totalRuns, 0);
  EXPECT_EQ(state_->stats.Cell(1, 5).totalRuns, 1);
}

// The tables of a rebuild against the rules applied one entry at a time, over files where most
// cells are met many times: random times (time-outs, uncounted and four-digit ones among them),
// dates around today, standards with fractional, empty and negative periods and multipliers large
// enough to hold sums at their limits; the standards change between rounds.
TEST_F(RecordsFixture, TablesFollowTheRulesEntryByEntry) {
  const double today = Today();
  std::mt19937 random(20261210);
  const auto pick = [&](int lo, int hi) {
    return lo + static_cast<int>(random() % static_cast<uint32_t>(hi - lo + 1));
  };
  const int32_t times[] = {0,
                           1,
                           59,
                           60,
                           61,
                           119,
                           120,
                           599,
                           600,
                           999,
                           1000,
                           1234,
                           5999,
                           6000,
                           6001,
                           kShownAsTimeOutFrom - 1,
                           kShownAsTimeOutFrom,
                           kCountsAsTimeOutFrom - 1,
                           kCountsAsTimeOutFrom,
                           kTimeOutSeconds};
  for (int round = 0; round < 6; ++round) {
    for (int level = 1; level <= 9; ++level) {
      LevelStandard& s = state_->catalogue.standards[static_cast<size_t>(level)];
      s.targetTime = pick(0, 3) == 0 ? pick(1, 5) : pick(20, 400);
      const float multipliers[] = {1.0F, 1.5F, 0.3F, 2.75F, 1e9F, -1e9F, -0.5F, 0.0F};
      s.pointMultiplier = multipliers[pick(0, 7)];
      const double periods[] = {7, 3, 2.5, 1, 0.5, 0, -2, 30};
      s.passPeriodDays = periods[pick(0, 7)];
      s.overPracticePeriodDays = periods[pick(0, 7)];
    }
    state_->catalogue.standards[9].passPeriodDays = Value();
    std::vector<ResultRecord> records;
    const int count = round == 5 ? 20000 : pick(1, 4000);
    for (int i = 0; i < count; ++i) {
      const int level = pick(0, 20) == 0 ? 35 : pick(1, 9);
      const int32_t seconds = pick(0, 2) == 0 ? times[pick(0, 19)] : pick(0, 700);
      records.push_back(Rec(today - pick(-1, 12), pick(1, 40), level, seconds));
    }
    Write(records);
    Rebuild();

    // The tables by the rules, entry by entry.
    LevelPupilTable<CellFigures> want;
    for (const ResultRecord& r : records) {
      CellFigures& c = want(r.level, r.pupilNumber);
      const LevelStandard& s = state_->catalogue.standards[static_cast<size_t>(r.level)];
      const int16_t run = r.seconds < 6000 ? 1 : 0;
      const int32_t points = RunPoints(state_->catalogue, r.level, r.seconds);
      const int32_t digits = TimeDigits(r.seconds);
      const double pass = s.passPeriodDays.Number();
      const double practice = s.overPracticePeriodDays.Number();
      c.totalRuns = static_cast<int16_t>(c.totalRuns + run);
      c.totalPoints = SaturatingAdd(c.totalPoints, points);
      c.totalTimeSum = SaturatingAdd(c.totalTimeSum, digits);
      // A run dated after today (a clock that was ahead) lies in no period.
      if (pass > 0 && r.runDate > today - pass && r.runDate <= today) {
        c.recentRuns = static_cast<int16_t>(c.recentRuns + run);
        c.recentPoints = SaturatingAdd(c.recentPoints, points);
      }
      if (practice > 0 && r.runDate > today - practice && r.runDate <= today) {
        c.overPracticeWindowRuns = static_cast<int16_t>(c.overPracticeWindowRuns + run);
        c.overPracticeWindowPoints = SaturatingAdd(c.overPracticeWindowPoints, points);
      }
      if (r.runDate == today) {
        c.todayRuns += static_cast<float>(run);
        c.todayTimeSum += static_cast<float>(digits);
        c.todayPoints = SaturatingAdd(c.todayPoints, points);
      }
    }
    const StatisticsTables& got = state_->stats;
    for (int level = 0; level < kLevelSlots; ++level) {
      for (int pupil = 0; pupil < kPupilSlots; ++pupil) {
        const std::string where = "round " + std::to_string(round) + ", level " +
                                  std::to_string(level) + ", pupil " + std::to_string(pupil);
        const CellFigures& g = got.Cell(level, pupil);
        const CellFigures& w = want(level, pupil);
        ASSERT_EQ(g.totalRuns, w.totalRuns) << where;
        ASSERT_EQ(g.recentRuns, w.recentRuns) << where;
        ASSERT_EQ(g.overPracticeWindowRuns, w.overPracticeWindowRuns) << where;
        ASSERT_EQ(g.todayRuns, w.todayRuns) << where;
        ASSERT_EQ(g.totalPoints, w.totalPoints) << where;
        ASSERT_EQ(g.recentPoints, w.recentPoints) << where;
        ASSERT_EQ(g.overPracticeWindowPoints, w.overPracticeWindowPoints) << where;
        ASSERT_EQ(g.todayPoints, w.todayPoints) << where;
        ASSERT_EQ(g.totalTimeSum, w.totalTimeSum) << where;
        ASSERT_EQ(g.todayTimeSum, w.todayTimeSum) << where;
        if (w.totalRuns >= 1) {
          ASSERT_EQ(g.totalAverageTime,
                    std::floor(static_cast<double>(w.totalTimeSum) / w.totalRuns + 0.5))
              << where;
        }
        if (w.todayRuns >= 1) {
          ASSERT_EQ(
              g.todayAverageTime,
              static_cast<float>(std::floor(
                  static_cast<double>(w.todayTimeSum) / static_cast<double>(w.todayRuns) + 0.5)))
              << where;
        }
      }
    }
  }
}

TEST_F(RecordsFixture, PeriodsCountWholeDaysBackFromToday) {
  const double today = Today();
  // Pass period 7 days, over-practice period 3 days on level 1; level 2 has an empty and a 0
  // period, level 3 a negative and a 0 one given as text.
  state_->catalogue.standards[2] = state_->catalogue.standards[1];
  state_->catalogue.standards[2].passPeriodDays = Value();
  state_->catalogue.standards[2].overPracticePeriodDays = 0;
  state_->catalogue.standards[3] = state_->catalogue.standards[1];
  state_->catalogue.standards[3].passPeriodDays = -2;
  state_->catalogue.standards[3].overPracticePeriodDays = Value::FromField("0");
  struct Case {
    int daysAgo;
    bool inPass;
    bool inPractice;
  };
  // A record dated after today (a clock once set ahead) lies in no period: ten of them dated a
  // year ahead would otherwise keep a level's start button shut until that date.
  const Case cases[] = {{-365, false, false}, {-1, false, false}, {0, true, true},
                        {2, true, true},      {3, true, false},   {6, true, false},
                        {7, false, false},    {30, false, false}};
  for (const Case& c : cases) {
    // A late time of day must not move a run into another day.
    ResultRecord r = Rec(today - c.daysAgo, 9, 1, 30);
    r.runTime = 0.99;
    ResultRecord r2 = r;
    r2.level = 2;
    ResultRecord r3 = r;
    r3.level = 3;
    Write({r, r2, r3, Rec(today - c.daysAgo, 9, 1, kTimeOutSeconds)});
    Rebuild();
    const int32_t points = RunPoints(state_->catalogue, 1, 30);
    EXPECT_EQ(state_->stats.Cell(1, 9).recentRuns, c.inPass ? 1 : 0) << c.daysAgo;
    EXPECT_EQ(state_->stats.Cell(1, 9).recentPoints, c.inPass ? points : 0) << c.daysAgo;
    EXPECT_EQ(state_->stats.Cell(1, 9).overPracticeWindowRuns, c.inPractice ? 1 : 0) << c.daysAgo;
    EXPECT_EQ(state_->stats.Cell(1, 9).overPracticeWindowPoints, c.inPractice ? points : 0)
        << c.daysAgo;
    EXPECT_EQ(state_->stats.Cell(2, 9).recentRuns, 0) << "an empty period covers nothing";
    EXPECT_EQ(state_->stats.Cell(2, 9).recentPoints, 0) << c.daysAgo;
    EXPECT_EQ(state_->stats.Cell(2, 9).overPracticeWindowRuns, 0) << "a 0 period covers nothing";
    EXPECT_EQ(state_->stats.Cell(2, 9).overPracticeWindowPoints, 0) << c.daysAgo;
    EXPECT_EQ(state_->stats.Cell(3, 9).recentRuns, 0) << "a negative period covers nothing";
    EXPECT_EQ(state_->stats.Cell(3, 9).overPracticeWindowRuns, 0) << c.daysAgo;
    EXPECT_EQ(state_->stats.Cell(3, 9).totalRuns, 1);
    EXPECT_EQ(state_->stats.Cell(1, 9).totalRuns, 1);
  }
}

TEST_F(RecordsFixture, ScanOfMissingFileCreatesItAndResetsBestTimes) {
  state_->stats.bestTime(4, 17) = 12;
  state_->stats.resultEntryCount = 5;
  EXPECT_TRUE(Scan().empty());
  EXPECT_TRUE(fs::exists(testing::NativePath(ResultsFilePath(state_->installation))));
  EXPECT_EQ(state_->stats.resultEntryCount, 0);
  for (int level : {1, 4, 35}) {
    for (int pupil : {1, 17, 5000}) EXPECT_EQ(state_->stats.bestTime(level, pupil), kNoBestTime);
    EXPECT_EQ(state_->stats.bestTimeAll[static_cast<size_t>(level)], kNoBestTime);
  }
}

TEST_F(RecordsFixture, ScanKeepsEntriesDiscardsInvalidOnesAndTracksBestTimes) {
  const double today = Today();
  // Level 0 and pupil 0 are not reset by the scan; give them a value a record can lower.
  state_->stats.bestTime(2, 0) = kNoBestTime;
  state_->stats.bestTime(0, 4) = kNoBestTime;
  Write({Rec(today, 3, 2, 40), Rec(today, 3, 2, 35), Rec(today, 3, 2, 35),
         Rec(today, 0, 2, 20),                // pupil 0: not kept, lowers bestTime(2, 0)
         Rec(today, 4, 0, 10),                // level 0: not kept, lowers bestTime(0, 4)
         Rec(-3, 5, 2, 25),                   // negative date: not kept, lowers bestTime(2, 5)
         Rec(today, 1200, 2, 9),              // above pupil 1000: own best only
         Rec(today, 7, 3, kTimeOutSeconds)},  // a time-out never lowers a best time
        "partial tail");
  EXPECT_TRUE(Scan().empty());
  ASSERT_EQ(state_->stats.resultEntryCount, 5);
  EXPECT_EQ(state_->stats.resultEntries[1].seconds, 40);
  EXPECT_EQ(state_->stats.resultEntries[4].pupilNumber, 1200);
  EXPECT_EQ(state_->stats.resultEntries[5].seconds, kTimeOutSeconds);
  EXPECT_DOUBLE_EQ(state_->stats.resultEntries[1].runTime, 0.4);
  EXPECT_EQ(state_->stats.bestTime(2, 3), 35);
  EXPECT_EQ(state_->stats.bestTime(2, 0), 20);
  EXPECT_EQ(state_->stats.bestTime(0, 4), 10);
  EXPECT_EQ(state_->stats.bestTime(2, 5), 25);
  EXPECT_EQ(state_->stats.bestTime(2, 1200), 9);
  EXPECT_EQ(state_->stats.bestTime(3, 7), kNoBestTime);
  EXPECT_EQ(state_->stats.bestTimeAll[2], 25);  // pupil 5's discarded record counts, pupil 1200 not
  EXPECT_EQ(state_->stats.bestTimeAll[3], kNoBestTime);
}

TEST_F(RecordsFixture, RecordsOutsideTheTablesAreSkippedAndReportedOnce) {
  const double today = Today();
  Write({Rec(today, 3, 1, 40), Rec(MakeDate(2026, 12, 9), 6000, 1, 30), Rec(today, 3, 40, 20),
         Rec(today, -2, 1, 10), Rec(today, 3, -1, 10), Rec(today, 4, 1, 50)});
  const std::vector<std::string> told = Scan();
  EXPECT_EQ(state_->stats.resultEntryCount, 2);
  EXPECT_EQ(state_->stats.resultEntries[2].pupilNumber, 4);
  EXPECT_EQ(state_->stats.bestTime(1, 3), 40);
  ASSERT_EQ(told.size(), 1U);
  // One plain sentence (which record, why, where to look), then the diagnostic text.
  EXPECT_EQ(told[0],
            "注意|成績ファイルの記録番号 2 は番号またはレベルが範囲外のため、集計から除きました。"
            "詳しくは numora-data check で確かめてください。\n\n"
            "成績ランダムファイル表示89インデックスが有効範囲にありません。9/date2026/12/09"
            "/i=2/time=09:36:00/name=/Bangou=6000/level=1/time=30line8");
  EXPECT_TRUE(state_->scanWarnings.unplaceableRecordTold);
  EXPECT_FALSE(state_->scanWarnings.damagedRecordTold);
  EXPECT_TRUE(Rebuild().empty()) << "told once per program run";
  EXPECT_EQ(state_->stats.Cell(1, 3).totalRuns, 1);
}

TEST_F(RecordsFixture, LeftOverSafetyCopyIsReportedOnceAndKept) {
  Write({Rec(Today(), 3, 1, 40)});
  std::ofstream(testing::NativePath(ResultsSafetyCopyPath(state_->installation))) << "copy";
  const std::vector<std::string> told = Rebuild();
  EXPECT_TRUE(Rebuild().empty()) << "told once per program run";
  ASSERT_EQ(told.size(), 1U);
  EXPECT_EQ(told[0], "注意|" + DetectInterruptedDelete(state_->installation));
  EXPECT_TRUE(fs::exists(testing::NativePath(ResultsSafetyCopyPath(state_->installation))))
      << "never discarded";
  EXPECT_EQ(state_->stats.Cell(1, 3).totalRuns, 1);
}

TEST_F(RecordsFixture, ScanReadsOnlyTheNewest20000Records) {
  std::vector<ResultRecord> records;
  const double today = Today();
  for (int i = 1; i <= 20005; ++i) records.push_back(Rec(today, 1 + i % 4000, 1, 100 + i % 50));
  records[2].seconds = 5;  // record 3: outside the window, does not count
  records[2].pupilNumber = 4500;
  records[20004].seconds = 6;  // the newest record always counts
  Write(records);
  EXPECT_TRUE(Scan().empty());
  EXPECT_EQ(state_->stats.resultEntryCount, 20000);
  EXPECT_EQ(state_->stats.resultEntries[1].pupilNumber, 1 + 6 % 4000);
  EXPECT_EQ(state_->stats.resultEntries[20000].seconds, 6);
  EXPECT_EQ(state_->stats.bestTime(1, 4500), kNoBestTime)
      << "record 3 (5 s) lies outside the window";
  EXPECT_EQ(state_->stats.bestTimeAll[1], 6);
}

// The scan hands the kept entries over in pieces, in order, each once: records left out (here
// every seventh, level 40) are in no piece, and the pieces end with the last entry kept.
TEST_F(RecordsFixture, ScanHandsOverEveryKeptEntryOnceInOrder) {
  std::vector<ResultRecord> records;
  for (int i = 0; i < 3000; ++i)
    records.push_back(Rec(Today(), 1 + i % 900, i % 7 == 0 ? 40 : 2, 50));
  Write(records);
  std::vector<std::pair<int32_t, int32_t>> pieces;
  ASSERT_TRUE(ScanResults(state_->installation, state_->stats, state_->scanWarnings, fake_.services,
                          [&](int32_t first, int32_t last) { pieces.emplace_back(first, last); }));
  ASSERT_EQ(state_->stats.resultEntryCount, 3000 - 429);
  ASSERT_GT(pieces.size(), 1U);
  int32_t next = 1;
  for (const auto& [first, last] : pieces) {
    EXPECT_EQ(first, next);
    EXPECT_GE(last, first);
    next = last + 1;
  }
  EXPECT_EQ(next, state_->stats.resultEntryCount + 1);
}

TEST_F(RecordsFixture, RecordRunSetsFlagsAndAppendsOneRecord) {
  const double today = Today();
  Write({Rec(today - 1, 8, 1, 40), Rec(today - 1, 8, 1, 42), Rec(today, 2, 1, 31)});
  Rebuild();
  state_->installation.schoolCode = "12345";

  // Two runs with 8 + 7 points: clearCount 2 met, clearPoints 20 not.
  RunRecording done = RecordRun(*state_, fake_.services, FinishedRun{8, 1, 38, false});
  EXPECT_TRUE(done.stored);
  EXPECT_FALSE(done.clearedBefore);
  EXPECT_TRUE(done.newPersonalBest);
  EXPECT_FALSE(done.newLevelBest);  // pupil 2 holds 31

  state_->catalogue.standards[1].clearPoints = 10;
  fake_.clock.Advance(120);
  done = RecordRun(*state_, fake_.services, FinishedRun{8, 1, 20, false});
  EXPECT_TRUE(done.clearedBefore);  // from the tables as last rebuilt
  EXPECT_TRUE(done.newPersonalBest);
  EXPECT_TRUE(done.newLevelBest);
  // Recording leaves the tables as the scan built them; the next rebuild reads the new records.
  EXPECT_EQ(state_->stats.Cell(1, 8).totalRuns, 2);
  EXPECT_EQ(state_->stats.bestTime(1, 8), 40);
  EXPECT_EQ(state_->stats.bestTimeAll[1], 31);

  const Result<std::vector<ResultRecord>> read =
      ReadAllResultRecords(state_->installation, fake_.services);
  ASSERT_TRUE(testing::Succeeded(read));
  const std::vector<ResultRecord>& all = read.value();
  ASSERT_EQ(all.size(), 5U);
  EXPECT_EQ(all[4].seconds, 20);
  EXPECT_EQ(all[4].pupilNumber, 8);
  EXPECT_EQ(all[4].level, 1);
  EXPECT_DOUBLE_EQ(all[4].runDate, today);
  EXPECT_NEAR(all[4].runTime * 86400, 9 * 3600 + 120, 0.01);
  EXPECT_EQ(std::string(all[4].schoolCode.data(), 5), "12345");

  // A first run on a level is always a personal best; a time-out never is.
  EXPECT_FALSE(
      RecordRun(*state_, fake_.services, FinishedRun{8, 1, kTimeOutSeconds, true}).newPersonalBest);
  EXPECT_TRUE(RecordRun(*state_, fake_.services, FinishedRun{9, 1, 500, false}).newPersonalBest);
  Rebuild();
  EXPECT_EQ(state_->stats.resultEntryCount, 7);
  EXPECT_EQ(state_->stats.bestTime(1, 8), 20);
  EXPECT_EQ(state_->stats.bestTimeAll[1], 20);
}

// Runs recorded together are appended in one go, in order, and each run's best times count the
// runs before it in the batch; a held file holds up every run of the batch.
TEST_F(RecordsFixture, RunsRecordedTogetherJudgeBestsInOrder) {
  Write({Rec(Today(), 8, 1, 40), Rec(Today(), 2, 1, 31)});
  Rebuild();
  const std::vector<RunRecording> done = RecordRuns(
      state_->installation, state_->catalogue, state_->stats, fake_.services,
      {FinishedRun{8, 1, 35, false}, FinishedRun{8, 1, 36, false}, FinishedRun{9, 1, 30, false},
       FinishedRun{8, 1, 29, false}, FinishedRun{9, 1, kTimeOutSeconds, true}});
  struct Expected {
    bool personal;
    bool level;
  };
  const std::vector<Expected> expected = {
      {true, false}, {false, false}, {true, true}, {true, true}, {false, false}};
  ASSERT_EQ(done.size(), expected.size());
  for (std::size_t i = 0; i < done.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(done[i].stored);
    EXPECT_EQ(done[i].newPersonalBest, expected[i].personal);
    EXPECT_EQ(done[i].newLevelBest, expected[i].level);
  }
  const Result<std::vector<ResultRecord>> read =
      ReadAllResultRecords(state_->installation, fake_.services);
  ASSERT_TRUE(testing::Succeeded(read));
  ASSERT_EQ(read.value().size(), 7U);
  EXPECT_EQ(read.value()[5].seconds, 29);
  EXPECT_EQ(read.value()[6].seconds, kTimeOutSeconds);

  DecliningWait declining;
  Services window{fake_.clock, fake_.random, fake_.sound, declining};
  ResultsFile other;
  ASSERT_TRUE(OpenResultsFile(state_->installation, other).ok());
  ASSERT_TRUE(other.TryLock().ok());
  const std::vector<RunRecording> held =
      RecordRuns(state_->installation, state_->catalogue, state_->stats, window,
                 {FinishedRun{8, 1, 20, false}, FinishedRun{9, 1, 21, false}});
  other.Unlock();
  for (const RunRecording& r : held) {
    EXPECT_FALSE(r.stored);
    EXPECT_TRUE(r.heldUp);
    EXPECT_FALSE(r.newPersonalBest);
  }
}

// Where waits decline (a window's thread), a results file that another program copy holds comes
// back as a conflict at once, for the window to try again later: the rebuild fails with a
// kConflict, the recording says it was held up, and both succeed once the file is free.
TEST_F(RecordsFixture, AHeldFileComesBackAsAConflictWhereWaitsDecline) {
  Write({Rec(Today(), 8, 1, 40)});
  DecliningWait declining;
  Services window{fake_.clock, fake_.random, fake_.sound, declining};
  const std::string path = ResultsFilePath(state_->installation);

  // Another copy replacing the file the slow way: it stands aside under its replacing name (told
  // already, so the scan leaves it to that copy).
  state_->scanWarnings.interruptedDeleteTold = true;
  fs::rename(testing::NativePath(path), testing::NativePath(ReplacingNameOf(path)));
  const Result<Notices> held = RebuildStatistics(*state_, window);
  ASSERT_TRUE(FailedWith(held, FailureKind::kConflict));
  EXPECT_EQ(declining.asked, std::vector<double>{kScanRetry.firstDelaySeconds});
  fs::rename(testing::NativePath(ReplacingNameOf(path)), testing::NativePath(path));
  ASSERT_TRUE(RebuildStatistics(*state_, window).ok());
  EXPECT_EQ(state_->stats.Cell(1, 8).totalRuns, 1);

  // Another copy holding the lock while it appends.
  ResultsFile other;
  ASSERT_TRUE(OpenResultsFile(state_->installation, other).ok());
  ASSERT_TRUE(other.TryLock().ok());
  declining.asked.clear();
  const RunRecording waiting = RecordRun(*state_, window, FinishedRun{8, 1, 30, false});
  EXPECT_FALSE(waiting.stored);
  EXPECT_TRUE(waiting.heldUp);
  EXPECT_FALSE(waiting.newPersonalBest);
  EXPECT_EQ(declining.asked, std::vector<double>{kWriterRetry.firstDelaySeconds});
  other.Unlock();
  const RunRecording stored = RecordRun(*state_, window, FinishedRun{8, 1, 30, false});
  EXPECT_TRUE(stored.stored);
  EXPECT_FALSE(stored.heldUp);
  EXPECT_TRUE(stored.newPersonalBest);
  EXPECT_EQ(fake_.host.waited, 0) << "nothing waited";
}

TEST_F(RecordsFixture, RunThatCannotBeStoredIsShownWithPupilLevelAndTime) {
  state_->installation.dataFolder = (folder_ / "missing").string() + "/";
  state_->catalogue.standards[2].targetTime = 60;
  const RunRecording done =
      RecordRun(*state_, fake_.services, FinishedRun{7, 2, kTimeOutSeconds, true});
  EXPECT_FALSE(done.stored);
  EXPECT_TRUE(fake_.host.messages.empty()) << "the window shows the failure";
  const std::string& m = done.failure;
  EXPECT_EQ(m.rfind("成績を記録できませんでした。\n", 0), 0U) << m;
  EXPECT_NE(m.find("番号 7"), std::string::npos) << m;
  EXPECT_NE(m.find("ﾚﾍﾞﾙ2"), std::string::npos) << m;
  EXPECT_NE(m.find("時間切れ"), std::string::npos) << m;

  // A faster run that is not in the file beats no best time, here or in the tables.
  state_->stats.bestTime(2, 7) = kNoBestTime;
  state_->stats.bestTimeAll[2] = kNoBestTime;
  const RunRecording fast = RecordRun(*state_, fake_.services, FinishedRun{7, 2, 12, false});
  EXPECT_FALSE(fast.stored);
  EXPECT_FALSE(fast.newPersonalBest);
  EXPECT_FALSE(fast.newLevelBest);
  EXPECT_EQ(state_->stats.bestTime(2, 7), kNoBestTime);
  EXPECT_EQ(state_->stats.bestTimeAll[2], kNoBestTime);
}

TEST_F(RecordsFixture, DamagedRecordsAreLeftOutOfEveryFigureAndToldOnce) {
  const double today = Today();
  ResultRecord badTime = Rec(today, 3, 1, 5);
  badTime.runTime = 1.5;
  Write({Rec(today, 3, 1, 40), Rec(std::nan(""), 3, 1, 5), Rec(1e300, 3, 1, 5),
         Rec(MakeDate(1899, 12, 31), 3, 1, 5), badTime, Rec(today, 3, 1, -4),
         Rec(today, 3, 1, 100000), Rec(today, 3, 1, 45)});
  const std::vector<std::string> told = Rebuild();
  EXPECT_EQ(state_->stats.resultEntryCount, 2);
  EXPECT_EQ(state_->stats.bestTime(1, 3), 40) << "no damaged record lowers a best time";
  EXPECT_EQ(state_->stats.Cell(1, 3).totalRuns, 2);
  ASSERT_EQ(told.size(), 1U);
  EXPECT_EQ(told[0],
            "注意|成績ファイルの記録番号 2 は壊れているため（日付が数ではありません）、集計から除き"
            "ました。詳しくは numora-data check で確かめてください。");
  EXPECT_TRUE(Rebuild().empty()) << "told once per program run";
}

TEST_F(RecordsFixture, AbsurdStandardsSaturateInsteadOfWrappingRound) {
  LevelStandard& one = state_->catalogue.standards[1];
  struct Case {
    float multiplier;
    int32_t target;
    int32_t points;
  } cases[] = {
      {1e9F, 60, INT32_MAX},
      {-1e9F, 60, INT32_MIN},
      {std::numeric_limits<float>::infinity(), 60, INT32_MAX},
      {std::numeric_limits<float>::quiet_NaN(), 60, 0},
      {1, INT32_MAX, 54},
  };
  for (const Case& c : cases) {
    one.pointMultiplier = c.multiplier;
    one.targetTime = c.target;
    EXPECT_EQ(RunPoints(state_->catalogue, 1, 30), c.points) << c.multiplier;
  }
  // Sums of saturated points stop at the largest value instead of turning negative.
  one.pointMultiplier = 1e9F;
  one.targetTime = 60;
  Write({Rec(Today(), 3, 1, 30), Rec(Today(), 3, 1, 31), Rec(Today(), 3, 1, 32)});
  Rebuild();
  EXPECT_EQ(state_->stats.Cell(1, 3).totalPoints, INT32_MAX);
  EXPECT_EQ(state_->stats.Cell(1, 3).todayPoints, INT32_MAX);
  EXPECT_EQ(state_->stats.Cell(1, 3).recentPoints, INT32_MAX);
}

#ifndef _WIN32
// Named pipes (FIFOs) in a folder exist on POSIX systems only.
TEST_F(RecordsFixture, PipeInPlaceOfTheResultsFileEndsTheScanAtOnceWithAPlainSentence) {
  ASSERT_EQ(::mkfifo(ResultsFilePath(state_->installation).c_str(), 0600), 0);
  const Result<Notices> rebuilt = RebuildStatistics(*state_, fake_.services);
  EXPECT_EQ(fake_.host.waited, 0) << "nothing to wait for";
  ASSERT_FALSE(rebuilt.ok());
  EXPECT_EQ(rebuilt.failure().message.rfind(
                "成績ファイル「成績累積データ.dat」を読めないため、プログラムを終了します（"
                "ファイルではありません",
                0),
            0U)
      << rebuilt.failure().message;
  EXPECT_TRUE(fake_.host.messages.empty()) << "the window or the command shows it";
}
#endif

TEST_F(RecordsFixture, ErrorsThatWaitingCannotMendAreReportedWithoutWaiting) {
  // A missing folder and a folder in place of the file: no retry, a plain reason and the path.
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
#ifdef _WIN32
      {(folder_ / "missing" / "成績累積データ.dat").string(), "フォルダが見つかりません"},
      {folder_.string(), "ファイルではありません"},
#else
      {(folder_ / "missing" / "成績累積データ.dat").string(),
       "ファイルまたはフォルダが見つかりません"},
      {folder_.string(), "フォルダです"},
#endif
  };
  for (const Case& c : cases) {
    FakeServices fake;
    const std::string error =
        testing::FailureText(AppendRecordToFile(c.path, fake.services, Rec(Today(), 3, 1, 40)));
    EXPECT_FALSE(error.empty()) << c.path;
    EXPECT_EQ(fake.host.waited, 0) << c.path;
    EXPECT_NE(error.find(std::string("に書き込めません（") + c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("確かめてください"), std::string::npos) << error;
    EXPECT_EQ(error.find("他のコンピュータ"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace numora
