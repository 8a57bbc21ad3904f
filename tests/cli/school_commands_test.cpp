// numora-data init, roster-import, backup and restore: a school set up from nothing in a temporary
// folder, its class list read from spreadsheet files, and its data backed up and put back.

#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <grp.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/data_commands.h"
#include "core/admin/backup.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/records/results_file.h"
#include "core/records/results_store.h"
#include "core/roster/roster.h"
#include "core/roster/roster_import.h"
#include "support/fakes.h"
#include "support/outcome.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Building the path from a u8string makes the bytes count as UTF-8 on every platform. A plain
// std::string would be read in the native narrow encoding, which can garble the Japanese file
// names.
fs::path P(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary ofstream closes at the end of the statement, so the bytes are on disk before the
// next command reads them.
void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Commands given this time name their timestamped files from it. For example, the old roster kept
// by an import becomes 新名簿_20261210_100000まで.txt.
const char* const kNow = "2026-12-10 10:00:00";

using DataCommand = int (*)(const DataCommandArgs&, std::ostream&, std::ostream&);

// The lines of a command's output.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The name of this process's group ("" on Windows, where data is shared by the folder's settings).
std::string OwnGroup() {
#ifndef _WIN32
  // getgrgid can return null when the effective group has no entry. In that case the result is
  // empty, and Init passes no --group.
  const struct group* own = ::getgrgid(::getegid());
  return own != nullptr ? std::string(own->gr_name) : std::string();
#else
  return {};
#endif
}

class SchoolCommandsTest : public ::testing::Test {
 protected:
  // The folder name holds the test name and process id, so parallel test processes do not share
  // folders. Anything left from an earlier run is removed first. The placeholder program file lets
  // init's check for --program succeed.
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() /
            ("numora_school_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_);
    program_ = PathText(base_ / "numora");
    Put(P(program_), "program");
  }
  void TearDown() override { fs::remove_all(base_); }

  // With --password-stdin among args, the command reads password_ as its first line of input.
  int Run(DataCommand command, const DataCommandArgs& args) {
    // Clearing both streams means each check sees only the latest command's output.
    out_.str("");
    err_.str("");
    // The input stream is local to Run, so the hook is cleared before the stream goes out of scope
    // and no later command reads from a dead stream.
    std::istringstream input(password_ + "\n");
    SetPasswordInputForTesting(&input);
    const int status = command(args, out_, err_);
    SetPasswordInputForTesting(nullptr);
    return status;
  }
  // init in base_/school with the given options after the folder; the program folder on success.
  // The data is shared with this process's own group (never a group made for the test).
  int Init(DataCommandArgs options) {
    // The school folder is the first positional argument, and --program always points at the
    // placeholder file from SetUp.
    options.insert(options.begin(), PathText(base_ / "school"));
    options.insert(options.end(), {"--program", program_});
    // A --group given by the test wins. Otherwise the process's own group is used when one is
    // known.
    if (!OwnGroup().empty() &&
        std::find(options.begin(), options.end(), "--group") == options.end()) {
      options.insert(options.end(), {"--group", OwnGroup()});
    }
    const int status = Run(RunInitCommand, options);
    // Only the last line of init's output is kept, so init must print the program folder last.
    if (status == 0) {
      std::istringstream lines(out_.str());
      for (std::string line; std::getline(lines, line);) {
        programFolder_ = line;  // the last line
      }
    }
    return status;
  }
  int InitSchool() {
    return Init({"--school-name", "みどり小学校", "--password", "pw", "--school-code", "01234"});
  }
  // Each import overwrites base_/class.csv and uses the fixed kNow, so names derived from the time
  // are predictable.
  int Import(const std::string& csvBytes, DataCommandArgs more = {}) {
    const fs::path csv = base_ / "class.csv";
    Put(csv, csvBytes);
    DataCommandArgs args = {"--program-folder", programFolder_, "--from",
                            PathText(csv),      "--now",        kNow};
    args.insert(args.end(), more.begin(), more.end());
    return Run(RunRosterImportCommand, args);
  }
  fs::path DataRoot() const { return base_ / "school" / "data"; }
  // Returns the roster file's raw bytes. Later comparisons show these bytes are CP932, not UTF-8.
  std::string Roster() const { return Slurp(DataRoot() / P("新名簿.txt")); }

  fs::path base_;
  std::string program_;
  std::string programFolder_;
  // Matches the password InitSchool sets. Tests change it to try a wrong one.
  std::string password_ = "pw";
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(SchoolCommandsTest, InitMakesAnEmptySchoolThatChecksCleanApartFromItsRoster) {
  ASSERT_EQ(Init({"--school-name", "みどり小学校", "--password", "pw", "--school-code", "01234",
                  "--start-month=1"}),
            0)
      << err_.str();
  auto state = std::make_unique<AppState>();
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(*state, programFolder_));
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(state->installation.schoolCode, "01234");
  EXPECT_EQ(state->installation.schoolName, "みどり小学校");
  EXPECT_EQ(state->installation.schoolYearStartMonth.Number(), 1);
  EXPECT_EQ(state->installation.dataChangePassword.Text(), "pw");
  // A new school starts with an empty results file and an empty roster.
  EXPECT_EQ(fs::file_size(DataRoot() / "numora" / P("成績累積データ.dat")), 0U);
  EXPECT_EQ(Roster(), "");
  EXPECT_TRUE(fs::exists(base_ / "school" / "apps" / "numora" / "numora"));

  // Status 1 with exactly one problem: the roster that holds no pupils.
  EXPECT_EQ(Run(RunCheckCommand, {"--program-folder", programFolder_}), 1);
  EXPECT_NE(out_.str().find("名簿に生徒が一人もいません"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("問題が 1 件あります"), std::string::npos) << out_.str();

  // The data is shared with the group: check says so while the group can write, and names the
  // file it cannot write once that is taken away (POSIX).
  if (!OwnGroup().empty()) {
    EXPECT_NE(out_.str().find("※ データのフォルダはグループ「" + OwnGroup() + "」で共有され"),
              std::string::npos)
        << out_.str();
    const fs::path results = DataRoot() / "numora" / P("成績累積データ.dat");
    // The set-group-ID bit on the data folder and group write on the results file are what let the
    // group share the data.
    EXPECT_TRUE((fs::status(DataRoot()).permissions() & fs::perms::set_gid) != fs::perms::none);
    EXPECT_TRUE((fs::status(results).permissions() & fs::perms::group_write) != fs::perms::none);
    // Removing group write turns the one problem into two, and the second names the file.
    fs::permissions(results, fs::perms::group_write, fs::perm_options::remove);
    EXPECT_EQ(Run(RunCheckCommand, {"--program-folder", programFolder_}), 1);
    EXPECT_NE(out_.str().find("成績累積データ.dat」は、グループ「" + OwnGroup() +
                              "」に書き込みの権限がありません"),
              std::string::npos)
        << out_.str();
    EXPECT_NE(out_.str().find("問題が 2 件あります"), std::string::npos) << out_.str();
    // Group write is given back so the second init below runs on the usual permissions.
    fs::permissions(results, fs::perms::group_write, fs::perm_options::add);
  }

  // A second init never writes over the school.
  const std::string settings = Slurp(DataRoot() / P("共通データ.txt"));
  // The options are accepted, but an existing installation gives status 1. The settings file stays
  // byte for byte the same.
  EXPECT_EQ(Init({"--school-name", "別の学校", "--password", "x"}), 1);
  EXPECT_NE(err_.str().find("既にインストールがあります"), std::string::npos) << err_.str();
  EXPECT_EQ(Slurp(DataRoot() / P("共通データ.txt")), settings);
}

TEST_F(SchoolCommandsTest, InitRefusesSettingsTheProgramWouldMisread) {
  const struct {
    DataCommandArgs options;
    const char* said;
  } cases[] = {
      {{"--school-name", "みどり小学校"}, "--password"},
      {{"--school-name", "みどり小学校", "--password", ""}, "--password"},
      {{"--password", "pw"}, "--school-name"},
      {{"--school-name", "みどり,小学校", "--password", "pw"}, "--school-name"},
      {{"--school-name", "a", "--password", "p\"w"}, "--password"},
      {{"--school-name", "みどり\xF0\x9F\x98\x80小学校", "--password", "pw"}, "Shift_JIS"},
      {{"--school-name", "a", "--password", "p\tw"}, "--password"},
      {{"--school-name", "a", "--password", "pw", "--school-code", "1234"}, "5けた"},
      {{"--school-name", "a", "--password", "pw", "--school-code", "00000"}, "5けた"},
      {{"--school-name", "a", "--password", "pw", "--school-code", "１２３４５"}, "5けた"},
      {{"--school-name", "12345小学校", "--password", "pw"}, "学校コードと読まれます"},
      {{"--school-name", "a", "--password", "pw", "--start-month", "13"}, "--start-month"},
      {{"--school-name", "a", "--password", "pw", "--start-month", "0"}, "--start-month"},
      {{"--school-name", "a", "--password", "pw", "--refresh"}, "知らないオプション"},
  };
  // Each case gives status 2 with the usage line. No school folder exists afterwards, so every
  // option is checked before anything is created.
  for (const auto& c : cases) {
    EXPECT_EQ(Init(c.options), 2) << c.said;
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("使い方: numora-data init"), std::string::npos);
    EXPECT_FALSE(fs::exists(base_ / "school")) << c.said;
  }
  // A missing program is found before anything is made, so init can simply be run again.
  EXPECT_EQ(Run(RunInitCommand, {PathText(base_ / "school"), "--school-name", "a", "--password",
                                 "pw", "--program", PathText(base_ / "none")}),
            1);
  EXPECT_NE(err_.str().find("プログラム本体が見つかりません"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(base_ / "school"));
}

TEST(RosterImportTest, GradesAsTeachersWriteThem) {
  const struct {
    const char* text;
    int grade;
  } cases[] = {{"小１", 1},  {"小1", 1},  {"小 ６", 6},    {"小学2年", 2}, {"小学校３年生", 3},
               {"中１", 7},  {"中3", 9},  {"中学２年", 8}, {"高１", 10},   {"幼３", 0},
               {"年長", 0},  {"小7", -1}, {"中4", -1},     {"小", -1},     {"1年", -1},
               {"小12", -1}, {"幼1", -1}, {"", -1},        {"大1", -1},    {"高2", -1}};
  // In this table, 小1–6 give 1–6, 中1–3 give 7–9, 高１ gives 10, and 幼３ or 年長 give 0. Full-width or
  // half-width digits, an inner space and the forms 小学…年 or 小学校…年生 are read. Anything else gives
  // -1.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseGradeText(c.text), c.grade) << c.text;
  }
}

TEST(RosterImportTest, ReadsEveryEncodingASpreadsheetSaves) {
  const std::string csv =
      "番号,ふりがな,名前,学年\r\n1,さとう,佐藤　はると,小１\r\n2,,\"鈴木, ゆい\",中３\r\n"
      ",,,\r\n901,,山田先生,\r\n";
  // The same CSV is tried with a UTF-8 byte order mark, as plain UTF-8 and converted to CP932. All
  // three must give the same pupils.
  const std::vector<std::pair<std::string, const char*>> files = {
      {"\xEF\xBB\xBF" + csv, "BOM"}, {csv, "UTF-8"}, {Utf8ToCp932(csv), "CP932"}};
  for (const auto& [bytes, what] : files) {
    // The ",,," row is dropped, so three pupils remain. The row numbered 901 with no grade is
    // still taken.
    const RosterImport import = ParseRosterCsv(bytes, 2026);
    ASSERT_TRUE(import.problems.empty()) << what << ": " << import.problems[0];
    ASSERT_EQ(import.pupils.size(), 3U) << what;
    EXPECT_EQ(import.pupils[0].name, "佐藤　はると") << what;
    // The birth year is the school year minus the grade minus 6. 小１ (grade 1) in 2026 gives 2019,
    // and 中３ (grade 9) gives 2011.
    EXPECT_EQ(import.pupils[0].birthYear, 2019) << what;  // 小１ in school year 2026
    EXPECT_EQ(import.pupils[1].name, "鈴木, ゆい") << what;
    EXPECT_EQ(import.pupils[1].birthYear, 2011) << what;
    EXPECT_EQ(import.pupils[2].pupilNumber, 901) << what;
    // The row with no grade gets a birth year that maps to no grade label.
    EXPECT_EQ(GradeLabel(GradeNumber(2026, import.pupils[2].birthYear)), "") << what;
  }
  // The roster reader takes the comma inside the quoted name.
  EXPECT_EQ(RosterFileText(ParseRosterCsv(csv, 2026).pupils),
            "1,2019,0,0,佐藤　はると,0,,\r\n2,2011,0,0,\"鈴木, ゆい\",0,,\r\n"
            "901,1996,0,0,山田先生,0,,\r\n");
}

TEST(RosterImportTest, ReportsEveryUnusableLineWithItsNumber) {
  const struct {
    std::string csv;
    std::vector<std::string> said;  // one per problem line, in order
  } cases[] = {
      {"名前,学年\n佐藤,小1\n", {"1 行目: 見出しの行に「番号」の列が必要です"}},
      {"番号,名前\n1,佐藤\n", {"1 行目: 見出しの行に「学年」「生年月日」「生まれ年度」"}},
      {"番号,名前,学年\n", {"1 行目: 見出しの下に児童・生徒の行がありません"}},
      {"", {"1 行目: 名簿の行がありません"}},
      {"番号,名前,学年\n1,佐藤,小7\n1,鈴木,小1\nx,,\n5001,林,中1\n2,森,\n",
       {"2 行目: 学年「小7」", "3 行目: 番号 1 は 2 行目と同じ", "4 行目: 番号は 1 から 5000",
        "5 行目: 番号は 1 から 5000", "6 行目: 学年（または生年月日・生まれ年度）がありません"}},
      {"番号,名前,学年\n1,あいうえおかきくけこさしすせそたちつてとな,小1\n",
       {"2 行目: 名前は 20 文字まで"}},
      {"番号,名前,学年\n1,佐藤\xF0\x9F\x98\x80,小1\n",
       {"2 行目: 2 列目（名前）の 3 文字目の「😀」は名簿ファイル"}},
      {"番号,名前,生まれ年度\n1,佐藤,19\n2,林,2030\n",
       {"2 行目: 生まれ年度「19」", "3 行目: 生まれ年度「2030」"}},
      {"番号,名前,学年,生まれ年度\n1,佐藤,小1,2018\n", {"2 行目: 学年と生まれ年度が合いません"}},
      {"番号,名前,学年\n1,\"佐藤\n花子\",小1\n", {"2 行目: 名前に「\"」や改行"}},
      {Utf8ToCp932("番号,名前,学年\n1,佐藤,小1\n2,") + "\xFF,小1\n",
       {"3 行目: 文字コードとして読めない"}},
  };
  for (const auto& c : cases) {
    const RosterImport import = ParseRosterCsv(c.csv, 2026);
    ASSERT_EQ(import.problems.size(), c.said.size()) << c.csv;
    for (size_t i = 0; i < c.said.size(); ++i) {
      EXPECT_EQ(import.problems[i].rfind(c.said[i], 0), 0U) << import.problems[i];
    }
  }
}

TEST_F(SchoolCommandsTest, RosterImportShowsFirstWritesOnAskingAndKeepsTheOldRoster) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  const std::string csv = "番号,名前,学年\r\n3,髙橋　そうた,小２\r\n1,佐藤　はると,中1\r\n";
  ASSERT_EQ(Import(csv), 0) << err_.str();
  // Without --write the import only lists the parsed pupils. 小２ in 2026 shows as born in school
  // year 2018 (2026 − 2 − 6).
  EXPECT_NE(out_.str().find("3\t髙橋　そうた\t小２\t2018 年度生まれ"), std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("--write"), std::string::npos);
  EXPECT_EQ(Roster(), "") << "a dry run writes nothing";

  // A password differing only in case is refused with status 1, and the roster stays empty.
  password_ = "PW";
  EXPECT_EQ(Import(csv, {"--write", "--password-stdin"}), 1) << "only with the password";
  EXPECT_NE(err_.str().find("パスワードがちがいます"), std::string::npos) << err_.str();
  EXPECT_EQ(Roster(), "");
  password_ = "pw";
  ASSERT_EQ(Import(csv, {"--write", "--password-stdin"}), 0) << err_.str();
  // The roster keeps the file's row order (3 before 1) and is written in CP932. 中1, grade 7, gives
  // 2013.
  EXPECT_EQ(Roster(),
            Utf8ToCp932("3,2018,0,0,髙橋　そうた,0,,\r\n1,2013,0,0,佐藤　はると,0,,\r\n"));
  // The roster being replaced is kept under a name built from --now.
  EXPECT_TRUE(fs::exists(DataRoot() / P("新名簿_20261210_100000まで.txt")));
  const std::string written = Roster();

  // Results are kept by number: a number that changes hands or disappears is pointed out.
  ASSERT_EQ(Import("番号,名前,学年\r\n3,林　ことね,小２\r\n"), 0) << err_.str();
  EXPECT_NE(out_.str().find("注意: 番号 3 の名前が「髙橋　そうた」から「林　ことね」に変わります"),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("注意: 番号 1「佐藤　はると」は新しい名簿にありません"),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(Roster(), written);

  // A file with one bad line changes nothing.
  EXPECT_EQ(Import("番号,名前,学年\r\n1,佐藤,小1\r\n2,林,小9\r\n", {"--write", "--password-stdin"}),
            1);
  EXPECT_NE(err_.str().find("3 行目: 学年「小9」"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("名簿は書きませんでした"), std::string::npos);
  EXPECT_EQ(Roster(), written);

  // The grade is counted in the installation's school year: start month 4 puts 2027-03-31 in 2026.
  Put(base_ / "class.csv", csv);
  // With the default start month of 4, 2027-03-31 still belongs to school year 2026, and the
  // import says so.
  ASSERT_EQ(
      Run(RunRosterImportCommand, {"--program-folder", programFolder_, "--from",
                                   PathText(base_ / "class.csv"), "--now", "2027-03-31 09:00:00"}),
      0);
  EXPECT_NE(out_.str().find("2026 年度の学年"), std::string::npos) << out_.str();

  EXPECT_EQ(Run(RunRosterImportCommand,
                {"--program-folder", programFolder_, "--from", PathText(base_ / "none.csv")}),
            1);
  EXPECT_NE(err_.str().find("名簿の CSV を読めません"), std::string::npos) << err_.str();
}

// A school through two years: two classes imported one after the other, runs, the close of the
// year, next April's lists in new groupings with one pupil moved away and one new, and every run
// still under its own child.
TEST_F(SchoolCommandsTest, TwoSchoolYearsKeepEveryRunWithItsChild) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  // --merge adds the list to the current roster instead of replacing it. Every call writes,
  // reading the password from stdin.
  const auto merge = [&](const std::string& csv, const char* now) {
    const fs::path file = base_ / "list.csv";
    Put(file, csv);
    return Run(RunRosterImportCommand,
               {"--program-folder", programFolder_, "--from", PathText(file), "--merge", "--write",
                "--password-stdin", "--now", now});
  };
  const char* const december = "2026-12-10 10:00:00";
  // This heading uses student numbers, a bare grade digit, a class and an attendance number
  // instead of the roster number and 小/中 grades.
  const std::string heading = "学籍番号,氏名,ふりがな,学年,組,出席番号\r\n";
  ASSERT_EQ(
      merge(heading + "A01,青木　はな,あおき はな,4,1,1\r\nA02,井上　そら,いのうえ そら,4,1,2\r\n"
                      "A03,上田　りく,うえだ りく,4,1,3\r\n",
            december),
      0)
      << err_.str();
  ASSERT_EQ(
      merge(heading + "A04,江藤　みお,えとう みお,4,2,1\r\nA05,小川　ゆう,おがわ ゆう,4,2,2\r\n"
                      "A09,川村　けい,かわむら けい,6,1,1\r\n",
            december),
      0)
      << err_.str();
  // The second class was added: nobody of the first lost their number.
  const std::string firstYearRoster = Roster();
  const std::vector<std::string> names = {"青木　はな", "井上　そら", "上田　りく",
                                          "江藤　みお", "小川　ゆう", "川村　けい"};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_NE(firstYearRoster.find(Utf8ToCp932(std::to_string(i + 1) + ",")), std::string::npos);
    EXPECT_NE(firstYearRoster.find(Utf8ToCp932(names[i])), std::string::npos) << names[i];
  }
  // One run each, its seconds telling whose it is.
  for (int pupil = 1; pupil <= 6; ++pupil) {
    ASSERT_EQ(
        Run(RunAppendCommand, {"--program-folder", programFolder_, "--pupil", std::to_string(pupil),
                               "--level", "1", "--seconds", std::to_string(30 + pupil), "--date",
                               "2026-12-09", "--time", "10:00:00"}),
        0)
        << err_.str();
  }

  // March: the year closes; the sixth-grader graduates.
  ASSERT_EQ(
      Run(RunNewYearCommand, {"--program-folder", programFolder_, "--now", "2027-03-25 10:00:00"}),
      0)
      << err_.str();
  EXPECT_NE(out_.str().find("2026 年度を締めます"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("番号 6\t川村　けい\t小６"), std::string::npos) << out_.str();
  EXPECT_FALSE(fs::exists(DataRoot() / P("学級名簿_2026年度.txt"))) << "only with --yes";
  ASSERT_EQ(Run(RunNewYearCommand, {"--program-folder", programFolder_, "--now",
                                    "2027-03-25 10:00:00", "--yes", "--password-stdin"}),
            0)
      << err_.str();
  EXPECT_TRUE(fs::exists(DataRoot() / P("学級名簿_2026年度.txt")));
  // Closing 2026 a second time, even with --yes, gives status 1.
  EXPECT_EQ(
      Run(RunNewYearCommand, {"--program-folder", programFolder_, "--now", "2027-04-02 10:00:00",
                              "--year", "2026", "--yes", "--password-stdin"}),
      1)
      << "a year is closed once";

  // April: new groupings. 上田 moved away during the break; 佐々木 is new; 小川's list has no
  // student number and is matched by name and birth year.
  const char* const april = "2027-04-10 10:00:00";
  // Numbers 1–6 are taken, so the new pupil gets 7. Grade 5 in school year 2027 gives a birth year
  // of 2016 (2027 − 5 − 6).
  ASSERT_EQ(
      merge(heading + "A01,青木　はな,あおき はな,5,1,1\r\nA04,江藤　みお,えとう みお,5,1,2\r\n"
                      "A10,佐々木　かい,ささき かい,5,1,3\r\n",
            april),
      0)
      << err_.str();
  EXPECT_NE(out_.str().find("→ 番号 7\t佐々木　かい\t小５\t5年1組 3番"), std::string::npos)
      << out_.str();
  // The second April list has no student number for 小川, so the match falls back to name and birth
  // year. 上田, in neither April list, is reported as a pupil in no class.
  ASSERT_EQ(
      merge(heading + "A02,井上　そら,いのうえ そら,5,2,1\r\n,小川　ゆう,おがわ ゆう,5,2,2\r\n",
            april),
      0)
      << err_.str();
  EXPECT_NE(out_.str().find("名前と生まれ年度で今の名簿の人と同じとした人"), std::string::npos);
  EXPECT_NE(out_.str().find("番号 3\t上田　りく\t小５"), std::string::npos)
      << "the pupil in no class is reported: " << out_.str();
  ASSERT_EQ(Run(RunPupilLeftCommand,
                {"--program-folder", programFolder_, "--pupil", "3", "--password-stdin"}),
            0)
      << err_.str();

  // The old roster lines are kept byte for byte; the new pupil is added after them.
  EXPECT_EQ(Roster().rfind(firstYearRoster, 0), 0U);
  EXPECT_EQ(Roster().substr(firstYearRoster.size()),
            Utf8ToCp932("7,2016,0,0,佐々木　かい,0,,\r\n"));
  // Every run is still its child's: the seconds 30 + n stay under number n, whose name is the same.
  AppState state;
  ASSERT_TRUE(SetUpInstallation(programFolder_, state, err_)) << err_.str();
  FakeServices services;
  const Result<std::vector<ResultRecord>> runs =
      ReadAllResultRecords(state.installation, services.services);
  ASSERT_TRUE(runs.ok());
  ASSERT_EQ(runs.value().size(), 6U);
  // Six runs, each still 30 plus its pupil's number, show that no pupil was renumbered by the
  // merges, the close of the year or the departure.
  for (const ResultRecord& r : runs.value()) {
    EXPECT_EQ(r.seconds, 30 + r.pupilNumber);
  }

  // The overview lists each class right, in attendance order; who left is not listed.
  const auto overview = [&](const char* grade, const char* classText) {
    const fs::path file = base_ / "overview.csv";
    EXPECT_EQ(Run(RunReportCommand,
                  {"--program-folder", programFolder_, "--grade", grade, "--class", classText,
                   "--order", "attendance", "--today", "2027-04-10", "--output", PathText(file)}),
              0)
        << err_.str();
    std::vector<std::string> listed;
    for (const std::string& line : Lines(Slurp(file))) {
      const size_t comma = line.find(',');
      const std::string rest = line.substr(comma + 1);
      if (line.rfind("\xEF\xBB\xBF", 0) != 0) {
        listed.push_back(rest.substr(0, rest.find(',')));
      }
    }
    return listed;
  };
  // The class can be given as "1" or "2組". A class with no pupils gives an empty list.
  EXPECT_EQ(overview("小５", "1"),
            std::vector<std::string>({"青木　はな", "江藤　みお", "佐々木　かい"}));
  EXPECT_EQ(overview("小５", "2組"), std::vector<std::string>({"井上　そら", "小川　ゆう"}));
  EXPECT_TRUE(overview("全学年", "3").empty());
  // The name list no longer offers the pupils who left.
  ASSERT_EQ(Run(RunNameListCommand, {"--program-folder", programFolder_, "--view", "1"}), 0)
      << err_.str();
  EXPECT_EQ(out_.str().find("上田"), std::string::npos) << out_.str();
  EXPECT_EQ(out_.str().find("川村"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("佐々木"), std::string::npos) << out_.str();
}

TEST_F(SchoolCommandsTest, AReplacingImportNeverGivesANumberWithRunsToAnotherChild) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  ASSERT_EQ(Import("番号,名前,学年\r\n3,髙橋　そうた,小２\r\n", {"--write", "--password-stdin"}), 0)
      << err_.str();
  ASSERT_EQ(Run(RunAppendCommand, {"--program-folder", programFolder_, "--pupil", "3", "--level",
                                   "1", "--seconds", "40"}),
            0)
      << err_.str();
  const std::string before = Roster();
  EXPECT_EQ(Import("番号,名前,学年\r\n3,林　ことね,小２\r\n", {"--write", "--password-stdin"}), 1);
  EXPECT_NE(err_.str().find("2 行目: 番号 3 には「髙橋　そうた」の記録があります"),
            std::string::npos)
      << err_.str();
  EXPECT_EQ(Roster(), before);
}

TEST_F(SchoolCommandsTest, TheCommandLineFindsTheSchoolWhereItIsConfigured) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  const fs::path user = base_ / "user-setting";
  const fs::path machine = base_ / "machine-setting";
  Put(machine, programFolder_ + "\r\n");
  const struct {
    std::string environment;
    bool userSetting;
    const char* from;  // "" when nothing is found
  } cases[] = {
      {"/from/env", true, "NUMORA_PROGRAM_FOLDER"},
      {"", true, "user-setting"},
      {"", false, "machine-setting"},
  };
  // The environment wins over the user setting, which wins over the machine setting. The user file
  // is removed each time, so each case starts from nothing.
  for (const auto& c : cases) {
    fs::remove(user);
    if (c.userSetting) {
      Put(user, "  /from/user\n");
    }
    const std::optional<FoundProgramFolder> found =
        FindProgramFolder({c.environment, {PathText(user), PathText(machine)}, std::string()});
    ASSERT_TRUE(found.has_value()) << c.from;
    EXPECT_NE(found->from.find(c.from), std::string::npos) << found->from;
  }
  fs::remove(user);
  // With no environment and no readable setting file there is no folder. The machine file's CRLF
  // is not part of the folder found.
  EXPECT_EQ(FindProgramFolder({"", {PathText(user)}, ""}), std::nullopt);
  EXPECT_EQ(FindProgramFolder({"", {PathText(machine)}, ""})->folder, programFolder_);

#ifndef _WIN32
  // The tool itself, with the folder in the environment and no --program-folder.
  const std::string tool = std::string(NUMORA_BINARY_DIR) + "/numora-data" + kExecutableSuffix;
  const fs::path said = base_ / "said.txt";
  ::setenv("NUMORA_PROGRAM_FOLDER", programFolder_.c_str(), 1);
  EXPECT_EQ(testing::RunProgram(tool, {"namelist", "--view", "1"}, said), 0) << Slurp(said);
  ::unsetenv("NUMORA_PROGRAM_FOLDER");
#endif
}

