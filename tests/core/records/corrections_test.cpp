// Changes and deletions of stored runs with their line in the correction log: stopped at every
// step and settled as the next start does, refused while a deletion's leftovers lie there, the
// wording of start-up and check for leftovers against a real mismatch, a leftover new file, and
// the replacement on a share that refuses to rename over an open file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/records/correction_journal.h"
#include "core/records/results_check.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "support/fakes.h"
#include "support/outcome.h"
#include "support/platform.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#endif

namespace numora {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) {
  std::ifstream in(testing::NativePath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
  return fs::exists(testing::NativePath(path));
}

ResultRecord Stored(int seconds, int pupil = 3) {
  ResultRecord r;
  r.runDate = MakeDate(2026, 12, 9);
  r.runTime = (10 * 3600 + 11 * 60 + seconds % 60) / 86400.0;
  r.pupilNumber = static_cast<int16_t>(pupil);
  r.level = 2;
  r.seconds = seconds;
  r.schoolCode = MakeTextField("12345");
  return r;
}

std::string Encoded(const std::vector<ResultRecord>& records) {
  std::string bytes;
  for (const ResultRecord& r : records) {
    unsigned char b[kResultRecordSize];
    EncodeResultRecord(r, b);
    bytes.append(reinterpret_cast<const char*>(b), kResultRecordSize);
  }
  return bytes;
}

class CorrectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = PathText(testing::MakeScratchFolder("numora-修正"));
    state_ = std::make_unique<AppState>();
    state_->installation.dataFolder = folder_ + "/";
    state_->installation.schoolCode = "12345";
    fake_.clock.Set(2026, 12, 10, 14, 5, 3);
  }
  void TearDown() override { fs::remove_all(testing::NativePath(folder_)); }

  const InstallationSettings& Installation() const { return state_->installation; }
  std::string ResultsPath() const { return ResultsFilePath(Installation()); }
  std::string CopyPath() const { return ResultsSafetyCopyPath(Installation()); }
  std::string NewPath() const { return ResultsNewFilePath(Installation()); }
  std::string PendingPath() const { return PendingCorrectionPath(Installation()); }
  std::string LogPath() const { return CorrectionLogPath(Installation()); }

  void Write(const std::string& path, const std::vector<ResultRecord>& records) {
    ASSERT_TRUE(WriteWholeFile(path, Encoded(records)));
  }
  void WriteLog(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
      text += Utf8ToCp932(l) + "\r\n";
    }
    ASSERT_TRUE(WriteWholeFile(LogPath(), text));
  }
  std::vector<int> Seconds() const {
    std::vector<int> out;
    const std::string bytes = FileBytes(ResultsPath());
    for (size_t at = 0; at + kResultRecordSize <= bytes.size(); at += kResultRecordSize) {
      out.push_back(
          DecodeResultRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + at).seconds);
    }
    return out;
  }
  // What the next start does: the first scan settles and tells.
  std::vector<std::string> Start() {
    ScanWarnings warnings;
    const Result<Notices> scan =
        ScanResults(Installation(), state_->stats, warnings, fake_.services);
    EXPECT_TRUE(scan.ok());
    std::vector<std::string> told;
    for (const Notice& n : scan.ok() ? scan.value() : Notices{})
      told.push_back(n.title + "|" + n.text);
    return told;
  }
  std::string Check() {
    std::ostringstream report;
    CheckResultsFile(Installation(), report);
    return report.str();
  }

  std::string folder_;
  std::unique_ptr<AppState> state_;
  FakeServices fake_;
};

// --- Killed at every step ---------------------------------------------------------------------

