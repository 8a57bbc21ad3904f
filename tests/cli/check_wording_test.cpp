// What numora-data check says about the sound files, the standards' bounds and the data-change
// password, and that its closing count matches the problems it listed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/data_commands.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/records/level_standards.h"
#include "support/demo_command_test.h"
#include "support/wav_fixtures.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Helpers reach the demo installation's sound folder, data root and standards file so each case
// can damage one file before running check.
class CheckWordingTest : public testing::DemoCommandTest {
 public:
  // The installation holds its folders as UTF-8 text, so they are turned into paths with u8path.
  fs::path SoundFolder() const { return fs::u8path(state_->installation.soundFolder); }
  fs::path DataRoot() const { return fs::u8path(state_->installation.dataRootFolder); }
  void WriteText(const fs::path& path, const std::string& utf8) {
    // Text is converted from UTF-8 to CP932 before writing, the same encoding the test uses when
    // it reads and extends the roster; a failed write stops the case.
    ASSERT_TRUE(WriteWholeFile(PathText(path), Utf8ToCp932(utf8)));
  }
  std::string StandardsPath() const { return LevelStandardsPath(state_->installation); }
  // The problems listed ("✗" lines) and the count the closing line gives.
  static void ExpectCountMatches(const std::string& report) {
    int listed = 0;
    for (const std::string& line : Lines(report)) {
      // rfind with position 0 tests whether the line starts with the mark.
      if (line.rfind("✗", 0) == 0) ++listed;
    }
    EXPECT_NE(report.find("問題が " + std::to_string(listed) + " 件あります。"), std::string::npos)
        << report;
  }
};

TEST_F(CheckWordingTest, EachProblemIsNamedForWhatItIsAndCounted) {
  // make damages one file, said must appear in the report, and notSaid, unless null, must not,
  // which catches a problem reported under the wrong heading.
  struct Case {
    const char* name;
    void (*make)(CheckWordingTest&);
    const char* said;
    const char* notSaid;  // a wrong wording for the same file
  } cases[] = {
      {"a 300 MB 合格.wav is long, not missing",
       [](CheckWordingTest& t) {
         // A sparse file declaring 7000 seconds is reported as too long, not as missing.
         testing::WriteSparseWav(t.SoundFolder() / fs::u8path("合格.wav"), 7000);
       },
       "音声ファイル「合格.wav」は 7000 秒あり、音の長さの上限（10 秒）を超えています",
       "「合格.wav」がありません"},
      {"a header that declares 680 s",
       [](CheckWordingTest& t) {
         testing::WriteSparseWav(t.SoundFolder() / fs::u8path("最高1.wav"), 680);
       },
       "「最高1.wav」は 680 秒あり", "がありません"},
      {"a header only",
       [](CheckWordingTest& t) {
         testing::WriteBytes(t.SoundFolder() / fs::u8path("最高1.wav"), testing::WavHeader(0));
       },
       "「最高1.wav」には音が入っていません（ヘッダーだけです）", "がありません"},
      {"a header declaring more than the file holds",
       [](CheckWordingTest& t) {
         // The header declares more sound data than the 100 bytes that follow it, so it is called
         // broken, and the message quotes the declared length.
         testing::WriteBytes(t.SoundFolder() / fs::u8path("最高1.wav"),
                             testing::WavHeader(30000000) + std::string(100, '\0'));
       },
       "「最高1.wav」のヘッダーが壊れています（音の長さが 680 秒とありますが", "がありません"},
      {"a header with no sampling rate",
       [](CheckWordingTest& t) {
         // The second WavHeader argument of 0 gives the header no sampling rate, which is reported
         // as an impossible fmt value.
         testing::WriteBytes(t.SoundFolder() / fs::u8path("最高1.wav"),
                             testing::WavHeader(100, 0) + std::string(100, '\0'));
       },
       "「最高1.wav」のヘッダーが壊れています（音の形式（fmt）の値があり得ません）",
       "がありません"},
      {"not a WAV file",
       [](CheckWordingTest& t) {
         testing::WriteBytes(t.SoundFolder() / fs::u8path("最高1.wav"), "text");
       },
       "「最高1.wav」は WAV 形式ではありません", "がありません"},
      {"missing",
       [](CheckWordingTest& t) { fs::remove(t.SoundFolder() / fs::u8path("最高1.wav")); },
       "「最高1.wav」がありません。音フォルダに入れるか", "WAV 形式ではありません"},
      {"a points multiplier of 1e9",
       [](CheckWordingTest& t) {
         // The first line holds the column names; level 1's multiplier 1000000000 is outside 0 to
         // 100, and only level 1's message is checked.
         t.WriteText(fs::u8path(t.StandardsPath()),
                     "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n"
                     "40,60,100,3,1000000000,10,0,7,1,,,\r\n50,75,120,3,1e9,10,0,7,1,,,\r\n"
                     "60,90,150,3,1.3,10,0,7,1,,,\r\n70,105,200,4,1.5,10,0,14,1,,,\r\n");
       },
       "レベル1の「ﾎﾟｲﾝﾄ倍率」「1000000000」が範囲（0～100）を外れています", nullptr},
      {"no data-change password",
       [](CheckWordingTest& t) {
         // The sixth line is empty, so the data-change password is reported as not written.
         t.WriteText(t.DataRoot() / fs::u8path("共通データ.txt"),
                     "4\r\n12345みどりが丘小学校\r\n0\r\n0\r\n0\r\n"
                     "\r\n0\r\n0\r\n0\r\n0\r\n");
       },
       "データ変更パスワード（6番目の項目）が書かれていません", nullptr},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh installation so that damage from the previous case is not
    // counted again.
    TearDown();  // a fresh demo installation for every case
    SetUp();
    c.make(*this);
    // Check exits with status 1 whenever it lists a problem.
    EXPECT_EQ(Run(RunCheckCommand, {}), 1) << c.name;
    const std::string report = out_.str();
    EXPECT_NE(report.find(c.said), std::string::npos) << c.name << "\n" << report;
    if (c.notSaid != nullptr) {
      EXPECT_EQ(report.find(c.notSaid), std::string::npos) << c.name << "\n" << report;
    }
    // Every case must also have a closing count equal to its own ✗ lines.
    ExpectCountMatches(report);
  }
}

// Two roster problems and two sound problems: the closing line counts four.
TEST_F(CheckWordingTest, CountLineCountsEveryListedProblem) {
  // The roster is read as raw bytes and two lines are appended in the same encoding, giving two
  // roster problems.
  std::string roster;
  ASSERT_TRUE(ReadWholeFile(PathText(DataRoot() / fs::u8path("新名簿.txt")), roster));
  roster += Utf8ToCp932("6000,2020,0,0,範囲外　一,0,,\r\n7000,2020,0,0,範囲外　二,0,,\r\n");
  ASSERT_TRUE(WriteWholeFile(PathText(DataRoot() / fs::u8path("新名簿.txt")), roster));
  // A missing 最高1.wav and a header-only 合格.wav give two sound problems, for four in all.
  fs::remove(SoundFolder() / fs::u8path("最高1.wav"));
  testing::WriteBytes(SoundFolder() / fs::u8path("合格.wav"), testing::WavHeader(0));
  EXPECT_EQ(Run(RunCheckCommand, {}), 1);
  EXPECT_NE(out_.str().find("問題が 4 件あります。"), std::string::npos) << out_.str();
  ExpectCountMatches(out_.str());
}

}  // namespace
}  // namespace numora
