// The results file: record layout, text fields, locked append with its retries and message,
// reading and rewriting single records, and the deletion with its safety copy.

#include "core/records/results_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/records/sentinels.h"
#include "support/fakes.h"
#include "support/outcome.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Turns bytes into two lowercase hex digits each, high nibble first, in memory order, so a
// little-endian integer reads low byte first in the expected strings below.
std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string, so
// size checks on it fail rather than throw.
std::string FileBytes(const std::string& path) {
  std::ifstream in(testing::NativePath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates before writing, so the file holds exactly the given bytes, which lets tests plant
// partial records or stray tails.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(testing::NativePath(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Builds a run with a fixed time of day of 0.25 and an untouched school code, so equality checks
// compare only the fields passed in.
ResultRecord MakeRun(int pupil, int level, int seconds, double date = MakeDate(2026, 12, 1)) {
  ResultRecord r;
  r.runDate = date;
  r.runTime = 0.25;
  r.pupilNumber = static_cast<int16_t>(pupil);
  r.level = static_cast<int16_t>(level);
  r.seconds = seconds;
  return r;
}

// Encodes one record into its fixed-size byte form, for planting files byte by byte without going
// through an append.
std::string Encoded(const ResultRecord& r) {
  unsigned char b[kResultRecordSize];
  EncodeResultRecord(r, b);
  return {reinterpret_cast<const char*>(b), kResultRecordSize};
}

// A data folder of its own for each test, with a state and fake services pointing at it.
class ResultsFileTest : public ::testing::Test {
 protected:
  // Each test gets a fresh scratch folder; the data folder ends in a slash, and the school code
  // "12345" is the one the append tests expect to find in stored records.
  void SetUp() override {
    folder = PathText(testing::MakeScratchFolder("numora-results"));
    state = std::make_unique<AppState>();
    state->installation.dataFolder = folder + "/";
    state->installation.schoolCode = "12345";
  }
  // Removes the folder with everything the test left in it, including safety copies and new files
  // from interrupted deletions.
  void TearDown() override { fs::remove_all(testing::NativePath(folder)); }

  std::string Path() const { return ResultsFilePath(state->installation); }
  // Writes records back to back, then the optional tail, which is how tests plant a trailing
  // partial record.
  void WriteRecords(const std::vector<ResultRecord>& records, const std::string& tail = "") {
    std::string bytes;
    for (const auto& r : records) {
      bytes += Encoded(r);
    }
    WriteBytes(Path(), bytes + tail);
  }
  // Uses EXPECT rather than ASSERT, so a failed read is reported and the caller goes on with an
  // empty list.
  std::vector<ResultRecord> Records() {
    const Result<std::vector<ResultRecord>> read =
        ReadAllResultRecords(state->installation, fake.services);
    EXPECT_TRUE(testing::Succeeded(read));
    return read.valueOr({});
  }
  // Reduces the file to its seconds fields in file order; tests give each run distinct seconds so
  // this list shows which records survive and where.
  std::vector<int> SecondsInFile() {
    std::vector<int> out;
    for (const auto& r : Records()) {
      out.push_back(r.seconds);
    }
    return out;
  }

  std::string folder;
  std::unique_ptr<AppState> state;
  FakeServices fake;
};

// --- Layout -----------------------------------------------------------------------------------

TEST(ResultRecordLayout, FortyFourLittleEndianBytesFieldByField) {
  // The fields sit at offsets 0, 8, 16, 18, 20, 24, 29, 34 and 39 with widths 8, 8, 2, 2, 4, 5, 5,
  // 5 and 5, which sum to the 44 bytes of a record.
  ResultRecord r;
  r.runDate = MakeDate(2026, 12, 10);  // day 46366
  r.runTime = 0.5;
  // A negative pupil number checks that the two-byte field is stored as a signed two's-complement
  // value.
  r.pupilNumber = -2;
  r.level = 3;
  r.seconds = kTimeOutSeconds;
  r.schoolCode = MakeTextField("ab漢字");
  unsigned char b[kResultRecordSize];
  EncodeResultRecord(r, b);
  EXPECT_EQ(Hex(b, 8), "00000000c0a3e640");
  EXPECT_EQ(Hex(b + 8, 8), "000000000000e03f");
  EXPECT_EQ(Hex(b + 16, 2), "feff");
  EXPECT_EQ(Hex(b + 18, 2), "0300");
  EXPECT_EQ(Hex(b + 20, 4), "9f860100");
  EXPECT_EQ(Hex(b + 24, 5), "61628abf20");  // 字 would not fit whole: padded instead
  EXPECT_EQ(Hex(b + 29, 5), "2020202020");
  EXPECT_EQ(Hex(b + 34, 5), "2030202020");  // " 0" and three spaces
  // The last five-byte field is all zero bytes, unlike the space-padded text fields before it.
  EXPECT_EQ(Hex(b + 39, 5), "0000000000");
  // Decoding the bytes must give back the same record, text fields included, so encoding loses
  // nothing the record holds.
  EXPECT_EQ(DecodeResultRecord(b), r);
  // The entry form is checked only for the numeric fields the scan uses.
  const ResultEntry e = DecodeResultEntry(b);
  EXPECT_EQ(e.runDate, r.runDate);
  EXPECT_EQ(e.runTime, 0.5);
  EXPECT_EQ(e.pupilNumber, -2);
  EXPECT_EQ(e.level, 3);
  EXPECT_EQ(e.seconds, kTimeOutSeconds);
}

// Each text field is exactly five bytes: short text is padded with spaces, and long text is cut,
// never in the middle of a double-byte character.
TEST(ResultRecordLayout, TextFieldsArePaddedAndCutOnCharacterBoundaries) {
  struct Case {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"", "2020202020"},       {"123", "3132332020"},    {"12345", "3132333435"},
      {"123456", "3132333435"}, {"ｱｲｳｴｵｶ", "b1b2b3b4b5"},  // half-width katakana: one byte each
      {"学校", "8a778d5a20"},                              // two double-byte characters and a space
      {"1学校", "318a778d5a"},                             // exactly five bytes
      {"12学校", "31328a7720"},  // the second one would be cut in half: padded
  };
  // Only the field's five bytes are compared, so both padding and cutting show up in the expected
  // hex.
  for (const auto& c : cases) {
    const auto f = MakeTextField(c.text);
    EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(f.data()), 5), c.bytes) << c.text;
  }
  // Reading back drops the padding space added to "学校", so the text round-trips.
  EXPECT_EQ(TextFieldToUtf8(MakeTextField("学校")), "学校");
  // Zero bytes count as padding too, so a field filled with zeros after "12" reads as "12".
  EXPECT_EQ(TextFieldToUtf8(std::array<char, 5>{'1', '2', 0, 0, 0}), "12");
}

