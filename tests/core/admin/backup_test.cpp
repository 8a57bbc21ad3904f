// Backups and restores on a demo installation: a restore checks what it restores before touching
// anything, tells which runs it would take away, survives being killed at every step with the old
// or the restored files and the copy aside, and loses no run that program copies store while it
// runs.

#include "core/admin/backup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/admin/correction_log.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/system_clock.h"
#include "core/records/correction_journal.h"
#include "core/records/results_file.h"
#include "core/records/results_leftovers.h"
#include "core/roster/roster.h"
#include "support/demo_folder.h"
#include "support/fakes.h"
#include "support/outcome.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

std::string Slurp(const std::string& path) {
  std::string bytes;
  return ReadWholeFile(path, bytes) ? bytes : std::string("(missing)");
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    demo_ = std::make_unique<testing::DemoFolder>(std::string("Backup_") + test->name());
    std::string error;
    ASSERT_TRUE(demo_->Create(MakeDateForTest(), error)) << error;
    state_ = std::make_unique<AppState>();
    error = testing::FailureText(SetUpPathsAndSettings(*state_, demo_->programFolder()));
    ASSERT_TRUE(error.empty()) << error;
    // A few runs stored before any backup.
    for (int i = 0; i < 5; ++i) {
      Append(1 + i, 30 + i);
    }
  }
  static double MakeDateForTest() { return 46366; }  // 2026-12-10

  const InstallationSettings& In() const { return state_->installation; }
  std::string Results() const { return ResultsFilePath(In()); }
  std::string Roster() const { return RosterFilePath(In()); }
  fs::path Base() const { return demo_->base(); }

  // A backup of the installation as it is now.
  std::string Backup(const std::string& name = "バックアップ_1") {
    const Result<std::string> made =
        MakeBackup(In(), fake_.services, PathText(Base() / "usb"), name);
    EXPECT_TRUE(testing::Succeeded(made));
    return made.valueOr("");
  }
  void Append(int pupil, int seconds) {
    ASSERT_TRUE(testing::Succeeded(
        AppendRunRecord(In(), fake_.services, static_cast<int16_t>(pupil), 1, seconds)));
  }
  // Every record of a results file's bytes.
  static std::vector<ResultRecord> RecordsOf(const std::string& bytes) {
    std::vector<ResultRecord> records;
    for (size_t at = 0; at + kResultRecordSize <= bytes.size(); at += kResultRecordSize) {
      records.push_back(
          DecodeResultRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
    }
    return records;
  }
  // The folders a restore left aside in the data root.
  std::vector<fs::path> AsideFolders() const {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(PathOf(In().dataRootFolder))) {
      if (PathText(entry.path().filename()).rfind(kRestoreAsidePrefix, 0) == 0) {
        folders.push_back(entry.path());
      }
    }
    return folders;
  }

  std::unique_ptr<testing::DemoFolder> demo_;
  std::unique_ptr<AppState> state_;
  FakeServices fake_;
};

