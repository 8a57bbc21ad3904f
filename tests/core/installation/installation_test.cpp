// Path and settings set-up: folders, development layout, common settings, short and missing files.

#include "core/installation/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/season.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/utf8_text.h"
#include "support/outcome.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// The separator that ends each folder value of the platform.
const std::string kSep(1, kFolderSeparator);

// Converts UTF-8 text to CP932 and creates the missing parent folders. An ASSERT failure here
// leaves only this helper, and the calling test goes on.
void WriteCp932(const fs::path& file, const std::string& utf8) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(WriteWholeFile(PathText(file), Utf8ToCp932(utf8)));
}

// A complete installation under a fresh temporary folder:
//   <base>/<appsName>/<programName>/            program folder
//   <base>/<appsName>/パスデータ.txt              path file naming <base>/data/
//   <base>/data/共通データ.txt, 音フォルダ/, <programName>/タイム回数データ.txt
struct Installation {
  explicit Installation(const std::string& appsName = "apps",
                        const std::string& programName = "numora") {
    // The random seed and the test name make the folder name, so separate tests and repeated runs
    // do not share files.
    base = fs::temp_directory_path() /
           ("numora_install_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left behind, so the installation starts empty.
    fs::remove_all(base);
    program = base / fs::u8path(appsName) / fs::u8path(programName);
    fs::create_directories(program);
    dataRoot = base / "data";
    // Ten lines: the first names the data root with its closing separator, and the other nine only
    // fill the lines the path file must have.
    WriteCp932(program.parent_path() / fs::u8path("パスデータ.txt"),
               PathText(dataRoot) + kSep + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
    // Ten lines: start month 4, the school line (code 12345 followed by the name), 1 (which the
    // first test reads as status two being active), and the password 1234 on the sixth line.
    WriteCp932(dataRoot / fs::u8path("共通データ.txt"),
               "4\r\n12345ひかり小学校\r\n1\r\n0\r\n0\r\n1234\r\n0\r\n0\r\n0\r\n0\r\n");
    // A header line and one level line with target 40 and minimum 60.
    WriteCp932(dataRoot / fs::u8path(programName) / fs::u8path("タイム回数データ.txt"),
               "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n"
               "40,60,100,3,1,10,0,7,1,,,\r\n");
    // One cue with two files, ok1 and ok2, which the first test finds in row 2 of the sound table
    // with the count "2".
    WriteCp932(dataRoot / fs::u8path("音フォルダ") / fs::u8path("新音ファイル.txt"),
               "正解音2\r\nok1\r\nok2\r\n*\r\n");
  }
  ~Installation() { fs::remove_all(base); }
  // Program folder values end with the separator, just as the start-up stores them.
  std::string ProgramFolder() const { return PathText(program) + kSep; }
  fs::path base, program, dataRoot;
};

TEST(Installation, ResolvesFoldersSettingsIdentityStandardsAndSounds) {
  Installation inst;
  AppState s;
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(s, inst.ProgramFolder()));
  ASSERT_TRUE(error.empty()) << error;
  const std::string root = PathText(inst.dataRoot) + kSep;
  EXPECT_EQ(s.installation.programFolder, inst.ProgramFolder());
  EXPECT_FALSE(s.installation.developmentLayout);
  EXPECT_EQ(s.installation.dataRootFolder, root);
  // The last folder name of the program folder also names its data folder under the data root.
  EXPECT_EQ(s.installation.programFolderName, "numora");
  EXPECT_EQ(s.installation.dataFolder, root + "numora" + kSep);
  EXPECT_EQ(s.installation.soundFolder, root + "音フォルダ" + kSep);
  EXPECT_EQ(s.installation.schoolYearStartMonth.Number(), 4);
  EXPECT_EQ(s.installation.schoolCode, "12345");
  EXPECT_EQ(s.installation.schoolName, "ひかり小学校");
  EXPECT_TRUE(s.installation.rosterStatusTwoActive);
  EXPECT_EQ(s.installation.dataChangePassword.Text(), "1234");
  // The title is fixed, whatever the files say.
  EXPECT_EQ(s.catalogue.title, "ヌモラ");
  EXPECT_EQ(s.catalogue.standards[1].targetTime, 40);
  EXPECT_EQ(s.catalogue.standards[1].minimumTime, 60);
  EXPECT_EQ(s.sound.table[2][21], "2");
  EXPECT_EQ(s.sound.table[2][2], "ok2");
}

TEST(Installation, SchoolLineSplit) {
  // A line starting with five digits, other than 00000, gives up those digits as the code. A line
  // of fewer digits is the code alone. Anything else is the name alone.
  struct Case {
    const char* line;
    const char* code;
    const char* name;
  } cases[] = {
      {"12345ひかり小学校", "12345", "ひかり小学校"},
      {"ひかり小学校", "", "ひかり小学校"},
      {"00000ひかり小学校", "", "00000ひかり小学校"},
      {"12345", "12345", ""},
      {"123", "123", ""},  // short numeric line: its whole text is the code
      {"", "", ""},
      {"ＡＢ学園", "", "ＡＢ学園"},
  };
  for (const auto& c : cases) {
    // Both outputs start as "x", to show that every case overwrites them, also with empty text.
    std::string code = "x", name = "x";
    SplitSchoolLine(c.line, code, name);
    EXPECT_EQ(code, c.code) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
  }
}

TEST(Installation, DevelopmentLayoutRule) {
  // A path holding KT0042 in any letter case, within a single folder name, means the development
  // layout, unless "zelanto" also appears. KT004/2 splits the digits across two folders.
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"/KT0042/Build", true},          {"/home/kt0042/build/", true},
      {"/KT0042/Zelanto/Build", false}, {"/x/zelanto_kt0042/b", false},
      {"/home/numora/apps", false},     {"/KT004/2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DevelopmentLayoutFor(c.path), c.expected) << c.path;
}

TEST(Installation, DevelopmentLayoutIgnoresThePathFile) {
  // The program folder name holds KT0042, so the start-up takes the development layout.
  Installation inst("apps", "KT0042build");
  AppState s;
  std::string error;
  // The fixed development data root does not exist here, so the common settings file is missing
  // there; the folders resolved so far show the rule.
  error = testing::FailureText(SetUpPathsAndSettings(s, inst.ProgramFolder()));
  EXPECT_TRUE(!error.empty());
  EXPECT_TRUE(s.installation.developmentLayout);
  // In the development layout the data root is KT0042/ネブロなし under the root of the program's drive,
  // whatever the path file names.
  const std::string root = RootOf(PathText(inst.program)) + "KT0042" + kSep + "ネブロなし" + kSep;
  EXPECT_EQ(s.installation.dataRootFolder, root);
  EXPECT_NE(error.find(root + "共通データ.txt"), std::string::npos) << error;
}

TEST(Installation, ProductFamilyWordKeepsTheNormalLayout) {
  // The word ZeLanto cancels the development rule in spite of kt0042, so the path file is used.
  Installation inst("apps", "kt0042-ZeLanto");
  AppState s;
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(s, inst.ProgramFolder()));
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(s.installation.developmentLayout);
  EXPECT_EQ(s.installation.dataFolder, PathText(inst.dataRoot) + kSep + "kt0042-ZeLanto" + kSep);
}