// --- Append -----------------------------------------------------------------------------------

TEST_F(ResultsFileTest, AppendCreatesTheFileAndStampsTheRecordWithTheClock) {
  // The fake clock gives the moment the append stamps into the record's date and time fields.
  fake.clock.Set(2026, 12, 10, 14, 30, 15);
  ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 12, 3, 47));
  // With the code cleared, the second record's school field is written as five spaces, which the
  // byte check further down looks at.
  state->installation.schoolCode.clear();  // a school without a code
  ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 13, 4, kTimeOutSeconds));

  const std::string bytes = FileBytes(Path());
  // Two appends give exactly 2 × 44 = 88 bytes, with no header and no separators.
  ASSERT_EQ(bytes.size(), 2 * kResultRecordSize);
  const auto records = Records();
  EXPECT_EQ(records[0].runDate, MakeDate(2026, 12, 10));
  // The time is stored as a fraction of a day, so it is compared in seconds with a tolerance
  // rather than exactly.
  EXPECT_NEAR(TimeOfDaySeconds(records[0].runTime), 14 * 3600 + 30 * 60 + 15, 1e-3);
  // The time field holds less than a whole day, so whole days belong to the date field alone.
  EXPECT_LT(records[0].runTime, 1.0);
  EXPECT_EQ(records[0].pupilNumber, 12);
  EXPECT_EQ(records[0].level, 3);
  EXPECT_EQ(records[0].seconds, 47);
  EXPECT_EQ(TextFieldToUtf8(records[0].schoolCode), "12345");
  // Offset 24 + 44 is the start of the second record's text fields: five spaces for the cleared
  // school code, five spaces, " 0" and three spaces, then five zero bytes.
  EXPECT_EQ(bytes.substr(24 + 44, 20),
            std::string("     ") + "     " + " 0   " + std::string(5, '\0'));
  EXPECT_EQ(records[1].seconds, kTimeOutSeconds);
  // A successful append shows no message to the user.
  EXPECT_TRUE(fake.host.messages.empty());
}

