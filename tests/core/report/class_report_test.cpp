// The teacher's view of the class over a term made up here: pupils who never played, practised
// only long ago, are stuck, improved, cleared the goal; a teacher; a run after the period.

#include "core/report/class_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/hub/hub_test_support.h"
#include "core/platform/dates.h"
#include "core/records/result_record.h"
#include "core/records/results_store.h"
#include "core/records/sentinels.h"
#include "core/report/report_reading.h"
#include "core/roster/roster.h"
#include "support/fakes.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

using testing::AddPupil;
using testing::MakeHubState;

double Day(int month, int day) {
  return MakeDate(2026, month, day);
}

// A request for a filter and a period, every other member as a request starts.
ReportRequest RequestFor(const std::string& filter, const ReportPeriod& period,
                         bool keepRuns = false) {
  ReportRequest request;
  request.filterText = filter;
  request.period = period;
  request.keepRuns = keepRuns;
  return request;
}

ResultEntry Played(double day, int pupil, int level, int seconds, int hour = 10) {
  return testing::Record(day, hour, 0, pupil, level, seconds);
}

// The term: roster order 5, 3, 1, 2, 4, 6, 7, 8. Standards of MakeHubState: target 30 × level,
// 100 points in 3 runs within 7 days clears; a run of 10 s on level 1 earns 28 points, on level 4
// 64.
class TermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddPupil(s, 5, "今井", 3);      // never played
    AddPupil(s, 3, "上田", 3);      // practised only long ago
    AddPupil(s, 1, "青木", 3);      // stuck on level 1
    AddPupil(s, 2, "伊藤", 3);      // cleared level 1, improved on level 2
    AddPupil(s, 4, "江藤", 3);      // cleared the goal
    AddPupil(s, 6, "小野", 4);      // another grade
    AddPupil(s, 7, "加藤", 3);      // only a run after the period
    AddPupil(s, 8, "田中先生", 0);  // a teacher
    s.roster.grades[5] = s.roster.grades[3] = s.roster.grades[1] = s.roster.grades[2] = "小３";
    s.roster.grades[4] = s.roster.grades[7] = "小３";
    s.roster.grades[6] = "小４";

    add(Played(Day(10, 1), 3, 1, 30));
    add(Played(Day(10, 2), 3, 1, 28));
    for (int i = 0; i < 12; ++i) {
      add(Played(Day(12, 7 + i % 3), 1, 1, 50, 9 + i % 8));
    }
    add(Played(Day(12, 9), 1, 1, kTimeOutSeconds));
    for (int i = 0; i < 4; ++i) {
      add(Played(Day(11, 20), 2, 1, 10));
    }
    add(Played(Day(11, 21), 2, 2, 80));
    add(Played(Day(12, 8), 2, 2, 70));
    add(Played(Day(12, 10), 2, 2, 55));
    for (int level = 1; level <= 3; ++level) {
      for (int i = 0; i < 3; ++i) {
        add(Played(Day(11, 1), 4, level, 10));
      }
    }
    for (int i = 0; i < 3; ++i) {
      add(Played(Day(12, 12), 4, 4, 10));
    }
    add(Played(Day(12, 13), 6, 1, 40));
    add(Played(Day(12, 14), 7, 1, 40));
    add(Played(Day(12, 10), 8, 1, 20));
  }
  void add(const ResultEntry& e) { entries.push_back(e); }

  ClassReport Report(const std::string& filter, ReportPeriod period, bool keepRuns = false) const {
    ReportGatherer gatherer(s.catalogue, s.roster, RequestFor(filter, period, keepRuns));
    for (const ResultEntry& e : entries) {
      gatherer.Add(e);
    }
    return gatherer.Finish();
  }

  std::unique_ptr<AppState> state = MakeHubState();
  AppState& s = *state;
  std::vector<ResultEntry> entries;
  const ReportPeriod term = DefaultReportPeriod(Day(12, 13) + 0.6);
};

std::vector<std::array<std::string, 11>> CellsOf(const ClassReport& report) {
  std::vector<std::array<std::string, 11>> cells;
  for (const OverviewLine& line : report.lines) {
    cells.push_back(line.Cells());
  }
  return cells;
}

