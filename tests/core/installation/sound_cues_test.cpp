/*
 * Tests the sound cues: a hand-edited table file in the sound folder is loaded into rows of file
 * names per cue, and each cue is then played in one of three ways, watched, plain or fixed. Each
 * test shares one AppState, whose installation gives the folder and whose sound part holds the
 * table and the count of watched failures in a row, and FakeServices, whose scripted random values
 * choose among a cue's names and whose fake output records every path played. LoadSoundTable has
 * to run before any cue is played or checked. The real SDL player and the WAV header inspection
 * are tested on generated files, as is the check that lists bad files so that later plays skip
 * them.
 */
#include "core/installation/sound_cues.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "audio/sdl_sound.h"
#include "core/app/app_state.h"
#include "core/installation/sound_check.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "support/fakes.h"
#include "support/wav_fixtures.h"

namespace numora {
namespace {

class SoundCues : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test's name together give each test its own folder, so leftovers
    // from another test never count.
    dir = std::filesystem::temp_directory_path() /
          ("numora_sound_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    // Played paths are this folder followed by the file name, so the folder keeps its closing "/".
    state.installation.soundFolder = dir.string() + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void WriteTable(const std::string& utf8) {
    // The table is stored as CP932, the same as a file edited by hand.
    ASSERT_TRUE(
        WriteWholeFile(state.installation.soundFolder + "新音ファイル.txt", Utf8ToCp932(utf8)));
  }
  std::filesystem::path dir;
  AppState state;
  FakeServices f;
};

TEST_F(SoundCues, BlocksFillTheTableAndVariantsAreChosenUniformly) {
  // A block is a cue line, its names one per line and a closing "*", or all of that on one
  // comma-separated line. The "どれでもない" line between blocks fills nothing.
  WriteTable("正解音2\r\na\r\nb\r\nc\r\n*\r\nどれでもない\r\n間違い音2,x,*\r\n");
  ASSERT_TRUE(LoadSoundTable(state.installation, state.sound));
  // Column 21 holds a block's count of names as text: three for the first block and one for the
  // second. Row 10 holds "不合格音1", which the table never names.
  EXPECT_EQ(state.sound.table[2][21], "3");
  EXPECT_EQ(state.sound.table[4][21], "1");
  EXPECT_EQ(state.sound.table[10][0], "不合格音1");
  // With three names, each scripted value times three, rounded down, gives 0, 1 and 2. So the
  // three plays pick a, b and c in that order.
  f.random.script = {0.0, 0.34, 0.99};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(PlayCueWatched(state.installation, state.sound, f.services, kCueCorrect).ok());
  const std::string folder = state.installation.soundFolder;
  EXPECT_EQ(f.sound.played,
            (std::vector<std::string>{folder + "a.wav", folder + "b.wav", folder + "c.wav"}));
  EXPECT_EQ(state.sound.failures, 0);
}

// Of 21 names only 20 are kept, the last of them in column 20. Column 21, which would hold the
// count, stays empty.
TEST_F(SoundCues, BlockOfMoreThanTwentyNamesKeepsTwentyAndNoCount) {
  std::string table = "正解音2\r\n";
  for (int i = 1; i <= 21; ++i) table += "f" + std::to_string(i) + "\r\n";
  table += "*\r\n";
  WriteTable(table);
  ASSERT_TRUE(LoadSoundTable(state.installation, state.sound));
  EXPECT_EQ(state.sound.table[2][20], "f20");
  EXPECT_EQ(state.sound.table[2][21], "");
}

TEST_F(SoundCues, FourthWatchedFailureInARowShowsTheBoxAndEnds) {
  // The wrong cue has no file name, so each play of it fails without sound and is counted.
  WriteTable("正解音2\r\nok\r\n*\r\n");  // no block for the wrong cue
  ASSERT_TRUE(LoadSoundTable(state.installation, state.sound));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(PlayCueWatched(state.installation, state.sound, f.services, kCueWrong).ok());
  // Three failures in a row are counted but still return ok.
  EXPECT_EQ(state.sound.failures, 3);
  EXPECT_TRUE(f.sound.played.empty()) << "a cue without a file name plays nothing";
  EXPECT_TRUE(PlayCueWatched(state.installation, state.sound, f.services, kCueCorrect)
                  .ok());  // a success resets the count
  EXPECT_EQ(state.sound.failures, 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(PlayCueWatched(state.installation, state.sound, f.services, kCueWrong).ok());
  // Only the fourth failure in a row returns a failure. Its message starts with the fixed line
  // that asks for the teacher.
  const Result<void> fourth =
      PlayCueWatched(state.installation, state.sound, f.services, kCueWrong);
  ASSERT_FALSE(fourth.ok());
  // rfind with position 0 matches only at the start, so this checks that the message begins with
  // the line.
  EXPECT_EQ(fourth.failure().message.rfind("音声がでません。先生を呼びなさい。\r\n", 0), 0u);
  EXPECT_TRUE(f.host.messages.empty()) << "the window shows it and ends the program";
}

TEST_F(SoundCues, PlainAndFixedSoundFailuresAreNeverCounted) {
  WriteTable("");
  ASSERT_TRUE(LoadSoundTable(state.installation, state.sound));
  // Every play fails from here on. Plain and fixed plays still record their paths but never add to
  // the count or show a message.
  f.sound.fail = true;
  for (int i = 0; i < 6; ++i) {
    PlayCuePlain(state.installation, state.sound, f.services, kCuePersonalBest);
    PlayCuePlain(state.installation, state.sound, f.services, kCueNotPassed);
    PlayFixedSound(state.installation, state.sound, f.services, "最高1.wav");
  }
  EXPECT_EQ(state.sound.failures, 0);
  EXPECT_TRUE(f.host.messages.empty());
  ASSERT_FALSE(f.sound.played.empty());
  // A fixed sound is played from the folder under exactly the name it is given.
  EXPECT_EQ(f.sound.played.back(), state.installation.soundFolder + "最高1.wav");
}

TEST_F(SoundCues, MissingTableNamesTheFile) {
  // No table was written, so loading fails, and the message holds the full path of the file it
  // looked for.
  const Result<void> loaded = LoadSoundTable(state.installation, state.sound);
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.failure().message.find(state.installation.soundFolder + "新音ファイル.txt"),
            std::string::npos);
}

// The real SDL output with the dummy driver: a generated WAV plays for about its length.
TEST_F(SoundCues, SdlOutputPlaysToTheEndAndReportsMissingFiles) {
  const int rate = 22050;
  // 22050 / 5 = 4410 frames, which is 0.2 s of 16-bit mono sound.
  const int frames = rate / 5;  // 0.2 s
  std::string wav = "RIFF";
  // Writes the 32-bit value little-endian, low byte first, as the RIFF format stores it.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    wav += static_cast<char>(v & 0xFF);
    wav += static_cast<char>(v >> 8);
  };
  // The RIFF size is 36 header bytes after this field plus the data: 36 + 4410 × 2 = 8856.
  u32(36 + frames * 2);
  wav += "WAVEfmt ";
  // The fmt chunk has 16 bytes: format 1 (PCM), 1 channel, the rate, byte rate 22050 × 2 = 44100,
  // block align 2 and 16 bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  wav += "data";
  u32(frames * 2);
  // A sawtooth of 50-sample teeth, so the data is not silent.
  for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 50) * 300));
  const std::string path = state.installation.soundFolder + "tone.wav";
  ASSERT_TRUE(WriteWholeFile(path, wav));

  SdlSound sound;
  const uint32_t before = SystemClock().TickCount();
  const Result<void> played = sound.PlayWait(path);
  ASSERT_TRUE(played) << played.failure().message;
  // PlayWait returns only once the sound has played out: at least 180 ms of the 200 ms file,
  // allowing for the tick clock's coarseness.
  EXPECT_GE(SystemClock().TickCount() - before, 180u);
  // Failures are told in Japanese; a pipe under a sound's name is refused, never waited on.
  struct Case {
    std::string name;
    const char* said;
  } cases[] = {
      {"missing.wav", "音声ファイルを読めません（ファイルまたはフォルダが見つかりません）"},
      {"pipe.wav", "音声ファイルを読めません（ファイルではありません"},
      {"text.wav", "音声ファイル「text.wav」は WAV 形式ではありません"},
  };
  // A FIFO under a sound's name must be refused before it is opened, since opening it would block.
  ASSERT_EQ(::mkfifo((state.installation.soundFolder + "pipe.wav").c_str(), 0600), 0);
  ASSERT_TRUE(WriteWholeFile(state.installation.soundFolder + "text.wav", "not a sound"));
  for (const Case& c : cases) {
    const Result<void> refused = sound.PlayWait(state.installation.soundFolder + c.name);
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.failure().message.rfind(c.said, 0), 0U) << refused.failure().message;
  }
}

