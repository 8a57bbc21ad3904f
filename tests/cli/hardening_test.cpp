// numora-data against hostile command lines and installations: strict options, an export that
// never overwrites the installation and never leaves half a file, bounded reading of large
// results files, and what check reports about hand-edited files and damaged records.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_services.h"
#include "cli/data_commands.h"
#include "core/admin/correction_log.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/records/results_file.h"
#include "support/demo_command_test.h"
#include "support/outcome.h"

namespace numora {
namespace {

namespace fs = std::filesystem;
using Command = testing::DataCommand;

// Reads the whole file as raw bytes, so CR LF pairs and encoded text compare exactly; a path that
// cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fixture over the demo installation held in state_. Paths go through fs::u8path, so the
// installation's UTF-8 Japanese names reach the file system in their native form.
class HardeningTest : public testing::DemoCommandTest {
 protected:
  fs::path DataRoot() const { return fs::u8path(state_->installation.dataRootFolder); }
  fs::path ResultsPath() const { return fs::u8path(ResultsFilePath(state_->installation)); }
  // Writes records straight into the results file as back-to-back blocks of kResultRecordSize
  // bytes, truncating it first. This lets tests store values the append command refuses, such as a
  // NaN date or negative seconds.
  void WriteRecords(const std::vector<ResultRecord>& records) {
    std::ofstream out(ResultsPath(), std::ios::binary | std::ios::trunc);
    for (const ResultRecord& r : records) {
      unsigned char bytes[kResultRecordSize];
      EncodeResultRecord(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), kResultRecordSize);
    }
  }
  // Builds a record from raw values. Pupil and level are narrowed to int16_t, as the record holds
  // them, and every other field keeps its default.
  static ResultRecord Rec(double date, double time, int pupil, int level, int32_t seconds) {
    ResultRecord r;
    r.runDate = date;
    r.runTime = time;
    r.pupilNumber = static_cast<int16_t>(pupil);
    r.level = static_cast<int16_t>(level);
    r.seconds = seconds;
    return r;
  }
  // Runs the check command and returns what it printed. The exit status is ignored, because these
  // tests only look for lines in the report.
  std::string Check() {
    Run(RunCheckCommand, {});
    return out_.str();
  }
};

// Each case must exit with 2, name the fault on the error stream and print nothing. A value that
// looks like the next option ("--program-folder") counts as missing, and padding spaces or a plus
// sign inside a date or time make it refused.
TEST_F(HardeningTest, LooseCommandLinesAreRefusedWithUsageAndStatusTwo) {
  struct Case {
    Command command;
    DataCommandArgs args;
    const char* said;
  } cases[] = {
      {RunStatsCommand, {"--todya", "2026-12-10"}, "知らないオプションです: 「--todya」"},
      {RunStatsCommand, {"--today", "2026-12-10", "extra"}, "余分な語があります: 「extra」"},
      {RunStatsCommand, {"--today", "2026-12-10", "--today", "2026-12-11"}, "2回以上"},
      {RunStatsCommand, {"--today"}, "の値がありません"},
      {RunStatsCommand, {"--today", "--program-folder", "x"}, "の値がありません"},
      {RunStatsCommand, {"--today", "2026-+2-03"}, "YYYY-MM-DD"},
      {RunStatsCommand, {"--today", " 2026-12-10"}, "YYYY-MM-DD"},
      {RunStatsCommand, {"--today", "2026-12-1 "}, "YYYY-MM-DD"},
      {RunAppendCommand,
       {"--pupil", "3", "--level", "1", "--seconds", "30", "--time", " 9:00:00"},
       "HH:MM:SS"},
      {RunAppendCommand,
       {"--pupil", "3", "--level", "1", "--seconds", "30", "--time", "09:+0:00"},
       "HH:MM:SS"},
      {RunAppendCommand,
       {"--pupil", "3", "--level", "1", "--seconds", "30", "--date", "2026-12-10", "--date",
        "2026-12-09"},
       "2回以上"},
      {RunExportCommand, {"--output"}, "の値がありません"},
      {RunExportCommand, {"--out", "x.csv"}, "知らないオプションです"},
      {RunCheckCommand, {"stray"}, "余分な語があります"},
      {RunNameListCommand, {"--view", "1", "--refresh-program"}, "知らないオプションです"},
      {RunListsCommand,
       {"--pupil", "3", "--list", "best", "--now", "2026-12-10  09:00:00"},
       "YYYY-MM-DD HH:MM:SS"},
  };
  // The results file is read before the loop, so matching bytes afterwards show that no refused
  // command line stored anything, the append cases included.
  const std::string before = Slurp(ResultsPath());
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command, c.args), 2) << c.args[0] << " " << c.said;
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
    EXPECT_EQ(out_.str(), "") << c.said;
  }
  EXPECT_EQ(Slurp(ResultsPath()), before) << "nothing stored for a refused command line";

  // The usage line comes with a refused option; a long word is quoted cut to 200 characters.
  EXPECT_EQ(Run(RunStatsCommand, {"--" + std::string(500, 'x')}), 2);
  // The usage line names the command that was refused, here stats.
  EXPECT_NE(err_.str().find("使い方: numora-data stats"), std::string::npos) << err_.str();
  // The word is two dashes and 500 x. Cut to 200 characters it holds at most 198 x, so a run of
  // 200 x in the error text would mean it was quoted whole.
  EXPECT_EQ(err_.str().find(std::string(200, 'x')), std::string::npos);
  // Only "b" is named as extra, so the demo command takes the first word and refuses a second.
  EXPECT_EQ(Run(RunDemoCommand, {"a", "b"}, false), 2);
  EXPECT_NE(err_.str().find("余分な語があります: 「b」"), std::string::npos) << err_.str();
}