TEST_F(SchoolCommandsTest, AMistypedWordGetsOneLineSayingWhatWasMeant) {
  const std::string tool = std::string(NUMORA_BINARY_DIR) + "/numora-data" + kExecutableSuffix;
  const fs::path said = base_ / "said.txt";
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"roster-improt"},
       "「roster-improt」というコマンドはありません。「roster-import」のことですか？ 使い方は "
       "numora-data --help で表示します。"},
      {{"bakcup"}, "「backup」のことですか？"},
      {{"frobnicate"}, "「frobnicate」というコマンドはありません。使い方は numora-data --help"},
      {{"backup", "--too", "x"},
       "知らないオプションです: 「--too」。「--to」のことですか？（使い方: numora-data backup "
       "--help）"},
  };
  // A mistyped command or option gives status 2 and exactly one line, with a suggestion when a
  // close word exists.
  for (const auto& c : cases) {
    EXPECT_EQ(testing::RunProgram(tool, c.args, said), 2) << c.args[0];
    const std::vector<std::string> lines = Lines(Slurp(said));
    ASSERT_EQ(lines.size(), 1U) << Slurp(said);
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
  }
  // The general help lists the teachers' commands first, each with an example.
  ASSERT_EQ(testing::RunProgram(tool, {"--help"}, said), 0);
  const std::string help = Slurp(said);
  const size_t teachers = help.find("■ 先生が使うコマンド");
  const size_t tools = help.find("■ 確かめる・調べる道具");
  ASSERT_LT(teachers, tools);
  EXPECT_LT(help.find("\nroster-import — "), tools);
  EXPECT_LT(help.find("\nnew-year — "), tools);
  EXPECT_GT(help.find("\ncheck — "), tools);
  EXPECT_NE(help.find("例: numora-data roster-import --from"), std::string::npos);
}