// A change of record 3 from 38 to 5 seconds, or its deletion, stopped after each step as if the
// program had been killed there. Whenever the results file holds the correction, the log already
// holds its line (the 38 stays on record); once the next start has settled what was left, either
// nothing changed (file and log as before) or the change and exactly its line are there.
TEST_F(CorrectionsTest, StoppedAtEveryStepLeavesNothingOrTheCorrectionWithItsLine) {
  struct Case {
    CorrectionKind kind;
    int step;
    bool reached;   // the results file holds the correction
    bool copyLeft;  // a deletion's safety copy stays for the teacher
  };
  std::vector<Case> cases;
  for (int step = static_cast<int>(ChangeStep::Locked);
       step <= static_cast<int>(ChangeStep::PendingRemoved); ++step) {
    cases.push_back(
        {CorrectionKind::Change, step, step >= static_cast<int>(ChangeStep::Rewritten), false});
  }
  for (int step = static_cast<int>(DeleteStep::Locked);
       step <= static_cast<int>(DeleteStep::CopyRemoved); ++step) {
    cases.push_back({CorrectionKind::Deletion, step, step >= static_cast<int>(DeleteStep::Replaced),
                     step >= static_cast<int>(DeleteStep::CopyPartWritten) &&
                         step < static_cast<int>(DeleteStep::CopyRemoved)});
  }
  const std::vector<ResultRecord> runs = {Stored(10), Stored(20), Stored(38), Stored(40),
                                          Stored(50)};
  for (const Case& c : cases) {
    const bool change = c.kind == CorrectionKind::Change;
    SCOPED_TRACE((change ? "change, step " : "deletion, step ") + std::to_string(c.step));
    for (const std::string& p : {CopyPath(), NewPath(), PendingPath()}) {
      fs::remove(testing::NativePath(p));
    }
    Write(ResultsPath(), runs);
    WriteLog({"2026/12/01 09:00:00　変更　記録 1　前 (earlier)　後 (earlier)"});
    const std::string logBefore = FileBytes(LogPath());

    ResultRecord after = runs[2];
    after.seconds = 5;
    const std::string line = change ? ChangeLogLine(fake_.clock.Now(), 3, runs[2], after)
                                    : DeletionLogLine(fake_.clock.Now(), 3, runs[2]);
    if (change) {
      EXPECT_FALSE(RewriteResultRecord(Installation(), fake_.services, 3, after, &runs[2], line,
                                       [&](ChangeStep s) { return static_cast<int>(s) != c.step; })
                       .ok());
    } else {
      EXPECT_FALSE(DeleteResultRecord(
                       Installation(), fake_.services, 3,
                       [&](DeleteStep s) { return static_cast<int>(s) != c.step; }, &runs[2], line)
                       .ok());
    }
    const std::vector<int> unchanged = {10, 20, 38, 40, 50};
    const std::vector<int> corrected =
        change ? std::vector<int>{10, 20, 5, 40, 50} : std::vector<int>{10, 20, 40, 50};
    ASSERT_EQ(Seconds(), c.reached ? corrected : unchanged);
    if (c.reached) {
      EXPECT_NE(Cp932ToUtf8(FileBytes(LogPath())).find(line), std::string::npos)
          << "the 38 is on record as soon as the 5 is in the file";
    }

    const std::vector<std::string> told = Start();
    EXPECT_EQ(Seconds(), c.reached ? corrected : unchanged);
    EXPECT_EQ(FileBytes(LogPath()), c.reached ? logBefore + Utf8ToCp932(line) + "\r\n" : logBefore);
    EXPECT_FALSE(Exists(PendingPath()));
    EXPECT_FALSE(Exists(NewPath()));
    EXPECT_EQ(Exists(CopyPath()), c.copyLeft);
    if (c.copyLeft) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(
          told[0].find(c.reached ? "記録 3 の消去は終わっています" : "消去は行われていません"),
          std::string::npos)
          << told[0];
      EXPECT_EQ(told[0].find("食い違い"), std::string::npos) << told[0];

      // While the copy lies there, neither a change nor a deletion is made.
      const std::string filesBefore = FileBytes(ResultsPath()) + FileBytes(LogPath());
      ResultRecord first = runs[0];
      first.seconds = 11;
      const std::string error = testing::FailureText(
          RewriteResultRecord(Installation(), fake_.services, 1, first, &runs[0], "line"));
      EXPECT_EQ(error, CorrectionRefusedText(Installation()));
      EXPECT_NE(error.find("記録の変更も消去もできません"), std::string::npos);
      EXPECT_EQ(testing::FailureText(
                    DeleteResultRecord(Installation(), fake_.services, 1, {}, &runs[0], "x")),
                CorrectionRefusedText(Installation()));
      EXPECT_EQ(FileBytes(ResultsPath()) + FileBytes(LogPath()), filesBefore);
      fs::remove(testing::NativePath(CopyPath()));  // as the teacher is told
    } else {
      EXPECT_TRUE(told.empty()) << told[0];
    }

    // The next correction goes through with its own line.
    const size_t logLength = FileBytes(LogPath()).size();
    ASSERT_TRUE(
        testing::Succeeded(DeleteResultRecord(Installation(), fake_.services, 1, {}, &runs[0],
                                              DeletionLogLine(fake_.clock.Now(), 1, runs[0]))));
    EXPECT_GT(FileBytes(LogPath()).size(), logLength);
  }
}