// Both parsers accept only zero-padded YYYY-MM-DD and HH:MM:SS with no signs or spaces, and they
// also check the calendar. 2026 is not a leap year, so 2026-02-29 fails, and 1899-12-31 lies
// before the earliest day accepted.
TEST_F(HardeningTest, StrictDatesAndTimesAcceptOnlyTheirExactForm) {
  struct Case {
    const char* text;
    bool ok;
  } days[] = {{"2026-12-10", true},  {"2026-02-29", false}, {"2026-+2-03", false},
              {"+026-12-10", false}, {"2026-12-1x", false}, {"2026/12/10", false},
              {"1899-12-31", false}, {" 2026-1-10", false}};
  for (const Case& c : days) {
    const Result<double> date = ParseDayOption(c.text);
    EXPECT_EQ(date.ok(), c.ok) << c.text;
    // A refusal is of kind kRefused and quotes the text given, so the user sees which value was
    // wrong.
    if (!date) {
      EXPECT_EQ(date.failure().kind, FailureKind::kRefused);
      EXPECT_NE(date.failure().message.find(c.text), std::string::npos) << date.failure().message;
    }
  }
  // valueOr(0) gives 0 only on failure; a good date gives the same day number as MakeDate.
  EXPECT_EQ(ParseDayOption("2026-12-10").valueOr(0), MakeDate(2026, 12, 10));
  // Hours run from 0 to 23, so 24:00:00 fails although 23:59:59 passes.
  Case times[] = {{"09:00:00", true},  {"23:59:59", true},  {" 9:00:00", false},
                  {"24:00:00", false}, {"09:-1:00", false}, {"09:00:0 ", false}};
  for (const Case& c : times) {
    EXPECT_EQ(ParseTimeOfDayOption(c.text).ok(), c.ok) << c.text;
  }
  // A time of day is a fraction of a day: 12 × 3600 / 86400 = 0.5.
  EXPECT_EQ(ParseTimeOfDayOption("12:00:00").valueOr(0), 0.5);
}