TEST_F(BackupTest, RestorePlanRefusesWhatIsNoFileOfTheInstallation) {
  const std::string backup = Backup();
  const fs::path folder = PathOf(backup);
  const std::string list = Slurp(PathText(folder / PathOf(kBackupListName)));
  const std::string programName = In().programFolderName;
  const auto refusedWith = [&](const std::string& said) {
    const Result<RestorePlan> plan = PlanRestore(In(), backup);
    EXPECT_TRUE(FailedWith(plan, FailureKind::kRefused)) << said;
    if (!plan) {
      EXPECT_NE(plan.failure().message.find(said), std::string::npos) << plan.failure().message;
    }
  };
  ASSERT_TRUE(testing::Succeeded(PlanRestore(In(), backup)));

  // Names in the list that lead out of the installation or to files it does not know.
  struct Case {
    std::string line;
    const char* said;
  } cases[] = {
      {"3\t/etc/passwd", "インストールの外を指す名前"},
      {"3\t../新名簿.txt", "インストールの外を指す名前"},
      {"3\t" + programName + "/../../x", "インストールの外を指す名前"},
      {"3\tC:\\Windows\\x", "インストールの外を指す名前"},
      {"3\t" + programName + "/成績累積データtemp.dat", "作業用のファイル"},
      {"3\t" + programName + "/成績修正記録temp.txt", "作業用のファイル"},
      {"3\t" + programName + "/成績累積データnew.dat", "作業用のファイル"},
      {"3\t" + programName + "/成績累積データ.dat.replacing", "作業用のファイル"},
      {"3\t.bashrc", "インストールのファイルではないもの"},
      {"3\t音フォルダ/run.sh", "インストールのファイルではないもの"},
      {"3\tother/成績累積データ.dat", "インストールのファイルではないもの"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(PathText(folder / PathOf(kBackupListName)), list + c.line + "\n"));
    refusedWith(c.said);
  }
  ASSERT_TRUE(WriteWholeFile(PathText(folder / PathOf(kBackupListName)), list));

#ifndef _WIN32
  // A link in place of a copy is not followed: another file's content never becomes the roster.
  const fs::path roster = folder / PathOf("新名簿.txt");
  const std::string rosterBytes = Slurp(PathText(roster));
  fs::remove(roster);
  std::ofstream(Base() / "secret.txt") << rosterBytes;  // the same size as the list says
  fs::create_symlink(Base() / "secret.txt", roster);
  refusedWith("ふつうのファイルではありません（リンクなど）");
  fs::remove(roster);
  ASSERT_TRUE(WriteWholeFile(PathText(roster), rosterBytes));
#endif

  // A results file whose records are not sound, at the right size.
  const std::string results = PathText(folder / PathOf(programName) / PathOf("成績累積データ.dat"));
  const std::string good = Slurp(results);
  ASSERT_TRUE(WriteWholeFile(results, std::string(good.size(), '\x7f')));
  refusedWith("壊れた記録か、表に入らない記録が");
  ASSERT_TRUE(WriteWholeFile(results, good));

  EXPECT_TRUE(AsideFolders().empty()) << "planning writes nothing";

  // The safety copy of an interrupted deletion in the installation: a teacher's matter first.
  ASSERT_TRUE(WriteWholeFile(ResultsSafetyCopyPath(In()), Slurp(Results())));
  const Result<RestorePlan> plan = PlanRestore(In(), backup);
  ASSERT_TRUE(testing::Succeeded(plan));
  const Result<std::string> refused = ApplyRestore(In(), fake_.services, plan.value(), "x");
  ASSERT_TRUE(FailedWith(refused, FailureKind::kRefused));
  EXPECT_NE(refused.failure().message.find("何も戻していません"), std::string::npos)
      << refused.failure().message;
  EXPECT_TRUE(AsideFolders().empty());
}

TEST_F(BackupTest, AnotherSchoolsBackupIsRefusedSayingWhoseItIs) {
  const std::string backup = Backup();
  const std::string common = PathText(PathOf(backup) / PathOf("共通データ.txt"));
  std::string bytes = Slurp(common);
  const size_t at = bytes.find("12345");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 5, "54321");
  // The list says the copy's size: the size stays (five digits for five).
  ASSERT_TRUE(WriteWholeFile(common, bytes));
  const Result<RestorePlan> refused = PlanRestore(In(), backup);
  ASSERT_TRUE(FailedWith(refused, FailureKind::kRefused));
  EXPECT_NE(refused.failure().message.find("（学校コード 54321）のものです"), std::string::npos)
      << refused.failure().message;
  EXPECT_NE(refused.failure().message.find("--other-school"), std::string::npos);
  const Result<RestorePlan> allowed = PlanRestore(In(), backup, true);
  ASSERT_TRUE(testing::Succeeded(allowed));
  EXPECT_TRUE(allowed.value().otherSchool);
}

