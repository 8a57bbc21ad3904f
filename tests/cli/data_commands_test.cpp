// The results commands of numora-data, the results check and the demo history, on a demo
// installation written into a temporary folder.

#include "cli/data_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/admin/results_browser.h"
#include "core/app/demo_history.h"
#include "core/app/installation_check.h"
#include "core/installation/demo_installation.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "core/platform/utf8_text.h"
#include "core/records/results_check.h"
#include "core/records/results_file.h"
#include "core/records/results_stream.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"
#include "support/demo_command_test.h"
#include "support/fakes.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class ResultsCommandsTest : public testing::DemoCommandTest {};

// Runs stored on a computer whose clock was ahead: check lists them with pupil, level and date and
// says what to do; the start-up of a computer whose clock is more than a day behind the newest run
// says so once.
TEST_F(ResultsCommandsTest, RunsDatedAheadAreListedByCheckAndToldAtStartUp) {
  const double today = SystemClock().Today();
  const CivilDate ahead = ToCivil(today + 365);
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", ahead.year, ahead.month, ahead.day);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "3", "--level", "2", "--seconds", "40", "--date",
                                     date, "--time", "10:00:00"}),
              0)
        << err_.str();
  }
  EXPECT_EQ(Run(RunCheckCommand, {}), 1);
  const std::string report = out_.str();
  ReadRoster(state_->installation, state_->roster, today);
  EXPECT_NE(report.find("（番号 3「" + TrimSpaces(state_->roster.names[3])), std::string::npos)
      << report;
  EXPECT_NE(
      report.find("・ﾚﾍﾞﾙ2）は " + FormatShortDate(today + 365) + " の日付で、今日より後です"),
      std::string::npos)
      << report;
  EXPECT_NE(report.find("✗ 今日より後の日付の記録が 3 件あります"), std::string::npos) << report;
  EXPECT_NE(report.find("そのパソコンの日付と時刻を直してください"), std::string::npos);

  // This computer's clock against the newest run: a day behind or less says nothing.
  FakeServices fake;
  fake.clock.SetNow(today + 365 - 1);
  EXPECT_EQ(ResultsStartUpNotice(state_->installation, fake.services), "");
  fake.clock.SetNow(today + 10);
  const std::string notice = ResultsStartUpNotice(state_->installation, fake.services);
  EXPECT_NE(notice.find("1日以上遅れています"), std::string::npos) << notice;
  EXPECT_NE(notice.find(FormatShortDate(today + 365)), std::string::npos) << notice;
}

// One record of each kind the check tells apart: valid, outside the tables (pupil 5001) and
// damaged (a negative time).
struct CheckSamples {
  CheckSamples() {
    good.pupilNumber = 3;
    good.level = 1;
    good.runDate = MakeDate(2026, 12, 9);
    good.runTime = 0.5;
    good.seconds = 40;
    outside = good;
    outside.pupilNumber = 5001;
    damaged = good;
    damaged.seconds = -1;
  }
  ResultRecord good;
  ResultRecord outside;
  ResultRecord damaged;
};

TEST_F(ResultsCommandsTest, AppendStoresTheRunAndRefusesBadInput) {
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "12", "--level", "3", "--seconds", "47", "--date",
                                   "2026-12-09", "--time", "10:30:15"}),
            0)
      << err_.str();
  EXPECT_NE(out_.str().find("記録番号 1"), std::string::npos) << out_.str();
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "5000", "--level", "1", "--seconds", "99999"}), 0)
      << err_.str();
  const auto records = Records();
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].pupilNumber, 12);
  EXPECT_EQ(records[0].level, 3);
  EXPECT_EQ(records[0].seconds, 47);
  EXPECT_DOUBLE_EQ(records[0].runDate, MakeDate(2026, 12, 9));
  EXPECT_EQ(FormatTimeOfDay(records[0].runTime), "10:30:15");
  EXPECT_EQ(records[0].schoolCode, MakeTextField(state_->installation.schoolCode));
  EXPECT_EQ(records[1].seconds, kTimeOutSeconds);

  const std::vector<DataCommandArgs> bad = {
      {"--pupil", "0", "--level", "1", "--seconds", "30"},
      {"--pupil", "5001", "--level", "1", "--seconds", "30"},
      {"--pupil", "abc", "--level", "1", "--seconds", "30"},
      {"--pupil", "3", "--level", "36", "--seconds", "30"},
      {"--pupil", "3", "--level", "1", "--seconds", "-1"},
      {"--pupil", "3", "--level", "1", "--seconds", "4.5"},
      {"--pupil", "3", "--level", "1"},
      {"--pupil", "3", "--level", "1", "--seconds", "30", "--date", "2026-02-30"},
      {"--pupil", "3", "--level", "1", "--seconds", "30", "--time", "25:00:00"},
  };
  for (const auto& args : bad) {
    EXPECT_EQ(Run(RunAppendCommand, args), 2) << args[1] << " " << args[3];
    EXPECT_FALSE(err_.str().empty());
  }
  EXPECT_EQ(Records().size(), 2U) << "nothing stored for bad input";
  out_.str("");
  EXPECT_EQ(RunAppendCommand({"--pupil", "3", "--level", "1", "--seconds", "30"}, out_, err_), 2);
}

