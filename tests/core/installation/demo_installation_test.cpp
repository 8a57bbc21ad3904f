// The demo installation written by numora-data, checked through the program's own set-up, and the
// check command on a complete and on a broken installation.

#include "core/installation/demo_installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/installation/wav_synth.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/paths.h"
#include "support/outcome.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Collects one run of a built program: its exit status, and everything it wrote to stdout and
// stderr as one text.
struct ToolRun {
  int status = -1;
  std::string output;
};

// Builds the path of a program inside the build output folder named by NUMORA_BINARY_DIR, adding
// the platform's executable suffix so one name serves every platform.
std::string BuiltProgram(const char* name) {
  return std::string(NUMORA_BINARY_DIR) + "/" + name + kExecutableSuffix;
}

// Runs numora-data with the given arguments; stdout and stderr together.
ToolRun RunTool(const std::vector<std::string>& args, const fs::path& scratch) {
  // The tool's output is captured in a file inside the test's own scratch folder and then read
  // back into the result.
  const fs::path log = scratch / "tool-output.txt";
  ToolRun run;
  run.status = testing::RunProgram(BuiltProgram("numora-data"), args, log);
  ReadWholeFile(PathText(log), run.output);
  return run;
}

class DemoInstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test works in its own folder under the system temporary folder, named after the test.
    base_ = fs::temp_directory_path() /
            (std::string("numora_demo_") +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing the folder first clears anything left by an earlier run, so no test finds a demo
    // already there (a second demo into the same folder is refused).
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_;
};