TEST_F(BackupTest, RestorePlanCountsTheRunsStoredSinceTheBackupAndWhose) {
  const std::string backup = Backup();
  Append(7, 40);
  Append(3, 41);
  Append(7, 42);
  const Result<RestorePlan> plan = PlanRestore(In(), backup);
  ASSERT_TRUE(testing::Succeeded(plan));
  EXPECT_EQ(plan.value().runsLost, 3u);
  EXPECT_EQ(plan.value().pupilsLost, (std::vector<int>{3, 7}));
  EXPECT_FALSE(plan.value().backupSchool.empty());
}

TEST_F(BackupTest, BackupTargetIsComparedByIdentity) {
  const std::string inside = In().dataFolder + "backups";
  EXPECT_TRUE(FailedWith(CheckBackupTarget(In(), inside), FailureKind::kRefused));
  EXPECT_TRUE(CheckBackupTarget(In(), PathText(Base() / "usb")).ok());
#ifndef _WIN32
  // A link to the data root is the data root.
  fs::create_directory_symlink(PathOf(In().dataRootFolder), Base() / "link");
  EXPECT_TRUE(
      FailedWith(CheckBackupTarget(In(), PathText(Base() / "link" / "b")), FailureKind::kRefused));
  // So is a second mount of it, where the test may make one.
  const fs::path mount = Base() / "mnt";
  fs::create_directory(mount);
  if (testing::RunProgram("mount", {"--bind", In().dataRootFolder, PathText(mount)},
                          Base() / "mount.txt") != 0) {
    GTEST_SKIP() << "no bind mount here (not root, or not permitted)";
  }
  const Result<void> checked = CheckBackupTarget(In(), PathText(mount / "b"));
  testing::RunProgram("umount", {PathText(mount)}, Base() / "mount.txt");
  EXPECT_TRUE(FailedWith(checked, FailureKind::kRefused));
#endif
}

// Killed after each step, a restore leaves each file either as it was or as the backup has it, and
// the copy aside once it was written; run again, it finishes.
TEST_F(BackupTest, RestoreKilledAtEachStepLeavesOldOrRestoredFilesAndTheCopy) {
  const std::string backup = Backup();
  const std::string backupResults = Slurp(Results());
  const std::string backupRoster = Slurp(Roster());
  for (const RestoreStep step :
       {RestoreStep::kLocked, RestoreStep::kAsideWritten, RestoreStep::kFileReplaced,
        RestoreStep::kResultsReplaced, RestoreStep::kVerified}) {
    // Since the backup: two more runs and another roster.
    Append(9, 50 + static_cast<int>(step));
    Append(9, 60 + static_cast<int>(step));
    ASSERT_TRUE(WriteWholeFile(Roster(), Slurp(Roster()) + "4999,2015,0,0,テスト,0,,\r\n"));
    const std::string oldResults = Slurp(Results());
    const std::string oldRoster = Slurp(Roster());
    for (const fs::path& aside : AsideFolders()) {
      fs::remove_all(aside);
    }
    ChildProcess worker(NUMORA_RESULTS_WORKER, {"restore-killed", demo_->programFolder(), backup,
                                                std::to_string(static_cast<int>(step))});
    ASSERT_EQ(worker.Wait(), testing::kKilled) << static_cast<int>(step);

    const std::string results = Slurp(Results());
    const std::string roster = Slurp(Roster());
    EXPECT_TRUE(results == oldResults || results == backupResults) << static_cast<int>(step);
    EXPECT_TRUE(roster == oldRoster || roster == backupRoster) << static_cast<int>(step);
    const std::vector<fs::path> aside = AsideFolders();
    if (step == RestoreStep::kLocked) {
      EXPECT_EQ(results, oldResults);
      EXPECT_EQ(roster, oldRoster);
    } else {
      ASSERT_EQ(aside.size(), 1u) << static_cast<int>(step);
      EXPECT_EQ(
          Slurp(PathText(aside[0] / PathOf(In().programFolderName) / PathOf("成績累積データ.dat"))),
          oldResults);
      EXPECT_EQ(Slurp(PathText(aside[0] / PathOf("新名簿.txt"))), oldRoster);
    }
    if (step >= RestoreStep::kResultsReplaced) {
      EXPECT_EQ(results, backupResults);
    }
    // Nothing was left locked: the next restore finishes.
    const Result<RestorePlan> plan = PlanRestore(In(), backup);
    ASSERT_TRUE(testing::Succeeded(plan));
    ASSERT_TRUE(
        testing::Succeeded(ApplyRestore(In(), fake_.services, plan.value(), "復元前の控え_again")));
    EXPECT_EQ(Slurp(Results()), backupResults);
    EXPECT_EQ(Slurp(Roster()), backupRoster);
  }
}