TEST_F(ResultsCommandsTest, StatsPrintsTheRebuiltTablesInLevelAndPupilOrder) {
  for (auto [pupil, level, seconds, date] :
       std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
           {"7", "2", "47", "2026-12-10"},
           {"7", "2", "48", "2026-12-10"},
           {"7", "2", "99999", "2026-12-10"},
           {"3", "2", "40", "2026-12-01"},
           {"3", "1", "50", "2026-11-01"}}) {
    ASSERT_EQ(Run(RunAppendCommand, {"--pupil", pupil, "--level", level, "--seconds", seconds,
                                     "--date", date, "--time", "09:00:00"}),
              0)
        << err_.str();
  }
  ASSERT_EQ(Run(RunStatsCommand, {"--today", "2026-12-10"}), 0) << err_.str();
  const auto lines = Lines(out_.str());
  ASSERT_EQ(lines.size(), 4U) << out_.str();
  EXPECT_EQ(lines[0],
            "level\tpupil\ttotalRuns\ttotalPoints\ttotalTimeSum\ttotalAverageTime\ttodayRuns\t"
            "todayPoints\ttodayTimeSum\ttodayAverageTime\trecentRuns\trecentPoints\t"
            "overPracticeWindowRuns\toverPracticeWindowPoints\tbestTime\tbestTimeAll");
  EXPECT_EQ(lines[1].rfind("1\t3\t1\t", 0), 0U) << lines[1];
  EXPECT_EQ(lines[2].rfind("2\t3\t1\t", 0), 0U) << lines[2];
  // Pupil 7 on level 2: 2 runs, time sum 47 + 48 + 999, today the same; best 47 of the level 40.
  std::vector<std::string> cells;
  std::stringstream row(lines[3]);
  for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
  ASSERT_EQ(cells.size(), 16U);
  EXPECT_EQ(cells[1], "7");
  EXPECT_EQ(cells[2], "2");
  EXPECT_EQ(cells[4], "1094");
  EXPECT_EQ(cells[5], "547");
  EXPECT_EQ(cells[6], "2");
  EXPECT_EQ(cells[8], "1094");
  EXPECT_EQ(cells[14], "47");
  EXPECT_EQ(cells[15], "40");

  // Another day: nothing of pupil 7 is today any more.
  ASSERT_EQ(Run(RunStatsCommand, {"--today", "2026-12-20"}), 0);
  EXPECT_NE(Lines(out_.str())[3].find("\t547\t0\t0\t0\t0\t"), std::string::npos)
      << Lines(out_.str())[3];
  EXPECT_EQ(Run(RunStatsCommand, {"--today", "20261220"}), 2);
}

