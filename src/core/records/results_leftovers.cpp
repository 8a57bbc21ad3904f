#include "core/records/results_leftovers.h"

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform/cp932.h"
#include "core/platform/file_replace.h"
#include "core/records/correction_journal.h"
#include "core/records/results_store.h"

namespace numora {

namespace {

using Records = std::vector<std::string_view>;

// Every byte of a file, read without a lock; empty when it cannot be read.
std::string WholeFile(const std::string& path) {
  LockedFile file;
  std::string bytes;
  if (!file.OpenForReading(path)) {
    return bytes;
  }
  if (const Result<int64_t> length = file.Length()) {
    bytes.resize(static_cast<size_t>(length.value()));
    if (!file.ReadAt(0, bytes.data(), bytes.size())) {
      bytes.clear();
    }
  }
  return bytes;
}

bool WholeOpenFile(LockedFile& file, std::string& bytes) {
  const Result<int64_t> length = file.Length();
  if (!length) {
    return false;
  }
  bytes.resize(static_cast<size_t>(length.value()));
  return file.ReadAt(0, bytes.data(), bytes.size()).ok();
}

// The complete records of a file's bytes; a partial record at the end is left out.
Records CompleteRecords(const std::string& bytes) {
  Records records;
  for (size_t at = 0; at + kResultRecordSize <= bytes.size(); at += kResultRecordSize) {
    records.emplace_back(bytes.data() + at, kResultRecordSize);
  }
  return records;
}

ResultRecord Decoded(std::string_view record) {
  return DecodeResultRecord(reinterpret_cast<const unsigned char*>(record.data()));
}

// Whether every record of part is in whole, in the same order.
bool IsContainedInOrder(const Records& part, const Records& whole) {
  size_t j = 0;
  for (const std::string_view r : part) {
    while (j < whole.size() && whole[j] != r) {
      ++j;
    }
    if (j == whole.size()) {
      return false;
    }
    ++j;
  }
  return true;
}

// The changes and deletions the correction log tells of, by the records as it writes them.
struct LoggedCorrections {
  std::multimap<std::string, std::string> changes;  // before → after
  std::multimap<std::string, int> deletions;        // the deleted record
};

LoggedCorrections ReadLoggedCorrections(const InstallationSettings& installation) {
  LoggedCorrections logged;
  const std::string text = Cp932ToUtf8(WholeFile(CorrectionLogPath(installation)));
  constexpr std::string_view kChange = "　変更　記録 ";
  constexpr std::string_view kDeletion = "　消去　記録 ";
  constexpr std::string_view kBefore = "　前 ";
  constexpr std::string_view kAfter = "　後 ";
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string_view line(text.data() + from, end - from);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (const size_t at = line.find(kChange); at != std::string_view::npos) {
      const size_t before = line.find(kBefore, at);
      const size_t after = line.rfind(kAfter);
      if (before != std::string_view::npos && after != std::string_view::npos && after > before) {
        const size_t b = before + kBefore.size();
        logged.changes.emplace(std::string(line.substr(b, after - b)),
                               std::string(line.substr(after + kAfter.size())));
      }
    } else if (const size_t del = line.find(kDeletion); del != std::string_view::npos) {
      const size_t summary = line.find("　", del + kDeletion.size());
      if (summary != std::string_view::npos) {
        logged.deletions.emplace(std::string(line.substr(summary + std::string_view("　").size())),
                                 0);
      }
    }
    from = end + 1;
  }
  return logged;
}

// How the results file stands to a safety copy.
struct CopyComparison {
  bool consistent = false;  // every record of the copy is in the file or explained by the log
  int changes = 0;          // logged changes of copied records
  int deletions = 0;        // deletions of copied records (logged or the one unlogged)
  size_t firstDeleted = 0;  // record number (1-based) of the first deleted record of the copy
};

// The copy's records are walked beside the file's: equal records match; a record the file has
// changed matches when the log tells of that change; a record the file lacks is a deletion when
// the log tells of it, and one deletion that the log does not tell of is the interrupted
// deletion itself. Records the file has after the copy's are later runs.
CopyComparison CompareWithCopy(const Records& copy, const Records& current,
                               LoggedCorrections logged) {
  CopyComparison c;
  bool unloggedDeletion = false;
  size_t j = 0;
  for (size_t i = 0; i < copy.size(); ++i) {
    if (j < current.size() && copy[i] == current[j]) {
      ++j;
      continue;
    }
    const std::string was = RecordSummary(Decoded(copy[i]));
    if (j < current.size()) {
      const std::string now = RecordSummary(Decoded(current[j]));
      auto [first, last] = logged.changes.equal_range(was);
      for (; first != last && first->second != now; ++first) {
      }
      if (first != last) {
        logged.changes.erase(first);
        ++c.changes;
        ++j;
        continue;
      }
    }
    const auto deleted = logged.deletions.find(was);
    if (deleted != logged.deletions.end() || !unloggedDeletion) {
      if (deleted != logged.deletions.end()) {
        logged.deletions.erase(deleted);
      } else {
        unloggedDeletion = true;
      }
      if (c.deletions++ == 0) {
        c.firstDeleted = i + 1;
      }
      continue;
    }
    return c;
  }
  c.consistent = true;
  return c;
}

// The copy's records that the file lacks and the log does not account for: how many, and the
// record number (1-based, in the copy) of the first.
std::pair<size_t, size_t> MissingRecords(const Records& copy, const Records& current,
                                         LoggedCorrections logged) {
  std::multimap<std::string_view, int> present;
  for (const std::string_view r : current) {
    present.emplace(r, 0);
  }
  size_t count = 0;
  size_t first = 0;
  for (size_t i = 0; i < copy.size(); ++i) {
    if (const auto at = present.find(copy[i]); at != present.end()) {
      present.erase(at);
      continue;
    }
    const std::string was = RecordSummary(Decoded(copy[i]));
    if (const auto d = logged.deletions.find(was); d != logged.deletions.end()) {
      logged.deletions.erase(d);
      continue;
    }
    if (const auto ch = logged.changes.find(was); ch != logged.changes.end()) {
      logged.changes.erase(ch);
      continue;
    }
    if (count++ == 0) {
      first = i + 1;
    }
  }
  return {count, first};
}

// Whether the results file's lock can be taken at this moment (it is released at once).
bool ResultsLockFreeNow(const InstallationSettings& installation) {
  const std::string path = ResultsFilePath(installation);
  if (!PathExists(path)) {
    return true;  // no file, no one at work on it (and none is created here)
  }
  ResultsFile file;
  return file.Open(path) && file.TryLock() && file.StillAtPath();
}

std::string Located(const std::string& path) {
  return "\n（場所: " + path + "）";
}

// A new file of a deletion that holds records the results file lacks: told, never removed.
std::string KeptNewFileText(const InstallationSettings& installation) {
  const std::string newPath = ResultsNewFilePath(installation);
  if (!PathExists(newPath) ||
      IsContainedInOrder(CompleteRecords(WholeFile(newPath)),
                         CompleteRecords(WholeFile(ResultsFilePath(installation))))) {
    return {};  // not needed: the next settling removes it
  }
  return "前回、成績の記録の消去が途中で止まり、「成績累積データnew.dat」が残っています。\n"
         "この中には 成績累積データ.dat にない記録があります。"
         "どちらのファイルも消さずに保管し、管理者に相談してください。"
         "このファイルがある間は、記録の変更も消去もできません。" +
         Located(newPath);
}

std::string SafetyCopyText(const InstallationSettings& installation, bool lockHeldHere) {
  const std::string copyPath = ResultsSafetyCopyPath(installation);
  if (!PathExists(copyPath)) {
    return {};
  }
  const std::string copyBytes = WholeFile(copyPath);
  const std::string currentBytes = WholeFile(ResultsFilePath(installation));
  const Records copy = CompleteRecords(copyBytes);
  const Records current = CompleteRecords(currentBytes);
  const LoggedCorrections logged = ReadLoggedCorrections(installation);
  const CopyComparison c = CompareWithCopy(copy, current, logged);
  const std::string head = "前回、成績の記録の消去が途中で止まりました。\n";
  if (!c.consistent) {
    const auto [missing, first] = MissingRecords(copy, current, logged);
    const std::string which = missing == 0
                                  ? std::string("記録の順序が違います")
                                  : "成績累積データ.dat にも修正記録にもない控えの記録が " +
                                        std::to_string(missing) + " 件あります。最初は控えの記録 " +
                                        std::to_string(first);
    return head +
           "消去前のすべての記録が「成績累積データtemp.dat」に残っていますが、"
           "成績累積データ.dat とは食い違いがあります（" +
           which +
           "）。\n"
           "どちらのファイルも消さずに保管し、管理者に相談してください。"
           "「成績累積データtemp.dat」を 成績累積データ.dat に上書きしないでください"
           "（その後の記録が失われます）。このファイルがある間は、記録の変更も消去もできません。" +
           Located(copyPath);
  }
  // Before any word that the copy may go: a correction still pending, or another program copy
  // holding the results file (it may be in the middle of its own deletion, whose copy this is),
  // means nothing is settled yet.
  if (PathExists(PendingCorrectionPath(installation)) ||
      (!lockHeldHere && !ResultsLockFreeNow(installation))) {
    return head +
           "まだ片付いていない修正があるか、ほかのプログラムが成績ファイルを使っているため、"
           "確かめられません。「成績累積データtemp.dat」は消さないでください。ほかのパソコンの"
           "プログラムを閉じてから、もう一度 numora-data check を実行するか、プログラムを起動し"
           "直してください。このファイルがある間は、記録の変更も消去もできません。" +
           Located(copyPath);
  }
  std::string what;
  if (c.deletions == 0 && c.changes == 0) {
    what =
        "消去は行われていません。成績累積データ.dat には消去前のすべての記録（と、その後の記録）"
        "が残っています。";
  } else if (c.deletions == 1 && c.changes == 0) {
    what = "記録 " + std::to_string(c.firstDeleted) +
           " の消去は終わっています。成績累積データ.dat には、そのほかのすべての記録（と、"
           "その後の記録）が残っています。";
  } else {
    what = "消去前の記録は、修正記録にある変更 " + std::to_string(c.changes) + " 件と消去 " +
           std::to_string(c.deletions) +
           " 件のほかは、すべて 成績累積データ.dat に残っています（その後の記録も残っています）。";
  }
  return head + what +
         "\n「成績累積データtemp.dat」は消去前の控えで、もう必要ありません。"
         "中身を確かめてから削除するか、別の名前に変えて保管してください"
         "（成績累積データ.dat に上書きすると、その後の記録が失われます）。"
         "このファイルがある間は、記録の変更も消去もできません。" +
         Located(copyPath);
}

// Whether the correction of a pending file reached the results file. A change is decided by its
// record; a deletion by the safety copy written before it. Undecidable counts as reached, so that
// the log keeps the trace.
bool PendingReached(const InstallationSettings& installation, const PendingCorrection& pending,
                    const std::string& currentBytes) {
  const Records current = CompleteRecords(currentBytes);
  const size_t n = pending.record;
  if (pending.kind == CorrectionKind::Change) {
    if (n < 1 || n > current.size()) {
      return true;
    }
    unsigned char before[kResultRecordSize];
    EncodeResultRecord(pending.before, before);
    return current[n - 1] != std::string_view(reinterpret_cast<const char*>(before), sizeof before);
  }
  const std::string copyBytes = WholeFile(ResultsSafetyCopyPath(installation));
  const Records copy = CompleteRecords(copyBytes);
  if (copy.empty()) {
    // Without the copy, the record at n tells: still the deleted record means the deletion did
    // not happen (the copy is kept until this is settled, so only a hand removed it).
    unsigned char deleted[kResultRecordSize];
    EncodeResultRecord(pending.before, deleted);
    return !(n >= 1 && n <= current.size() &&
             current[n - 1] ==
                 std::string_view(reinterpret_cast<const char*>(deleted), sizeof deleted));
  }
  if (n < 1 || n > copy.size()) {
    return true;
  }
  bool unchanged = current.size() >= copy.size();
  for (size_t i = 0; unchanged && i < copy.size(); ++i) {
    unchanged = copy[i] == current[i];
  }
  bool deleted = current.size() + 1 >= copy.size();
  for (size_t i = 0; deleted && i + 1 < copy.size(); ++i) {
    deleted = copy[i < n - 1 ? i : i + 1] == current[i];
  }
  // Both hold only when the records from n on are all alike: a shorter file tells.
  return deleted && (!unchanged || current.size() < copy.size());
}

std::string CorrectionName(const PendingCorrection& pending) {
  return "記録 " + std::to_string(pending.record) +
         (pending.kind == CorrectionKind::Change ? " の変更" : " の消去");
}

std::string SettlePending(const InstallationSettings& installation,
                          const std::string& currentBytes) {
  const std::string pendingPath = PendingCorrectionPath(installation);
  PendingCorrection pending;
  switch (ReadPendingCorrection(pendingPath, pending)) {
    case PendingState::None:
      return {};
    case PendingState::Incomplete:
      // Cut short while it was being written: the correction itself never began.
      RemoveFile(pendingPath);
      return "途中で止まった修正の控え「成績修正記録temp.txt」を片付けました"
             "（修正は始まっていませんでした）。";
    case PendingState::Complete:
      break;
  }
  const std::string logPath = CorrectionLogPath(installation);
  if (PendingReached(installation, pending, currentBytes)) {
    const Result<void> completed = CompleteLogLine(logPath, pending.line, pending.logLength);
    if (!completed) {
      // Kept, so that the trace is not lost; corrections wait until the log can be written.
      return CorrectionName(pending) + "が途中で止まりましたが、修正記録に書き加えられません。" +
             completed.failure().message;
    }
    RemoveFile(pendingPath);
    return CorrectionName(pending) +
           "は途中で止まりましたが、成績のファイルには書き込まれていました。修正記録にその行が"
           "あることを確かめました。";
  }
  WithdrawLogLine(logPath, pending.line, pending.logLength);
  RemoveFile(pendingPath);
  return CorrectionName(pending) +
         "は途中で止まり、成績のファイルは変わっていません。修正記録にもその行はありません。";
}

std::string Joined(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) {
    return a + b;
  }
  return a + "\n" + b;
}

}  // namespace