TEST_F(SchoolCommandsTest, BackupRefusesAFolderInsideTheInstallation) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  // Backing up into the data folder, any folder under it (new or existing) or the program folder
  // gives status 1. The backups folder is never created.
  for (const fs::path& inside :
       {DataRoot(), DataRoot() / "backups", DataRoot() / "numora" / "b",
        DataRoot() / P("音フォルダ"), base_ / "school" / "apps" / "numora"}) {
    EXPECT_EQ(Run(RunBackupCommand,
                  {"--program-folder", programFolder_, "--to", PathText(inside), "--now", kNow}),
              1)
        << PathText(inside);
    EXPECT_NE(err_.str().find("の中です"), std::string::npos) << err_.str();
  }
  EXPECT_FALSE(fs::exists(DataRoot() / "backups"));
}

TEST_F(SchoolCommandsTest, RestoreRefusesABackupThatIsNotWhole) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  ASSERT_EQ(Run(RunBackupCommand, {"--program-folder", programFolder_, "--to",
                                   PathText(base_ / "usb"), "--now", kNow}),
            0)
      << err_.str();
  const fs::path backup = base_ / "usb" / P("バックアップ_20261210_100000");
  ASSERT_TRUE(fs::exists(backup / P(kBackupListName)));
  const auto restore = [&](const fs::path& from) {
    return Run(RunRestoreCommand, {"--program-folder", programFolder_, "--from", PathText(from),
                                   "--yes", "--password-stdin"});
  };
  // The folder that holds the backup is not a backup itself, and restoring from it is refused.
  EXPECT_EQ(restore(base_ / "usb"), 1);
  EXPECT_NE(err_.str().find("途中で止まったバックアップ"), std::string::npos) << err_.str();
  // Cutting the settings file makes the backup fail its check.
  Put(backup / P("共通データ.txt"), "cut");
  EXPECT_EQ(restore(backup), 1);
  EXPECT_NE(err_.str().find("欠けているか壊れています"), std::string::npos) << err_.str();
  // A list entry with ../.. is refused because it points outside the installation.
  Put(backup / P(kBackupListName), "numora バックアップ\n3\t../../x\n");
  EXPECT_EQ(restore(backup), 1);
  EXPECT_NE(err_.str().find("インストールの外を指す名前"), std::string::npos) << err_.str();
  // Nothing was set aside or replaced.
  for (const auto& entry : fs::directory_iterator(DataRoot())) {
    EXPECT_EQ(PathText(entry.path().filename()).rfind("復元前", 0), std::string::npos);
  }
}