// The header tells what a file is; the sound data of a long file is never read.
TEST_F(SoundCues, WavInspectionNamesEachProblem) {
  // Fixtures for each outcome. A header that declares no data, a header claiming far more data
  // than follows, a rate of 0, text, a folder, long sparse files and a missing name.
  const std::filesystem::path d = dir;
  testing::WriteShortWav(d / "ok.wav");
  testing::WriteBytes(d / "header.wav", testing::WavHeader(0));
  testing::WriteBytes(d / "claims.wav", testing::WavHeader(30000000) + std::string(100, '\0'));
  testing::WriteBytes(d / "norate.wav", testing::WavHeader(100, 0) + std::string(100, '\0'));
  testing::WriteBytes(d / "text.wav", "not a sound at all");
  testing::WriteSparseWav(d / "long680.wav", 680);
  testing::WriteSparseWav(d / "huge.wav", 7000);  // about 300 MB, a hole on disk
  testing::WriteSparseWav(d / "ten.wav", 10);
  std::filesystem::create_directory(d / "folder.wav");
  struct Case {
    const char* file;
    WavProblem problem;
    double seconds;
  } cases[] = {
      {"ok.wav", WavProblem::kNone, 0.2},         {"ten.wav", WavProblem::kNone, 10},
      {"missing.wav", WavProblem::kMissing, 0},   {"folder.wav", WavProblem::kUnreadable, 0},
      {"text.wav", WavProblem::kNotWav, 0},       {"header.wav", WavProblem::kNoSound, 0},
      {"claims.wav", WavProblem::kBadHeader, 0},  {"norate.wav", WavProblem::kBadHeader, 0},
      {"long680.wav", WavProblem::kTooLong, 680}, {"huge.wav", WavProblem::kTooLong, 7000},
  };
  for (const Case& c : cases) {
    const WavInfo info = InspectWav(PathText(d / c.file));
    EXPECT_EQ(info.problem, c.problem) << c.file;
    EXPECT_NEAR(info.seconds, c.seconds, 0.01) << c.file;
    // The problem line is empty exactly when the file has no problem.
    EXPECT_EQ(WavProblemLine(info, c.file, PathText(d / c.file)).empty(),
              c.problem == WavProblem::kNone)
        << c.file;
  }
}