// --- Leftovers told at start-up and by check ------------------------------------------------

// A safety copy whose every record is still in the results file, or whose differences the log
// explains (the deletion itself, corrections made since, later runs), is told as nothing lost; a
// record that only the copy holds is a real mismatch, and the teacher is told not to restore the
// copy over the file.
TEST_F(CorrectionsTest, StartAndCheckTellACompleteLeftoverFromARealMismatch) {
  const std::vector<ResultRecord> copy = {Stored(10), Stored(20), Stored(38), Stored(40),
                                          Stored(50)};
  ResultRecord changed = copy[3];
  changed.seconds = 41;
  struct Case {
    const char* what;
    std::vector<ResultRecord> current;
    std::vector<std::string> log;
    const char* says;
    bool mismatch;
  } cases[] = {
      {"not deleted, later runs",
       {Stored(10), Stored(20), Stored(38), Stored(40), Stored(50), Stored(7, 9)},
       {},
       "消去は行われていません",
       false},
      {"deleted, not logged",
       {Stored(10), Stored(20), Stored(40), Stored(50)},
       {},
       "記録 3 の消去は終わっています",
       false},
      {"deleted and logged, later runs",
       {Stored(10), Stored(20), Stored(40), Stored(50), Stored(8, 9)},
       {DeletionLogLine(46000, 3, copy[2])},
       "記録 3 の消去は終わっています",
       false},
      {"deleted, then a logged change",
       {Stored(10), Stored(20), changed, Stored(50)},
       {DeletionLogLine(46000, 3, copy[2]), ChangeLogLine(46000, 3, copy[3], changed)},
       "修正記録にある変更 1 件と消去 1 件のほかは",
       false},
      // Lines that name the pupils too are read the same way (their summaries stay in place).
      {"deleted and logged with the pupil's name",
       {Stored(10), Stored(20), Stored(40), Stored(50)},
       {DeletionLogLine(46000, 3, copy[2], "山田　太郎")},
       "記録 3 の消去は終わっています",
       false},
      {"deleted, then a logged change, both naming the pupils",
       {Stored(10), Stored(20), changed, Stored(50)},
       {DeletionLogLine(46000, 3, copy[2], "山田　太郎"),
        ChangeLogLine(46000, 3, copy[3], changed, "佐藤 花子（2組）", "佐藤 花子（2組）")},
       "修正記録にある変更 1 件と消去 1 件のほかは",
       false},
      {"deleted, then a logged deletion",
       {Stored(10), Stored(40), Stored(50)},
       {DeletionLogLine(46000, 2, copy[1])},
       "修正記録にある変更 0 件と消去 2 件のほかは",
       false},
      {"a change no log tells of",
       {Stored(10), Stored(20), Stored(38), changed, Stored(50)},
       {},
       "控えの記録が 1 件あります。最初は控えの記録 4）",
       true},
      {"two records gone, none logged",
       {Stored(10), Stored(20), Stored(50)},
       {},
       "控えの記録が 2 件あります。最初は控えの記録 3）",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(CopyPath(), copy);
    Write(ResultsPath(), c.current);
    fs::remove(testing::NativePath(LogPath()));
    if (!c.log.empty()) {
      WriteLog(c.log);
    }
    const std::vector<std::string> told = Start();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "注意|" + DetectInterruptedDelete(Installation()));
    EXPECT_NE(told[0].find(c.says), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("食い違い") != std::string::npos, c.mismatch) << told[0];
    EXPECT_EQ(told[0].find("管理者に相談") != std::string::npos, c.mismatch) << told[0];
    EXPECT_EQ(told[0].find("もう必要ありません") != std::string::npos, !c.mismatch) << told[0];
    EXPECT_NE(told[0].find("上書き"), std::string::npos) << "never restore the copy over the file";
    EXPECT_NE(told[0].find(CopyPath()), std::string::npos);
    EXPECT_NE(Check().find("✗ " + DetectInterruptedDelete(Installation())), std::string::npos);
    EXPECT_TRUE(Exists(CopyPath())) << "kept for the teacher";
    EXPECT_EQ(Encoded(c.current), FileBytes(ResultsPath()));
  }
}

