// The results file shared by real processes: many program copies appending at once while another
// scans, deletions running beside appends, and deletions killed at each step. The copies are
// results_worker programs working on a data folder with a Japanese name.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/records/correction_journal.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "support/fakes.h"
#include "support/platform.h"
#include "support/shared_results_folder.h"

namespace numora {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::Sequence;

using ResultsProcessesTest = testing::SharedResultsFolderTest;

TEST_F(ResultsProcessesTest, EightWritersAndAScanningReaderEndWithEveryRecordIntact) {
  constexpr int kWriters = 8;
  constexpr int kEach = 500;
  std::vector<ChildProcess> writers;
  for (int w = 1; w <= kWriters; ++w) {
    writers.push_back(SpawnWriter(w, kEach));
    ASSERT_TRUE(writers.back().started());
  }

  // The reader scans as the program does while the writers run. Every scan must succeed and see
  // each writer's runs as an unbroken sequence 0, 1, 2, … of intact records.
  FakeServices fake;
  int scans = 0;
  int32_t lastCount = 0;
  std::vector<int> statuses(kWriters, -1);
  for (int running = kWriters; running > 0;) {
    const Result<Notices> scan =
        ScanResults(state->installation, state->stats, state->scanWarnings, fake.services);
    ASSERT_TRUE(scan.ok()) << scan.failure().message;
    ++scans;
    ASSERT_TRUE(scan.value().empty()) << scan.value()[0].text;
    ASSERT_GE(state->stats.resultEntryCount, lastCount);
    lastCount = state->stats.resultEntryCount;
    std::vector<int> next(kWriters + 1, 0);
    for (int32_t i = 1; i <= state->stats.resultEntryCount; ++i) {
      const ResultEntry& e = state->stats.resultEntries[static_cast<size_t>(i)];
      ASSERT_TRUE(e.pupilNumber >= 1 && e.pupilNumber <= kWriters) << "entry " << i;
      ASSERT_EQ(e.level, 1);
      ASSERT_EQ(e.seconds, next[static_cast<size_t>(e.pupilNumber)]++) << "entry " << i;
      ASSERT_EQ(e.runDate, std::floor(e.runDate));
      ASSERT_TRUE(e.runTime >= 0 && e.runTime < 1);
    }
    for (int w = 0; w < kWriters; ++w) {
      int status = 0;
      if (statuses[static_cast<size_t>(w)] == -1 &&
          writers[static_cast<size_t>(w)].Finished(status)) {
        statuses[static_cast<size_t>(w)] = status;
        --running;
      }
    }
  }
  for (int status : statuses) {
    EXPECT_EQ(status, 0);
  }
  EXPECT_GT(scans, 1);

  EXPECT_EQ(fs::file_size(testing::NativePath(ResultsFilePath(state->installation))),
            kWriters * kEach * kResultRecordSize);
  ASSERT_TRUE(ScanResults(state->installation, state->stats, state->scanWarnings, fake.services));
  EXPECT_EQ(state->stats.resultEntryCount, kWriters * kEach);
  const auto byPupil = ByPupil();
  ASSERT_EQ(byPupil.size(), static_cast<size_t>(kWriters));
  for (const auto& [pupil, seconds] : byPupil) {
    EXPECT_EQ(seconds, Sequence(0, kEach)) << pupil;
  }
  for (const auto& r : Records()) {
    EXPECT_EQ(TextFieldToUtf8(r.schoolCode), "12345");
  }
}

// A deleter removing the first record again and again while four writers append: every appended
// run stays, and exactly the deleted records are gone.
TEST_F(ResultsProcessesTest, DeletionsBesideAppendsLoseNoAppendedRun) {
  constexpr int kOriginal = 60;
  constexpr int kDeletions = 40;
  FakeServices fake;
  for (int i = 0; i < kOriginal; ++i) {
    ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 99, 2, i));
  }

  std::vector<ChildProcess> children;
  for (int w = 1; w <= 4; ++w) {
    children.push_back(SpawnWriter(w, 150));
  }
  children.push_back(Worker({"delete-first", std::to_string(kDeletions)}));
  for (ChildProcess& child : children) {
    EXPECT_EQ(child.Wait(), 0);
  }

  const auto byPupil = ByPupil();
  for (int w = 1; w <= 4; ++w) {
    EXPECT_EQ(byPupil.at(w), Sequence(0, 150)) << w;
  }
  EXPECT_EQ(byPupil.at(99), Sequence(kDeletions, kOriginal));
  EXPECT_EQ(Records().size(), static_cast<size_t>(4 * 150 + kOriginal - kDeletions));
  EXPECT_EQ(DetectInterruptedDelete(state->installation), "");
}

