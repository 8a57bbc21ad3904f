// The standards editor's distribution panel: the bucket lines, the star unit, the best time per
// pupil, and equality with building it from a text-sorted list of every run; every level tallied
// in one pass, and the kept distribution following every way the results file changes.

#include "core/admin/standards_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/platform/field_reader.h"
#include "core/records/correction_journal.h"
#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "support/fakes.h"
#include "support/outcome.h"
#include "support/platform.h"

namespace numora {
namespace {

// Encodes lists of StoredRun as consecutive result records with Bytes, then checks the
// distribution code against them. The pure computations are compared with TextSortLists, a
// reference built by sorting text keys, and with each other: ComputeLevelDistribution,
// LevelDistributionBuilder fed in pieces, and DistributionTallies for every level. The fixture
// tests give each process its own temporary folder holding the results file. They read that file
// through ReadLevelDistribution, DistributionCache and DistributionPanel with fake services. The
// cache and panel tests walk a fixed list of steps in order, so each step's expectation depends on
// the state the steps before it left.
struct StoredRun {
  // Bytes narrows pupil and level to int16_t; every value these tests use, from -5 up to 9000,
  // fits.
  int pupil;
  int level;
  // Written unchanged, so negative times and INT32_MAX reach the code under test as given.
  int32_t seconds;
};

// Lays records end to end, with record i at byte i × kResultRecordSize, the layout the file tests
// write to disk. The date and time of day are the same fixed values in every record, so only
// pupil, level and seconds differ.
std::vector<unsigned char> Bytes(const std::vector<StoredRun>& runs) {
  std::vector<unsigned char> bytes(runs.size() * kResultRecordSize);
  for (size_t i = 0; i < runs.size(); ++i) {
    ResultRecord r;
    r.runDate = 46000;
    r.runTime = 0.5;
    r.pupilNumber = static_cast<int16_t>(runs[i].pupil);
    r.level = static_cast<int16_t>(runs[i].level);
    r.seconds = runs[i].seconds;
    EncodeResultRecord(r, bytes.data() + i * kResultRecordSize);
  }
  return bytes;
}

// Encodes the runs with Bytes, then makes one ComputeLevelDistribution pass over all of them for
// the one level asked.
LevelDistribution Compute(const std::vector<StoredRun>& runs, int level) {
  const std::vector<unsigned char> bytes = Bytes(runs);
  return ComputeLevelDistribution(bytes.data(), runs.size(), level);
}

// Zero or a negative n gives the empty string, which is how an empty bucket line ends.
std::string Stars(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "★";
  return s;
}

// Pads on the left with width spaces, then keeps the last width characters: RightAligned(7, 4) is
// "   7" and RightAligned(1000, 4) is "1000". A wider number would lose its leading digits.
std::string RightAligned(long long value, size_t width) {
  std::string s = std::string(width, ' ') + std::to_string(value);
  return s.substr(s.size() - width);
}

// The lists built the long way round: a text key per run ("LLLPPPPSSSSS"), the keys sorted as
// text, every key whose level and pupil equal those of the key before it removed, the rest
// counted by the time in its last five characters.
std::pair<std::vector<std::string>, std::vector<std::string>> TextSortLists(
    const std::vector<StoredRun>& runs, int shown) {
  // A space sorts before every digit, so right-aligned non-negative numbers of one width sort as
  // text in numeric order. The random runs keep level under 36, pupil at most 5000 and seconds
  // under 100000, so each key has 12 characters and sorts by level, then pupil, then time.
  std::vector<std::string> keys;
  // Indexed directly by level, so levels must lie in 0..100; runCount and all count every run, a
  // pupil's slower ones included.
  std::vector<long long> runCount(101);
  std::vector<std::vector<long long>> all(101, std::vector<long long>(101));
  // Only 31 buckets per level: best times stop at bucket 30 (300 s and over), while all-runs
  // buckets reach 100.
  std::vector<std::vector<long long>> best(101, std::vector<long long>(31));
  for (const StoredRun& r : runs) {
    // Level 0 is left out of every count, as the level-0 run in TopBucketsAndBestPerPupil shows.
    if (r.level == 0) continue;
    keys.push_back(RightAligned(r.level, 3) + RightAligned(r.pupil, 4) +
                   RightAligned(r.seconds, 5));
    ++runCount[static_cast<size_t>(r.level)];
    // The bucket is seconds / 10, capped at 100: 45 s goes to 4, and 1234 s goes to 100.
    ++all[static_cast<size_t>(r.level)][static_cast<size_t>(std::min(r.seconds / 10, 100))];
  }
  std::sort(keys.begin(), keys.end());
  // Going from the last key to the second, drop each whose level and pupil equal the previous.
  std::vector<std::string> kept;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Keys of one level and pupil sit together, ascending by time, so the first of each group,
    // kept here, is that pupil's best. For "  1   7   12" and "  1   7   95", 12 is kept.
    if (i == 0 || keys[i].compare(0, 7, keys[i - 1], 0, 7) != 0) kept.push_back(keys[i]);
  }
  keys.swap(kept);
  for (const std::string& k : keys) {
    // From character 7 on is the time, and stoi skips its leading spaces. Best times use seconds /
    // 10 capped at 30, so 400 s lands in 30.
    const int bucket = std::min(std::stoi(k.substr(7)) / 10, 30);
    ++best[static_cast<size_t>(std::stoi(k.substr(0, 3)))][static_cast<size_t>(bucket)];
  }
  // Builds a heading plus 101 bucket lines from any count vector; past the end of a shorter
  // vector, such as the 31 best-time buckets, counts read as zero.
  auto lines = [](std::string heading, const std::vector<long long>& counts) {
    long long most = 0;
    for (long long c : counts) most = std::max(most, c);
    // Integer division: a largest count of 25 gives ★=2, while 9 or less gives 0 and so 1, which
    // also covers a level with no runs.
    const long long unit = std::max(1LL, most / 10);
    std::vector<std::string> out{heading + "（★=" + std::to_string(unit) + "）"};
    for (int b = 0; b <= 100; ++b) {
      const long long c = b < static_cast<int>(counts.size()) ? counts[static_cast<size_t>(b)] : 0;
      out.push_back(
          RightAligned(10 * b, 4) + "～" +
          Stars(static_cast<int>(static_cast<double>(c) / static_cast<double>(unit) + 0.5)));
    }
    return out;
  };
  // shown indexes the tables unchecked, so it must lie in 0..100; the pair's first holds the
  // all-runs lines and its second the best-time lines.
  const auto L = static_cast<size_t>(shown);
  return {lines("レベル" + std::to_string(shown) + " 今まで" + std::to_string(runCount[L]) + "回  ",
                all[L]),
          lines("レベル" + std::to_string(shown) + " ", best[L])};
}

// The only run is on level 2, so level 1 has none. That gives ★=1, 0 runs and 102 lines: the
// heading, then buckets 0 to 1000 in steps of 10, each label right-aligned to four characters.
TEST(DistributionTest, NoRunsGivesUnitOneAndEmptyLines) {
  const LevelDistribution d = Compute({{1, 2, 50}}, 1);
  const std::vector<std::string> all = AllRunsLines(d);
  const std::vector<std::string> best = BestTimeLines(d);
  ASSERT_EQ(all.size(), 102u);
  ASSERT_EQ(best.size(), 102u);
  EXPECT_EQ(all[0], "レベル1 今まで0回  （★=1）");
  EXPECT_EQ(best[0], "レベル1 （★=1）");
  EXPECT_EQ(all[1], "   0～");
  EXPECT_EQ(all[2], "  10～");
  EXPECT_EQ(all[31], " 300～");
  EXPECT_EQ(all[101], "1000～");
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_EQ(all[i].find("★"), std::string::npos) << all[i];
    EXPECT_EQ(best[i].find("★"), std::string::npos) << best[i];
  }
}