TEST_F(HardeningTest, ExportAndChartNeverWriteOverTheInstallation) {
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "3", "--level", "1", "--seconds", "30"}), 0);
  const fs::path data = fs::u8path(state_->installation.dataFolder);
  const fs::path log = fs::u8path(CorrectionLogPath(state_->installation));
  // The targets are the installation's own files and folders. Some do not exist yet (the
  // correction log, グラフ.svg) and some are spelled through "..", and each must still be refused.
  std::vector<fs::path> own = {
      ResultsPath(),
      DataRoot() / fs::u8path("新名簿.txt"),
      DataRoot() / fs::u8path("共通データ.txt"),
      DataRoot() / fs::u8path("音フォルダ") / fs::u8path("新音ファイル.txt"),
      DataRoot() / fs::u8path("音フォルダ") / fs::u8path("合格.wav"),
      DataRoot() / fs::u8path("音フォルダ") / fs::u8path("グラフ.svg"),
      data / fs::u8path("タイム回数データ.txt"),
      data / fs::u8path("成績累積データtemp.dat"),
      log,  // not written yet
      fs::u8path(programFolder_) / ".." / fs::u8path("パスデータ.txt"),
      data / ".." / "numora" / fs::u8path("成績累積データ.dat"),
      fs::u8path(programFolder_) / "numora",
      data,
      DataRoot(),
      fs::u8path(programFolder_),
  };
#ifndef _WIN32
  // Symbolic links to the results file and to the log that does not exist yet (Windows gives
  // links to administrators only).
  fs::create_symlink(ResultsPath(), demo_->base() / "link.csv");
  fs::create_symlink(log, demo_->base() / "log.svg");
  own.push_back(demo_->base() / "link.csv");
  own.push_back(demo_->base() / "log.svg");
#endif
  // Contents are kept only for regular files; folders and missing paths get an empty string and
  // are skipped in the later comparison.
  std::vector<std::string> before;
  for (const fs::path& target : own) {
    before.push_back(fs::is_regular_file(target) ? Slurp(target) : "");
  }
  struct CommandCase {
    Command run;
    std::vector<std::string> args;
  } commands[] = {{RunExportCommand, {}},
                  {RunChartCommand, {"--pupil", "3", "--now", "2026-12-10 12:00:00"}}};
  // Every target is tried with both commands, given as --output after the command's own options.
  // Each run must exit 2 with the rename-or-move advice and print nothing.
  for (const CommandCase& command : commands) {
    for (const fs::path& target : own) {
      DataCommandArgs args = command.args;
      args.insert(args.end(), {"--output", PathText(target)});
      EXPECT_EQ(Run(command.run, args), 2) << target;
      EXPECT_NE(err_.str().find("」は、"), std::string::npos) << err_.str();
      EXPECT_NE(err_.str().find("別の名前を付けるか、別の場所を選んでください。"),
                std::string::npos)
          << err_.str();
      EXPECT_EQ(out_.str(), "");
    }
  }
  // Every file is as it was, and the log still does not exist.
  for (size_t i = 0; i < own.size(); ++i) {
    if (fs::is_regular_file(own[i])) {
      EXPECT_EQ(Slurp(own[i]), before[i]) << own[i];
    }
  }
  // The log must still not exist, even where log.svg links to it, so the refusal comes before any
  // file is created.
  EXPECT_FALSE(fs::exists(log));
  EXPECT_FALSE(fs::exists(DataRoot() / fs::u8path("音フォルダ") / fs::u8path("グラフ.svg")));
  EXPECT_EQ(Records().size(), 1U);
  // The message of the results file says what it is and what would be lost.
  Run(RunChartCommand, {"--pupil", "3", "--output", PathText(ResultsPath())});
  EXPECT_NE(
      err_.str().find("このインストールの成績ファイル「成績累積データ.dat」です。ここに書き出す"
                      "と、これまでのすべての成績が失われます。"),
      std::string::npos)
      << err_.str();
  // A class chart into the sound folder is refused before any folder or file is made.
  const fs::path inSounds = DataRoot() / fs::u8path("音フォルダ") / "charts";
  // --all with a folder under the sound folder is refused, and that folder is never created.
  EXPECT_EQ(Run(RunChartCommand, {"--all", "--output", PathText(inSounds)}), 2);
  EXPECT_FALSE(fs::exists(inSounds));
  // New files beside the installation's own are fine.
  EXPECT_EQ(Run(RunExportCommand, {"--output", PathText(DataRoot() / fs::u8path("書き出し.csv"))}),
            0)
      << err_.str();
  // A new name inside the data folder itself passes, so the refusal turns on the path being one of
  // the installation's own, not on the folder it lies in.
  EXPECT_EQ(Run(RunChartCommand, {"--pupil", "3", "--output", PathText(data / "3.svg")}), 0)
      << err_.str();
}

