// The guard of every file written for the user: each of the installation's files is refused with a
// message naming it, also before it exists and under other spellings (links, "..", "." and doubled
// separators); anything else may be written.

#include "core/admin/output_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/admin/correction_log.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/paths.h"
#include "core/records/results_file.h"
#include "support/demo_folder.h"
#include "support/outcome.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class OutputGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = std::make_unique<testing::DemoFolder>("OutputGuard");
    std::string error;
    ASSERT_TRUE(demo_->Create(MakeDate(2026, 12, 10), error)) << error;
    state_ = std::make_unique<AppState>();
    error = testing::FailureText(SetUpPathsAndSettings(*state_, demo_->programFolder()));
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(WriteWholeFile(ResultsFilePath(state_->installation), std::string(88, 'r')));
  }
  std::string Data(const std::string& name) const { return state_->installation.dataFolder + name; }
  std::string Sound(const std::string& name) const {
    return state_->installation.soundFolder + name;
  }
  fs::path Base() const { return demo_->base(); }
  Result<void> Check(const std::string& path) const {
    return CheckOutputTarget(state_->installation, state_->sound, path);
  }

  std::unique_ptr<testing::DemoFolder> demo_;
  std::unique_ptr<AppState> state_;
};

TEST_F(OutputGuardTest, RefusesEveryFileOfTheInstallationUnderAnySpelling) {
  const InstallationSettings& in = state_->installation;
  const std::string program = in.programFolder;
  const std::string firstWav = state_->sound.table[1][1] + ".wav";
  ASSERT_FALSE(state_->sound.table[1][1].empty());
  fs::create_directories(fs::u8path(Sound("sub")));
  std::ofstream(fs::u8path(program + "libsomething.so")) << "library";
  ASSERT_FALSE(fs::exists(fs::u8path(CorrectionLogPath(in))));
  ASSERT_FALSE(fs::exists(fs::u8path(Data("成績累積データtemp.dat"))));

  struct Case {
    std::string path;
    std::string said;  // what the message calls the file
  };
  std::vector<Case> cases = {
      {ResultsFilePath(in), "成績ファイル「成績累積データ.dat」"},
      {in.dataFolder + ".." + "/" + LastComponent(in.dataFolder) + "/成績累積データ.dat",
       "成績ファイル「成績累積データ.dat」"},
      {in.dataFolder + "./" + "/成績累積データ.dat", "成績ファイル「成績累積データ.dat」"},
      {Data("成績累積データtemp.dat"), "成績累積データtemp.dat"},  // none there now
      {Data("成績累積データnew.dat"), "成績累積データnew.dat"},
      {Data("成績累積データ.dat.replacing"), "の作業用の名前"},
      {Data("成績累積データ.dat.replacing.guard"), "の作業用の名前"},
      {Data("タイム回数データ.txt.new-00ff00ff00ff00ff"), "の作業用の名前"},
      {CorrectionLogPath(in), "成績修正記録「成績修正記録.txt」"},  // not written yet
      {Data("成績修正記録temp.txt"), "成績修正の控え「成績修正記録temp.txt」"},
      {Data("タイム回数データ.txt"), "基準データファイル"},
      {program + "../パスデータ.txt", "パスデータファイル"},
      {in.dataRootFolder + "共通データ.txt", "共通設定ファイル"},
      {in.dataRootFolder + "新名簿.txt", "名簿ファイル"},
      {Sound("新音ファイル.txt"), "音声一覧ファイル"},
      {Sound(firstWav), "音声ファイル「" + firstWav + "」"},
      {Sound("合格.wav"), "音声ファイル「合格.wav」"},
      {Sound("グラフ.svg"), "音フォルダの中"},
      {Sound("sub/一覧.csv"), "音フォルダの中"},
      {program + "numora" + kExecutableSuffix, "プログラム"},
      {program + "numora-data" + kExecutableSuffix,
       "管理用のプログラム"},  // not in the demo folder
      {program + "libsomething.so", "このプログラムのフォルダにあるファイル"},
      {in.dataFolder, "データフォルダ"},
      {in.soundFolder, "音フォルダ"},
      {in.programFolder, "このプログラムのフォルダ"},
  };
#ifndef _WIN32
  // Links: to the results file, to the folder holding it, a hard link, and a link to the log that
  // does not exist yet (writing through it would create the log).
  fs::create_symlink(fs::u8path(ResultsFilePath(in)), Base() / "link.csv");
  fs::create_directory_symlink(fs::u8path(in.dataFolder), Base() / "folderlink");
  fs::create_hard_link(fs::u8path(ResultsFilePath(in)), Base() / "hard.csv");
  fs::create_symlink(fs::u8path(CorrectionLogPath(in)), Base() / "log.csv");
  fs::create_symlink(Base() / "log.csv", Base() / "chain.csv");
  for (const char* name : {"link.csv", "hard.csv", "folderlink/成績累積データ.dat"}) {
    cases.push_back({PathText(Base() / fs::u8path(name)), "成績ファイル「成績累積データ.dat」"});
  }
  cases.push_back({PathText(Base() / "log.csv"), "成績修正記録"});
  cases.push_back({PathText(Base() / "chain.csv"), "成績修正記録"});
  cases.push_back({PathText(Base() / "folderlink/成績修正記録.txt"), "成績修正記録"});
#else
  // Windows ignores letter case and trailing dots and blanks, takes "\\" and "/" alike and writes
  // a name with ":stream" into the file of that name.
  for (const std::string& name :
       {std::string("成績累積データ.DAT"), std::string("成績累積データ.dat. "),
        std::string("成績累積データ.dat:memo"), std::string("..\\numora\\成績累積データ.dat")}) {
    cases.push_back({in.dataFolder + name, "成績ファイル「成績累積データ.dat」"});
  }
  for (const std::string& name : {std::string("成績修正記録.TXT"), std::string("成績修正記録.txt."),
                                  std::string("成績修正記録.txt:memo")}) {
    cases.push_back({in.dataFolder + name, "成績修正記録"});
  }
#endif

  for (const Case& c : cases) {
    const Result<void> checked = Check(c.path);
    ASSERT_FALSE(checked.ok()) << c.path;
    const std::string& message = checked.failure().message;
    EXPECT_EQ(checked.failure().kind, FailureKind::kRefused);
    EXPECT_NE(message.find(c.said), std::string::npos) << c.path << "\n" << message;
    EXPECT_NE(message.find("別の名前を付けるか、別の場所を選んでください。"), std::string::npos)
        << message;
    EXPECT_NE(message.find(ShownPath(c.path)), std::string::npos) << message;
  }
  EXPECT_NE(Check(ResultsFilePath(in)).failure().message.find("これまでのすべての成績が失われます"),
            std::string::npos);
  // Asking changed nothing: no file was created or touched.
  EXPECT_FALSE(fs::exists(fs::u8path(CorrectionLogPath(in))));
  EXPECT_FALSE(fs::exists(fs::u8path(Data("成績累積データtemp.dat"))));
  std::string results;
  ASSERT_TRUE(ReadWholeFile(ResultsFilePath(in), results));
  EXPECT_EQ(results, std::string(88, 'r'));
}