TEST(DistributionTest, UnitAndStarsRoundHalfUp) {
  struct Case {
    int runs;          // runs of 45 s by different pupils
    const char* head;  // all-runs heading
    int stars;         // stars on line "  40"
  } cases[] = {
      {25, "レベル3 今まで25回  （★=2）", 13},  // 25 ÷ 2 + 0.5 = 13
      {1, "レベル3 今まで1回  （★=1）", 1},
      {19, "レベル3 今まで19回  （★=1）", 19},
      {20, "レベル3 今まで20回  （★=2）", 10},
      {35, "レベル3 今まで35回  （★=3）", 12},  // 11.67 + 0.5 → 12
  };
  // Each pupil runs once, so best times equal all runs and both lists must show the same stars.
  // The cases 19 and 20 straddle the unit step: 19 / 10 = 1 but 20 / 10 = 2, which cuts 19 stars
  // to 10.
  for (const Case& c : cases) {
    std::vector<StoredRun> runs;
    for (int p = 1; p <= c.runs; ++p) runs.push_back({p, 3, 45});
    runs.push_back({1, 4, 45});  // another level counts nowhere
    const LevelDistribution d = Compute(runs, 3);
    const std::vector<std::string> all = AllRunsLines(d);
    EXPECT_EQ(all[0], c.head);
    EXPECT_EQ(all[5], "  40～" + Stars(c.stars)) << c.runs;
    EXPECT_EQ(BestTimeLines(d)[5], "  40～" + Stars(c.stars)) << c.runs;
  }
}