TEST_F(TermTest, OneLinePerPupilInRosterOrderWithTheMarks) {
  EXPECT_EQ(PeriodText(term), "2026-12-07〜2026-12-13");
  const ClassReport report = Report(kAllGrades, term);
  const std::vector<std::array<std::string, 11>> want = {
      {"5", "今井", "小３", "0", "0", "0", "", "", "1", "", "練習なし"},
      {"3", "上田", "小３", "0", "0", "0", "2026-10-02", "", "1", "28", "練習なし"},
      {"1", "青木", "小３", "13", "1", "3", "2026-12-09", "", "1", "50", "つまずき"},
      {"2", "伊藤", "小３", "2", "0", "2", "2026-12-10", "1", "2", "55", "のびた"},
      {"4", "江藤", "小３", "3", "0", "1", "2026-12-12", "4", "ゴール", "10", ""},
      {"6", "小野", "小４", "1", "0", "1", "2026-12-13", "", "1", "40", ""},
      // The run of 14 December lies after the period: nothing of it counts.
      {"7", "加藤", "小３", "0", "0", "0", "", "", "1", "", "練習なし"},
  };
  EXPECT_EQ(CellsOf(report), want);
}

TEST_F(TermTest, TheMarksFollowThePeriodsEnd) {
  // Early October: 上田 practised then, 28 s after 30 s; the others had not started.
  const ClassReport october =
      Report(kAllGrades, {static_cast<int32_t>(Day(9, 27)), static_cast<int32_t>(Day(10, 3))});
  EXPECT_EQ(october.lines[1].Cells()[3], "2");
  EXPECT_EQ(october.lines[1].Marks(), "のびた");
  EXPECT_EQ(october.lines[0].Marks(), "練習なし");
  EXPECT_EQ(october.lines[1].currentBest, 28);
  // A long period: 青木's runs make him stuck, and his marks join with "・" when he also ran no
  // run in the last seven days of the period.
  const ClassReport longer =
      Report(kAllGrades, {static_cast<int32_t>(Day(12, 1)), static_cast<int32_t>(Day(12, 20))});
  EXPECT_EQ(longer.lines[2].Marks(), "練習なし・つまずき");
  EXPECT_EQ(longer.lines[6].Cells()[3], "1");  // 加藤's run of 14 December is inside now
}

TEST_F(TermTest, GradeFilterAndTeachersChooseThePupils) {
  const struct {
    const char* filter;
    std::vector<int> pupils;
  } cases[] = {
      {"全学年", {5, 3, 1, 2, 4, 6, 7}},
      {"小４", {6}},
      {"小学生全体", {5, 3, 1, 2, 4, 6, 7}},
      {"中１", {}},
      {"高１", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReportPupils(s.roster, c.filter), c.pupils) << c.filter;
    const ClassReport report = Report(c.filter, term);
    ASSERT_EQ(report.lines.size(), c.pupils.size()) << c.filter;
  }
}

TEST_F(TermTest, TheClearRuleMustBeMetWithinOnePassPeriod) {
  // Pupil 6: four runs of 10 s (112 points) on level 1, two and two. Ten days apart no seven-day
  // window holds 100 points; six days apart one does.
  for (int gap : {10, 6}) {
    entries.clear();
    for (int i = 0; i < 2; ++i) {
      add(Played(Day(11, 1), 6, 1, 10));
      add(Played(Day(11, 1) + gap, 6, 1, 10));
    }
    const ClassReport report = Report("小４", term);
    EXPECT_EQ(report.lines[0].clearedLevel, gap == 6 ? 1 : 0) << gap;
  }
}

