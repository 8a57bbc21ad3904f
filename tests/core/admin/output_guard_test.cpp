// The guard of every file written for the user: each of the installation's files is refused with a
// message naming it, also before it exists and under other spellings (links, "..", "." and doubled
// separators); anything else may be written.

#include "core/admin/output_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "core/platform/output_file.h"
#include "core/platform/paths.h"
#include "core/records/results_file.h"
#include "support/demo_folder.h"
#include "support/outcome.h"
#include "support/platform.h"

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

// Names of the installation's files are refused wherever they lie (a second mount of the share
// cannot be told apart), and so is the program folder's whole tree and a restore's copy.
TEST_F(OutputGuardTest, RefusesTheInstallationsNamesAnywhereAndItsProtectedTrees) {
  const InstallationSettings& in = state_->installation;
  fs::create_directories(fs::u8path(in.programFolder + "platforms"));
  fs::create_directories(fs::u8path(in.dataRootFolder + "復元前の控え_20261210_100000/numora"));
  fs::create_directories(Base() / "usb");
  const OutputGuard guard(in, state_->sound);
  struct Case {
    std::string path;
    const char* said;
  } cases[] = {
      {PathText(Base() / "usb" / fs::u8path("成績累積データ.dat")),
       "インストールのファイルと同じ名前"},
      {PathText(Base() / "usb" / fs::u8path("成績修正記録.txt")),
       "インストールのファイルと同じ名前"},
      {PathText(Base() / "usb" / fs::u8path("新名簿.txt")), "インストールのファイルと同じ名前"},
      {PathText(Base() / "usb" / fs::u8path("共通データ.txt")), "インストールのファイルと同じ名前"},
      {PathText(Base() / "usb" / fs::u8path("成績累積データ.dat.replacing")), "同じ名前"},
      {PathText(Base() / "usb" / fs::u8path("データ変更パスワード照合.txt")), "同じ名前"},
      {in.dataRootFolder + "新名簿_20261210_100000まで.txt", "名簿の控え"},
      {PathText(Base() / "usb" / fs::u8path("新名簿_20250401_080000まで.txt")), "名簿の控え"},
      {in.programFolder + "platforms/libqxcb.so", "このプログラムのフォルダの中"},
      {in.programFolder + "platforms/new.csv", "このプログラムのフォルダの中"},
      {in.dataRootFolder + "復元前の控え_20261210_100000/numora/一覧.csv", "復元の前に残した控え"},
      {PathText(Base() / "usb" / fs::u8path("復元前の控え_x") / "a.csv"), "復元の前に残した控え"},
  };
  for (const Case& c : cases) {
    const Result<void> checked = guard.Check(c.path);
    ASSERT_TRUE(FailedWith(checked, FailureKind::kRefused)) << c.path;
    EXPECT_NE(checked.failure().message.find(c.said), std::string::npos)
        << c.path << "\n"
        << checked.failure().message;
    // The durable writer refuses them the same way and creates nothing.
    EXPECT_TRUE(FailedWith(guard.Write(c.path, "x"), FailureKind::kRefused)) << c.path;
  }
  EXPECT_FALSE(fs::exists(fs::u8path(in.programFolder + "platforms/libqxcb.so")));
  EXPECT_TRUE(guard.Check(PathText(Base() / "usb" / fs::u8path("成績一覧.csv"))).ok());
}

#ifndef _WIN32
uint64_t FixedTokens() {
  static uint64_t next = 0;
  return ++next % 2 == 1 ? 1 : 2;  // 1, 2, 1, 2, …
}