TEST(DistributionTest, TopBucketsAndBestPerPupil) {
  // 1234 s falls into "1000"; a best of 400 s into " 300"; pupil 7's best is 12 s, not 95 s;
  // pupil 0 and a time-out count like any run.
  const LevelDistribution d = Compute(
      {{5, 1, 1234}, {6, 1, 400}, {7, 1, 95}, {7, 1, 12}, {0, 1, kTimeOutSeconds}, {8, 0, 5}}, 1);
  // The level-0 run of pupil 8 is not counted, which leaves 5 of the 6 runs.
  EXPECT_EQ(d.runCount, 5);
  EXPECT_EQ(d.allRuns[100], 2);  // 1234 and the time-out
  EXPECT_EQ(d.allRuns[40], 1);
  EXPECT_EQ(d.allRuns[9], 1);
  EXPECT_EQ(d.allRuns[1], 1);
  EXPECT_EQ(d.bestTimes[30], 3);  // 1234, 400 and 99999
  EXPECT_EQ(d.bestTimes[1], 1);
  // Bucket 9 holds only pupil 7's slower 95 s, which best times drop.
  EXPECT_EQ(d.bestTimes[9], 0);
  const std::vector<std::string> best = BestTimeLines(d);
  // A largest count of 3 gives ★ = max(1, 3 / 10) = 1, so three stars.
  EXPECT_EQ(best[31], " 300～★★★");
  EXPECT_EQ(best[101], "1000～");  // buckets above 30 stay empty
  EXPECT_EQ(AllRunsLines(d)[101], "1000～★★");
}

TEST(DistributionTest, DamagedNegativeTimeCountsInTheFirstBucket) {
  // The -50 s run must land in bucket 0 of both lists, and as pupil 2's best it keeps the 30 s run
  // out of bucket 3.
  const LevelDistribution d = Compute({{2, 1, -50}, {2, 1, 30}}, 1);
  EXPECT_EQ(d.allRuns[0], 1);
  EXPECT_EQ(d.bestTimes[0], 1);
  EXPECT_EQ(d.bestTimes[3], 0);
}