TEST(Installation, MissingOrShortFilesStopWithTheFileAndItsPath) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to this plain function pointer. Each one returns the file to
    // remove or overwrite.
    fs::path (*file)(const Installation&);
    const char* content;  // nullptr: the file is removed
    const char* expected;
  } cases[] = {
      {"path file missing",
       [](const Installation& i) { return i.program.parent_path() / fs::u8path("パスデータ.txt"); },
       nullptr, "パスデータ.txt"},
      {"path file short",
       [](const Installation& i) { return i.program.parent_path() / fs::u8path("パスデータ.txt"); },
       "/tmp/\r\n2\r\n3\r\n", "項目が足りません"},
      {"common settings missing",
       [](const Installation& i) { return i.dataRoot / fs::u8path("共通データ.txt"); }, nullptr,
       "共通データ.txt"},
      {"common settings with nine fields",
       [](const Installation& i) { return i.dataRoot / fs::u8path("共通データ.txt"); },
       "4,12345学校,0,0,0,pw,0,0,0\r\n", "項目が足りません"},
      {"standards missing",
       [](const Installation& i) {
         return i.dataRoot / "numora" / fs::u8path("タイム回数データ.txt");
       },
       nullptr, "タイム回数データ.txt"},
      {"standards ending inside a level line",
       [](const Installation& i) {
         return i.dataRoot / "numora" / fs::u8path("タイム回数データ.txt");
       },
       "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n40,60,100,3,"
       "1\r\n",
       "項目が足りません"},
      {"sound table missing",
       [](const Installation& i) {
         return i.dataRoot / fs::u8path("音フォルダ") / fs::u8path("新音ファイル.txt");
       },
       nullptr, "新音ファイル.txt"},
  };
  for (const auto& c : cases) {
    // A fresh installation for each case, so only one file is ever broken.
    Installation inst;
    const fs::path file = c.file(inst);
    if (c.content == nullptr) {
      fs::remove(file);
    } else {
      WriteCp932(file, c.content);
    }
    AppState s;
    std::string error;
    error = testing::FailureText(SetUpPathsAndSettings(s, inst.ProgramFolder()));
    EXPECT_TRUE(!error.empty()) << c.name;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    // Every error must name both the finding and the full path of the file.
    EXPECT_NE(error.find(PathText(file)), std::string::npos) << c.name << ": " << error;
  }
}