std::string ResultsNewFilePath(const InstallationSettings& installation) {
  return installation.dataFolder + "成績累積データnew.dat";
}

std::string DetectInterruptedDelete(const InstallationSettings& installation, bool lockHeldHere) {
  return Joined(SafetyCopyText(installation, lockHeldHere), KeptNewFileText(installation));
}

std::string CorrectionRefusedText(const InstallationSettings& installation, bool lockHeldHere) {
  return "成績の記録の消去が途中で止まった時のファイルが残っているため、記録の変更も消去も"
         "できません。\n\n" +
         DetectInterruptedDelete(installation, lockHeldHere);
}

bool CorrectionLeftoversLie(const InstallationSettings& installation) {
  return PathExists(PendingCorrectionPath(installation)) ||
         PathExists(ResultsSafetyCopyPath(installation)) ||
         PathExists(ResultsNewFilePath(installation));
}

std::string SettleLeftoversUnderLock(const InstallationSettings& installation, LockedFile& file) {
  std::string currentBytes;
  if (!WholeOpenFile(file, currentBytes)) {
    return {};
  }
  std::string notes = SettlePending(installation, currentBytes);
  const std::string newPath = ResultsNewFilePath(installation);
  if (PathExists(newPath) &&
      IsContainedInOrder(CompleteRecords(WholeFile(newPath)), CompleteRecords(currentBytes)) &&
      RemoveFile(newPath)) {
    notes = Joined(notes,
                   "消去の途中で止まったファイル「成績累積データnew.dat」は、その記録がすべて "
                   "成績累積データ.dat にあるため削除しました。");
  }
  return notes;
}

