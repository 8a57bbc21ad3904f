// The automatic backup: once a day whichever program copy starts first, the newest 14 kept, and
// a failure recorded for the teacher screens.

#include "core/admin/auto_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/admin/school_care.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_paths.h"
#include "support/demo_folder.h"
#include "support/fakes.h"
#include "support/outcome.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Each test gets its own demo installation, named after the test so no two share files, with paths
// and settings loaded from its program folder; fakes_ supplies the services passed to every backup
// run.
class AutoBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    demo_ = std::make_unique<testing::DemoFolder>(std::string("AutoBackup_") + test->name());
    std::string error;
    ASSERT_TRUE(demo_->Create(MakeDate(2026, 12, 10), error)) << error;
    state_ = std::make_unique<AppState>();
    error = testing::FailureText(SetUpPathsAndSettings(*state_, demo_->programFolder()));
    ASSERT_TRUE(error.empty()) << error;
  }
  // Returns a reference, so a test that changes backupFolder here changes what RunAutomaticBackup
  // reads next.
  InstallationSettings& In() { return state_->installation; }

  std::unique_ptr<testing::DemoFolder> demo_;
  std::unique_ptr<AppState> state_;
  FakeServices fakes_;
};

TEST_F(AutoBackupTest, OncePerDayBesideTheDataRootKeepingTheNewestFourteen) {
  const std::string folder = BackupFolderOf(In());
  // With no backup folder set, backups go in a folder beside the demo data root, and the path ends
  // in a separator so names are appended directly.
  EXPECT_EQ(folder, PathText(demo_->base() / "demo" / PathOf("バックアップ")) + kFolderSeparator);
  EXPECT_EQ(AutoBackupNotice(In()), "");
  AutoBackupOutcome first =
      RunAutomaticBackup(In(), fakes_.services, MakeDateTime(2026, 12, 1, 8, 0, 0));
  ASSERT_TRUE(first.made) << first.failure;
  // The name comes from the start time: 2026-12-01 08:00:00 gives 20261201_080000.
  EXPECT_EQ(first.path, folder + "自動バックアップ_20261201_080000");
  // A second copy started the same day does nothing.
  const AutoBackupOutcome again =
      RunAutomaticBackup(In(), fakes_.services, MakeDateTime(2026, 12, 1, 13, 0, 0));
  // The once-a-day check goes by the date: 13:00 on the same day is not even attempted.
  EXPECT_FALSE(again.attempted);
  EXPECT_EQ(BackupsIn(folder).size(), 1U);
  EXPECT_EQ(AutoBackupNotice(In()), "前回の自動バックアップ: 2026-12-01 08:00:00");

  // Days 2 to 16 add fifteen backups to the first. Through day 14 there are at most 14, so none is
  // removed; day 15 removes day 1's and day 16 removes day 2's.
  for (int day = 2; day <= 16; ++day) {
    const AutoBackupOutcome made =
        RunAutomaticBackup(In(), fakes_.services, MakeDateTime(2026, 12, day, 8, 0, 0));
    ASSERT_TRUE(made.made) << made.failure;
    EXPECT_EQ(made.removed.size(), day <= 14 ? 0U : 1U) << day;
  }
  const std::vector<std::string> kept = BackupsIn(folder);
  ASSERT_EQ(kept.size(), 14U);
  EXPECT_EQ(kept.front(), folder + "自動バックアップ_20261216_080000") << "newest first";
  EXPECT_EQ(kept.back(), folder + "自動バックアップ_20261203_080000");
  // The text file named after each day's backup goes with it: day 2's is gone, day 3's stays.
  EXPECT_FALSE(fs::exists(PathOf(folder + "自動バックアップ_20261202.txt")));
  EXPECT_TRUE(fs::exists(PathOf(folder + "自動バックアップ_20261203.txt")));
}

TEST_F(AutoBackupTest, AFailureIsRecordedAndToldUntilOneSucceeds) {
  // The backup folder is a file: nothing can be made there.
  const fs::path blocked = demo_->base() / "blocked";
  // A regular file at the backup folder's path, so no folder can be made under it.
  std::ofstream(blocked) << "x";
  In().backupFolder = PathText(blocked);
  const AutoBackupOutcome failed =
      RunAutomaticBackup(In(), fakes_.services, MakeDateTime(2026, 12, 10, 8, 0, 0));
  EXPECT_TRUE(failed.attempted);
  EXPECT_FALSE(failed.made);
  EXPECT_FALSE(failed.failure.empty());
  // A match at position 0 means the notice starts with this text; the failure text follows it.
  EXPECT_EQ(AutoBackupNotice(In()).rfind(
                "前回の自動バックアップ（2026-12-10 08:00:00）は失敗しました: ", 0),
            0U)
      << AutoBackupNotice(In());
  // A backup folder inside the installation is refused as well.
  In().backupFolder = In().dataFolder + "bk";
  EXPECT_FALSE(RunAutomaticBackup(In(), fakes_.services, MakeDateTime(2026, 12, 11, 8, 0, 0)).made);
  // Clearing the setting returns to the default folder, and a success there replaces the failure
  // notice.
  In().backupFolder.clear();
  ASSERT_TRUE(RunAutomaticBackup(In(), fakes_.services, MakeDateTime(2026, 12, 12, 8, 0, 0)).made);
  EXPECT_EQ(AutoBackupNotice(In()), "前回の自動バックアップ: 2026-12-12 08:00:00");
}

}  // namespace
}  // namespace numora
