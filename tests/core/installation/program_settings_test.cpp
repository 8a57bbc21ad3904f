// The program's own settings file: key=value lines in CP932 with CR LF, unknown keys and other
// lines kept as they were when a setting is written, a missing file read as empty.

#include "core/installation/program_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFile, ReadsKeysAndKeepsEveryOtherLineOnRewrite) {
  // Comment lines, a blank line, a key given twice and a last line ending in no line break are
  // mixed in. Spaces around "=" are dropped on reading, as the first Get shows.
  SettingsFile file = SettingsFile::FromText(
      "; ヌモラの設定\r\n"
      "自動バックアップ先 = D:\\控え\r\n"
      "ほかの人の成績を生徒に見せない=0\r\n"
      "\r\n"
      "ほかの人の成績を生徒に見せない = はい\n"
      "新しい版の設定=あ=い");
  EXPECT_EQ(file.Get("自動バックアップ先"), "D:\\控え");
  EXPECT_EQ(file.Get("新しい版の設定"), "あ=い");  // the value runs past a second "="
  EXPECT_FALSE(file.Get("ない設定").has_value());
  // The later "はい" line wins over the earlier "=0" for the same key.
  EXPECT_TRUE(file.Flag(kHideOthersResultsKey));  // the last line of a key counts

  // Only the key's last line is rewritten. The earlier "=0" line stays as written, the new key is
  // added at the end and every line, the last one too, ends with CR LF.
  file.SetFlag(kHideOthersResultsKey, false);
  file.Set("追加", "1");
  EXPECT_EQ(file.ToText(),
            "; ヌモラの設定\r\n"
            "自動バックアップ先 = D:\\控え\r\n"
            "ほかの人の成績を生徒に見せない=0\r\n"
            "\r\n"
            "ほかの人の成績を生徒に見せない=0\r\n"
            "新しい版の設定=あ=い\r\n"
            "追加=1\r\n");
}

TEST(SettingsFile, FlagsAreOnOnlyForOneOrYes) {
  const struct {
    const char* text;
    bool on;
  } cases[] = {{"k=1", true}, {"k=はい", true}, {"k= 1 ", true}, {"k=0", false},
               {"k=", false}, {"k=yes", false}, {"", false}};
  for (const auto& c : cases) {
    // The value is trimmed, so " 1 " is on. "yes", an empty value and a missing key are off.
    EXPECT_EQ(SettingsFile::FromText(c.text).Flag("k"), c.on) << c.text;
  }
}

class ProgramSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("numora_settings_" + std::to_string(::getpid()));
    // Removed first, so a folder left by an earlier run with the same process id cannot change the
    // result.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    installation.dataFolder = folder_.string() + "/";
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  InstallationSettings installation;
};

TEST_F(ProgramSettingsFileTest, WritesCp932AndReadsItBack) {
  // A missing settings file is no error; it reads as empty.
  const Result<SettingsFile> missing = ReadProgramSettings(installation);
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing.value().ToText(), "");

  // The file is written as CP932 bytes, so ReadProgramSettings has to decode CP932 to see the old
  // key.
  ASSERT_TRUE(WriteNewFile(ProgramSettingsPath(installation), Utf8ToCp932("古い設定=残す\r\n"),
                           false, nullptr)
                  .ok());
  Result<SettingsFile> read = ReadProgramSettings(installation);
  ASSERT_TRUE(read.ok());
  SettingsFile settings = read.value();
  settings.SetFlag(kHideOthersResultsKey, true);
  ASSERT_TRUE(WriteProgramSettings(installation, settings).ok());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(ProgramSettingsPath(installation), bytes));
  // The unknown old line is kept, and the new flag is written as "=1" with CR LF, all in CP932.
  EXPECT_EQ(bytes, Utf8ToCp932("古い設定=残す\r\nほかの人の成績を生徒に見せない=1\r\n"));
  // Writing leaves no ".new" file behind in the folder.
  EXPECT_FALSE(fs::exists(testing::NativePath(ProgramSettingsPath(installation) + ".new")));

  // Applying copies the written flag into the installation settings the program uses.
  ApplyProgramSettings(ReadProgramSettings(installation).value(), installation);
  EXPECT_TRUE(installation.hideOthersResults);
}

TEST_F(ProgramSettingsFileTest, AnUnreadableFileIsNamedInTheMessage) {
  // A folder in the file's place makes both reading and writing fail, and each message names the
  // file.
  fs::create_directory(testing::NativePath(ProgramSettingsPath(installation)));
  const Result<SettingsFile> read = ReadProgramSettings(installation);
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.failure().message.find("ヌモラ設定.txt"), std::string::npos);
  SettingsFile settings;
  settings.SetFlag(kHideOthersResultsKey, true);
  const Result<void> written = WriteProgramSettings(installation, settings);
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.failure().message.find("ヌモラ設定.txt"), std::string::npos);
}

}  // namespace
}  // namespace numora