TEST_F(DemoInstallationTest, WritesACompleteInstallationTheProgramCanStartFrom) {
  // Any file serves as the program to copy here.
  const fs::path fakeProgram = base_ / "numora";
  ASSERT_TRUE(WriteWholeFile(PathText(fakeProgram), "#!/bin/sh\n"));
  // March comes before the start month 4, so this date lies in school year 2025; the grade
  // arithmetic of the roster check below relies on that year.
  const double today = MakeDate(2026, 3, 15);  // school year 2025 with start month 4
  const Result<std::string> created =
      CreateDemoInstallation(PathText(base_ / "demo"), PathText(fakeProgram), today);
  ASSERT_TRUE(created) << created.failure().message;
  const std::string& programFolder = created.value();
  // The returned value is the copied program folder, ending with the platform's folder separator.
  EXPECT_EQ(programFolder, PathText(base_ / "demo" / "apps" / "numora") + kFolderSeparator);
  EXPECT_TRUE(fs::exists(base_ / "demo" / "apps" / "numora" / "numora"));
  EXPECT_TRUE(HoldsInstallation(PathText(base_ / "demo")));

  AppState s;
  // Runs the program's own start-up over the demo: the path file beside the program folder leads
  // to the data root, and from there to the common settings, standards and sound table.
  const Result<std::string> setUp = SetUpPathsAndSettings(s, programFolder);
  ASSERT_TRUE(setUp) << setUp.failure().message;
  EXPECT_EQ(s.installation.dataRootFolder, PathText(base_ / "demo" / "data") + kFolderSeparator);
  EXPECT_EQ(s.installation.schoolCode, "12345");
  EXPECT_FALSE(s.installation.schoolName.empty());
  EXPECT_EQ(s.installation.schoolYearStartMonth.Number(), 4);
  EXPECT_EQ(s.installation.dataChangePassword.Text(), "1234");
  // Levels 1 to 4 each need a positive target time and a minimum time above it.
  for (int level = 1; level <= 4; ++level) {
    EXPECT_GT(s.catalogue.standards[level].targetTime, 0);
    EXPECT_GT(s.catalogue.standards[level].minimumTime, s.catalogue.standards[level].targetTime);
  }
  // 1.5 is exactly representable as a float, so exact comparison is sound here.
  EXPECT_EQ(s.catalogue.standards[4].pointMultiplier, 1.5f);

  // Every cue has several variants, each a 16-bit mono 22050 Hz WAV file; the sounds differ.
  std::set<std::string> distinct;
  // In each of the ten cue rows, column 21 holds the variant count, column 0 the cue's name
  // (printed on failure), and columns 1 to n the file names without ".wav".
  for (int cue = 1; cue <= 10; ++cue) {
    const int n = static_cast<int>(NumericValue(s.sound.table[cue][21]));
    EXPECT_GE(n, 1) << s.sound.table[cue][0];
    // These four cues must offer a choice of at least two sounds.
    if (cue == 2 || cue == 4 || cue == 8 || cue == 10) {
      EXPECT_GE(n, 2) << s.sound.table[cue][0];
    }
    for (int j = 1; j <= n; ++j) {
      std::string wav;
      ASSERT_TRUE(ReadWholeFile(s.installation.soundFolder + s.sound.table[cue][j] + ".wav", wav));
      // 44 bytes is the canonical WAV header; sample data follows it.
      ASSERT_GT(wav.size(), 44u);
      EXPECT_EQ(wav.substr(0, 4), "RIFF");
      // Offsets 22, 24 and 34 are the low bytes of the channel count, the sample rate and the bits
      // per sample in that header.
      EXPECT_EQ(wav[22], 1);                                 // mono
      EXPECT_EQ(static_cast<unsigned char>(wav[24]), 0x22);  // 22050 = 0x5622
      EXPECT_EQ(wav[34], 16);                                // bits per sample
      // Data bytes over 2 bytes per sample over 22050 samples per second; for example 22050 data
      // bytes make 0.5 s.
      const double seconds = (wav.size() - 44) / 2.0 / 22050;
      EXPECT_GT(seconds, 0.1);
      EXPECT_LT(seconds, 1.5);
      // Whole files go into a set, so identical sounds count once towards the 15 required.
      distinct.insert(wav);
    }
  }
  EXPECT_GE(distinct.size(), 15u);
  // These two files are checked apart from the cue table.
  for (const char* fixed : {"最高1.wav", "合格.wav"}) {
    EXPECT_TRUE(fs::exists(fs::u8path(s.installation.soundFolder + fixed))) << fixed;
  }

  // Roster: 40 pupils or more over 幼3 … 中3 of school year 2025, statuses 1 and 2, two teachers.
  FieldReader roster(s.installation.dataRootFolder + "新名簿.txt");
  ASSERT_TRUE(roster.ok());
  int pupils = 0, teachers = 0;
  std::set<int> grades, statuses;
  // Each roster record has eight fields read in order: the second is the birth year, the fifth the
  // name, the sixth the status.
  while (!roster.AtEnd()) {
    roster.NextNumber();
    const int birthYear = static_cast<int>(roster.NextNumber());
    roster.NextText();
    roster.NextText();
    const std::string name = roster.NextText();
    statuses.insert(static_cast<int>(roster.NextNumber()));
    roster.NextText();
    roster.NextText();
    // A name containing 先生 or ★ counts as a teacher; every other record counts as a pupil.
    if (name.find("先生") != std::string::npos || name.find("★") != std::string::npos) {
      ++teachers;
    } else {
      ++pupils;
      // Grade 0 stands for 幼3; for example birth year 2019 gives 2025 − 2019 − 6 = 0, and 2010
      // gives 9 (中3).
      grades.insert(2025 - birthYear - 6);
    }
  }
  // No read went past the last field, so the final record held all eight fields.
  EXPECT_FALSE(roster.pastEnd());
  EXPECT_GE(pupils, 40);
  EXPECT_EQ(teachers, 2);
  EXPECT_EQ(grades, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(statuses, (std::set<int>{0, 1, 2}));

  // Text files are CP932 with CR LF line ends only.
  for (const fs::path& f :
       {base_ / "demo" / "apps" / fs::u8path("パスデータ.txt"),
        base_ / "demo" / "data" / fs::u8path("共通データ.txt"),
        base_ / "demo" / "data" / fs::u8path("新名簿.txt"),
        base_ / "demo" / "data" / "numora" / fs::u8path("タイム回数データ.txt"),
        base_ / "demo" / "data" / fs::u8path("音フォルダ") / fs::u8path("新音ファイル.txt")}) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(PathText(f), bytes)) << PathText(f);
    // A CP932 to UTF-8 to CP932 round trip that gives back the same bytes shows the file is CP932
    // text.
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(bytes)), bytes) << PathText(f);
    // Every LF must follow a CR, so no bare LF line ends are written.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << PathText(f);
      }
    }
    // The last line is ended too.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << PathText(f);
  }
}

