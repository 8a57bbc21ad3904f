// numora-data settings and standards: what the program reads from an installation, told so that
// scripts never read the files themselves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "core/admin/auto_backup.h"
#include "core/installation/installation.h"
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

TEST_F(SettingsCommandsTest, SettingsTellFoldersFilesAndNeverThePassword) {
  ASSERT_EQ(Run(RunSettingsCommand, {}), 0) << err_.str();
  const InstallationSettings& in = state_->installation;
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
      "学校の種類\t小学校",
      "自動バックアップのフォルダ\t" + BackupFolderOf(in),
      "自動バックアップ\tまだ作っていません",
      "データ変更のパスワード\t共通データ.txt に書かれています（表示しません。--protect-password "
      "で照合用ファイルに移せます）",
  };
  EXPECT_EQ(Lines(out_.str()), expected);
  EXPECT_EQ(Lines(out_.str()).back().find(in.dataChangePassword.Text()), std::string::npos);

  // The backup folder and the school's kind are the teacher's to set, with the password.
  password_ = "1234";
  ASSERT_EQ(Run(RunSettingsCommand, {"--backup-folder", "/media/usb/ヌモラ", "--school-kind",
                                     "中学校", "--password-stdin"}),
            0)
      << err_.str();
  EXPECT_NE(out_.str().find(
                std::string("学校の種類\t中学校\n自動バックアップのフォルダ\t/media/usb/ヌモラ") +
                kFolderSeparator + "\n"),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(Run(RunSettingsCommand, {"--school-kind", "高校"}), 2);

  // The option that printed it is gone.
  EXPECT_EQ(Run(RunSettingsCommand, {"--show-password"}), 2);
  EXPECT_NE(err_.str().find("知らないオプションです: 「--show-password」"), std::string::npos)
      << err_.str();
}

// The password moves into a salted hash of its own file: field 6 is emptied (every other byte of
// the settings file kept), the listing says so, and the password still opens what it opened.
TEST_F(SettingsCommandsTest, ProtectPasswordKeepsAHashAndEmptiesFieldSix) {
  const InstallationSettings& in = state_->installation;
  const std::string common = in.dataRootFolder + "共通データ.txt";
  std::string before;
  ASSERT_TRUE(ReadWholeFile(common, before));

  password_ = "0000";
  EXPECT_EQ(Run(RunSettingsCommand, {"--protect-password", "--password-stdin"}), 1);
  EXPECT_NE(err_.str().find("パスワードがちがいます"), std::string::npos) << err_.str();
  EXPECT_FALSE(PathExists(in.dataRootFolder + kPasswordHashFileName));

  password_ = "1234";
  ASSERT_EQ(Run(RunSettingsCommand, {"--protect-password", "--password-stdin"}), 0) << err_.str();
  std::string hash;
  ASSERT_TRUE(ReadWholeFile(in.dataRootFolder + kPasswordHashFileName, hash));
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.substr(hash.size() - 2), "\r\n");
  EXPECT_EQ(hash.find("1234"), std::string::npos);
  std::string after;
  ASSERT_TRUE(ReadWholeFile(common, after));
  const size_t at = before.find("\r\n1234\r\n");  // field 6 on its own line
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(after, before.substr(0, at + 2) + before.substr(at + 6));

  ASSERT_EQ(Run(RunSettingsCommand, {}), 0);
  EXPECT_NE(out_.str().find("データ変更のパスワード\t照合用ファイルで守られています"),
            std::string::npos)
      << out_.str();
  // The hash answers for the password: a change needs it, a wrong one is refused.
  password_ = "1234";
  ASSERT_EQ(Run(RunAppendCommand, {"--pupil", "1", "--level", "1", "--seconds", "50"}), 0);
  ASSERT_EQ(Run(RunEditCommand, {"--record", "1", "--seconds", "40", "--password-stdin"}), 0)
      << err_.str();
  password_ = "12345";
  EXPECT_EQ(Run(RunEditCommand, {"--record", "1", "--seconds", "41", "--password-stdin"}), 1);
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].seconds, 40);
  // Asking again leaves the hash as it is.
  ASSERT_EQ(Run(RunSettingsCommand, {"--protect-password"}), 0);
  std::string again;
  ASSERT_TRUE(ReadWholeFile(in.dataRootFolder + kPasswordHashFileName, again));
  EXPECT_EQ(again, hash);
}

// The privacy setting goes into the program's own settings file, whose other lines stay.
TEST_F(SettingsCommandsTest, ThePrivacySettingIsWrittenToTheProgramsOwnFile) {
  const std::string path = ProgramSettingsPath(state_->installation);
  ASSERT_TRUE(WriteWholeFile(path, Utf8ToCp932("自動バックアップ先=E:\\控え\r\n")));
  for (const char* value : {"on", "off"}) {
    ASSERT_EQ(Run(RunSettingsCommand, {"--hide-others-results", value, "--password-stdin"}), 0)
        << err_.str();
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
  // A change of the settings needs the data-change password.
  password_ = "0000";
  EXPECT_EQ(Run(RunSettingsCommand, {"--hide-others-results", "on", "--password-stdin"}), 1);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_NE(Cp932ToUtf8(bytes).find("見せない=0"), std::string::npos);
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