// A deleting program copy killed right after each step, while another copy appends
// afterwards: the file holds every record but at most the deleted one, the appended run is
// there, and a left-over safety copy is explained.
TEST_F(ResultsProcessesTest, DeletionKilledAtEachStepLeavesEveryOtherRecord) {
  for (const DeleteStep killedAt :
       {DeleteStep::Locked, DeleteStep::CopyPartWritten, DeleteStep::CopyWritten,
        DeleteStep::NewPartWritten, DeleteStep::NewWritten, DeleteStep::Replaced,
        DeleteStep::CopyRemoved}) {
    const int step = static_cast<int>(killedAt);
    SCOPED_TRACE(step);
    fs::remove(testing::NativePath(ResultsSafetyCopyPath(state->installation)));
    fs::remove(testing::NativePath(ResultsNewFilePath(state->installation)));
    fs::remove(testing::NativePath(ResultsFilePath(state->installation)));
    FakeServices fake;
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 1, 1, i));
    }

    EXPECT_EQ(Worker({"delete-killed", "3", std::to_string(step)}).Wait(), testing::kKilled);

    // Another copy goes on appending after the kill.
    EXPECT_EQ(SpawnWriter(2, 1).Wait(), 0);

    const auto byPupil = ByPupil();
    const bool replaced = step >= static_cast<int>(DeleteStep::Replaced);
    EXPECT_EQ(byPupil.at(1), replaced ? (std::vector<int>{0, 1, 3, 4}) : Sequence(0, 5));
    EXPECT_EQ(byPupil.at(2), std::vector<int>{0});

    const std::string told = DetectInterruptedDelete(state->installation);
    const bool copyLeft = step >= static_cast<int>(DeleteStep::CopyPartWritten) &&
                          step <= static_cast<int>(DeleteStep::Replaced);
    EXPECT_EQ(fs::exists(testing::NativePath(ResultsSafetyCopyPath(state->installation))),
              copyLeft);
    if (copyLeft) {
      EXPECT_NE(told.find(replaced ? "記録 3 の消去は終わっています" : "消去は行われていません"),
                std::string::npos)
          << told;
      EXPECT_NE(told.find("削除するか、別の名前に変えて保管してください"), std::string::npos);
    } else {
      EXPECT_EQ(told, "");
    }
  }
}

// --- Corrections with their log line, killed -----------------------------------------------------