TEST_F(DemoInstallationTest, MissingProgramIsAnError) {
  // The program path names nothing, so the demo cannot copy it.
  const std::string error = testing::FailureText(CreateDemoInstallation(
      PathText(base_ / "demo"), PathText(base_ / "nothing"), MakeDate(2026, 5, 1)));
  EXPECT_NE(error.find("プログラム本体"), std::string::npos) << error;
}

TEST_F(DemoInstallationTest, FolderOntoAFileIsExplainedInJapanese) {
  // A plain file stands where the demo's parent folder would go, so creating the folders below it
  // fails.
  std::ofstream(base_ / "afile") << "not a folder";
  const fs::path program = base_ / "numora";
  std::ofstream(program) << "program";
  const std::string error = testing::FailureText(CreateDemoInstallation(
      PathText(base_ / "afile" / "demo"), PathText(program), MakeDate(2026, 5, 1)));
  EXPECT_NE(error.find("フォルダを作れません"), std::string::npos) << error;
  // The reason begins at the full-width opening parenthesis. UTF-8 bytes of Japanese characters
  // are all 0x80 or above, so only a Latin letter can fail the check below, for example an English
  // system message passed through.
  const std::string reason = error.substr(error.find("（"));
  for (char c : reason) {
    EXPECT_FALSE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << error;
  }
}

// An installed Windows program folder: the program starts only with its DLLs, qt.conf and the
// plug-in and translation folders beside it, so the demo (and a refresh) copies those too, and
// nothing else that lies there.
TEST_F(DemoInstallationTest, CopiesWhatTheProgramNeedsBesideItAndNothingElse) {
  const fs::path installed = base_ / "installed";
  // The program's DLLs, qt.conf, and the plug-in and translation files in their subfolders.
  const std::vector<std::string> needed = {"Qt6Core.dll",
                                           "libstdc++-6.DLL",
                                           "qt.conf",
                                           "platforms/qwindows.dll",
                                           "styles/qwindowsvistastyle.dll",
                                           "translations/qtbase_ja.qm"};
  // Nearby files that must not be copied, including a DLL inside another folder and a name that
  // only contains ".dll".
  const std::vector<std::string> unrelated = {"uninstall.exe", "CMakeCache.txt", "CMakeFiles/x.dll",
                                              "notes.dll.txt"};
  // Both sets are written with the content "old <name>", so a refresh can be told apart by its
  // content.
  for (const auto& names : {needed, unrelated}) {
    for (const std::string& name : names) {
      fs::create_directories((installed / name).parent_path());
      ASSERT_TRUE(WriteWholeFile(PathText(installed / name), "old " + name));
    }
  }
  const fs::path program = installed / "numora.exe";
  ASSERT_TRUE(WriteWholeFile(PathText(program), "program"));

  const Result<std::string> created =
      CreateDemoInstallation(PathText(base_ / "demo"), PathText(program), MakeDate(2026, 5, 1));
  ASSERT_TRUE(created) << created.failure().message;
  const fs::path copy = base_ / "demo" / "apps" / "numora";
  EXPECT_TRUE(fs::exists(copy / "numora.exe"));
  for (const std::string& name : needed) {
    EXPECT_TRUE(fs::exists(copy / name)) << name;
  }
  for (const std::string& name : unrelated) {
    EXPECT_FALSE(fs::exists(copy / name)) << name;
  }

  // A refresh brings the new files over the old ones.
  for (const std::string& name : needed) {
    ASSERT_TRUE(WriteWholeFile(PathText(installed / name), "new " + name));
  }
  const Result<std::string> refreshed =
      RefreshDemoProgram(PathText(base_ / "demo"), PathText(program));
  ASSERT_TRUE(refreshed) << refreshed.failure().message;
  // A refresh reports the same program folder that the first creation did.
  EXPECT_EQ(refreshed.value(), created.value());
  for (const std::string& name : needed) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(PathText(copy / name), bytes)) << name;
    EXPECT_EQ(bytes, "new " + name);
  }
}

