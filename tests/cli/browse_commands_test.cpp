// numora-data browse, edit, delete and log on a demo installation in a temporary folder.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "core/admin/correction_log.h"
#include "core/admin/results_browser.h"
#include "core/app/demo_history.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/platform/file_replace.h"
#include "core/records/results_file.h"
#include "core/roster/roster.h"
#include "support/demo_command_test.h"
#include "support/fakes.h"

namespace numora {
namespace {

// On top of the demo installation the roster is read and the demo history seeded, both on
// 2026-12-10, so records exist to browse, edit and delete and pupil numbers can be turned into
// names.
class BrowseCommandsTest : public testing::DemoCommandTest {
 protected:
  void SetUp() override {
    DemoCommandTest::SetUp();
    // The roster is loaded into state_ because the log checks below look up pupil names in
    // state_->roster.names.
    ReadRoster(state_->installation, state_->roster, MakeDate(2026, 12, 10));
    SeedDemoHistory(state_->installation, state_->catalogue, MakeDate(2026, 12, 10));
  }
};

TEST_F(BrowseCommandsTest, BrowsePrintsTheWindowsLines) {
  // The browse command needs no options beyond those the fixture's Run supplies.
  ASSERT_EQ(Run(RunBrowseCommand, {}), 0) << err_.str();
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  // More than ten entries makes sure the comparison below is not between two empty lists.
  ASSERT_GT(list.size(), 10u);
  // The printed lines must be exactly the browser list's lines, in the same order.
  EXPECT_EQ(Lines(out_.str()), list.Lines());
}

TEST_F(BrowseCommandsTest, EditAndDeleteCorrectTheFileAndLogEachCorrection) {
  const std::vector<ResultRecord> before = Records();
  // At least five records are needed because records up to index 3 are compared after a deletion.
  ASSERT_GE(before.size(), 5u);

  // Record numbers count from 1, so record 2 is before[1]; the 45.6 seconds given come back as 46
  // whole seconds.
  ASSERT_EQ(Run(RunEditCommand, {"--record", "2", "--seconds", "45.6", "--password-stdin"}), 0)
      << err_.str();
  EXPECT_NE(out_.str().find("記録 2 を変更しました"), std::string::npos) << out_.str();
  std::vector<ResultRecord> now = Records();
  ResultRecord expected = before[1];
  expected.seconds = 46;
  // The whole record is compared, so no field other than seconds may change.
  EXPECT_EQ(now[1], expected);

  // The edit command takes a new pupil number in place of seconds, and again only that field may
  // differ.
  ASSERT_EQ(Run(RunEditCommand, {"--record", "3", "--pupil", "2", "--password-stdin"}), 0)
      << err_.str();
  now = Records();
  expected = before[2];
  expected.pupilNumber = 2;
  EXPECT_EQ(now[2], expected);

  // After record 1 is deleted every later record moves up one place, so before[3] is now at index
  // 2.
  ASSERT_EQ(Run(RunDeleteCommand, {"--record", "1", "--password-stdin"}), 0) << err_.str();
  now = Records();
  ASSERT_EQ(now.size(), before.size() - 1);
  EXPECT_EQ(now[2], before[3]);

  // The log holds one line per correction, in the order they were made: two edits and then the
  // deletion.
  ASSERT_EQ(Run(RunLogCommand, {}), 0) << err_.str();
  const std::vector<std::string> log = Lines(out_.str());
  ASSERT_EQ(log.size(), 3u);
  // Each line names the pupils by the roster's names as well as the record by its content.
  auto name = [this](int pupil) {
    // Roster names are indexed directly by pupil number, and LoggedPupilName gives the form the
    // log uses.
    return LoggedPupilName(state_->roster.names[static_cast<size_t>(pupil)]);
  };
  // An edit line names the record and its pupil, followed by the before value.
  EXPECT_NE(log[0].find("　変更　記録 2（" + name(before[1].pupilNumber) + "）　前 "),
            std::string::npos)
      << log[0];
  // The new value appears as whole seconds, 46, not as the 45.6 that was typed.
  EXPECT_NE(log[0].find(" 46秒 "), std::string::npos) << log[0];
  // A change of pupil shows the old and the new name joined by an arrow.
  EXPECT_NE(log[1].find("　変更　記録 3（" + name(before[2].pupilNumber) + "→" + name(2) + "）　"),
            std::string::npos)
      << log[1];
  // A deletion line ends with the summary of the deleted record's content, so the log still says
  // what was removed.
  EXPECT_NE(log[2].find("　消去　記録 1（" + name(before[0].pupilNumber) + "）　" +
                        RecordSummary(before[0])),
            std::string::npos)
      << log[2];
}

// Every command that changes the school's data asks for the data-change password: without it, or
// with a wrong one, nothing changes.
TEST_F(BrowseCommandsTest, ChangesNeedTheDataChangePassword) {
  // The snapshot is compared after every refused attempt to show nothing was written.
  const std::vector<ResultRecord> before = Records();
  struct Case {
    const char* password;
    const char* says;
  } cases[] = {
      {"0000", "データ変更のパスワードがちがいます。何も変えていません"},
      {"", "データ変更のパスワードがちがいます"},
      {"1234 ", "データ変更のパスワードがちがいます"},
  };
  // Each password is tried on both edit and delete; each must give status 1 and the stated
  // message.
  for (const Case& c : cases) {
    // password_ is what the fixture supplies on standard input when --password-stdin is given.
    password_ = c.password;
    EXPECT_EQ(Run(RunEditCommand, {"--record", "2", "--seconds", "5", "--password-stdin"}), 1);
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
    EXPECT_EQ(Run(RunDeleteCommand, {"--record", "2", "--password-stdin"}), 1);
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
  }
  // No line on standard input at all.
  std::istringstream nothing;
  // An empty stream gives no line at all; the override is cleared afterwards so later tests read
  // their passwords as usual.
  SetPasswordInputForTesting(&nothing);
  std::ostringstream out;
  std::ostringstream err;
  // The command is called directly with its own streams so that the fixture's password_ is not
  // used.
  EXPECT_EQ(
      RunDeleteCommand({"--program-folder", programFolder_, "--record", "2", "--password-stdin"},
                       out, err),
      1);
  SetPasswordInputForTesting(nullptr);
  // The message points the user at the first line of standard input.
  EXPECT_NE(err.str().find("標準入力の1行目"), std::string::npos) << err.str();
  EXPECT_EQ(Records(), before);
  // Beyond the records staying unchanged, no correction log file has been created either.
  EXPECT_FALSE(PathExists(CorrectionLogPath(state_->installation)));
}

TEST_F(BrowseCommandsTest, BadInputIsRefusedInJapaneseAndWritesNothing) {
  const std::vector<ResultRecord> before = Records();
  struct Case {
    // The four commands share this signature, so one table can drive all of them.
    int (*command)(const DataCommandArgs&, std::ostream&, std::ostream&);
    DataCommandArgs args;
    int status;
    const char* says;
  };
  // Option and value errors give status 2; a record number that parses but does not exist gives
  // status 1 and that record's message.
  const std::vector<Case> cases = {
      {RunBrowseCommand, {"--colour", "red"}, 2, "知らないオプションです: 「--colour」"},
      {RunLogCommand, {"extra"}, 2, "余分な語があります"},
      {RunEditCommand, {"--record", "2"}, 2, "--pupil か --seconds"},
      {RunEditCommand, {"--record", "2", "--seconds", "abc"}, 2, "--seconds には"},
      {RunEditCommand, {"--record", "2", "--seconds", "-3"}, 2, "--seconds には"},
      {RunEditCommand, {"--record", "2", "--pupil", "5001"}, 2, "--pupil には"},
      {RunEditCommand, {"--record", "x", "--pupil", "3"}, 2, "--record には"},
      {RunEditCommand,
       {"--record", "999999", "--pupil", "3", "--password-stdin"},
       1,
       "記録 999999 はありません"},
      {RunDeleteCommand, {"--record", "0"}, 2, "--record には"},
      {RunDeleteCommand, {"--force"}, 2, "知らないオプションです: 「--force」"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command, c.args), c.status) << c.says;
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
  }
  // None of the refused commands wrote a record or a log line, which the log command confirms with
  // its "none yet" message.
  EXPECT_EQ(Records(), before);
  ASSERT_EQ(Run(RunLogCommand, {}), 0);
  EXPECT_NE(out_.str().find("修正記録はまだありません"), std::string::npos);
  // With false as the third argument the call is refused with status 2 and the usage naming
  // --program-folder DIR.
  EXPECT_EQ(Run(RunBrowseCommand, {}, false), 2);
  EXPECT_NE(err_.str().find("使い方: numora-data browse --program-folder DIR"), std::string::npos);
}

}  // namespace
}  // namespace numora
