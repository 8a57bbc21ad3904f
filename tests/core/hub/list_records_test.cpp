// The records the run lists read: the newest 20000 of the file as it is now, and the records of
// the last statistics rebuild, with a message, when the file cannot be read.

#include "core/hub/list_records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/platform/file_replace.h"
#include "core/records/results_file.h"
#include "core/records/statistics.h"
#include "core/roster/roster.h"
#include "hub_test_support.h"
#include "support/fakes.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class ListRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("numora_listrec_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    s.installation.dataFolder = folder_.string() + "/";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Records numbered first..last (the number stored as the seconds), appended to the file.
  void Write(int first, int last) {
    std::ofstream out(testing::NativePath(ResultsFilePath(s.installation)),
                      std::ios::binary | std::ios::app);
    unsigned char bytes[kResultRecordSize];
    for (int i = first; i <= last; ++i) {
      ResultRecord r;
      r.runDate = MakeDate(2026, 12, 10);
      r.pupilNumber = 1;
      r.level = 1;
      r.seconds = i;
      EncodeResultRecord(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }

  fs::path folder_;
  std::unique_ptr<AppState> state = testing::MakeHubState();
  AppState& s = *state;
  FakeServices fake;
};

TEST_F(ListRecordsTest, ReadsTheNewest20000RecordsAsTheFileHoldsThemNow) {
  Write(1, 10);
  ASSERT_TRUE(RebuildStatistics(s, fake.services).ok());
  Write(11, 20005);  // stored by another program copy after the rebuild
  const ListRecords read = ReadListRecords(s.installation, s.stats, fake.services);
  ASSERT_EQ(read.records.size(), 20000U);
  EXPECT_EQ(read.records.front().seconds, 6);
  EXPECT_EQ(read.records.back().seconds, 20005);
  EXPECT_FALSE(read.failure.has_value());
}

TEST_F(ListRecordsTest, AnUnreadableFileGivesTheLastRebuildsRecordsAndAFailure) {
  Write(1, 3);
  ASSERT_TRUE(RebuildStatistics(s, fake.services).ok());
  fs::remove(testing::NativePath(ResultsFilePath(s.installation)));
  fs::create_directory(testing::NativePath(ResultsFilePath(s.installation)));
  const ListRecords read = ReadListRecords(s.installation, s.stats, fake.services);
  ASSERT_EQ(read.records.size(), 3U);
  EXPECT_EQ(read.records[2].seconds, 3);
  ASSERT_TRUE(read.failure.has_value());
  EXPECT_EQ(read.failure->message.rfind("成績累積データを読めませんでした。", 0), 0U)
      << read.failure->message;
  EXPECT_NE(read.failure->message.find(ResultsFilePath(s.installation)), std::string::npos);
  // The core tells nobody itself: the window or the command shows the failure.
  EXPECT_TRUE(fake.host.messages.empty());
}

// A file another program copy holds, where waits decline: the last rebuild's records and a
// conflict, so that the window builds the lists again later instead of telling a failure.
TEST_F(ListRecordsTest, AHeldFileIsAConflictWhereWaitsDecline) {
  Write(1, 3);
  ASSERT_TRUE(RebuildStatistics(s, fake.services).ok());
  const std::string path = ResultsFilePath(s.installation);
  fs::rename(testing::NativePath(path), testing::NativePath(ReplacingNameOf(path)));
  DecliningWait declining;
  Services window{fake.clock, fake.random, fake.sound, declining};
  const ListRecords read = ReadListRecords(s.installation, s.stats, window);
  ASSERT_EQ(read.records.size(), 3U);
  ASSERT_TRUE(read.failure.has_value());
  EXPECT_EQ(read.failure->kind, FailureKind::kConflict);
  EXPECT_EQ(declining.asked.size(), 1U);
}

// What the hub's buttons choose: the list, its title, the period box, and the view and points
// ranking in use afterwards.
TEST(ChooseHubList, EachViewAndListButtonChoosesItsList) {
  struct Case {
    HubListSelection selection;  // view, list button, ranking kind in use
    HubList list;
    const char* title;
    bool periodShown;
    int viewMode;
    int rankingKind;
  };
  constexpr int kTime = kHubTimeView;
  constexpr int kPoints = kHubPointsView;
  constexpr int kTotal = kCumulativeRanking;
  constexpr int kToday = kTodayRanking;
  const Case cases[] = {
      // Before any view was chosen the time view's lists are built.
      {{0, 1, 0}, HubList::kBest, "ベスト成績", false, kTime, 0},
      {{kTime, 1, kToday}, HubList::kBest, "ベスト成績", false, kTime, kToday},
      {{kTime, 2, kTotal}, HubList::kToday, "本日の成績", false, kTime, kTotal},
      {{kTime, 3, kToday}, HubList::kAll, "", true, kTime, kToday},
      // The points view's first two buttons choose the ranking; all runs keep it.
      {{kPoints, 1, kToday},
       HubList::kPointsTotal,
       "獲得ポイント（今まで順位）",
       false,
       kPoints,
       kTotal},
      {{kPoints, 2, kTotal},
       HubList::kPointsToday,
       "獲得ポイント（今日の順位）",
       false,
       kPoints,
       kToday},
      {{kPoints, 3, kToday}, HubList::kPointsAll, "", true, kPoints, kToday},
      {{kPoints, 3, 0}, HubList::kPointsAll, "", true, kPoints, kTotal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "view " << c.selection.viewMode << " button " << c.selection.listButton
                 << " ranking " << c.selection.rankingKind);
    const std::optional<HubListChoice> choice = ChooseHubList(c.selection);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->list, c.list);
    EXPECT_EQ(choice->title, c.title);
    EXPECT_EQ(choice->periodShown, c.periodShown);
    EXPECT_EQ(choice->viewMode, c.viewMode);
    EXPECT_EQ(choice->rankingKind, c.rankingKind);
  }
  for (const int button : {0, 4}) {
    EXPECT_FALSE(ChooseHubList({kPoints, button, kTotal}).has_value()) << button;
    EXPECT_FALSE(ChooseHubList({kTime, button, kTotal}).has_value()) << button;
  }
}

}  // namespace
}  // namespace numora