// A cell keeps a day's runs and points in small tallies; a day of more runs, or of more points
// than 32 bits hold, still counts every run and point of the pass period, and leaves it whole.
TEST_F(TermTest, ADayOfManyRunsOrHugePointsCountsThemAll) {
  struct Case {
    int first;  // runs of 10 s on the first day, then one run three days later
    int later;  // runs `gap` days after the first day
    int laterSeconds;
    int gap;
    float multiplier;
    int16_t clearCount;
    int cleared;
  };
  const Case cases[] = {
      // 421 runs within seven days; seven days later only the 121 of the later days count.
      {300, 120, 10, 6, 1.5F, 350, 1},
      {300, 120, 10, 7, 1.5F, 350, 0},
      // Two runs of −2147483648 points each on the first day keep the window below 0 points
      // until they leave it; the runs of 400 s earn none.
      {2, 1, 400, 6, -1e9F, 1, 0},
      {2, 1, 400, 7, -1e9F, 1, 1},
  };
  for (const Case& c : cases) {
    LevelStandard& standard = s.catalogue.standards[1];
    standard.pointMultiplier = c.multiplier;
    standard.clearCount = c.clearCount;
    standard.clearPoints = 0;
    entries.clear();
    for (int i = 0; i < c.first; ++i) {
      add(Played(Day(11, 1), 6, 1, 10));
    }
    add(Played(Day(11, 1) + 3, 6, 1, c.laterSeconds));
    for (int i = 0; i < c.later; ++i) {
      add(Played(Day(11, 1) + c.gap, 6, 1, c.laterSeconds));
    }
    const ClassReport report = Report("小４", term);
    EXPECT_EQ(report.lines[0].clearedLevel, c.cleared) << c.first << " runs, " << c.gap << " days";
  }
}

TEST_F(TermTest, SummaryHasALinePerLevelRunInThePeriod) {
  const ClassReport report = Report(kAllGrades, term);
  std::vector<std::array<std::string, 11>> got;
  for (const SummaryLine& line : report.summary) {
    got.push_back(line.Cells());
  }
  const std::vector<std::array<std::string, 11>> want = {
      {"5", "今井", "小３", "", "0", "0", "", "", "", "", ""},
      {"3", "上田", "小３", "", "0", "0", "", "", "", "", ""},
      {"1", "青木", "小３", "1", "13", "1", "50", "50", "", "2026-12-07", "2026-12-09"},
      {"2", "伊藤", "小３", "2", "2", "0", "55", "62", "", "2026-12-08", "2026-12-10"},
      {"4", "江藤", "小３", "4", "3", "0", "10", "10", "○", "2026-12-12", "2026-12-12"},
      {"6", "小野", "小４", "1", "1", "0", "40", "40", "", "2026-12-13", "2026-12-13"},
      {"7", "加藤", "小３", "", "0", "0", "", "", "", "", ""},
  };
  EXPECT_EQ(got, want);
}

TEST_F(TermTest, CsvFilesAreUtf8WithABomAndCrLf) {
  s.roster.names[5] = "今井, \"はな\"" + std::string(8, ' ');
  const ClassReport report = Report("小学生全体", term);
  const std::string csv = OverviewCsv(report);
  EXPECT_EQ(
      csv.rfind("\xEF\xBB\xBF番号,名前,学年,期間の回数,時間切れ,練習日数,最後の練習日,合格した"
                "レベル,今のレベル,今のレベルの最高,印\r\n",
                0),
      0U);
  EXPECT_NE(csv.find("\r\n5,\"今井, \"\"はな\"\"\",小３,0,0,0,,,1,,練習なし\r\n"),
            std::string::npos);
  EXPECT_EQ(csv.find('\n', csv.size() - 2), csv.size() - 1);
  size_t rows = 0;
  for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) {
    ++rows;
  }
  EXPECT_EQ(rows, report.lines.size() + 1);
  EXPECT_EQ(csv.find("\n\n"), std::string::npos);
  const std::string summary = SummaryCsv(report);
  EXPECT_EQ(summary.rfind("\xEF\xBB\xBF番号,名前,学年,レベル,回数,時間切れ,最高,平均,合格,"
                          "最初の日,最後の日\r\n",
                          0),
            0U);
}