// The ways around the guard that a pupil's account could try in a shared folder: each ends with
// the results file as it was and a Japanese refusal, or with the output written where it was
// asked for and nothing else touched.
TEST_F(OutputGuardTest, TheWriterCannotBeTurnedAgainstTheResults) {
  const InstallationSettings& in = state_->installation;
  const std::string results = ResultsFilePath(in);
  std::string before;
  ASSERT_TRUE(ReadWholeFile(results, before));
  const OutputGuard guard(in, state_->sound);
  fs::create_directories(Base() / "out");
  const std::string out = PathText(Base() / "out" / "一覧.csv");
  auto resultsIntact = [&]() {
    std::string now;
    return ReadWholeFile(results, now) && now == before;
  };

  // A link planted at the temporary name the writer draws first: never opened, another is drawn.
  SetOutputTokenSourceForTesting(FixedTokens);
  const fs::path planted = fs::u8path(out + OutputTemporarySuffix(1));
  fs::create_symlink(fs::u8path(results), planted);
  ASSERT_TRUE(guard.Write(out, "a,b\r\n").ok());
  SetOutputTokenSourceForTesting(nullptr);
  EXPECT_TRUE(resultsIntact());
  EXPECT_TRUE(fs::is_symlink(planted));
  std::string written;
  ASSERT_TRUE(ReadWholeFile(out, written));
  EXPECT_EQ(written, "a,b\r\n");
  fs::remove(planted);

  // The output's folder swapped for a link to the data folder between the check and the rename:
  // the file lands in the folder that was checked.
  const Result<OutputEnd> swappedFolder = guard.Write(
      PathText(Base() / "out" / fs::u8path("成績.csv")),
      [](const OutputPut& put) -> Result<void> {
        (void)put("x\r\n");
        return {};
      },
      [&](OutputStep step, const std::string&) {
        if (step == OutputStep::kWritten) {
          fs::rename(Base() / "out", Base() / "out.old");
          fs::create_directory_symlink(fs::u8path(in.dataFolder), Base() / "out");
        }
        return true;
      });
  EXPECT_TRUE(swappedFolder.ok());
  EXPECT_TRUE(fs::exists(Base() / "out.old" / fs::u8path("成績.csv")));
  EXPECT_FALSE(fs::exists(fs::u8path(in.dataFolder + "成績.csv")));
  EXPECT_TRUE(resultsIntact());
  fs::remove(Base() / "out");
  fs::rename(Base() / "out.old", Base() / "out");

  // The output itself swapped for a link to the results file, or for a hard link of it: refused
  // when the writer looks again before the rename, and never written through.
  const Result<OutputEnd> swappedLink = guard.Write(
      out,
      [](const OutputPut& put) -> Result<void> {
        (void)put("y\r\n");
        return {};
      },
      [&](OutputStep step, const std::string&) {
        if (step == OutputStep::kWritten) {
          fs::remove(fs::u8path(out));
          fs::create_symlink(fs::u8path(results), fs::u8path(out));
        }
        return true;
      });
  EXPECT_TRUE(FailedWith(swappedLink, FailureKind::kRefused));
  EXPECT_TRUE(fs::is_symlink(fs::u8path(out)));
  EXPECT_TRUE(resultsIntact());
  fs::remove(fs::u8path(out));
  const Result<OutputEnd> swappedHardLink = guard.Write(
      out,
      [](const OutputPut& put) -> Result<void> {
        (void)put("z\r\n");
        return {};
      },
      [&](OutputStep step, const std::string&) {
        if (step == OutputStep::kWritten) {
          fs::create_hard_link(fs::u8path(results), fs::u8path(out));
        }
        return true;
      });
  EXPECT_TRUE(FailedWith(swappedHardLink, FailureKind::kRefused));
  EXPECT_TRUE(resultsIntact());
  fs::remove(fs::u8path(out));

  // A pipe and a device under the name: refused at once, nothing waits on them.
  const fs::path fifo = Base() / "out" / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& target : {PathText(fifo), std::string("/dev/null")}) {
    const Result<void> checked = guard.Check(target);
    ASSERT_TRUE(FailedWith(checked, FailureKind::kRefused)) << target;
    EXPECT_NE(checked.failure().message.find("ふつうのファイルではありません"), std::string::npos)
        << checked.failure().message;
    EXPECT_TRUE(FailedWith(WriteOutputFile(target, "x"), FailureKind::kRefused)) << target;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  for (const auto& entry : fs::directory_iterator(Base() / "out")) {
    EXPECT_EQ(PathText(entry.path()).find(".numora-"), std::string::npos)
        << "no temporary file is left: " << PathText(entry.path());
  }

  // A second mount of the data folder (another device number): the name alone is refused.
  const fs::path mount = Base() / "mnt";
  fs::create_directory(mount);
  if (testing::RunProgram("mount", {"--bind", in.dataFolder, PathText(mount)},
                          Base() / "mount.txt") != 0) {
    GTEST_SKIP() << "no bind mount here (not root, or not permitted)";
  }
  const Result<void> mounted = guard.Check(PathText(mount / fs::u8path("成績累積データ.dat")));
  const Result<OutputEnd> written2 =
      guard.Write(PathText(mount / fs::u8path("成績累積データ.dat")), "header\r\n");
  testing::RunProgram("umount", {PathText(mount)}, Base() / "mount.txt");
  EXPECT_TRUE(FailedWith(mounted, FailureKind::kRefused));
  EXPECT_TRUE(FailedWith(written2, FailureKind::kRefused));
  EXPECT_TRUE(resultsIntact());
}
#endif

}  // namespace
}  // namespace numora