// The whole road of a school: set up, class list, a run, a backup, damage, and back again.
TEST_F(SchoolCommandsTest, SchoolFromNothingSurvivesDamageThroughBackupAndRestore) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  // The byte order mark at the start of the file must not stop the header from being recognised.
  ASSERT_EQ(Import("\xEF\xBB\xBF番号,名前,学年\r\n1,佐藤　はると,小１\r\n2,鈴木　ゆい,中３\r\n"
                   "901,山田先生,\r\n",
                   {"--write", "--password-stdin"}),
            0)
      << err_.str();
  ASSERT_EQ(
      Run(RunAppendCommand, {"--program-folder", programFolder_, "--pupil", "2", "--level", "3",
                             "--seconds", "47", "--date", "2026-12-10", "--time", "10:30:15"}),
      0)
      << err_.str();
  ASSERT_EQ(Run(RunCheckCommand, {"--program-folder", programFolder_}), 0) << out_.str();

  ASSERT_EQ(Run(RunBackupCommand, {"--program-folder", programFolder_, "--to",
                                   PathText(base_ / "usb"), "--now", "2026-12-10 16:00:00"}),
            0)
      << err_.str();
  // The backup's folder is the last output line, named from --now 16:00:00.
  const std::string backup = Lines(out_.str()).back();
  EXPECT_EQ(P(backup), base_ / "usb" / P("バックアップ_20261210_160000"));

  const fs::path results = DataRoot() / "numora" / P("成績累積データ.dat");
  const std::string goodResults = Slurp(results);
  const std::string goodRoster = Roster();
  // The results file is damaged and two files are removed, so check now finds problems.
  Put(results, "damaged");
  fs::remove(DataRoot() / P("新名簿.txt"));
  fs::remove(DataRoot() / "numora" / P("タイム回数データ.txt"));
  EXPECT_EQ(Run(RunCheckCommand, {"--program-folder", programFolder_}), 1);

  // Without --yes nothing changes.
  ASSERT_EQ(Run(RunRestoreCommand, {"--program-folder", programFolder_, "--from", backup}), 0)
      << err_.str();
  EXPECT_NE(out_.str().find("置き換える: " + PathText(results)), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("新しく置く: " + PathText(DataRoot() / P("新名簿.txt"))),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(Slurp(results), "damaged");

  ASSERT_EQ(Run(RunRestoreCommand, {"--program-folder", programFolder_, "--from", backup, "--yes",
                                    "--password-stdin", "--now", "2026-12-11 08:00:00"}),
            0)
      << err_.str();
  // The files being replaced are set aside under a folder named from the --now of the restore.
  const fs::path aside = DataRoot() / P("復元前の控え_20261211_080000");
  EXPECT_EQ(P(Lines(out_.str()).back()), aside);
  EXPECT_EQ(Slurp(aside / "numora" / P("成績累積データ.dat")), "damaged") << "nothing is lost";
  EXPECT_EQ(Slurp(results), goodResults);
  EXPECT_EQ(Roster(), goodRoster);

  ASSERT_EQ(Run(RunCheckCommand, {"--program-folder", programFolder_}), 0) << out_.str();
  auto state = std::make_unique<AppState>();
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(*state, programFolder_));
  ASSERT_TRUE(error.empty()) << error;
  FakeServices fake;
  const Result<std::vector<ResultRecord>> read =
      ReadAllResultRecords(state->installation, fake.services);
  ASSERT_TRUE(testing::Succeeded(read));
  const std::vector<ResultRecord>& records = read.value();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].pupilNumber, 2);
  EXPECT_EQ(records[0].seconds, 47);
  // The restored run keeps the school code that init set.
  EXPECT_EQ(records[0].schoolCode, MakeTextField("01234"));

  // Restoring the same backup again has nothing to do.
  ASSERT_EQ(Run(RunRestoreCommand, {"--program-folder", programFolder_, "--from", backup}), 0);
  EXPECT_NE(out_.str().find("戻すものはありません"), std::string::npos) << out_.str();
}