TEST(DistributionTest, EqualsTheTextSortedListOnRandomRuns) {
  // A fixed seed makes the 33000 runs the same in every execution, so a mismatch can be
  // reproduced.
  std::mt19937 rng(20261210);
  std::vector<StoredRun> runs;
  for (int i = 0; i < 30000; ++i) {
    // kind splits the runs about 90/3/5/2: ordinary times of 20..319 s, time-outs, times up to
    // 1999 s, and times up to 99999 s, so the capped top buckets fill too.
    const int kind = static_cast<int>(rng() % 100);
    int32_t seconds = static_cast<int32_t>(20 + rng() % 300);
    if (kind < 3)
      seconds = kTimeOutSeconds;
    else if (kind < 8)
      seconds = static_cast<int32_t>(rng() % 2000);
    else if (kind < 10)
      seconds = static_cast<int32_t>(rng() % 100000);
    // Pupils 0..5000 and levels 0..35, so runs of level 0 and pupil 0 are mixed in, and most
    // pupils seldom repeat on a level.
    runs.push_back({static_cast<int>(rng() % 5001), static_cast<int>(rng() % 36), seconds});
  }
  // A few pupils with many runs on one level, so the best times are tested against duplicates.
  for (int i = 0; i < 3000; ++i) {
    runs.push_back({1 + static_cast<int>(rng() % 20), 2, static_cast<int32_t>(25 + rng() % 90)});
  }
  // Shuffled so a pupil's runs, and the best among them, can fall anywhere in the records rather
  // than together.
  std::shuffle(runs.begin(), runs.end(), rng);
  const std::vector<unsigned char> bytes = Bytes(runs);
  // Levels 1 and 35 are the ends of the random range, level 2 carries the repeated pupils, and 17
  // lies between.
  for (int level : {1, 2, 17, 35}) {
    const LevelDistribution d = ComputeLevelDistribution(bytes.data(), runs.size(), level);
    const auto [all, best] = TextSortLists(runs, level);
    EXPECT_EQ(AllRunsLines(d), all) << level;
    EXPECT_EQ(BestTimeLines(d), best) << level;
  }
  // The same when the records arrive in pieces, as the file is read.
  LevelDistributionBuilder builder(2);
  // Pieces of 777 records leave a short last piece and cut across a pupil's runs, so the builder
  // must carry each pupil's best from one Add to the next.
  for (size_t from = 0; from < runs.size(); from += 777) {
    builder.Add(bytes.data() + from * kResultRecordSize, std::min<size_t>(777, runs.size() - from));
  }
  EXPECT_EQ(BestTimeLines(builder.Finish()), TextSortLists(runs, 2).second);

  // Every level at once, in pieces, with level and pupil numbers outside the tables and a time
  // as long as a record can hold, gives each level what the one-level pass gives.
  for (int i = 0; i < 200; ++i) {
    // The reference is not used from here on, since levels such as -2 cannot index its tables; the
    // all-level tallies are compared with the one-level pass instead.
    const int odd[] = {40, 100, -2, 1, 2};
    // Pupils go up to 9000 and down to -5, levels 40, 100 and -2 join 1 and 2, and every seventh
    // time is INT32_MAX.
    runs.push_back({i % 3 == 0 ? 9000 - i : (i % 3 == 1 ? -5 : i), odd[i % 5],
                    i % 7 == 0 ? INT32_MAX : static_cast<int32_t>(i * 13 % 700)});
  }
  // One more INT32_MAX time, on level 2, the level holding the many repeated pupils 1..20.
  runs.push_back({3, 2, INT32_MAX});
  const std::vector<unsigned char> all = Bytes(runs);
  DistributionTallies tallies;
  // Pieces of 1000 records, the last one shorter, so the every-level tallies must also carry
  // across piece boundaries.
  for (size_t from = 0; from < runs.size(); from += 1000) {
    tallies.Add(all.data() + from * kResultRecordSize, std::min<size_t>(1000, runs.size() - from));
  }
  // Includes 0, which the reference leaves out, and 77, which no run has; for each level, all
  // three tallies must equal the one-level pass.
  for (int level : {0, 1, 2, 17, 35, 40, 100, -2, 77}) {
    const LevelDistribution one = ComputeLevelDistribution(all.data(), runs.size(), level);
    const LevelDistribution every = tallies.Level(level);
    EXPECT_EQ(every.runCount, one.runCount) << level;
    EXPECT_EQ(every.allRuns, one.allRuns) << level;
    EXPECT_EQ(every.bestTimes, one.bestTimes) << level;
  }
}

class DistributionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Putting the process id in the name keeps test processes that run at the same time out of
    // each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("numora_distribution_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // u8path reads the non-ASCII file name as UTF-8.
    path_ = PathText(dir_ / std::filesystem::u8path("成績累積データ.dat"));
  }
  void TearDown() override {
    // Restores the owner's rights on the folder first, so remove_all can enter it and delete
    // whatever a test left there.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string path_;
  FakeServices fakes;
};

TEST_F(DistributionFileTest, ReadsWholeRecordsInPiecesAndIgnoresAPartialTail) {
  std::vector<StoredRun> runs;
  // 10000 runs over 50 pupils, levels 1..3 and times 30..229 s.
  for (int i = 0; i < 10000; ++i) runs.push_back({1 + i % 50, 1 + i % 3, 30 + i % 200});
  std::vector<unsigned char> bytes = Bytes(runs);
  // These 20 bytes of 0xFF follow the last whole record; the expected lists come from runs alone,
  // so the reading must leave them out.
  bytes.resize(bytes.size() + 20, 0xFF);
  ASSERT_TRUE(WriteWholeFile(path_, std::string(bytes.begin(), bytes.end())));
  const Result<DistributionReading> read = ReadLevelDistribution(path_, fakes.services, 2);
  ASSERT_TRUE(read) << testing::FailureText(read);
  const DistributionReading& r = read.value();
  EXPECT_FALSE(r.fileMissing);
  EXPECT_EQ(AllRunsLines(r.distribution), TextSortLists(runs, 2).first);
  EXPECT_EQ(BestTimeLines(r.distribution), TextSortLists(runs, 2).second);
}

TEST_F(DistributionFileTest, MissingFileIsNotCreatedAndCountsNothing) {
  const Result<DistributionReading> read = ReadLevelDistribution(path_, fakes.services, 1);
  ASSERT_TRUE(read) << testing::FailureText(read);
  const DistributionReading& r = read.value();
  EXPECT_TRUE(r.fileMissing);
  EXPECT_EQ(r.distribution.runCount, 0);
  // The read must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path_)));
}

TEST_F(DistributionFileTest, AFolderInPlaceOfTheFileIsToldWithItsPath) {
  // With a folder at the file's path the read fails, and the failure text must name both the file
  // and its folder.
  std::filesystem::create_directories(std::filesystem::u8path(path_));
  const Result<DistributionReading> r = ReadLevelDistribution(path_, fakes.services, 1);
  EXPECT_FALSE(r);
  EXPECT_NE(testing::FailureText(r).find("成績累積データ.dat"), std::string::npos);
  EXPECT_NE(testing::FailureText(r).find(dir_.string()), std::string::npos);
}

TEST_F(DistributionFileTest, UnreadableFileIsToldWithItsPath) {
  ASSERT_TRUE(WriteWholeFile(path_, std::string(44, '\0')));
  // Where permission bits do not stop reads, as for root, the read cannot be made to fail, so the
  // test is skipped.
  if (testing::PermissionBitsDoNotBind()) GTEST_SKIP() << "root reads every file";
  std::filesystem::permissions(std::filesystem::u8path(path_), std::filesystem::perms::none);
  const Result<DistributionReading> r = ReadLevelDistribution(path_, fakes.services, 1);
  EXPECT_FALSE(r);
  EXPECT_NE(testing::FailureText(r).find("成績累積データ.dat"), std::string::npos);
  EXPECT_NE(testing::FailureText(r).find(dir_.string()), std::string::npos);
}