TEST(Installation, LevelLinesPastThe35thAreNotLoadedAndTold) {
  Installation inst;
  std::string standards =
      "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n";
  // Level n gets the target time n, so the loaded rows can be identified.
  for (int level = 1; level <= 36; ++level) {
    standards += std::to_string(level) + ",60,100,3,1,10,0,7,1,,,\r\n";
  }
  const fs::path file = inst.dataRoot / "numora" / fs::u8path("タイム回数データ.txt");
  WriteCp932(file, standards);
  AppState s;
  const Result<std::string> setUp = SetUpPathsAndSettings(s, inst.ProgramFolder());
  ASSERT_TRUE(setUp) << setUp.failure().message;
  const std::string& notice = setUp.value();
  // Row 35 is loaded, and the 36th line is refused. The set-up still succeeds and reports the
  // limit in its notice.
  EXPECT_EQ(s.catalogue.standards[35].targetTime, 35);
  EXPECT_NE(notice.find("36番目からのレベルの行は読みません"), std::string::npos) << notice;
  EXPECT_NE(notice.find(PathText(file)), std::string::npos) << notice;
}

TEST(Installation, LevelsWithoutUsableStandardsAreToldInOneNotice) {
  const std::string head =
      "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n";
  // A level line with a positive target of 40 and a minimum of 60.
  const std::string good = "40,60,100,3,1,10,0,7,1,,,\r\n";
  const char* noLine = "の行がありません。";
  const char* notPositive = "の目標Timeまたは最低Timeが正の数ではありません。";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, const char*>> told;  // level, finding
  } cases[] = {
      {"empty", "", {{1, noLine}, {2, noLine}, {3, noLine}, {4, noLine}}},
      {"header only", head, {{1, noLine}, {2, noLine}, {3, noLine}, {4, noLine}}},
      {"two levels", head + good + good, {{3, noLine}, {4, noLine}}},
      {"zero and negative times",
       head + good + "0,60,100,3,1,10,0,7,1,,,\r\n" + good + "40,-5,100,3,1,10,0,7,1,,,\r\n",
       {{2, notPositive}, {4, notPositive}}},
      {"text in a time column",
       head + good + good + good + "速く,60,100,3,1,10,0,7,1,,,\r\n",
       {{4, notPositive}}},
      {"complete", head + good + good + good + good, {}},
  };
  for (const Case& c : cases) {
    Installation inst;
    const fs::path file = inst.dataRoot / "numora" / fs::u8path("タイム回数データ.txt");
    WriteCp932(file, c.text);
    AppState s;
    const Result<std::string> setUp = SetUpPathsAndSettings(s, inst.ProgramFolder());
    ASSERT_TRUE(setUp) << c.name;
    const std::string& notice = setUp.value();
    // A complete file gives an empty notice.
    if (c.told.empty()) {
      EXPECT_EQ(notice, "") << c.name;
      continue;
    }
    // rfind from position 0 only matches at the start, so this checks that the notice begins with
    // the heading.
    EXPECT_EQ(
        notice.rfind("基準データファイル「タイム回数データ.txt」に足りないところがあります。", 0),
        0u)
        << c.name << ": " << notice;
    // Each of the levels 1 to 4 is mentioned only if its case expects it, and then with the right
    // finding.
    for (int level = 1; level <= 4; ++level) {
      const std::string mark = "・レベル" + std::to_string(level) + "の";
      bool expected = false;
      for (const auto& [toldLevel, finding] : c.told) {
        if (toldLevel == level) {
          expected = true;
          EXPECT_NE(notice.find("・レベル" + std::to_string(level) + finding), std::string::npos)
              << c.name << ": " << notice;
        }
      }
      EXPECT_EQ(notice.find(mark) != std::string::npos, expected) << c.name << ": " << notice;
    }
    // The notice also says those levels run without a time limit, and names the file.
    EXPECT_NE(notice.find("時間制限なし"), std::string::npos) << notice;
    EXPECT_NE(notice.find(PathText(file)), std::string::npos) << notice;
  }
}