TEST_F(ResultsCommandsTest, ExportWritesUtf8CsvWithBomAndCrLf) {
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "12", "--level", "3", "--seconds", "47", "--date",
                                   "2026-12-09", "--time", "10:30:15"}),
            0);
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "4", "--level", "1", "--seconds", "99999", "--date",
                                   "2026-12-10", "--time", "08:05:00"}),
            0);
  const fs::path csv = base_ / testing::NativePath("書き出し.csv");
  ASSERT_EQ(Run(RunExportCommand, {"--output", PathText(csv)}), 0) << err_.str();
  std::ifstream in(csv, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0U);
  const auto lines = Lines(text.substr(3), "\r\n");
  ASSERT_EQ(lines.size(), 3U) << text;
  EXPECT_EQ(lines[0], "記録番号,日付,時刻,番号,名前,学年,レベル,秒,時間切れ,学校コード,学校名");
  const std::string school =
      "\"=\"\"" + state_->installation.schoolCode + "\"\"\"," + state_->installation.schoolName;
  // Names and grades as the roster gives them on the day the export ran, wide blanks trimmed.
  RosterReading reading;
  std::ostringstream rosterErr;
  ASSERT_TRUE(ReadRosterForCommand(state_->installation, state_->roster, SystemClock().Now(),
                                   rosterErr, reading));
  const auto& names = state_->roster.names;
  const auto& grades = state_->roster.grades;
  ASSERT_FALSE(names[12].empty());
  EXPECT_EQ(lines[1], "1,2026-12-09,10:30:15,12," + TrimWideBlanks(names[12]) + "," +
                          TrimWideBlanks(grades[12]) + ",3,47,," + school);
  EXPECT_EQ(lines[2], "2,2026-12-10,08:05:00,4," + TrimWideBlanks(names[4]) + "," +
                          TrimWideBlanks(grades[4]) + ",1,,○," + school);
  EXPECT_EQ(text.find("\n", 0), text.find("\r\n") + 1) << "no bare line feeds";

  ASSERT_EQ(Run(RunExportCommand, {}), 0);
  EXPECT_EQ(out_.str(), text);
  // The results browser's "ファイル化" writes the very same file.
  EXPECT_EQ(BrowserCsv(state_->installation, state_->roster,
                       BuildBrowserList(state_->installation, state_->roster, fake_.services)),
            text);
}

TEST_F(ResultsCommandsTest, CheckReportsPartialTailRecordsOutsideTablesAndLeftOverCopy) {
  std::ostringstream report;
  EXPECT_TRUE(CheckResultsFile(state_->installation, report))
      << report.str();  // no file yet: all well
  EXPECT_EQ(report.str(), "");

  std::vector<ResultRecord> records(4);
  records[0].pupilNumber = 3;
  records[0].level = 1;
  records[1].pupilNumber = 5001;
  records[1].level = 1;
  records[2].pupilNumber = 3;
  records[2].level = 36;
  records[3].pupilNumber = 0;  // not kept by the scan, but fits the tables
  for (ResultRecord& r : records) r.runDate = MakeDate(2026, 12, 9);
  {
    std::ofstream out(testing::NativePath(ResultsFilePath(state_->installation)), std::ios::binary);
    for (const auto& r : records) {
      unsigned char bytes[kResultRecordSize];
      EncodeResultRecord(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), kResultRecordSize);
    }
    out << "half";
  }
  std::ofstream(testing::NativePath(ResultsSafetyCopyPath(state_->installation))) << "copy";
  report.str("");
  EXPECT_FALSE(CheckResultsFile(state_->installation, report));
  const std::string text = report.str();
  EXPECT_NE(text.find("180 バイトが 44 の倍数ではありません"), std::string::npos) << text;
  EXPECT_NE(text.find("記録番号 2 は番号 5001・ﾚﾍﾞﾙ1"), std::string::npos) << text;
  EXPECT_NE(text.find("記録番号 3 は番号 3・ﾚﾍﾞﾙ36"), std::string::npos) << text;
  EXPECT_EQ(text.find("記録番号 1 "), std::string::npos) << text;
  EXPECT_EQ(text.find("記録番号 4 "), std::string::npos) << text;
  EXPECT_NE(text.find(DetectInterruptedDelete(state_->installation)), std::string::npos) << text;
  EXPECT_FALSE(DetectInterruptedDelete(state_->installation).empty());
}