// The kept distribution after each way the file can change: what it reads (only what was
// appended, nothing, or the whole file again) and that its lists always equal a whole reading.
TEST_F(DistributionFileTest, KeptDistributionFollowsEveryChangeOfTheFile) {
  InstallationSettings installation;
  installation.dataFolder = PathText(dir_) + "/";
  installation.schoolCode = "12345";
  // files carries the results path and the pending-correction path that the steps below use.
  const DistributionFiles files = DistributionFilesOf(installation);
  // Compared as paths: on Windows the folder and the name are joined with either separator.
  ASSERT_EQ(std::filesystem::u8path(files.results), std::filesystem::u8path(path_));
  std::vector<StoredRun> runs;
  // 300 runs over 40 pupils and levels 1..3.
  for (int i = 0; i < 300; ++i) runs.push_back({1 + i % 40, 1 + i % 3, 20 + i * 7 % 500});
  const std::vector<unsigned char> bytes = Bytes(runs);
  ASSERT_TRUE(WriteWholeFile(path_, std::string(bytes.begin(), bytes.end())));

  // Writes a record of level 3, 5 seconds over record n (1-based) without any log line, as a
  // restored backup would.
  auto overwrite = [&](uint32_t n) {
    const std::vector<unsigned char> one = Bytes({{9, 3, 5}});
    std::fstream f(std::filesystem::u8path(path_), std::ios::in | std::ios::out | std::ios::binary);
    // ResultRecordOffset(n) places the write on record n; opening with in and out together keeps
    // the file's length.
    f.seekp(ResultRecordOffset(n));
    f.write(reinterpret_cast<const char*>(one.data()), kResultRecordSize);
  };
  // The number of whole records now in the file, which is what a whole reading is expected to
  // read.
  auto records = [&] {
    return static_cast<long>(std::filesystem::file_size(std::filesystem::u8path(path_)) /
                             kResultRecordSize);
  };
  constexpr long kWhole = -1;  // the whole file is read again
  struct Step {
    const char* what;
    std::function<void()> change;
    long read;  // records read by the refresh after it
  } steps[] = {
      {"first refresh", [] {}, kWhole},
      {"nothing changed", [] {}, 0},
      {"two runs appended",
       [&] {
         // Appended through AppendRunRecord, so the next refresh should read only these 2 new
         // records.
         ASSERT_TRUE(AppendRunRecord(installation, fakes.services, 4, 2, 33));
         ASSERT_TRUE(AppendRunRecord(installation, fakes.services, 41, 1, 7));
       },
       2},
      {"a run changed in place with its log line, within the file time's resolution",
       [&] {
         const auto p = std::filesystem::u8path(path_);
         // The write time is saved and restored after the rewrite, so size and time match the
         // previous refresh; a refresh going by those alone would miss the change, yet a whole
         // reading is expected.
         const auto written = std::filesystem::last_write_time(p);
         ResultRecord changed;
         changed.pupilNumber = 5;
         changed.level = 2;
         changed.seconds = 3;
         ASSERT_TRUE(testing::Succeeded(
             RewriteResultRecord(installation, fakes.services, 150, changed, nullptr, "変更")));
         std::filesystem::last_write_time(p, written);
       },
       kWhole},
      {"a correction begins", [&] { ASSERT_TRUE(WriteWholeFile(files.pendingCorrection, "x")); },
       0},
      {"while it lies, its record may be rewritten at any moment", [] {}, kWhole},
      {"it has ended",
       [&] { std::filesystem::remove(std::filesystem::u8path(files.pendingCorrection)); }, kWhole},
      {"nothing changed again", [] {}, 0},
      {"a run deleted: a new file in its place",
       [&] {
         // After the deletion the file is new, so the whole file is read again.
         ASSERT_TRUE(testing::Succeeded(
             DeleteResultRecord(installation, fakes.services, 10, {}, nullptr, "消去")));
       },
       kWhole},
      {"the first record written over without a log line", [&] { overwrite(1); }, kWhole},
      {"the last record written over", [&] { overwrite(static_cast<uint32_t>(records())); },
       kWhole},
      {"a record in the middle written over, the file's time moved on",
       [&] {
         // Record 77 is overwritten and the time is moved 5 s later, with the size unchanged.
         overwrite(77);
         const auto p = std::filesystem::u8path(path_);
         std::filesystem::last_write_time(
             p, std::filesystem::last_write_time(p) + std::chrono::seconds(5));
       },
       kWhole},
      {"the file shortened in place",
       [&] {
         // Cut to 100 records in place; the kept counts still include the cut records and must be
         // rebuilt.
         std::filesystem::resize_file(std::filesystem::u8path(path_), 100 * kResultRecordSize);
       },
       kWhole},
      {"the file removed", [&] { std::filesystem::remove(std::filesystem::u8path(path_)); }, 0},
      {"written anew",
       [&] { ASSERT_TRUE(WriteWholeFile(path_, std::string(bytes.begin(), bytes.begin() + 880))); },
       kWhole},
  };
  // Starts empty; its generation is noted so that each step can see whether it moved.
  DistributionCache cache;
  uint64_t generation = cache.generation();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const bool missing = !std::filesystem::exists(std::filesystem::u8path(path_));
    // For a whole reading the expectation follows the current file, so it tracks shortening and
    // rewriting.
    const long expected = step.read == kWhole ? records() : step.read;
    // Three levels per step from one cache: the read count and generation are checked on level 1
    // only, the first read after the change, and every level's lists are checked against a whole
    // reading.
    for (int level = 1; level <= 3; ++level) {
      const Result<DistributionReading> keptRead = cache.Read(files, fakes.services, level);
      if (level == 1) {
        EXPECT_EQ(cache.lastReadRecords(), expected);
        // The generation moves exactly when records were read or the file was found gone, so a
        // removed file counts as a change even though nothing is read.
        EXPECT_EQ(cache.generation() != generation, expected != 0 || missing);
        generation = cache.generation();
      }
      // A fresh whole reading of the same level is what the kept lists must equal.
      const Result<DistributionReading> wholeRead =
          ReadLevelDistribution(path_, fakes.services, level);
      ASSERT_TRUE(keptRead) << testing::FailureText(keptRead);
      ASSERT_TRUE(wholeRead) << testing::FailureText(wholeRead);
      const DistributionReading& kept = keptRead.value();
      const DistributionReading& whole = wholeRead.value();
      EXPECT_EQ(kept.fileMissing, whole.fileMissing);
      EXPECT_EQ(AllRunsLines(kept.distribution), AllRunsLines(whole.distribution)) << level;
      EXPECT_EQ(BestTimeLines(kept.distribution), BestTimeLines(whole.distribution)) << level;
    }
  }
}