// Seconds are cut, not rounded: 09:59:59.99 is stored as 35999 / 86400, so the run is never moved
// into the next minute or the next day.
TEST_F(ResultsFileTest, AppendStoresTheTimeOfDayInWholeSeconds) {
  struct Case {
    double second;  // of 09:59
    double storedSecondOfDay;
    const char* listed;
  } cases[] = {
      {59.6, 9 * 3600 + 59 * 60 + 59, "09:59"},
      {59.99, 9 * 3600 + 59 * 60 + 59, "09:59"},
      {0.4, 9 * 3600 + 59 * 60, "09:59"},
      {0.0, 9 * 3600 + 59 * 60, "09:59"},
  };
  for (const Case& c : cases) {
    // Each case starts from no file, so the read-back finds the single record just appended.
    fs::remove(testing::NativePath(Path()));
    fake.clock.Set(2026, 12, 10, 9, 59, c.second);
    ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 12, 3, 47));
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].runDate, MakeDate(2026, 12, 10)) << c.second;
    // The comparison is exact because the stored value is the whole second of the day divided by
    // 86400, e.g. 35940 / 86400 for 09:59:00.4.
    EXPECT_EQ(records[0].runTime, c.storedSecondOfDay / 86400.0) << c.second;
    EXPECT_EQ(FormatTimeOfDay(records[0].runTime).substr(0, 5), c.listed) << c.second;
  }
  // A just-before-midnight run stays on its day.
  fs::remove(testing::NativePath(Path()));
  // Rounding 23:59:59.9 up would give 24:00:00 and push the run into the next day; cutting it
  // keeps 23:59:59 on the 10th.
  fake.clock.Set(2026, 12, 10, 23, 59, 59.9);
  ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 12, 3, 47));
  EXPECT_EQ(Records()[0].runDate, MakeDate(2026, 12, 10));
  EXPECT_EQ(FormatTimeOfDay(Records()[0].runTime), "23:59:59");
}

// The file holds 2 × 44 + 17 = 105 bytes; the append writes at 2 × 44 = 88 over the stray tail,
// leaving exactly 132 bytes.
TEST_F(ResultsFileTest, AppendOverwritesATrailingPartialRecord) {
  WriteRecords({MakeRun(1, 1, 30), MakeRun(2, 1, 31)}, std::string(17, 'x'));
  ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 3, 1, 32));
  EXPECT_EQ(FileBytes(Path()).size(), 3 * kResultRecordSize);
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{30, 31, 32}));
}

// 44 + 43 = 87 bytes hold one whole record; the 43-byte tail is not counted, either by the count
// or by the full read.
TEST_F(ResultsFileTest, ReadersCountOnlyCompleteRecords) {
  WriteRecords({MakeRun(1, 1, 30)}, std::string(43, 'x'));
  ResultsFile file;
  // Opening does not need the lock; reading and counting work without it.
  ASSERT_TRUE(OpenResultsFile(state->installation, file).ok());
  const Result<uint32_t> count = file.RecordCount();
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(count.value(), 1u);
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{30}));
}