// The log's lines (UTF-8).
std::vector<std::string> LogLines(const InstallationSettings& installation) {
  std::string bytes;
  ReadWholeFile(CorrectionLogPath(installation), bytes);
  const std::string text = Cp932ToUtf8(bytes);
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(text.substr(from, at - from));
  }
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A program copy changing record 3 from 38 to 5 seconds, or deleting it, killed right after each
// step, while another copy appends afterwards. Once the next start has settled what was left, the
// file and the log agree: the correction with exactly one line for it, or neither.
TEST_F(ResultsProcessesTest, LoggedCorrectionKilledAtEachStepHasItsLineOrDidNotHappen) {
  struct Case {
    const char* command;
    int step;
    bool reached;
  };
  std::vector<Case> cases;
  for (int step = static_cast<int>(ChangeStep::Locked);
       step <= static_cast<int>(ChangeStep::PendingRemoved); ++step) {
    cases.push_back({"change-killed", step, step >= static_cast<int>(ChangeStep::Rewritten)});
  }
  for (int step = static_cast<int>(DeleteStep::Locked);
       step <= static_cast<int>(DeleteStep::CopyRemoved); ++step) {
    cases.push_back({"delete-killed", step, step >= static_cast<int>(DeleteStep::Replaced)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.step));
    for (const std::string& p :
         {ResultsFilePath(state->installation), ResultsSafetyCopyPath(state->installation),
          CorrectionLogPath(state->installation)}) {
      fs::remove(testing::NativePath(p));
    }
    FakeServices fake;
    for (const int seconds : {10, 20, 38, 40, 50}) {
      ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 1, 1, seconds));
    }
    const bool change = std::string(c.command) == "change-killed";
    EXPECT_EQ(change ? Worker({c.command, "3", std::to_string(c.step), "5"}).Wait()
                     : Worker({c.command, "3", std::to_string(c.step), "logged"}).Wait(),
              testing::kKilled);
    EXPECT_EQ(SpawnWriter(2, 1).Wait(), 0);

    std::vector<int> seconds = ByPupil().at(1);
    if (c.reached) {
      // The 38 is on record as soon as the 5 is in the file, before anything is settled.
      const std::vector<std::string> lines = LogLines(state->installation);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(Contains(lines[0], "　記録 3　")) << lines[0];
      EXPECT_TRUE(Contains(lines[0], change ? "　前 " : "　消去　")) << lines[0];
      EXPECT_TRUE(Contains(lines[0], " 38秒 ")) << lines[0];
    }
    ScanWarnings warnings;
    ASSERT_TRUE(ScanResults(state->installation, state->stats, warnings, fake.services));
    seconds = ByPupil().at(1);
    const std::vector<int> corrected =
        change ? std::vector<int>{10, 20, 5, 40, 50} : std::vector<int>{10, 20, 40, 50};
    EXPECT_EQ(seconds, c.reached ? corrected : (std::vector<int>{10, 20, 38, 40, 50}));
    EXPECT_EQ(ByPupil().at(2), std::vector<int>{0});
    const std::vector<std::string> lines = LogLines(state->installation);
    ASSERT_EQ(lines.size(), c.reached ? 1u : 0u);
    if (c.reached && change) {
      EXPECT_TRUE(Contains(lines[0], " 38秒 学校 12345　後 ")) << lines[0];
      EXPECT_TRUE(Contains(lines[0], " 5秒 学校 12345")) << lines[0];
    }
    EXPECT_FALSE(fs::exists(testing::NativePath(PendingCorrectionPath(state->installation))));
    EXPECT_FALSE(fs::exists(testing::NativePath(ResultsNewFilePath(state->installation))));
    EXPECT_FALSE(Contains(DetectInterruptedDelete(state->installation), "食い違い"));
  }
}