// Two program copies append hundreds of runs and a third corrects a record over and over while
// restores run: every run that an append reported stored is in the results file or in a copy a
// restore set aside, and the correction log stays whole.
TEST_F(BackupTest, RestoresBesideAppendsAndCorrectionsLoseNoStoredRun) {
  constexpr int kEach = 300;
  const std::string backup = Backup();
  std::vector<ChildProcess> writers;
  for (const int pupil : {4001, 4002}) {
    writers.emplace_back(NUMORA_RESULTS_WORKER,
                         std::vector<std::string>{"append", In().dataFolder, std::to_string(pupil),
                                                  std::to_string(kEach)});
    ASSERT_TRUE(writers.back().started());
  }
  ChildProcess corrector(NUMORA_RESULTS_WORKER, {"change-loop", In().dataFolder, "1"});
  // Restores as a teacher would run them, while the runs come in: waiting really waits.
  SystemClock clock;
  SleepingWait wait;
  Services services{clock, fake_.random, fake_.sound, wait};
  auto records = [&]() { return fs::file_size(PathOf(Results())) / kResultRecordSize; };
  int restores = 0;
  for (int r = 0; r < 3; ++r) {
    const uintmax_t from = records();
    for (int polls = 0; polls < 6000 && records() < from + 60; ++polls) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Result<RestorePlan> plan = PlanRestore(In(), backup);
    ASSERT_TRUE(testing::Succeeded(plan));
    const Result<std::string> restored =
        ApplyRestore(In(), services, plan.value(), "復元前の控え_" + std::to_string(++restores));
    ASSERT_TRUE(testing::Succeeded(restored)) << "after " << restores - 1 << " restores";
  }
  for (ChildProcess& writer : writers) {
    EXPECT_EQ(writer.Wait(), 0);
  }
  corrector.Kill();
  corrector.Wait();  // gone, and its lock with it

  // The runs of each writer in the results file and every copy aside.
  std::map<int, std::set<int>> seen;
  std::vector<std::string> files = {Results()};
  for (const fs::path& aside : AsideFolders()) {
    files.push_back(
        PathText(aside / PathOf(In().programFolderName) / PathOf("成績累積データ.dat")));
  }
  for (const std::string& file : files) {
    for (const ResultRecord& r : RecordsOf(Slurp(file))) {
      if (r.pupilNumber == 4001 || r.pupilNumber == 4002) {
        seen[r.pupilNumber].insert(r.seconds);
      }
    }
  }
  for (const int pupil : {4001, 4002}) {
    EXPECT_EQ(seen[pupil].size(), static_cast<size_t>(kEach)) << pupil;
  }
  // The corrector was killed at some step: what it left is settled as the next start settles it.
  (void)SettleInterruptedCorrections(In());
  EXPECT_FALSE(PathExists(PendingCorrectionPath(In())));
  const std::string log = Slurp(CorrectionLogPath(In()));
  EXPECT_EQ(log.find('\0'), std::string::npos) << "no hole in the correction log";
  std::printf("restores while appending: %d, runs appended: %d, files read: %zu\n", restores,
              2 * kEach, files.size());
  EXPECT_EQ(restores, 3);
}

}  // namespace
}  // namespace numora
