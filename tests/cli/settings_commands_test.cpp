// numora-data settings and standards: what the program reads from an installation, told so that
// scripts never read the files themselves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "core/installation/program_settings.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/records/level_standards.h"
#include "core/records/results_store.h"
#include "support/demo_command_test.h"

namespace numora {
namespace {

class SettingsCommandsTest : public testing::DemoCommandTest {};

TEST_F(SettingsCommandsTest, SettingsTellFoldersFilesAndThePasswordOnlyWhenAsked) {
  ASSERT_EQ(Run(RunSettingsCommand, {}), 0) << err_.str();
  const InstallationSettings& in = state_->installation;
  const std::string hidden = "データ変更のパスワード\t（--show-password で表示します）";
  const std::vector<std::string> expected = {
      "プログラムのフォルダ\t" + in.programFolder,
      "データのフォルダ\t" + in.dataRootFolder,
      "記録のフォルダ\t" + in.dataFolder,
      "基準のファイル\t" + LevelStandardsPath(in),
      "記録のファイル\t" + ResultsFilePath(in),
      "学校名\t" + in.schoolName,
      "学校コード\t" + in.schoolCode,
      "学年の始まる月\t" + in.schoolYearStartMonth.Text(),
      "設定のファイル\t" + ProgramSettingsPath(in),
      "ほかの人の成績を生徒に見せない\tいいえ",
      hidden,
  };
  EXPECT_EQ(Lines(out_.str()), expected);

  ASSERT_EQ(Run(RunSettingsCommand, {"--show-password"}), 0) << err_.str();
  const std::vector<std::string> lines = Lines(out_.str());
  ASSERT_EQ(lines.size(), expected.size());
  EXPECT_EQ(lines.back(), "データ変更のパスワード\t" + in.dataChangePassword.Text());
  EXPECT_NE(lines.back(), hidden);
  EXPECT_FALSE(in.dataChangePassword.Text().empty());

  EXPECT_EQ(Run(RunSettingsCommand, {"--show-password", "yes"}), 2);
  EXPECT_NE(err_.str().find("使い方: numora-data settings --program-folder DIR"), std::string::npos)
      << err_.str();
}

// The privacy setting goes into the program's own settings file, whose other lines stay.
TEST_F(SettingsCommandsTest, ThePrivacySettingIsWrittenToTheProgramsOwnFile) {
  const std::string path = ProgramSettingsPath(state_->installation);
  ASSERT_TRUE(WriteWholeFile(path, Utf8ToCp932("自動バックアップ先=E:\\控え\r\n")));
  for (const char* value : {"on", "off"}) {
    ASSERT_EQ(Run(RunSettingsCommand, {"--hide-others-results", value}), 0) << err_.str();
    const bool on = std::string(value) == "on";
    EXPECT_NE(
        out_.str().find(std::string("ほかの人の成績を生徒に見せない\t") + (on ? "はい" : "いいえ")),
        std::string::npos);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(Cp932ToUtf8(bytes), std::string("自動バックアップ先=E:\\控え\r\n") +
                                      "ほかの人の成績を生徒に見せない=" + (on ? "1" : "0") +
                                      "\r\n");
  }
  EXPECT_EQ(Run(RunSettingsCommand, {"--hide-others-results", "yes"}), 2);
  EXPECT_NE(err_.str().find("on か off"), std::string::npos);
}

// The levels are listed as the standards editor shows them: numbers as numbers, a short last line
// filled with empty cells.
TEST_F(SettingsCommandsTest, StandardsListTheCellsAsTheEditorShowsThem) {
  const std::string path = LevelStandardsPath(state_->installation);
  const std::string file =
      "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n"
      "040,60,20,3,1.50,0,0,7,7,,,\r\n"
      "45,70,25,3,1,10,200,7,7,,,\r\n";
  ASSERT_TRUE(WriteWholeFile(path, Utf8ToCp932(file)));
  ASSERT_EQ(Run(RunStandardsCommand, {}), 0) << err_.str();
  EXPECT_EQ(Lines(out_.str()),
            (std::vector<std::string>{
                "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,",
                "40,60,20,3,1.5,0,0,7,7,,,", "45,70,25,3,1,10,200,7,7,,,"}));

  ASSERT_TRUE(RemoveFile(path));
  EXPECT_EQ(Run(RunStandardsCommand, {}), 1);
  EXPECT_TRUE(out_.str().empty());
  EXPECT_NE(err_.str().find(path), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace numora