TEST_F(DistributionFileTest, KeptDistributionTellsAnUnreadableFileAndRecovers) {
  InstallationSettings installation;
  installation.dataFolder = PathText(dir_) + "/";
  const DistributionFiles files = DistributionFilesOf(installation);
  // One record's worth of zero bytes, so the file written later has exactly the same size and size
  // alone cannot show the change.
  ASSERT_TRUE(WriteWholeFile(path_, std::string(Bytes({{1, 1, 40}}).size(), '\0')));
  DistributionCache cache;
  ASSERT_TRUE(cache.Read(files, fakes.services, 1));
  std::filesystem::remove(std::filesystem::u8path(path_));
  // A folder where the file was: the cache must report a failure naming the file instead of
  // returning the counts it kept.
  std::filesystem::create_directories(std::filesystem::u8path(path_));
  const Result<DistributionReading> r = cache.Read(files, fakes.services, 1);
  EXPECT_FALSE(r);
  EXPECT_NE(testing::FailureText(r).find("成績累積データ.dat"), std::string::npos);
  std::filesystem::remove(std::filesystem::u8path(path_));
  const std::vector<unsigned char> one = Bytes({{1, 1, 40}});
  ASSERT_TRUE(WriteWholeFile(path_, std::string(one.begin(), one.end())));
  const Result<DistributionReading> again = cache.Read(files, fakes.services, 1);
  ASSERT_TRUE(again) << testing::FailureText(again);
  // The single new level-1 run is counted, so the failed read left no earlier counts behind.
  EXPECT_EQ(again.value().distribution.runCount, 1);
}