// Opening a missing results file creates it empty rather than failing.
TEST_F(ResultsFileTest, OpeningCreatesAnEmptyFile) {
  ResultsFile file;
  ASSERT_TRUE(OpenResultsFile(state->installation, file).ok());
  EXPECT_TRUE(fs::exists(testing::NativePath(Path())));
  EXPECT_EQ(fs::file_size(testing::NativePath(Path())), 0u);
}

// The other handle keeps the lock for the whole test, so every retry meets a conflict until the
// writer's patience runs out.
TEST_F(ResultsFileTest, AppendWaitsForAnotherWritersLockThenGivesUpWithTheRunsDetails) {
  ResultsFile other;  // another program copy holding the lock
  ASSERT_TRUE(OpenResultsFile(state->installation, other).ok());
  ASSERT_TRUE(other.TryLock().ok());
  // The recorded waits move the fake clock on, so the time in the message, 10:05:30, is later than
  // the time set here; the moment is read after the waiting.
  fake.clock.Set(2026, 12, 10, 10, 5, 0);

  const Result<void> appended = AppendRunRecord(state->installation, fake.services, 12, 3, 47);
  ASSERT_FALSE(appended.ok());
  // A conflict rather than a plain failure marks the run as worth another try once the lock is
  // free.
  EXPECT_EQ(appended.failure().kind, FailureKind::kConflict);  // still worth trying later
  EXPECT_DOUBLE_EQ(fake.host.waited, kWriterRetry.patienceSeconds);
  const std::string& m = appended.failure().message;
  EXPECT_EQ(m.rfind("成績を記録できませんでした。", 0), 0u) << m;
  EXPECT_NE(m.find("番号 12　ﾚﾍﾞﾙ3　47秒　（2026/12/10 10:05:30）"), std::string::npos) << m;
  EXPECT_NE(m.find("先生に伝えてください"), std::string::npos);
  // The file exists because the append opened it, and it stays at zero bytes since nothing was
  // written without the lock.
  EXPECT_EQ(fs::file_size(testing::NativePath(Path())), 0u);
}

// A host whose waiting lets the other program copy finish after a few waits.
class ReleasingHost : public RecordingHost {
 public:
  // waitsBeforeRelease counts calls to Wait; on the call that brings it to zero the other handle's
  // lock is released, so the next attempt succeeds.
  ReleasingHost(FakeClock* clock, ResultsFile* holder, int waitsBeforeRelease)
      : RecordingHost(clock), holder_(holder), left_(waitsBeforeRelease) {}
  // Always answers true, so the retry loop keeps going; the release happens after the wait is
  // recorded, only once, since the counter never reaches zero again.
  bool Wait(double seconds) override {
    RecordingHost::Wait(seconds);
    if (--left_ == 0) {
      holder_->Unlock();
    }
    return true;
  }

 private:
  ResultsFile* holder_;
  int left_;
};

// The clock starts at 10:04:59.8 and the nine waits add 0.325 s, giving 10:05:00.125, so
// "10:05:00" proves the moment was taken after the lock, not at the first attempt.
TEST_F(ResultsFileTest, AppendTakesTheMomentOnceTheLockIsHeld) {
  ResultsFile other;
  ASSERT_TRUE(OpenResultsFile(state->installation, other).ok());
  ASSERT_TRUE(other.TryLock().ok());
  ReleasingHost host(&fake.clock, &other, 9);
  // The fake clock, random source and sound stay as they are; only the waiting is swapped for the
  // releasing host.
  Services services{fake.clock, fake.random, fake.sound, host};
  // The retries carry the clock over into the next second: the stored second shows when the
  // moment was taken.
  fake.clock.Set(2026, 12, 10, 10, 4, 59.8);

  ASSERT_TRUE(AppendRunRecord(state->installation, services, 12, 3, 47));
  EXPECT_TRUE(host.messages.empty());
  // Quick retries first, then every 50 ms: 0.005 + 0.01 + 0.02 + 0.04 + 0.05 × 5.
  EXPECT_NEAR(host.waited, 0.005 + 0.01 + 0.02 + 0.04 + 0.05 * 5, 1e-9);
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(FormatTimeOfDay(records[0].runTime), "10:05:00");
}

