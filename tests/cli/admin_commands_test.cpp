// numora-data distribution on a demo installation: the two lists as the editor shows them, and
// options that are refused with the usage.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "core/admin/standards_distribution.h"
#include "core/app/app_state.h"
#include "core/app/demo_history.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/records/results_file.h"
#include "support/demo_folder.h"
#include "support/fakes.h"
#include "support/outcome.h"

namespace numora {
namespace {

// A fresh demo installation dated 2026-12-10 is built for each test, its paths and settings are
// loaded into an AppState, and demo history is seeded on the same date, so the distribution
// command finds runs in the results file.
class DistributionCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = std::make_unique<testing::DemoFolder>("distribution_command");
    std::string error;
    // Create reports failure through its return value and fills error, which the assertion prints;
    // a failed ASSERT in SetUp stops the test before the body runs.
    ASSERT_TRUE(demo_->Create(MakeDate(2026, 12, 10), error)) << error;
    state_ = std::make_unique<AppState>();
    // FailureText gives an empty string on success, so any text here is the reason setup failed.
    error = testing::FailureText(SetUpPathsAndSettings(*state_, demo_->programFolder()));
    ASSERT_TRUE(error.empty()) << error;
    SeedDemoHistory(state_->installation, state_->catalogue, MakeDate(2026, 12, 10));
  }

  // Both streams are emptied before every call, so each check sees only the output of this one
  // call; the return value is the command's exit status.
  int Run(const DataCommandArgs& args) {
    out_.str("");
    err_.str("");
    return RunDistributionCommand(args, out_, err_);
  }

  std::unique_ptr<testing::DemoFolder> demo_;
  std::unique_ptr<AppState> state_;
  FakeServices fake_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(DistributionCommandTest, PrintsBothListsOfTheLevel) {
  ASSERT_EQ(Run({"--program-folder", demo_->programFolder(), "--level", "2"}), 0) << err_.str();
  // The expected text is built independently: the same results file is read through the fake
  // services and formatted with the same line builders the command is expected to use.
  const Result<DistributionReading> read =
      ReadLevelDistribution(ResultsFilePath(state_->installation), fake_.services, 2);
  ASSERT_TRUE(read) << testing::FailureText(read);
  const DistributionReading& reading = read.value();
  // Without runs on level 2 both lists could be empty and the comparison would prove little.
  EXPECT_GT(reading.distribution.runCount, 0);
  std::string expected = "全成績\n";
  for (const std::string& line : AllRunsLines(reading.distribution)) expected += line + "\n";
  expected += "最高タイム\n";
  for (const std::string& line : BestTimeLines(reading.distribution)) expected += line + "\n";
  EXPECT_EQ(out_.str(), expected);
  // rfind with position 0 is a starts-with test: with a run count of 12 the output must begin
  // "全成績\nレベル2 今まで12回  （★=".
  EXPECT_EQ(
      out_.str().rfind(
          "全成績\nレベル2 今まで" + std::to_string(reading.distribution.runCount) + "回  （★=", 0),
      0u);
}

// Each case is refused for its own reason: no --level, no --program-folder, level 0 or 36 out of
// range, a level that is not a number, a misspelt option, and a stray word.
TEST_F(DistributionCommandTest, RefusesBadOptionsWithTheUsage) {
  const std::string folder = demo_->programFolder();
  const std::vector<DataCommandArgs> bad = {
      {"--program-folder", folder},
      {"--level", "1"},
      {"--program-folder", folder, "--level", "0"},
      {"--program-folder", folder, "--level", "36"},
      {"--program-folder", folder, "--level", "x"},
      {"--program-folder", folder, "--level", "1", "--levle", "2"},
      {"--program-folder", folder, "--level", "1", "extra"},
  };
  for (const DataCommandArgs& args : bad) {
    // Usage errors give status 2, print the usage on the error stream and write nothing to
    // standard output; args.back() names the failing case.
    EXPECT_EQ(Run(args), 2) << args.back();
    EXPECT_NE(err_.str().find("使い方: numora-data distribution"), std::string::npos);
    EXPECT_EQ(out_.str(), "");
  }
  // Well-formed options that point at a folder without an installation give status 1 rather than
  // 2, still with a message.
  EXPECT_EQ(Run({"--program-folder", "/nonexistent/numora/", "--level", "1"}), 1);
  EXPECT_FALSE(err_.str().empty());
}

}  // namespace
}  // namespace numora