// Backups taken while runs are being stored hold whole records only: the results file is copied
// under the lock the program's append takes.
TEST_F(SchoolCommandsTest, BackupsTakenDuringAppendsHoldWholeRecords) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  auto state = std::make_unique<AppState>();
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(*state, programFolder_));
  ASSERT_TRUE(error.empty()) << error;
  std::atomic<bool> done{false};
  // The writer appends 300 runs while the main thread takes up to 20 backups. Each backup copies
  // the results file under the append's lock.
  std::thread writer([&] {
    FakeServices fake;
    for (int i = 0; i < 300; ++i) {
      EXPECT_TRUE(AppendRunRecord(state->installation, fake.services, 1, 1, 40 + i % 10));
    }
    done = true;
  });
  std::vector<std::string> backups;
  for (int i = 0; i < 20 && !done; ++i) {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunBackupCommand({"--program-folder", programFolder_, "--to", PathText(base_ / "usb"),
                                "--now", kNow},
                               out, err),
              0)
        << err.str();
    backups.push_back(Lines(out.str()).back());
  }
  writer.join();
  // A copy taken in the middle of an append would not be a whole number of records long.
  for (const std::string& backup : backups) {
    const auto bytes = fs::file_size(P(backup) / "numora" / P("成績累積データ.dat"));
    EXPECT_EQ(bytes % kResultRecordSize, 0U) << backup << ": " << bytes;
  }
  EXPECT_FALSE(backups.empty());
}