// Corrections killed at random moments (a few milliseconds after the program copy started, which
// falls anywhere in its first corrections), again and again, each time followed by a start that
// settles what was left: the file and the log never disagree. A change toggles record 3 between
// 38 and 5 seconds, so the log's lines must alternate and its last line must name what the
// record holds; deletions remove the first record, so the log must name the removed records in
// order.
TEST_F(ResultsProcessesTest, CorrectionsKilledAtRandomMomentsKeepFileAndLogInStep) {
  constexpr int kKills = 200;
  std::mt19937 random(20261213);
  FakeServices fake;

  // Changes.
  for (const int seconds : {10, 20, 38, 40, 50}) {
    ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 1, 1, seconds));
  }
  int changeKills = 0;
  int changePending = 0;
  std::uniform_int_distribution<int> changeMoment(0, 40000);
  for (int k = 0; k < kKills; ++k) {
    ChildProcess worker = Worker({"change-loop", "3"});
    std::this_thread::sleep_for(std::chrono::microseconds(changeMoment(random)));
    worker.Kill();
    ASSERT_EQ(worker.Wait(), testing::kKilled);
    ++changeKills;
    changePending +=
        fs::exists(testing::NativePath(PendingCorrectionPath(state->installation))) ? 1 : 0;
    SettleInterruptedCorrections(state->installation);
    ASSERT_FALSE(fs::exists(testing::NativePath(PendingCorrectionPath(state->installation))));
    const std::vector<std::string> lines = LogLines(state->installation);
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool fromSlow = i % 2 == 0;
      ASSERT_TRUE(Contains(lines[i], fromSlow ? " 38秒 学校 12345　後 " : " 5秒 学校 12345　後 "))
          << "kill " << k << ", line " << i << ": " << lines[i];
    }
    const int stored = ByPupil().at(1)[2];
    ASSERT_EQ(stored, lines.size() % 2 == 0 ? 38 : 5) << "kill " << k;
  }
  const size_t changes = LogLines(state->installation).size();

  // Deletions.
  fs::remove(testing::NativePath(ResultsFilePath(state->installation)));
  fs::remove(testing::NativePath(CorrectionLogPath(state->installation)));
  constexpr int kStored = 400;
  std::vector<ResultRecord> original;
  for (int i = 0; i < kStored; ++i) {
    ASSERT_TRUE(AppendRunRecord(state->installation, fake.services, 1, 1, i));
  }
  original = Records();
  int deleteKills = 0;
  int copiesLeft = 0;
  int pendingLeft = 0;
  std::uniform_int_distribution<int> deleteMoment(0, 60000);
  while (deleteKills < kKills && !Records().empty()) {
    ChildProcess worker = Worker({"delete-loop"});
    std::this_thread::sleep_for(std::chrono::microseconds(deleteMoment(random)));
    worker.Kill();
    const int outcome = worker.Wait();
    ASSERT_TRUE(outcome == testing::kKilled || outcome == 0) << outcome;
    deleteKills += outcome == testing::kKilled ? 1 : 0;
    pendingLeft +=
        fs::exists(testing::NativePath(PendingCorrectionPath(state->installation))) ? 1 : 0;
    SettleInterruptedCorrections(state->installation);
    const std::vector<ResultRecord> now = Records();
    const std::vector<std::string> lines = LogLines(state->installation);
    const size_t gone = original.size() - now.size();
    ASSERT_EQ(lines.size(), gone) << "kill " << deleteKills;
    for (size_t i = 0; i < gone; ++i) {
      ASSERT_TRUE(Contains(lines[i], "　消去　記録 1　" + RecordSummary(original[i]))) << lines[i];
    }
    for (size_t i = 0; i < now.size(); ++i) {
      ASSERT_EQ(now[i], original[gone + i]);
    }
    if (fs::exists(testing::NativePath(ResultsSafetyCopyPath(state->installation)))) {
      ++copiesLeft;
      const std::string told = DetectInterruptedDelete(state->installation);
      ASSERT_FALSE(Contains(told, "食い違い")) << told;
      ASSERT_TRUE(Contains(told, "もう必要ありません")) << told;
      fs::remove(testing::NativePath(ResultsSafetyCopyPath(state->installation)));  // as told
    }
    ASSERT_FALSE(fs::exists(testing::NativePath(PendingCorrectionPath(state->installation))));
    ASSERT_FALSE(fs::exists(testing::NativePath(ResultsNewFilePath(state->installation))));
  }
  std::printf(
      "[ figures  ] changes: %d kills, %zu changes logged, %d kills left a pending change; "
      "deletions: %d kills, %zu records deleted, %d left a pending deletion, %d a safety copy\n",
      changeKills, changes, changePending, deleteKills, original.size() - Records().size(),
      pendingLeft, copiesLeft);
}

}  // namespace
}  // namespace numora