namespace numora {
namespace {

// With the privacy setting on, a pupil sees only their own rows: no one else's runs, no ranks.
// A teacher at the hub still sees the whole class.
TEST(HubListsPrivacy, APupilSeesOnlyTheirOwnRowsAndNoRank) {
  auto state = testing::MakeHubState();
  AppState& s = *state;
  testing::AddPupil(s, 1, "青木", 3);
  testing::AddPupil(s, 2, "伊藤", 3);
  testing::AddPupil(s, 3, "田中先生", 0);
  s.stats.bestTime(1, 1) = 40;
  s.stats.bestTime(1, 2) = 30;
  s.stats.Cell(1, 1).totalPoints = 20;
  s.stats.Cell(1, 2).totalPoints = 60;
  FakeServices fake;
  ListOptions options;
  options.filterText = kAllGrades;
  const struct {
    bool hide;
    int viewer;
    HubList list;
    std::vector<std::string> lines;  // level 1's
  } cases[] = {
      {false,
       1,
       HubList::kBest,
       {" 1③伊藤　　　    30 　", " 2●青木　　　    40 ●", "--　田中先生　------ 　"}},
      {true, 1, HubList::kBest, {"  ●青木　　　    40 ●"}},
      {true, 1, HubList::kPointsTotal, {"  ●青木　　　  0/   20"}},
      {true,
       3,
       HubList::kBest,
       {" 1③伊藤　　　    30 　", " 2③青木　　　    40 　", "--●田中先生　------ ●"}},
  };
  for (const auto& c : cases) {
    s.installation.hideOthersResults = c.hide;
    options.currentPupil = c.viewer;
    const HubLists built = BuildHubLists(s.installation, s.catalogue, s.roster, s.stats,
                                         fake.services, c.list, 3, options);
    EXPECT_EQ(built.lists[1].Texts(), c.lines) << c.hide << " " << c.viewer;
    EXPECT_EQ(HidesOthersResults(s.installation, s.roster, c.viewer), c.hide && c.viewer != 3);
    // The rankings a server shares among its pupils' hubs give each pupil the same lines.
    const SharedRankings shared =
        BuildSharedRankings(s.catalogue, s.roster, s.stats, c.list, options.filterText);
    const std::vector<ScoreList> fromShared =
        HubListsFromShared(s.installation, s.roster, shared, c.viewer);
    ASSERT_EQ(fromShared.size(), built.lists.size());
    EXPECT_EQ(fromShared[1].Texts(), c.lines) << c.hide << " " << c.viewer;
    EXPECT_EQ(fromShared[1].scrollTo, built.lists[1].scrollTo);
  }
}

// Runs of the day: with the setting on, only the pupil's own lines, coloured by those alone.
TEST(HubListsPrivacy, OwnRowsKeepTheirColourAndLoseTheRest) {
  ScoreList list;
  list.rows = {{2, "  30秒 ...", kListGreen}, {1, "  70秒 ...", kListGrey}};
  list.colour = kListGrey;
  list.scrollTo = 1;
  KeepOwnRows(list, 1, false);
  ASSERT_EQ(list.rows.size(), 1U);
  EXPECT_EQ(list.rows[0].text, "  70秒 ...");
  EXPECT_EQ(list.colour, kListGrey);
  EXPECT_EQ(list.scrollTo, -1);
  KeepOwnRows(list, 2, false);
  EXPECT_TRUE(list.rows.empty());
  EXPECT_FALSE(list.colour.has_value());  // an empty list keeps the colour it had
}

}  // namespace
}  // namespace numora