// What the check reported is passed over: a cue plays its good files only, a cue left with none
// plays nothing, and the drill's watched cues never end the program on a reported problem.
TEST_F(SoundCues, ReportedFilesAreSkippedAndNeverEndTheDrill) {
  const std::filesystem::path d = dir;
  // Each of the correct and wrong cues has one bad file beside another file, and the personal-best
  // cue has only the good file.
  WriteTable("正解音2,good,long,*\r\n間違い音2,gone,empty,*\r\n自己最高音2,good,*\r\n");
  ASSERT_TRUE(LoadSoundTable(state.installation, state.sound));
  testing::WriteShortWav(d / "good.wav");
  testing::WriteShortWav(d / "最高1.wav");
  testing::WriteSparseWav(d / "long.wav", 680);
  testing::WriteBytes(d / "empty.wav", testing::WavHeader(0));
  // The check reads the table loaded above. Reported are the long file, the missing "gone", the
  // header-only "empty", the missing 合格.wav and cue 10, which has no file.
  const std::vector<std::string> problems = CheckSoundFiles(state.installation, state.sound);
  // long, gone, empty, 合格.wav missing, and cue 10 without a file.
  ASSERT_EQ(problems.size(), 5U);
  const std::string notice = SoundFilesNotice(problems);
  EXPECT_EQ(notice.rfind("音声ファイルに問題があります（5 件）。", 0), 0U) << notice;
  EXPECT_NE(notice.find("「不合格音1」の音がありません"), std::string::npos) << notice;

  // Either scripted value would pick from the correct cue's two names, yet both plays give
  // good.wav because the reported long file is skipped.
  f.random.script = {0.0, 0.9};
  // What was reported is passed over quietly: no cue fails for it, however often it comes.
  EXPECT_TRUE(PlayCueWatched(state.installation, state.sound, f.services, kCueCorrect));
  EXPECT_TRUE(PlayCueWatched(state.installation, state.sound, f.services, kCueCorrect));
  for (int i = 0; i < 10; ++i) {
    // Both of the wrong cue's files were reported, so it plays nothing and still returns ok every
    // time, never reaching the fourth-failure end.
    EXPECT_TRUE(PlayCueWatched(state.installation, state.sound, f.services, kCueWrong));
    PlayCuePlain(state.installation, state.sound, f.services, kCueNotPassed);
    PlayFixedSound(state.installation, state.sound, f.services, "合格.wav");
  }
  PlayFixedSound(state.installation, state.sound, f.services, "最高1.wav");
  const std::string folder = state.installation.soundFolder;
  EXPECT_EQ(f.sound.played, (std::vector<std::string>{folder + "good.wav", folder + "good.wav",
                                                      folder + "最高1.wav"}));
  // Nothing ended the program, no message was shown and no failure was counted.
  EXPECT_TRUE(f.host.endedWith.empty());
  EXPECT_TRUE(f.host.messages.empty());
  EXPECT_EQ(state.sound.failures, 0);
}

// Whatever a header declares, the player reads and plays at most its bound.
TEST_F(SoundCues, SdlOutputPlaysNoLongerThanItsBound) {
  const std::filesystem::path d = dir;
  testing::WriteSparseWav(d / "long.wav", 680);
  // The player is built with a bound of 0.2 s of playing.
  SdlSound sound(0.2);
  const Result<void> played = sound.PlayWait(PathText(d / "long.wav"));
  ASSERT_TRUE(played) << played.failure().message;
  // The file declares 680 s, yet what was played lies between 0 and the 0.2 s bound.
  EXPECT_GT(sound.lastPlayedSeconds(), 0.0);
  EXPECT_LE(sound.lastPlayedSeconds(), 0.2);
  // A header with no sound data is refused, and the message says the file holds no sound.
  testing::WriteBytes(d / "header.wav", testing::WavHeader(0));
  const Result<void> refused = sound.PlayWait(PathText(d / "header.wav"));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.failure().message.find("には音が入っていません"), std::string::npos)
      << refused.failure().message;
}

}  // namespace
}  // namespace numora