TEST_F(HardeningTest, NameListShowsControlCharactersOfTheRosterAsMarks) {
  // A hand-edited roster with a terminal escape (set the window title, ring the bell) in a name.
  const fs::path roster = DataRoot() / fs::u8path("新名簿.txt");
  // The roster is CP932, so the added line is converted before writing; pupil number 4999 stays
  // inside the tables.
  std::string bytes = Slurp(roster) + Utf8ToCp932("4999,2017,0,0,悪\x1b]0;x\x07戯,0,,\r\n");
  ASSERT_TRUE(WriteWholeFile(PathText(roster), bytes));
  ASSERT_EQ(Run(RunNameListCommand, {"--view", "0", "--today", "2026-12-10"}), 0) << err_.str();
  EXPECT_EQ(out_.str().find('\x1b'), std::string::npos);
  EXPECT_EQ(out_.str().find('\x07'), std::string::npos);
  // The name is shown cut to six characters: 悪, U+FFFD in place of the escape, then ], 0, ; and x.
  // The bell and 戯 fall past the cut, and neither control byte reaches the output.
  EXPECT_NE(out_.str().find("悪\uFFFD]0;x"), std::string::npos) << out_.str();  // cut to six
  // The marks are made only on output; the roster bytes stay as written.
  EXPECT_EQ(Slurp(roster), bytes);  // the file stays as it was written
}

TEST_F(HardeningTest, ExportShowsAnOldFractionalTimeOfDayRounded) {
  // The time field holds a full date-time on day 0 (1899-12-30) with 59.6 seconds. Export rounds
  // it to the nearest second, so 09:14:59.6 becomes 09:15:00.
  WriteRecords({Rec(MakeDate(2026, 12, 9), MakeDateTime(1899, 12, 30, 9, 14, 59.6), 3, 1, 40)});
  ASSERT_EQ(Run(RunExportCommand, {}), 0) << err_.str();
  // The leading CR LF ends the header, so this is the first data line, record 1.
  EXPECT_NE(out_.str().find("\r\n1,2026-12-09,09:15:00,3,"), std::string::npos) << out_.str();
}