// A file of zeros (a sparse file of a few megabytes standing for one of gigabytes): every record
// is damaged; the first 200 are listed one line each and the rest counted in one line, so the
// report stays under 128 KiB whatever the file's size.
TEST_F(ResultsCommandsTest, CheckOfAFileOfZerosListsTheFirstDamagedRecordsAndCountsTheRest) {
  const std::string path = ResultsFilePath(state_->installation);
  std::ofstream(testing::NativePath(path), std::ios::binary).close();
  const std::uintmax_t bytes = std::uintmax_t{4} << 20;
  fs::resize_file(testing::NativePath(path), bytes);
  const std::uintmax_t records = bytes / kResultRecordSize;

  std::ostringstream report;
  EXPECT_FALSE(CheckResultsFile(state_->installation, report));
  const std::string text = report.str();
  const std::string damaged = " は壊れているため集計から除いています（";
  size_t listed = 0;
  for (size_t at = text.find(damaged); at != std::string::npos; at = text.find(damaged, at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, 200U);
  EXPECT_NE(text.find("の記録番号 1 は壊れているため"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("の記録番号 200 は壊れているため"), std::string::npos);
  EXPECT_EQ(text.find("の記録番号 201 "), std::string::npos);
  EXPECT_NE(text.find("には、集計から除いている記録がほかに " + std::to_string(records - 200) +
                      " 件あります: "),
            std::string::npos);
  EXPECT_NE(text.find("の長さ " + std::to_string(bytes) + " バイトが 44 の倍数ではありません"),
            std::string::npos);
  EXPECT_LT(text.size(), 128U * 1024);
}

// A file with holes (stretches never written, which read as zeros) is checked without reading
// them: each hole's records are handed over as zeros, and the report is byte for byte the one of
// the same bytes written out in full. Data lie at record boundaries and across them, the listing
// limit falls inside a hole or is never reached, and the file ends in a hole or in data.
TEST_F(ResultsCommandsTest, CheckOfAFileWithHolesReportsWhatReadingItWould) {
  struct Piece {
    int64_t offset;
    std::vector<ResultRecord> records;
    std::string tail;  // bytes after the records
  };
  const CheckSamples samples;
  const ResultRecord& good = samples.good;
  const ResultRecord& outside = samples.outside;
  const ResultRecord& damaged = samples.damaged;
  const struct {
    const char* layout;
    std::vector<Piece> pieces;
    int64_t length;
  } cases[] = {
      {"data, a hole past the listing limit, data, a hole to the end",
       {{0, {outside, good, damaged}, ""}, {44 * 30000 + 13, {good, outside, damaged}, "xy"}},
       (int64_t{3} << 20) + 7},
      {"short holes between data across record boundaries",
       {{0, {good}, ""}, {16384 + 5, {damaged, good}, ""}, {65536, {outside}, "z"}},
       65536 + 44 + 1},
      {"a hole first, data at the end", {{(int64_t{1} << 20) + 20, {outside, good}, "q"}}, -1},
  };
  const std::string path = ResultsFilePath(state_->installation);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    {
      std::ofstream out(testing::NativePath(path), std::ios::binary | std::ios::trunc);
      for (const Piece& piece : c.pieces) {
        out.seekp(piece.offset);
        for (const ResultRecord& r : piece.records) {
          unsigned char bytes[kResultRecordSize];
          EncodeResultRecord(r, bytes);
          out.write(reinterpret_cast<const char*>(bytes), kResultRecordSize);
        }
        out << piece.tail;
      }
    }
    if (c.length >= 0) {
      fs::resize_file(testing::NativePath(path), static_cast<std::uintmax_t>(c.length));
    }
    std::string bytes;
    {
      std::ifstream in(testing::NativePath(path), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every record goes to exactly one of the two, in order, and the ones not read are zeros.
    uint32_t next = 1;
    bool zerosAreZeros = true;
    const ChunkedRead read = ReadRecordsInChunks(
        path, nullptr, RetryPolicy{},
        [&](uint32_t first, const unsigned char* p, uint32_t n) {
          EXPECT_EQ(first, next);
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size_t{n} * kResultRecordSize),
                    bytes.substr(ResultRecordOffset(first), size_t{n} * kResultRecordSize));
          next += n;
          return true;
        },
        1000,
        [&](uint32_t first, uint32_t n) {
          EXPECT_EQ(first, next);
          const std::string unread =
              bytes.substr(ResultRecordOffset(first), size_t{n} * kResultRecordSize);
          zerosAreZeros = zerosAreZeros && unread.find_first_not_of('\0') == std::string::npos;
          next += n;
          return true;
        });
    ASSERT_TRUE(read.status.ok());
    EXPECT_EQ(next, bytes.size() / kResultRecordSize + 1);
    EXPECT_TRUE(zerosAreZeros);

    std::ostringstream withHoles;
    const bool wellWithHoles = CheckResultsFile(state_->installation, withHoles);
    std::ofstream(testing::NativePath(path), std::ios::binary | std::ios::trunc) << bytes;
    std::ostringstream written;
    EXPECT_EQ(wellWithHoles, CheckResultsFile(state_->installation, written));
    EXPECT_EQ(withHoles.str(), written.str());
  }
}

// Stretches of zeros really written to the file are judged a run at a time, and the report is
// byte for byte the one of judging every record: the same bytes with each record's reserved last
// byte (which no check reads) set to 1, so that no record is all zeros, give the same report. The
// zeros lie at the start, in the middle, at the end, across a piece read (24576 records) and out
// of step with the records, mixed one for one with valid records, past and across the listing
// limit, as a file shorter than one record and before a last partial record.
TEST_F(ResultsCommandsTest, CheckOfWrittenZerosReportsWhatJudgingEachRecordWould) {
  const CheckSamples samples;
  const ResultRecord& good = samples.good;
  const ResultRecord& outside = samples.outside;
  const ResultRecord& damaged = samples.damaged;
  // A layout is pieces in order: records, or a number of zero bytes.
  struct Piece {
    std::vector<ResultRecord> records;
    size_t zeroBytes = 0;
  };
  auto records = [](const ResultRecord& r, size_t count) {
    return Piece{std::vector<ResultRecord>(count, r), 0};
  };
  auto zeroBytes = [](size_t count) { return Piece{{}, count}; };
  auto zeroRecords = [](size_t count) { return Piece{{}, count * kResultRecordSize}; };
  constexpr size_t kPiece = 24 * 1024;
  std::vector<Piece> mixed;
  for (int i = 0; i < 300; ++i) {
    mixed.push_back(records(i % 3 == 0 ? damaged : good, 1));
    mixed.push_back(zeroRecords(1));
  }
  const struct {
    const char* layout;
    std::vector<Piece> pieces;
  } cases[] = {
      {"zeros at the start, past the listing limit", {zeroRecords(300), records(good, 5)}},
      {"zeros in the middle",
       {records(good, 2), records(damaged, 1), zeroRecords(50), records(outside, 1),
        records(good, 3)}},
      {"zeros at the end", {records(good, 4), records(outside, 2), zeroRecords(250)}},
      {"the listing limit inside a run of zeros",
       {records(damaged, 150), zeroRecords(100), records(outside, 20), zeroRecords(3)}},
      {"zeros across a piece read",
       {records(good, kPiece - 10), zeroRecords(30), records(damaged, 1), records(good, 2)}},
      {"a piece read of zeros only, then data",
       {zeroRecords(kPiece), records(good, 1), zeroRecords(kPiece + 7), records(outside, 1)}},
      {"zeros out of step with the records",
       {records(good, 3), zeroBytes(13), zeroRecords(40), zeroBytes(20), records(outside, 2),
        zeroBytes(44 * 10 + 31)}},
      {"zeros one for one with valid and damaged records", mixed},
      {"a file of zeros shorter than one record", {zeroBytes(43)}},
      {"zeros before a last partial record of zeros", {zeroRecords(220), zeroBytes(17)}},
      {"zeros before a last partial record with data",
       {records(good, 1), zeroRecords(5), records(good, 1), zeroBytes(40)}},
  };
  const std::string path = ResultsFilePath(state_->installation);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    std::string bytes;
    for (const Piece& piece : c.pieces) {
      for (const ResultRecord& r : piece.records) {
        unsigned char record[kResultRecordSize];
        EncodeResultRecord(r, record);
        bytes.append(reinterpret_cast<const char*>(record), kResultRecordSize);
      }
      bytes.append(piece.zeroBytes, '\0');
    }
    // A partial record with data in the last layout's tail.
    if (bytes.size() % kResultRecordSize != 0 && c.pieces.back().zeroBytes == 40) {
      bytes.back() = 'x';
    }
    std::string marked = bytes;
    for (size_t at = kResultRecordSize - 1; at < marked.size(); at += kResultRecordSize) {
      marked[at] = 1;
    }

    std::ofstream(testing::NativePath(path), std::ios::binary | std::ios::trunc) << bytes;
    std::ostringstream zerosReport;
    const bool zerosWell = CheckResultsFile(state_->installation, zerosReport);
    std::ofstream(testing::NativePath(path), std::ios::binary | std::ios::trunc) << marked;
    std::ostringstream eachReport;
    EXPECT_EQ(zerosWell, CheckResultsFile(state_->installation, eachReport));
    EXPECT_EQ(zerosReport.str(), eachReport.str());
    EXPECT_FALSE(zerosWell);
  }
}