// A folder that does not exist makes the open fail with something other than a conflict, so the
// append gives up at once without waiting.
TEST_F(ResultsFileTest, AppendThatCannotWriteTellsAtOnce) {
  state->installation.dataFolder = folder + "/missing/";
  const Result<void> appended =
      AppendRunRecord(state->installation, fake.services, 7, 2, kTimeOutSeconds);
  ASSERT_FALSE(appended.ok());
  EXPECT_EQ(fake.host.waited, 0);
  // A timed-out run is shown with a word rather than its seconds value.
  EXPECT_NE(appended.failure().message.find("番号 7　ﾚﾍﾞﾙ2　時間切れ"), std::string::npos);
  EXPECT_NE(appended.failure().message.find("書き込めません"), std::string::npos);
}

// Each case runs an attempt that meets a conflict a set number of times, and checks the total
// waited and the number of attempts.
TEST(RetryOnConflict, WaitsBetweenAttemptsUpToThePatience) {
  struct Case {
    RetryPolicy policy;
    int conflicts;  // attempts that meet a conflict before one succeeds
    bool succeeds;  // else it ends with the last attempt's conflict
    double waited;
    int attempts;
  } cases[] = {
      {kReaderRetry, 0, true, 0, 1},
      {kReaderRetry, 3, true, 3, 4},
      {kReaderRetry, 1000, false, 30, 31},
      {{0.25, 1, 2}, 1000, false, 2, 5},  // 0.25 + 0.5 + 1 + 0.25
      {kWriterRetry, 2, true, 0.015, 3},
  };
  for (const auto& c : cases) {
    FakeServices fake;
    int attempts = 0;
    const Result<void> st = RetryOnConflict(fake.services, c.policy, [&]() -> Result<void> {
      if (++attempts <= c.conflicts) {
        return Failure{FailureKind::kConflict, "使用中 " + std::to_string(attempts)};
      }
      return {};
    });
    EXPECT_EQ(st.ok(), c.succeeds);
    if (!c.succeeds) {
      EXPECT_EQ(st.failure().kind, FailureKind::kConflict);
      // After giving up, the message is the last attempt's own: with 1000 conflicts and a reader's
      // patience that is "使用中 31".
      EXPECT_EQ(st.failure().message, "使用中 " + std::to_string(c.attempts));
    }
    EXPECT_NEAR(fake.host.waited, c.waited, 1e-9);
    EXPECT_EQ(attempts, c.attempts);
  }
  FakeServices fake;
  int attempts = 0;
  EXPECT_TRUE(FailedWith(RetryOnConflict(fake.services, kReaderRetry,
                                         [&]() -> Result<void> {
                                           ++attempts;
                                           return Failure{FailureKind::kFailed, "壊れています"};
                                         }),
                         FailureKind::kFailed));
  EXPECT_EQ(attempts, 1);  // other errors are not retried

  // A RetryWait that declines (a window's) gets the first conflict back at once.
  class Declining : public RetryWait {
   public:
    // Declining records the delay asked for and stops the loop at once.
    bool Wait(double seconds) override {
      asked += seconds;
      return false;
    }
    double asked = 0;
  } declining;
  Services declined{fake.clock, fake.random, fake.sound, declining};
  attempts = 0;
  const Result<void> once = RetryOnConflict(declined, kReaderRetry, [&]() -> Result<void> {
    ++attempts;
    return Failure{FailureKind::kConflict, "使用中"};
  });
  EXPECT_TRUE(FailedWith(once, FailureKind::kConflict));
  EXPECT_EQ(attempts, 1);
  // Only the first delay was asked for, so the loop stopped at its first wait.
  EXPECT_DOUBLE_EQ(declining.asked, kReaderRetry.firstDelaySeconds);

  // An attempt that keeps meeting another copy's work (a file replaced meanwhile, leftovers still
  // being settled) gives up in words the user can act on, not with an error number.
  FakeServices busy;
  // The attempt's failure carries no text of its own, so giving up must supply a message the user
  // can read.
  const Result<void> gaveUp = RetryOnConflict(busy.services, kReaderRetry, [] {
    return Result<void>(AttemptFailure(FailureKind::kConflict));
  });
  ASSERT_TRUE(FailedWith(gaveUp, FailureKind::kConflict));
  EXPECT_EQ(gaveUp.failure().message, "ファイルは他のプログラムが使用中です");
}