TEST_F(OutputGuardTest, AllowsFilesBesideTheInstallationAndExportsInTheDataFolder) {
  const InstallationSettings& in = state_->installation;
  std::ofstream(Base() / "old.csv") << "old export";
  std::ofstream(fs::u8path(Data("先月の一覧.csv"))) << "old export";
  fs::create_directories(Base() / "out");
  for (const std::string& path : {
           PathText(Base() / "new.csv"),
           PathText(Base() / "old.csv"),
           PathText(Base() / "out" / ".." / "chart.svg"),
           Data("書き出し.csv"),
           Data("先月の一覧.csv"),  // an earlier export may be replaced
           Data("成績累積データ.csv"),
           in.dataRootFolder + "音フォルダの一覧.pdf",
           in.programFolder + "../グラフ.pdf",
       }) {
    const Result<void> checked = Check(path);
    EXPECT_TRUE(checked.ok()) << path << "\n" << (checked.ok() ? "" : checked.failure().message);
  }
}

TEST_F(OutputGuardTest, ReplaceQuestionOnlyForAFileThatIsThere) {
  std::ofstream(Base() / "old.csv") << "old export";
  EXPECT_EQ(ReplaceQuestion(PathText(Base() / "new.csv")), "");
  EXPECT_EQ(
      ReplaceQuestion(PathText(Base() / "old.csv")),
      "「" + ShownPath(PathText(Base() / "old.csv")) + "」は既にあります。\n置き換えますか？");
}

}  // namespace
}  // namespace numora