// --program-folder=value is read the same as --program-folder value, giving the one problem of the
// empty roster.
TEST_F(SchoolCommandsTest, OptionsTakeTheirValueAfterAnEqualsSign) {
  ASSERT_EQ(InitSchool(), 0) << err_.str();
  EXPECT_EQ(Run(RunCheckCommand, {"--program-folder=" + programFolder_}), 1);
  EXPECT_NE(out_.str().find("名簿に生徒が一人もいません"), std::string::npos) << out_.str();
  const struct {
    DataCommandArgs args;
    const char* said;
  } refused[] = {
      {{"--program-folder=" + programFolder_, "--program-folder=x"}, "2回以上"},
      {{"--program-folder=" + programFolder_, "--from=a.csv", "--write=yes"}, "値をとりません"},
      {{"--program-folder=" + programFolder_, "--fro=a.csv"}, "知らないオプション"},
      {{"--program-folder=" + programFolder_, "--from=a.csv", "--write", "--dry-run"},
       "一緒に指定できません"},
  };
  // A repeated option, a value on a flag, a misspelt option and --write together with --dry-run
  // each give status 2.
  for (const auto& c : refused) {
    EXPECT_EQ(Run(RunRosterImportCommand, c.args), 2) << c.said;
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
  }
  // An empty value after "=" counts as no file to import.
  EXPECT_EQ(Run(RunRosterImportCommand, {"--program-folder=" + programFolder_, "--from="}), 2);
  EXPECT_NE(err_.str().find("--from に取り込む"), std::string::npos) << err_.str();
}