TEST_F(DemoInstallationTest, ToolCreatesRefusesRefreshesAndChecks) {
  // The tool's demo copies the built main program, so there is nothing to test without it.
  if (!fs::exists(BuiltProgram("numora"))) {
    GTEST_SKIP() << "the demo copies the program, which this build does not make";
  }
  const fs::path demo = base_ / "demo";
  ToolRun created = RunTool({"demo", PathText(demo)}, base_);
  ASSERT_EQ(created.status, 0) << created.output;
  // The tool prints the program folder it created.
  EXPECT_NE(created.output.find(PathText(demo / "apps" / "numora") + kFolderSeparator),
            std::string::npos)
      << created.output;
  ASSERT_TRUE(fs::exists(demo / "apps" / "numora" / (std::string("numora") + kExecutableSuffix)));

  // The check command takes the program folder without its closing separator.
  const std::vector<std::string> check{"check", "--program-folder",
                                       PathText(demo / "apps" / "numora")};
  ToolRun healthy = RunTool(check, base_);
  EXPECT_EQ(healthy.status, 0) << healthy.output;

  // A second demo into the same folder keeps the data; only the program may be refreshed.
  const fs::path common = demo / "data" / fs::u8path("共通データ.txt");
  std::string before, after;
  ASSERT_TRUE(ReadWholeFile(PathText(common), before));
  // A second demo run without the flag must fail, with status 1, and name the flag that allows a
  // refresh.
  ToolRun again = RunTool({"demo", PathText(demo)}, base_);
  EXPECT_EQ(again.status, 1) << again.output;
  EXPECT_NE(again.output.find("--refresh-program"), std::string::npos) << again.output;
  ToolRun refreshed = RunTool({"demo", PathText(demo), "--refresh-program"}, base_);
  EXPECT_EQ(refreshed.status, 0) << refreshed.output;
  ASSERT_TRUE(ReadWholeFile(PathText(common), after));
  // The common settings are compared byte for byte, so the refresh left the data untouched.
  EXPECT_EQ(before, after);

  // Broken installations: each named in the report, exit status 1.
  const fs::path sounds = demo / "data" / fs::u8path("音フォルダ");
  // Each breakage below is checked after the previous one, so the installation only gets more
  // broken; each report must name the full path of the missing file.
  fs::remove(sounds / fs::u8path("合格.wav"));
  ToolRun noFanfare = RunTool(check, base_);
  EXPECT_EQ(noFanfare.status, 1) << noFanfare.output;
  EXPECT_NE(noFanfare.output.find(PathText(sounds / fs::u8path("合格.wav"))), std::string::npos)
      << noFanfare.output;

  fs::remove(demo / "apps" / fs::u8path("パスデータ.txt"));
  ToolRun noPathFile = RunTool(check, base_);
  EXPECT_EQ(noPathFile.status, 1) << noPathFile.output;
  EXPECT_NE(noPathFile.output.find(PathText(demo / "apps" / fs::u8path("パスデータ.txt"))),
            std::string::npos)
      << noPathFile.output;
}

TEST(WavSynth, HeaderAndLength) {
  // At 22050 samples per second the 0.5 s segment gives 11025 samples, and the 0.25 s segment is
  // taken as 5513, two bytes each after the 44-byte header.
  const std::string wav = SynthesiseWav({{440, 0.5, 0.5}, {0, 0.25, 0}});
  ASSERT_EQ(wav.size(), 44u + 2u * (11025u + 5513u));
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(wav.substr(36, 4), "data");
  // Starts and ends silent (no click), and is loud in between.
  auto sample = [&](size_t i) {
    return static_cast<int16_t>(static_cast<unsigned char>(wav[44 + 2 * i]) |
                                (static_cast<unsigned char>(wav[45 + 2 * i]) << 8));
  };
  EXPECT_EQ(sample(0), 0);
  // Sample 11024 is the last one of the first segment, so the tone fades to zero before the silent
  // part begins.
  EXPECT_EQ(sample(11024), 0);
  int peak = 0;
  // The first 2000 samples must reach above 8000, about a quarter of full scale.
  for (size_t i = 0; i < 2000; ++i) peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
  EXPECT_GT(peak, 8000);
}

}  // namespace
}  // namespace numora