// The panel redraws its lists only when the level or the counts changed, and tells each problem
// with the file once.
TEST_F(DistributionFileTest, PanelRedrawsOnChangeAndTellsEachProblemOnce) {
  InstallationSettings installation;
  installation.dataFolder = PathText(dir_) + "/";
  installation.schoolCode = "12345";
  const DistributionFiles files = DistributionFilesOf(installation);
  // One level-1 run and one level-2 run, so each level's heading starts at 1 run.
  const std::vector<unsigned char> bytes = Bytes({{1, 1, 40}, {2, 2, 50}});
  const std::string content(bytes.begin(), bytes.end());
  const auto path = std::filesystem::u8path(path_);
  ASSERT_TRUE(WriteWholeFile(path_, content));
  // Parts of the messages the panel tells for a missing file and an unreadable one.
  const std::string missing = "まだありません";
  const std::string unreadable = "を読めません";
  struct Step {
    const char* what;
    std::function<void()> change;
    int level;
    bool redraw;
    const char* heading;  // of the all-runs list, when redrawn
    std::string told;     // a part of the problem told, "" for none
  } steps[] = {
      {"opening", [] {}, 1, true, "レベル1 今まで1回  （★=1）", ""},
      {"a digit typed", [] {}, 1, false, "", ""},
      {"another level", [] {}, 2, true, "レベル2 今まで1回  （★=1）", ""},
      {"a run appended",
       [&] { ASSERT_TRUE(AppendRunRecord(installation, fakes.services, 3, 2, 70)); }, 2, true,
       "レベル2 今まで2回  （★=1）", ""},
      {"the file removed", [&] { std::filesystem::remove(path); }, 2, true,
       "レベル2 今まで0回  （★=1）", missing},
      {"still missing", [] {}, 2, false, "", ""},
      {"a folder in its place", [&] { std::filesystem::create_directories(path); }, 2, true,
       "成績ファイルを読めません", unreadable},
      {"still unreadable", [] {}, 1, true, "成績ファイルを読めません", ""},
      {"the file back",
       [&] {
         std::filesystem::remove(path);
         ASSERT_TRUE(WriteWholeFile(path_, content));
       },
       1, true, "レベル1 今まで1回  （★=1）", ""},
      {"missing again", [&] { std::filesystem::remove(path); }, 1, true,
       "レベル1 今まで0回  （★=1）", missing},
  };
  // One panel for every step: whether it redraws or tells depends on what the steps before it
  // left.
  DistributionPanel panel;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const DistributionPanel::Update u = panel.Refresh(files, fakes.services, step.level);
    EXPECT_EQ(u.redraw, step.redraw);
    // Only the heading of the all-runs list is compared, and only when a redraw is due.
    if (step.redraw) {
      ASSERT_FALSE(u.allRuns.empty());
      EXPECT_EQ(u.allRuns[0], step.heading);
    }
    // A problem is told once: the missing file is not told again on the next step, and "still
    // unreadable" redraws for the new level without telling. After the file comes back and goes
    // again, it is told anew.
    if (step.told.empty()) {
      EXPECT_EQ(u.tell, "");
    } else {
      EXPECT_NE(u.tell.find(step.told), std::string::npos) << u.tell;
    }
  }
}

}  // namespace
}  // namespace numora