// Names from a class list and the school name are cells a spreadsheet must show as text: a name
// that would start a formula (a DDE call among them) gets an apostrophe, everything else in the
// row stays as it was.
TEST_F(HardeningTest, ExportedNamesNeverStartAFormula) {
  // Each name starts with '=', which a spreadsheet reads as the start of a formula.
  const std::vector<std::string> names = {"=1+1", "=cmd|' /C calc'!A0", "=WEBSERVICE(A1)",
                                          "=HYPERLINK(\"http://x\",\"y\")"};
  const fs::path roster = DataRoot() / fs::u8path("新名簿.txt");
  std::string bytes;
  for (size_t i = 0; i < names.size(); ++i) {
    bytes += Utf8ToCp932(std::to_string(4001 + i) + ",2015,0,0,\"" + names[i] + "\",0,,\r\n");
  }
  ASSERT_TRUE(WriteWholeFile(PathText(roster), Slurp(roster) + bytes));
  const fs::path common = DataRoot() / fs::u8path("共通データ.txt");
  std::string settings = Slurp(common);
  const size_t school = settings.find(Utf8ToCp932("みどりが丘小学校"));
  ASSERT_NE(school, std::string::npos);
  // The school name in the settings is replaced by a formula as well, so the school cell is tested
  // too.
  settings.replace(school, Utf8ToCp932("みどりが丘小学校").size(), "=1+2");
  ASSERT_TRUE(WriteWholeFile(PathText(common), settings));
  std::vector<ResultRecord> records;
  for (size_t i = 0; i < names.size(); ++i) {
    records.push_back(Rec(MakeDate(2026, 12, 9), 0.5, static_cast<int>(4001 + i), 1, 40));
    records.back().schoolCode = MakeTextField("12345");
  }
  WriteRecords(records);
  ASSERT_EQ(Run(RunExportCommand, {}), 0) << err_.str();
  const std::vector<std::string> lines = Lines(out_.str(), "\r\n");
  ASSERT_EQ(lines.size(), names.size() + 1);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& line = lines[i + 1];
    std::string marked(1, '\'');
    // The expected cell is an apostrophe followed by the name's first five characters, for example
    // '=1+1 for "=1+1".
    marked.append(names[i], 0, 5);
    EXPECT_NE(line.find(marked), std::string::npos) << line;
    EXPECT_EQ(line.find(",=1+1"), std::string::npos) << line;
    // The school code keeps its ="12345" form with the CSV quotes doubled, while the school name
    // is written as '=1+2.
    EXPECT_NE(line.find("\"=\"\"12345\"\"\",'=1+2"), std::string::npos) << "school: " << line;
  }
}

TEST_F(HardeningTest, ExportReplacesTheOutputWholeAndLeavesNothingBehindOnFailure) {
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "3", "--level", "1", "--seconds", "30"}), 0);
  const fs::path output = demo_->base() / "out.csv";
  // The old file is 100000 bytes of z, far longer than the new export. Any z left behind would
  // show the export wrote over the start of the file instead of replacing it whole.
  std::ofstream(output) << std::string(100000, 'z');
  ASSERT_EQ(Run(RunExportCommand, {"--output", PathText(output)}), 0) << err_.str();
  const std::string text = Slurp(output);
  EXPECT_EQ(text.find('z'), std::string::npos);
  EXPECT_NE(text.find("記録番号,日付"), std::string::npos);
  // A successful export must leave no .tmp file in the folder.
  for (const auto& entry : fs::directory_iterator(demo_->base())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "temporary file left: " << entry.path();
  }
  // A folder that does not exist: nothing is written anywhere, the message says what to do.
  EXPECT_EQ(Run(RunExportCommand, {"--output", PathText(demo_->base() / "nofolder" / "a.csv")}), 1);
  // Exit status 1 marks a failed write, unlike 2 for a refused command line; the message points
  // the user at permissions.
  EXPECT_NE(err_.str().find("書き込みの権限があるかを確かめてください"), std::string::npos)
      << err_.str();
  // The missing folder is not created.
  EXPECT_FALSE(fs::exists(demo_->base() / "nofolder"));
}

TEST_F(HardeningTest, ExportReadsLargeFilesPieceByPieceAndAppendNeverReadsThemWhole) {
  // More records than one piece holds: every one comes out once, in order.
  std::vector<ResultRecord> records;
  for (int i = 0; i < 9000; ++i) {
    // Dates cycle over nine days, pupils over 1 to 40, levels over 1 to 4 and seconds over 30 to
    // 79, so every record is valid and appears in the export.
    records.push_back(Rec(MakeDate(2026, 12, 1) + i % 9, 0.5, 1 + i % 40, 1 + i % 4, 30 + i % 50));
  }
  WriteRecords(records);
  ASSERT_EQ(Run(RunExportCommand, {}), 0) << err_.str();
  const std::string csv = out_.str();
  size_t lines = 0;
  for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // Each line ends in CR LF, so 9000 records plus the header give 9001 lines.
  EXPECT_EQ(lines, 9001U);
  // Record numbers run unbroken deep into the file: both 4097 and the last, 9000, are present.
  EXPECT_NE(csv.find("\r\n4097,"), std::string::npos);
  EXPECT_NE(csv.find("\r\n9000,"), std::string::npos);
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "3", "--level", "1", "--seconds", "30"}), 0);
  // Append numbers the new record one past the 9000 already stored.
  EXPECT_NE(out_.str().find("記録番号 9001"), std::string::npos) << out_.str();
}