// Two handles in the same process must still shut each other out, so one program copy cannot run
// two writes at once.
TEST_F(ResultsFileTest, LocksExcludeEachOtherWithinOneProgramToo) {
  ResultsFile a;
  ResultsFile b;
  ASSERT_TRUE(OpenResultsFile(state->installation, a).ok());
  ASSERT_TRUE(OpenResultsFile(state->installation, b).ok());
  ASSERT_TRUE(a.TryLock().ok());
  EXPECT_TRUE(FailedWith(b.TryLock(), FailureKind::kConflict));
  {
    // The lock must outlive another handle being opened and closed on the same file in the same
    // process.
    ResultsFile reader;  // opening and closing another copy does not drop a's lock
    ASSERT_TRUE(OpenResultsFile(state->installation, reader).ok());
  }
  EXPECT_TRUE(FailedWith(b.TryLock(), FailureKind::kConflict));
  // Closing the holder frees the lock for the other handle.
  a.Close();
  EXPECT_TRUE(b.TryLock().ok());
}

// The deletion writes a new file in the old one's place, so a handle opened before it points at a
// file no longer at the path.
TEST_F(ResultsFileTest, AnOpenFileNoticesThatADeletionReplacedIt) {
  WriteRecords({MakeRun(1, 1, 1)});
  ResultsFile old;
  ASSERT_TRUE(OpenResultsFile(state->installation, old).ok());
  EXPECT_TRUE(old.StillAtPath());
  ASSERT_TRUE(testing::Succeeded(DeleteResultRecord(state->installation, fake.services, 1)));
  EXPECT_FALSE(old.StillAtPath());  // an append holding it opens the file again
  // The append goes into the new file: record 1 was deleted, so only the new run's 5 seconds are
  // left.
  ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 2, 1, 5));
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{5}));
}

// --- Single records ---------------------------------------------------------------------------

TEST_F(ResultsFileTest, RewriteChangesOnlyTheOneRecord) {
  // Record numbers start at 1, so record 2 is the run with 31 seconds.
  WriteRecords({MakeRun(1, 1, 30), MakeRun(2, 1, 31), MakeRun(3, 1, 32)});
  const Result<ResultRecord> read = ReadResultRecord(state->installation, fake.services, 2);
  ASSERT_TRUE(testing::Succeeded(read));
  ResultRecord r = read.value();
  EXPECT_EQ(r, MakeRun(2, 1, 31));
  r.pupilNumber = 9;
  r.seconds = 46;
  // The rewrite replaces record 2 in place; the records before and after it keep their bytes.
  ASSERT_TRUE(testing::Succeeded(RewriteResultRecord(state->installation, fake.services, 2, r)));
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], MakeRun(1, 1, 30));
  EXPECT_EQ(records[1], r);
  EXPECT_EQ(records[2], MakeRun(3, 1, 32));

  // Both 0 and one past the last record are out of range and give the same message for reading and
  // for rewriting.
  for (uint32_t n : {0u, 4u}) {
    EXPECT_EQ(testing::FailureText(ReadResultRecord(state->installation, fake.services, n)),
              "記録 " + std::to_string(n) + " はありません");
    EXPECT_EQ(testing::FailureText(RewriteResultRecord(state->installation, fake.services, n, r)),
              "記録 " + std::to_string(n) + " はありません");
  }
  // The failed rewrites leave the file at three records.
  EXPECT_EQ(Records().size(), 3u);
}