// A deletion's new file left behind is removed when each of its records is in the results file,
// and said so by check; one that holds a record the results file lacks is kept, told, and stops
// corrections.
TEST_F(CorrectionsTest, LeftoverNewFileIsRemovedWhenRedundantAndKeptOtherwise) {
  Write(ResultsPath(), {Stored(10), Stored(20), Stored(38), Stored(40)});
  Write(NewPath(), {Stored(10), Stored(38), Stored(40)});
  EXPECT_TRUE(Start().empty());
  EXPECT_FALSE(Exists(NewPath()));

  Write(NewPath(), {Stored(10), Stored(20)});
  const std::string report = Check();
  EXPECT_NE(
      report.find("※ 消去の途中で止まったファイル「成績累積データnew.dat」は、その記録がすべて"),
      std::string::npos)
      << report;
  EXPECT_EQ(report.find("✗"), std::string::npos) << report;
  EXPECT_FALSE(Exists(NewPath()));

  Write(NewPath(), {Stored(10), Stored(99, 7)});
  const std::vector<std::string> told = Start();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("「成績累積データnew.dat」が残っています"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("成績累積データ.dat にない記録があります"), std::string::npos);
  EXPECT_NE(Check().find("✗ 前回、成績の記録の消去が途中で止まり、「成績累積データnew.dat」"),
            std::string::npos);
  EXPECT_EQ(testing::FailureText(DeleteResultRecord(Installation(), fake_.services, 1)),
            CorrectionRefusedText(Installation()));
  EXPECT_EQ(FileBytes(NewPath()), Encoded({Stored(10), Stored(99, 7)}));
  EXPECT_EQ(Seconds(), (std::vector<int>{10, 20, 38, 40}));
}

// A pending correction that check finds is settled and said; one cut short while being written
// is only cleared away.
TEST_F(CorrectionsTest, CheckSettlesAPendingCorrectionAndSaysWhatItFound) {
  Write(ResultsPath(), {Stored(10), Stored(20), Stored(38)});
  ResultRecord after = Stored(38);
  after.seconds = 5;
  const std::string line = ChangeLogLine(fake_.clock.Now(), 3, Stored(38), after);
  ASSERT_FALSE(RewriteResultRecord(Installation(), fake_.services, 3, after, nullptr, line,
                                   [](ChangeStep s) { return s != ChangeStep::LogPartWritten; })
                   .ok());
  std::string report = Check();
  EXPECT_NE(report.find("※ 記録 3 の変更は途中で止まり、成績のファイルは変わっていません"),
            std::string::npos)
      << report;
  EXPECT_FALSE(Exists(LogPath())) << "there was no log before";
  EXPECT_FALSE(Exists(PendingPath()));

  ASSERT_TRUE(
      WriteWholeFile(PendingPath(), Utf8ToCp932("成績の修正の途中です。\r\n種類=変更\r\n")));
  report = Check();
  EXPECT_NE(report.find("（修正は始まっていませんでした）"), std::string::npos) << report;
  EXPECT_FALSE(Exists(PendingPath()));
  EXPECT_EQ(Seconds(), (std::vector<int>{10, 20, 38}));
}