TEST_F(ResultsCommandsTest, DemoHistoryGivesMostListedPupilsWeeksOfRunsEndingToday) {
  const double today = MakeDate(2026, 12, 10);
  const double now = MakeDateTime(2026, 12, 10, 15, 0, 0);
  SeedDemoHistory(state_->installation, state_->catalogue, now);
  const auto records = Records();
  ASSERT_GT(records.size(), 200U);
  std::set<int> pupils;
  std::set<int> levels;
  int timeOuts = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const ResultRecord& r = records[i];
    if (i > 0) {
      EXPECT_LE(records[i - 1].runDate + records[i - 1].runTime, r.runDate + r.runTime);
    }
    EXPECT_GE(r.runDate, today - 21);
    EXPECT_LE(r.runDate, today);
    EXPECT_GE(r.runTime, 0);
    EXPECT_LT(r.runTime, 1);
    EXPECT_GE(r.level, 1);
    EXPECT_LE(r.level, 4);
    EXPECT_NE(r.pupilNumber, 7) << "pupil 7 is not listed";
    EXPECT_LT(r.pupilNumber, 900) << "teachers have no runs";
    pupils.insert(r.pupilNumber);
    levels.insert(r.level);
    if (r.seconds == kTimeOutSeconds) ++timeOuts;
  }
  EXPECT_GE(pupils.size(), 25U);
  EXPECT_EQ(levels.size(), 4U);
  EXPECT_GT(timeOuts, 0);
  EXPECT_DOUBLE_EQ(records.back().runDate, today);

  // The same history every time.
  fs::remove(testing::NativePath(ResultsFilePath(state_->installation)));
  SeedDemoHistory(state_->installation, state_->catalogue, now);
  EXPECT_EQ(Records(), records);
}