// --- Deletion ---------------------------------------------------------------------------------

TEST_F(ResultsFileTest, DeleteRenumbersTheFollowingRecordsAndLeavesNoFilesBehind) {
  // The "partial" tail is a stray trailing fragment shorter than a record, which the deletion
  // drops.
  WriteRecords(
      {MakeRun(1, 1, 1), MakeRun(1, 1, 2), MakeRun(1, 1, 3), MakeRun(1, 1, 4), MakeRun(1, 1, 5)},
      "partial");
  ASSERT_TRUE(testing::Succeeded(DeleteResultRecord(state->installation, fake.services, 3)));
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(fs::file_size(testing::NativePath(Path())),
            4 * kResultRecordSize);  // the partial tail is dropped
  // After the first deletion the old fourth record is now record 4, so this removes the run with 5
  // seconds.
  ASSERT_TRUE(testing::Succeeded(DeleteResultRecord(state->installation, fake.services, 4)));
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(fs::exists(testing::NativePath(ResultsSafetyCopyPath(state->installation))));
  EXPECT_FALSE(fs::exists(testing::NativePath(ResultsNewFilePath(state->installation))));
  // A deletion that runs to its end leaves no safety copy, no new file and nothing to explain.
  EXPECT_EQ(DetectInterruptedDelete(state->installation), "");

  // With three records left, record 4 no longer exists, and the failed deletion changes nothing.
  EXPECT_EQ(testing::FailureText(DeleteResultRecord(state->installation, fake.services, 4)),
            "記録 4 はありません");
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{1, 2, 4}));
}

TEST_F(ResultsFileTest, DeleteWaitsForAnAppendInProgress) {
  WriteRecords({MakeRun(1, 1, 1), MakeRun(1, 1, 2)});
  ResultsFile other;
  ASSERT_TRUE(OpenResultsFile(state->installation, other).ok());
  ASSERT_TRUE(other.TryLock().ok());
  // The deletion must wait for the lock like an append does; here it gets it after three waits.
  ReleasingHost host(&fake.clock, &other, 3);
  Services services{fake.clock, fake.random, fake.sound, host};
  ASSERT_TRUE(testing::Succeeded(DeleteResultRecord(state->installation, services, 1)));
  EXPECT_GT(host.waited, 0);
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{2}));
}