TEST(Installation, DataRootWithoutClosingSeparator) {
  Installation inst;
  // The data root line lacks its closing separator, and the start-up adds it.
  WriteCp932(inst.program.parent_path() / fs::u8path("パスデータ.txt"),
             PathText(inst.dataRoot) + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
  AppState s;
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(s, inst.ProgramFolder()));
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(s.installation.dataRootFolder, PathText(inst.dataRoot) + kSep);
}

TEST(Catalogue, FourTimedLevelsWithTheGoalLast) {
  AppState s;
  // An earlier name must be replaced by the set-up.
  s.catalogue.levelNames[2] = "old";
  SetUpCatalogue(s.catalogue);
  EXPECT_EQ(s.catalogue.levelCount, 4);
  EXPECT_EQ(s.catalogue.finalLevel, 4);
  const char* names[] = {"", "ﾚﾍﾞﾙ1", "ﾚﾍﾞﾙ2", "ﾚﾍﾞﾙ3", "ﾚﾍﾞﾙ4"};
  for (int l = 1; l <= 4; ++l) {
    EXPECT_EQ(s.catalogue.levelNames[l], names[l]);
    EXPECT_TRUE(s.catalogue.levelIsTimed[l]);
  }
  EXPECT_FALSE(s.catalogue.levelIsTimed[5]);
  EXPECT_TRUE(s.catalogue.levelNames[5].empty());
  // CharCount counts characters rather than bytes, so half-width and full-width titles are
  // measured alike.
  EXPECT_LT(CharCount(s.catalogue.title), 10u);
}

TEST(Season, ColourByMonth) {
  // Index 0 is unused. Months 1 and 2, 3 to 5, 6 to 8 and 9 to 11 each share a colour, and month
  // 12 takes the colour of months 3 to 5.
  const uint32_t expected[13] = {0,        0x0080FF, 0x0080FF, 0xC0FFC0, 0xC0FFC0,
                                 0xC0FFC0, 0xC0C000, 0xC0C000, 0xC0C000, 0x0040C0,
                                 0x0040C0, 0x0040C0, 0xC0FFC0};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(SeasonColourForMonth(m), expected[m]) << m;
    AppState s;
    // The colour set from the first day of month m must match the colour looked up for month m.
    SetSeasonColour(s.installation, MakeDate(2026, m, 1));
    EXPECT_EQ(s.installation.seasonColour, expected[m]) << m;
  }
}

}  // namespace
}  // namespace numora