TEST_F(SchoolCommandsTest, EveryCommandExplainsItselfInJapanese) {
  const std::string tool = std::string(NUMORA_BINARY_DIR) + "/numora-data" + kExecutableSuffix;
  const fs::path said = base_ / "help.txt";
  ASSERT_EQ(testing::RunProgram(tool, {"--help"}, said), 0);
  const std::string top = Slurp(said);
  // Every command must appear in the general help, and its own --help must start with its usage
  // line and describe --help itself.
  for (const char* command :
       {"init",  "demo",   "check",    "roster-import", "backup",       "restore",   "append",
        "stats", "export", "namelist", "lists",         "distribution", "chart",     "browse",
        "edit",  "delete", "log",      "share-test",    "new-year",     "pupil-left"}) {
    EXPECT_NE(top.find(std::string("\n") + command + " — "), std::string::npos) << command;
    ASSERT_EQ(testing::RunProgram(tool, {command, "--help"}, said), 0) << command;
    const std::string help = Slurp(said);
    EXPECT_EQ(help.rfind(std::string("使い方: numora-data ") + command, 0), 0U) << help;
    EXPECT_NE(help.find("--help            この説明を表示します"), std::string::npos) << help;
  }
  EXPECT_NE(top.find("--school-code    学校コード"), std::string::npos) << top;
}

}  // namespace
}  // namespace numora