// Every step at which a deletion (without a log line) can be cut short leaves all records but the
// deleted one in the results file, keeps the safety copy until the new file is in place, and
// explains the left-over copy. An append by another program copy afterwards goes into the file
// that stays.
TEST_F(ResultsFileTest, DeleteInterruptedAtEachStepLosesNothing) {
  // deleted and copyLeft describe the files right after the stop; says is what the explanation of
  // a left-over copy must contain.
  struct Case {
    DeleteStep step;
    bool deleted;      // the results file is the new one
    bool copyLeft;     // the safety copy is still there
    const char* says;  // what the explanation says
  } cases[] = {
      {DeleteStep::Locked, false, false, ""},
      {DeleteStep::CopyPartWritten, false, true, "消去は行われていません"},
      {DeleteStep::CopyWritten, false, true, "消去は行われていません"},
      {DeleteStep::NewPartWritten, false, true, "消去は行われていません"},
      {DeleteStep::NewWritten, false, true, "消去は行われていません"},
      {DeleteStep::Replaced, true, true, "記録 3 の消去は終わっています"},
      {DeleteStep::CopyRemoved, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    // Each case starts without a safety copy, since the previous case may have left one.
    fs::remove(testing::NativePath(ResultsSafetyCopyPath(state->installation)));
    WriteRecords(
        {MakeRun(1, 1, 1), MakeRun(1, 1, 2), MakeRun(1, 1, 3), MakeRun(1, 1, 4), MakeRun(1, 1, 5)});
    // The callback answers false at the chosen step, which stops the deletion there with its own
    // message.
    EXPECT_EQ(testing::FailureText(DeleteResultRecord(state->installation, fake.services, 3,
                                                      [&](DeleteStep s) { return s != c.step; })),
              "消去を途中で止めました");

    // An append after the stop must land in whichever file is now the results file, keeping the
    // other records.
    ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 1, 1, 6));
    EXPECT_EQ(SecondsInFile(),
              c.deleted ? (std::vector<int>{1, 2, 4, 5, 6}) : (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(fs::exists(testing::NativePath(ResultsSafetyCopyPath(state->installation))),
              c.copyLeft);
    const std::string told = DetectInterruptedDelete(state->installation);
    if (c.copyLeft) {
      EXPECT_NE(told.find(c.says), std::string::npos) << told;
      EXPECT_NE(told.find("「成績累積データtemp.dat」は消去前の控え"), std::string::npos) << told;
      EXPECT_EQ(told.find("食い違い"), std::string::npos) << told;
      // The left-over copy stops further deletions until it is dealt with; a new file whose
      // records are all in the results file is removed on the way.
      const uint32_t ticks = fake.clock.TickCount();
      const std::string error =
          testing::FailureText(DeleteResultRecord(state->installation, fake.services, 1));
      EXPECT_EQ(error, CorrectionRefusedText(state->installation));
      EXPECT_NE(error.find(told), std::string::npos);
      EXPECT_GE(fake.clock.TickCount() - ticks, 3000u);
      EXPECT_FALSE(fs::exists(testing::NativePath(ResultsNewFilePath(state->installation))));
      // A copy stopped partway is incomplete, so only the whole copies are checked to hold all 5 ×
      // 44 bytes.
      if (c.step != DeleteStep::CopyPartWritten) {
        EXPECT_EQ(FileBytes(ResultsSafetyCopyPath(state->installation)).size(),
                  5 * kResultRecordSize);
      }
      fs::remove(testing::NativePath(
          ResultsSafetyCopyPath(state->installation)));  // as the user is told to
    } else {
      EXPECT_EQ(told, "");
    }
    // Deleting works again.
    ASSERT_TRUE(testing::Succeeded(DeleteResultRecord(state->installation, fake.services, 1)));
    EXPECT_EQ(Records().size(), c.deleted ? 4u : 5u);
    EXPECT_FALSE(fs::exists(testing::NativePath(ResultsNewFilePath(state->installation))));
  }
}

// The planted copy holds four records with different seconds from the file's three, so it cannot
// be the file as it was before a deletion of one record.
TEST_F(ResultsFileTest, ACopyThatDisagreesWithTheFileIsKeptAndExplained) {
  WriteRecords({MakeRun(1, 1, 1), MakeRun(1, 1, 2), MakeRun(1, 1, 3)});
  WriteBytes(ResultsSafetyCopyPath(state->installation),
             Encoded(MakeRun(1, 1, 7)) + Encoded(MakeRun(1, 1, 8)) + Encoded(MakeRun(1, 1, 9)) +
                 Encoded(MakeRun(1, 1, 10)));
  const std::string told = DetectInterruptedDelete(state->installation);
  EXPECT_NE(told.find("食い違いがあります"), std::string::npos) << told;
  EXPECT_NE(told.find("どちらのファイルも消さずに保管し"), std::string::npos) << told;
  EXPECT_NE(told.find(ResultsSafetyCopyPath(state->installation)), std::string::npos);
  // While the disagreeing copy is there, every deletion is refused, and neither file is touched:
  // the file keeps three records and the copy 4 × 44 bytes.
  EXPECT_EQ(testing::FailureText(DeleteResultRecord(state->installation, fake.services, 1)),
            CorrectionRefusedText(state->installation));
  EXPECT_EQ(SecondsInFile(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(FileBytes(ResultsSafetyCopyPath(state->installation)).size(), 4 * kResultRecordSize);
}

}  // namespace
}  // namespace numora