bool RestoreStrandedResultsFile(const std::string& path) {
  const std::string aside = ReplacingNameOf(path);
  if (!PathExists(aside) || PathExists(path)) {
    return false;
  }
  {
    // A deletion that is alive holds the file standing aside locked while it puts the new one in
    // place.
    LockedFile held;
    if (!held.Open(aside) || !held.TryLock()) {
      return false;
    }
  }
  return !PathExists(path) && RenameFile(aside, path).ok();
}

std::string SettleInterruptedCorrections(const InstallationSettings& installation) {
  const std::string path = ResultsFilePath(installation);
  std::string notes;
  if (RestoreStrandedResultsFile(path)) {
    notes = "消去の途中で別の名前になっていた 成績累積データ.dat を元に戻しました。";
  }
  if (!PathExists(PendingCorrectionPath(installation)) &&
      !PathExists(ResultsNewFilePath(installation))) {
    return notes;
  }
  if (!PathExists(path)) {
    return notes;
  }
  ResultsFile file;
  if (!file.Open(path) || !file.TryLock() || !file.StillAtPath()) {
    return notes;  // another program copy is at work: it settles, or the next start does
  }
  return Joined(notes, SettleLeftoversUnderLock(installation, file));
}

Result<void> ClearWayForCorrection(const InstallationSettings& installation, Services& services,
                                   LockedFile& file, LeftoverWait& wait) {
  if (!CorrectionLeftoversLie(installation)) {
    return {};
  }
  // Another copy of the program may be finishing its own correction: give it a few seconds before
  // treating what lies there as left over.
  const uint32_t now = services.clock.TickCount();
  if (!wait.seen) {
    wait.seen = true;
    wait.firstSeenMs = now;
  }
  if (now - wait.firstSeenMs < kLeftoverPatienceMs) {
    return AttemptFailure(FailureKind::kConflict);
  }
  const std::string notes = SettleLeftoversUnderLock(installation, file);
  if (PathExists(PendingCorrectionPath(installation))) {
    return Failure{
        FailureKind::kRefused,
        "前回の修正が途中で止まったままで、片付けられません。何も書き換えていません。\n" + notes +
            Located(PendingCorrectionPath(installation))};
  }
  if (PathExists(ResultsSafetyCopyPath(installation)) ||
      PathExists(ResultsNewFilePath(installation))) {
    return Failure{FailureKind::kRefused, CorrectionRefusedText(installation, true)};
  }
  return {};
}

}  // namespace numora