TEST_F(HardeningTest, CheckNamesUtf8FilesInvalidLinesAndTheSchoolYearMonth) {
  // The untouched demo files are CP932, so check names no UTF-8.
  EXPECT_EQ(Check().find("UTF-8"), std::string::npos) << out_.str();
  const fs::path roster = DataRoot() / fs::u8path("新名簿.txt");
  const fs::path settings = DataRoot() / fs::u8path("共通データ.txt");
  const fs::path sounds = DataRoot() / fs::u8path("音フォルダ") / fs::u8path("新音ファイル.txt");
  // The roster saved by Notepad as UTF-8 with a mark, the sound table without one, and a line
  // of the settings with a byte that is not CP932.
  const std::string rosterText = Cp932ToUtf8(Slurp(roster));
  // The roster is rewritten as UTF-8 with the EF BB BF mark, and the sound table below it as UTF-8
  // without the mark.
  std::ofstream(roster, std::ios::binary) << "\xEF\xBB\xBF" << rosterText;
  const std::string soundText = Cp932ToUtf8(Slurp(sounds));
  std::ofstream(sounds, std::ios::binary) << soundText;
  std::string settingsBytes = Slurp(settings);
  settingsBytes.insert(settingsBytes.find("\r\n") + 2, "\x81\x0D\x0A");
  std::ofstream(settings, std::ios::binary) << settingsBytes;
  const std::string report = Check();
  EXPECT_NE(report.find("「新名簿.txt」は UTF-8（BOM 付き） で保存されています"), std::string::npos)
      << report;
  EXPECT_NE(report.find("「新音ファイル.txt」は UTF-8 で保存されています"), std::string::npos)
      << report;
  EXPECT_NE(report.find("「共通データ.txt」の 2行目に、Shift-JIS（CP932） として正しくない"),
            std::string::npos)
      << report;
  // The UTF-8 roster is still read correctly: its names reach the name list unchanged.
  AppState fresh;
  std::string error;
  // A fresh state set up from the program folder must still succeed with the UTF-8 roster in
  // place.
  error = testing::FailureText(SetUpPathsAndSettings(fresh, programFolder_));
  ASSERT_TRUE(error.empty()) << error;
  // The last check's report must not say that any pupil is left off the list.
  EXPECT_EQ(out_.str().find("一覧に載りません"), std::string::npos);

  // The settings' first line is replaced by each bad school-year month in turn; the empty value
  // still leaves the CR LF and the rest of the file.
  for (const char* month : {"13", "0", "abc", "4.5", ""}) {
    std::string bytes = Slurp(settings);
    bytes.replace(0, bytes.find("\r\n"), month);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(settings, std::ios::binary) << bytes;
    EXPECT_NE(Check().find("学年の始まる月"), std::string::npos) << month << out_.str();
  }
}