// A deletion killed after its log line and before its rename, checked while another program copy
// holds the results file: nothing can be settled, so the safety copy is never called unneeded.
// Removed by hand all the same, the settling still finds that the record is there and takes the
// line back: the log never names a deletion that did not happen.
TEST_F(CorrectionsTest, NoAdviceToDeleteTheSafetyCopyBeforeThePendingDeletionIsSettled) {
  Write(ResultsPath(), {Stored(10), Stored(20), Stored(38), Stored(40)});
  const std::string line = DeletionLogLine(fake_.clock.Now(), 3, Stored(38));
  ASSERT_FALSE(DeleteResultRecord(
                   Installation(), fake_.services, 3,
                   [](DeleteStep s) { return s != DeleteStep::LogWritten; }, nullptr, line)
                   .ok());
  ASSERT_TRUE(Exists(PendingPath()));
  ASSERT_TRUE(Exists(CopyPath()));
  {
    ResultsFile other;  // another program copy at work
    ASSERT_TRUE(other.Open(ResultsPath()).ok());
    ASSERT_TRUE(other.TryLock().ok());
    const std::vector<std::string> started = Start();
    ASSERT_EQ(started.size(), 1u);
    for (const std::string& told : {Check(), started[0]}) {
      EXPECT_EQ(told.find("もう必要ありません"), std::string::npos) << told;
      EXPECT_NE(told.find("「成績累積データtemp.dat」は消さないでください"), std::string::npos)
          << told;
      EXPECT_NE(told.find("もう一度 numora-data check を実行"), std::string::npos) << told;
    }
    EXPECT_TRUE(Exists(PendingPath()));
  }
  ASSERT_TRUE(RemoveFile(CopyPath()));  // deleted by hand all the same
  const std::string report = Check();
  EXPECT_NE(report.find("記録 3 の消去は途中で止まり、成績のファイルは変わっていません"),
            std::string::npos)
      << report;
  EXPECT_EQ(Seconds(), (std::vector<int>{10, 20, 38, 40}));
  EXPECT_EQ(Cp932ToUtf8(FileBytes(LogPath())).find("消去"), std::string::npos);
  EXPECT_FALSE(Exists(PendingPath()));
}

// --- A share that refuses to rename over an open file ----------------------------------------

#ifndef _WIN32