class ReportFileTest : public TermTest {
 protected:
  void SetUp() override {
    TermTest::SetUp();
    folder_ = fs::temp_directory_path() / ("numora_report_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    s.installation.dataFolder = folder_.string() + "/";
  }
  void TearDown() override { fs::remove_all(folder_); }
  void writeResults() const {
    std::ofstream out(testing::NativePath(ResultsFilePath(s.installation)), std::ios::binary);
    unsigned char bytes[kResultRecordSize];
    for (const ResultEntry& e : entries) {
      ResultRecord r;
      r.runDate = e.runDate;
      r.runTime = e.runTime;
      r.pupilNumber = e.pupilNumber;
      r.level = e.level;
      r.seconds = e.seconds;
      EncodeResultRecord(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }
  fs::path folder_;
  FakeServices fake;
};

TEST_F(ReportFileTest, OneReadingOfTheFileGivesTheSameReport) {
  writeResults();
  const Result<ClassReport> read = ReadClassReport(s.installation, s.catalogue, s.roster,
                                                   fake.services, RequestFor(kAllGrades, term));
  ASSERT_TRUE(read.ok()) << read.failure().message;
  EXPECT_EQ(CellsOf(read.value()), CellsOf(Report(kAllGrades, term)));
}

TEST_F(ReportFileTest, AMissingFileIsEmptyAndAnUnreadableOneIsNamed) {
  const Result<ClassReport> empty = ReadClassReport(s.installation, s.catalogue, s.roster,
                                                    fake.services, RequestFor(kAllGrades, term));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().lines.size(), 7U);
  EXPECT_EQ(empty.value().lines[2].Marks(), "練習なし");

  fs::create_directory(testing::NativePath(ResultsFilePath(s.installation)));
  const Result<ClassReport> failed = ReadClassReport(s.installation, s.catalogue, s.roster,
                                                     fake.services, RequestFor(kAllGrades, term));
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.failure().message.find("成績累積データ.dat"), std::string::npos);
  EXPECT_NE(failed.failure().message.find(ResultsFilePath(s.installation)), std::string::npos);
}

// A window reads the file a piece per step of its event loop: the progress grows with each piece,
// and the report is the one a reading in one go gives.
TEST_F(ReportFileTest, ReadingInStepsShowsTheProgressAndGivesTheSameReport) {
  writeResults();
  ClassReportReading reading(s.installation, s.catalogue, s.roster, RequestFor(kAllGrades, term),
                             5);
  std::vector<double> fractions;
  for (;;) {
    const Result<ClassReportReading::Step> step = reading.Next();
    ASSERT_TRUE(step.ok()) << step.failure().message;
    fractions.push_back(reading.Fraction());
    if (step.value() == ClassReportReading::Step::kDone) {
      break;
    }
    ASSERT_EQ(step.value(), ClassReportReading::Step::kMore);
    ASSERT_LT(fractions.size(), entries.size() + 2) << "the reading does not end";
  }
  // A step per piece of five records, each further than the one before.
  EXPECT_EQ(fractions.size(), (entries.size() + 4) / 5);
  EXPECT_TRUE(std::adjacent_find(fractions.begin(), fractions.end(), std::greater_equal<>()) ==
              fractions.end());
  EXPECT_GT(fractions.front(), 0.0);
  EXPECT_EQ(fractions.back(), 1.0);
  EXPECT_EQ(CellsOf(reading.Finish()), CellsOf(Report(kAllGrades, term)));
}

// Another program copy deleted records while the file was being read: the reading stops with a
// message naming the file rather than make a report of half the class's runs.
TEST_F(ReportFileTest, AFileShortenedWhileReadIsNamed) {
  writeResults();
  ClassReportReading reading(s.installation, s.catalogue, s.roster, RequestFor(kAllGrades, term),
                             5);
  ASSERT_TRUE(reading.Next().ok());  // opened: the record count is taken
  ASSERT_TRUE(reading.Next().ok());  // the first piece
  fs::resize_file(testing::NativePath(ResultsFilePath(s.installation)), kResultRecordSize * 6);
  Result<ClassReportReading::Step> step = reading.Next();
  while (step.ok() && step.value() == ClassReportReading::Step::kMore) {
    step = reading.Next();
  }
  ASSERT_FALSE(step.ok());
  EXPECT_NE(step.failure().message.find(ResultsFilePath(s.installation)), std::string::npos);
}

// The sheets of a few pupils keep only their runs; the lines still cover the whole class.
TEST_F(TermTest, SheetsOfChosenPupilsKeepOnlyTheirRuns) {
  ReportRequest request = RequestFor(kAllGrades, term, true);
  request.sheetPupils = {2};
  ReportGatherer gatherer(s.catalogue, s.roster, request);
  for (const ResultEntry& e : entries) {
    gatherer.Add(e);
  }
  const ClassReport report = gatherer.Finish();
  EXPECT_EQ(report.lines.size(), 7U);
  ASSERT_TRUE(report.runs.has_value());
  EXPECT_EQ(report.runs->RunsOf(2).size(), 7U);
  EXPECT_TRUE(report.runs->RunsOf(1).empty());
}

}  // namespace
}  // namespace numora