TEST_F(ResultsCommandsTest, DemoHistoryEndsBeforeTheMomentItIsMadeAt) {
  const double today = MakeDate(2026, 12, 10);
  std::vector<ResultRecord> earlierDays;
  for (const double hour : {7.5, 10.25, 15.0, 23.75}) {
    const double now = today + hour / 24.0;
    fs::remove(testing::NativePath(ResultsFilePath(state_->installation)));
    SeedDemoHistory(state_->installation, state_->catalogue, now);
    std::vector<ResultRecord> before;
    int todays = 0;
    for (const ResultRecord& r : Records()) {
      EXPECT_LE(r.runDate + r.runTime, now) << hour << " h: a run later than the present";
      EXPECT_EQ(r.runTime, std::round(r.runTime * 86400.0) / 86400.0) << "whole seconds";
      if (r.runDate == today) {
        ++todays;
      } else {
        before.push_back(r);
      }
    }
    EXPECT_GE(todays, 10) << hour << " h: today's lists have runs to show";
    // Only today's runs depend on the time of day.
    if (earlierDays.empty()) {
      earlierDays = before;
    } else {
      EXPECT_EQ(before, earlierDays) << hour;
    }
  }
}

TEST_F(ResultsCommandsTest, DemoHistoryCoversThePupilsTheRosterReaderLists) {
  // Ten listed pupils; the reader leaves out birth years without four digits, an unlisted status
  // and a number beyond the tables, and the history leaves out the teacher.
  std::ofstream roster(testing::NativePath(RosterFilePath(state_->installation)),
                       std::ios::binary | std::ios::trunc);
  for (int p = 1; p <= 20; ++p) {
    roster << p << (p <= 10 ? ",2015" : ",99") << ",0,0,生徒" << p << ",0,,\r\n";
  }
  roster << "21,2015,0,0,生徒二十一,1,,\r\n6001,2015,0,0,生徒六千,0,,\r\n"
            "22,1980,0,0,山田先生,0,,\r\n";
  roster.close();
  SeedDemoHistory(state_->installation, state_->catalogue, MakeDateTime(2026, 12, 10, 15, 0, 0));
  std::set<int> pupils;
  for (const ResultRecord& r : Records()) {
    pupils.insert(r.pupilNumber);
  }
  ASSERT_FALSE(pupils.empty());
  EXPECT_LE(*pupils.rbegin(), 10) << "only listed pupils who are not teachers have runs";
}

}  // namespace
}  // namespace numora