// Plays an SMB share mounted through FUSE: a rename whose source or target is open in this
// process fails with EBUSY, and a hook runs before each rename that is let through.
struct RefusingShare {
  static bool OpenHere(const char* path) {
    struct stat target {};
    if (::stat(path, &target) != 0) {
      return false;
    }
    DIR* fds = ::opendir("/proc/self/fd");
    bool open = false;
    while (dirent* e = fds != nullptr ? ::readdir(fds) : nullptr) {
      struct stat st {};
      const std::string fd = std::string("/proc/self/fd/") + e->d_name;
      if (e->d_name[0] != '.' && ::stat(fd.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
        open = true;
      }
    }
    if (fds != nullptr) {
      ::closedir(fds);
    }
    return open;
  }
  static int Rename(const char* from, const char* to) {
    if (always || OpenHere(from) || OpenHere(to)) {
      ++refused;
      errno = EBUSY;
      return -1;
    }
    if (beforeRename) {
      beforeRename(from, to);
    }
    return std::rename(from, to);
  }
  RefusingShare() {
    refused = 0;
    always = false;
    beforeRename = nullptr;
    SetRenameCallForTesting(&Rename);
  }
  ~RefusingShare() { SetRenameCallForTesting(nullptr); }
  RefusingShare(const RefusingShare&) = delete;
  RefusingShare& operator=(const RefusingShare&) = delete;

  static inline int refused = 0;
  static inline bool always = false;
  static inline std::function<void(const char*, const char*)> beforeRename;
};

TEST_F(CorrectionsTest, DeletionOnAShareThatRefusesRenamingAnOpenFileClosesItsOwnHandle) {
  const RefusingShare share;
  Write(ResultsPath(), {Stored(10), Stored(20), Stored(38)});
  const uint32_t ticks = fake_.clock.TickCount();
  ASSERT_TRUE(
      testing::Succeeded(DeleteResultRecord(Installation(), fake_.services, 2, {}, nullptr,
                                            DeletionLogLine(fake_.clock.Now(), 2, Stored(20)))));
  EXPECT_GT(RefusingShare::refused, 0) << "the one-step rename over the open file was refused";
  EXPECT_EQ(Seconds(), (std::vector<int>{10, 38}));
  EXPECT_NE(Cp932ToUtf8(FileBytes(LogPath())).find("　消去　記録 2　"), std::string::npos);
  for (const std::string& left :
       {CopyPath(), NewPath(), PendingPath(), ReplacingNameOf(ResultsPath())}) {
    EXPECT_FALSE(Exists(left)) << left;
  }
  EXPECT_EQ(fake_.clock.TickCount(), ticks) << "no waiting for another computer";

  // A run another program copy appends in the moment the handles are closed is noticed: the old
  // file goes back, the deletion starts over, and the run stays.
  bool appended = false;
  RefusingShare::beforeRename = [&](const char* from, const char*) {
    if (!appended && std::string(from) == ResultsPath()) {
      appended = true;
      FakeServices other;
      ASSERT_TRUE(AppendRunRecord(Installation(), other.services, 9, 1, 77));
    }
  };
  ASSERT_TRUE(
      testing::Succeeded(DeleteResultRecord(Installation(), fake_.services, 1, {}, nullptr,
                                            DeletionLogLine(fake_.clock.Now(), 1, Stored(10)))));
  EXPECT_TRUE(appended);
  EXPECT_EQ(Seconds(), (std::vector<int>{38, 77}));
  EXPECT_FALSE(Exists(ReplacingNameOf(ResultsPath())));
}

// A caller that makes each attempt itself (a window, whose waits decline) hears of every refused
// replacement as a conflict, is asked for a second's pause before the next, and with the same
// CorrectionAttempts gets the final word after as many refusals as a waiting deletion takes.
TEST_F(CorrectionsTest, RefusedReplacementsCountAcrossAttemptsACallerMakesItself) {
  const RefusingShare share;
  RefusingShare::always = true;
  Write(ResultsPath(), {Stored(10), Stored(20), Stored(38)});
  const std::string before = FileBytes(ResultsPath());
  DecliningWait declining;
  Services window{fake_.clock, fake_.random, fake_.sound, declining};
  CorrectionAttempts earlier;
  Result<void> deleted;
  int attempts = 0;
  do {
    ++attempts;
    declining.asked.clear();
    deleted = DeleteResultRecord(Installation(), window, 2, {}, nullptr,
                                 DeletionLogLine(fake_.clock.Now(), 2, Stored(20)), &earlier);
    if (FailedWith(deleted, FailureKind::kConflict)) {
      EXPECT_NE(std::find(declining.asked.begin(), declining.asked.end(), 1.0),
                declining.asked.end());
    }
  } while (FailedWith(deleted, FailureKind::kConflict) && attempts < 100);
  EXPECT_EQ(attempts, 10);
  ASSERT_TRUE(FailedWith(deleted, FailureKind::kFailed));
  EXPECT_NE(deleted.failure().message.find("置き換えられません"), std::string::npos);
  EXPECT_EQ(FileBytes(ResultsPath()), before);
}

TEST_F(CorrectionsTest, ARenameThatStaysRefusedNamesTheTrueCauseAndChangesNothing) {
  const RefusingShare share;
  RefusingShare::always = true;
  Write(ResultsPath(), {Stored(10), Stored(20), Stored(38)});
  WriteLog({"earlier"});
  const std::string before = FileBytes(ResultsPath()) + FileBytes(LogPath());
  const std::string error =
      testing::FailureText(DeleteResultRecord(Installation(), fake_.services, 2, {}, nullptr,
                                              DeletionLogLine(fake_.clock.Now(), 2, Stored(20))));
  ASSERT_FALSE(error.empty());
  EXPECT_NE(error.find("置き換えられません"), std::string::npos) << error;
  EXPECT_NE(error.find("開いているファイルの置き換えを許していません"), std::string::npos) << error;
  EXPECT_EQ(error.find("他のコンピュータで使用中"), std::string::npos) << error;
  EXPECT_NE(error.find("記録は消去前のままです"), std::string::npos) << error;
  EXPECT_EQ(FileBytes(ResultsPath()) + FileBytes(LogPath()), before);
  for (const std::string& left :
       {CopyPath(), NewPath(), PendingPath(), ReplacingNameOf(ResultsPath())}) {
    EXPECT_FALSE(Exists(left)) << left;
  }
}

#endif

// A results file left standing aside by a deletion killed half-way through the slow replacement
// is put back by the next start; meanwhile no program copy creates an empty file in its place.
TEST_F(CorrectionsTest, AResultsFileLeftStandingAsideIsPutBack) {
  Write(ReplacingNameOf(ResultsPath()), {Stored(10), Stored(20)});
  ResultsFile file;
  EXPECT_TRUE(FailedWith(file.Open(ResultsPath()), FailureKind::kConflict));
  EXPECT_FALSE(Exists(ResultsPath()));
  EXPECT_TRUE(Start().empty());
  EXPECT_EQ(Seconds(), (std::vector<int>{10, 20}));
  EXPECT_FALSE(Exists(ReplacingNameOf(ResultsPath())));
  ASSERT_TRUE(AppendRunRecord(Installation(), fake_.services, 3, 1, 30));
  EXPECT_EQ(Seconds(), (std::vector<int>{10, 20, 30}));
}

}  // namespace
}  // namespace numora