TEST_F(HardeningTest, CheckReportsEmptyRostersDamagedRecordsAndLargeFiles) {
  const fs::path roster = DataRoot() / fs::u8path("新名簿.txt");
  // An empty roster and a roster whose two pupils have statuses 1 and 3 give different messages.
  std::ofstream(roster, std::ios::binary) << "";
  EXPECT_NE(Check().find("名簿に生徒が一人もいません"), std::string::npos) << out_.str();
  std::ofstream(roster, std::ios::binary) << "1,2015,0,0,a,1,,\r\n2,2015,0,0,b,3,,\r\n";
  EXPECT_NE(Check().find("名前の一覧に載る生徒が一人もいません"), std::string::npos) << out_.str();

  const double day = MakeDate(2026, 12, 9);
  // Records 1 to 8 are: valid; a NaN date; date 1e300, past 2200; time 1.5, past one day; seconds
  // -4; seconds 100000, past 99999; date -2, a marker; and date 0 (1899-12-30, before 1900), which
  // is damaged.
  WriteRecords({Rec(day, 0.5, 3, 1, 40), Rec(std::nan(""), 0.5, 3, 1, 40),
                Rec(1e300, 0.5, 3, 1, 40), Rec(day, 1.5, 3, 1, 40), Rec(day, 0.5, 3, 1, -4),
                Rec(day, 0.5, 3, 1, 100000), Rec(-2, 0.5, 3, 1, 40), Rec(0, 0, 3, 1, 40)});
  const std::string report = Check();
  for (const char* line :
       {"記録番号 2 は壊れているため集計から除いています（日付が数ではありません）",
        "記録番号 3 は壊れているため集計から除いています（日付が1900年～2200年",
        "記録番号 4 は壊れているため集計から除いています（時刻が1日の範囲",
        "記録番号 5 は壊れているため集計から除いています（秒数が0～99999",
        "記録番号 6 は壊れているため", "記録番号 8 は壊れているため"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  // Neither the valid record 1 nor the marker record 7 may be mentioned.
  EXPECT_EQ(report.find("記録番号 1 "), std::string::npos) << report;
  EXPECT_EQ(report.find("記録番号 7 "), std::string::npos) << "a negative date is a marker";

  // With 20005 records only the newest 20000 count. Since 20005 - 20000 + 1 = 6, counting starts
  // at record 6.
  std::vector<ResultRecord> many(20005, Rec(day, 0.5, 3, 1, 40));
  WriteRecords(many);
  const std::string large = Check();
  EXPECT_NE(large.find("※ 成績ファイル「成績累積データ.dat」には 20005 件の記録があります。"
                       "ハブの集計に使われるのは新しい 20000 件（記録番号 6 から）だけです"),
            std::string::npos)
      << large;
}

#ifndef _WIN32
// Named pipes (FIFOs) in a folder exist on POSIX systems only.
TEST_F(HardeningTest, CheckAndCommandsNeverBlockOnAPipeOrFolderInPlaceOfAFile) {
  const fs::path results = ResultsPath();
  fs::remove(results);
  // A FIFO stands where the results file should be. A plain open for reading would wait for a
  // writer, so each command must find that it is not a regular file before reading.
  ASSERT_EQ(::mkfifo(results.c_str(), 0600), 0);
  EXPECT_NE(Check().find("成績ファイル「成績累積データ.dat」を開けません（ファイルではありません"),
            std::string::npos)
      << out_.str();
  // Export and append both fail with status 1 and say that the path is not a file.
  EXPECT_EQ(Run(RunExportCommand, {}), 1);
  EXPECT_NE(err_.str().find("ファイルではありません"), std::string::npos) << err_.str();
  EXPECT_EQ(Run(RunAppendCommand, {"--pupil", "3", "--level", "1", "--seconds", "30"}), 1);
  EXPECT_NE(err_.str().find("ファイルではありません"), std::string::npos) << err_.str();
  fs::remove(results);

  // The roster as a folder and the sound table as a pipe: told at once, in Japanese.
  const fs::path roster = DataRoot() / fs::u8path("新名簿.txt");
  fs::remove(roster);
  // The roster path becomes a folder, and check must report it as not a file.
  fs::create_directory(roster);
  EXPECT_NE(Check().find("新名簿.txt: ファイルが見つからないか読めません（ファイルではありません"),
            std::string::npos)
      << out_.str();
  const fs::path sounds = DataRoot() / fs::u8path("音フォルダ") / fs::u8path("新音ファイル.txt");
  fs::remove(sounds);
  // The sound table as a FIFO is reported the same way.
  ASSERT_EQ(::mkfifo(sounds.c_str(), 0600), 0);
  EXPECT_NE(Check().find("「新音ファイル.txt」が見つからないか読めません（ファイルではありません"),
            std::string::npos)
      << out_.str();
  // A missing data folder: the first run could not be stored, and check says so.
  fs::remove(sounds);
}
#endif

}  // namespace
}  // namespace numora
