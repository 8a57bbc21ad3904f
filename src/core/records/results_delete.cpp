#include "core/records/results_delete.h"

#include "core/platform/file_replace.h"
#include "core/platform/system_error.h"
#include "core/records/correction_journal.h"
#include "core/records/results_store.h"

namespace numora {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool WholeOpenFile(LockedFile& file, std::string& bytes) {
  int64_t length = 0;
  if (file.Length(length) != FileStatus::Ok) {
    return false;
  }
  bytes.resize(static_cast<size_t>(length));
  return file.ReadAt(0, bytes.data(), bytes.size()) == FileStatus::Ok;
}

// How often a deletion whose new file is ready tries to put it in place while the system refuses
// because the results file is open, a second apart.
constexpr int kReplaceAttempts = 10;

enum class AsideResult { Replaced, Busy, Failed };

// The replacement where the share refuses to rename over an open file: with every handle of this
// program closed (the caller's lock is gone with them), the old file steps aside under
// ReplacingNameOf(path), which other copies see as "busy" while the name is empty. It is locked
// again and must still hold exactly the bytes the new file was made from: a run another copy
// appended between the close and the step aside sends the old file back and the deletion starts
// over. Then the new file takes the name and the old one is removed.
AsideResult ReplaceStandingAside(const std::string& path, const std::string& newPath,
                                 const std::string& snapshot, int& error) {
  const std::string aside = ReplacingNameOf(path);
  bool busy = false;
  if (!RenameFile(path, aside, error, busy)) {
    return busy ? AsideResult::Busy : AsideResult::Failed;
  }
  auto putBack = [&](bool madeByOpen) {
    int e = 0;
    bool b = false;
    if (!PathExists(path)) {
      RenameFile(aside, path, e, b);
    } else if (madeByOpen) {
      RemoveFile(aside);  // an empty file the open below made after another copy put it back
    }
  };
  {
    LockedFile held;
    std::string bytes;
    int64_t length = -1;
    if (held.Open(aside) != FileStatus::Ok || held.Length(length) != FileStatus::Ok ||
        held.TryLock() != FileStatus::Ok || !WholeOpenFile(held, bytes) || bytes != snapshot) {
      held.Close();
      putBack(length == 0);
      return AsideResult::Busy;
    }
    if (!RenameFile(newPath, path, error, busy)) {
      held.Close();
      putBack(false);
      return busy ? AsideResult::Busy : AsideResult::Failed;
    }
  }
  RemoveFile(aside);
  return AsideResult::Replaced;
}

}  // namespace

bool DeleteResultRecord(const InstallationSettings& installation, Services& services, uint32_t n,
                        std::string& error, const DeleteStepHook& afterStep,
                        const ResultRecord* expected, bool* stale, const std::string& logLine) {
  const std::string path = ResultsFilePath(installation);
  const std::string copyPath = ResultsSafetyCopyPath(installation);
  const std::string newPath = ResultsNewFilePath(installation);
  const std::string pendingPath = PendingCorrectionPath(installation);
  const std::string logPath = CorrectionLogPath(installation);
  const std::string folder = FolderOf(path);
  const bool logged = !logLine.empty();
  auto proceed = [&](DeleteStep step) { return !afterStep || afterStep(step); };

  enum class Outcome { Done, Stopped, Missing, Changed, Refused, LogFailed, NotReplaced, Error };
  Outcome outcome = Outcome::Error;
  LeftoverWait leftovers;
  std::string refusal;
  int replaceRefusals = 0;
  bool replaceBusy = false;

  const ResultsOutcome done = RetryOnResultsFile(
      path, services, kWriterRetry, ResultsAccess::Write,
      [&](ResultsFile& file, uint32_t /*records*/, std::string& failure) {
        outcome = Outcome::Error;
        switch (ClearWayForCorrection(installation, services, file, leftovers, refusal)) {
          case CorrectionWay::Clear:
            break;
          case CorrectionWay::Wait:
            return FileStatus::Conflict;
          case CorrectionWay::Refused:
            outcome = Outcome::Refused;
            return FileStatus::Failed;
        }
        if (!proceed(DeleteStep::Locked)) {
          outcome = Outcome::Stopped;
          return FileStatus::Failed;
        }

        // Every byte of the file, a partial record at its end included.
        std::string bytes;
        if (!WholeOpenFile(file, bytes)) {
          return FileStatus::Failed;
        }
        const uint64_t count = bytes.size() / kResultRecordSize;
        if (n < 1 || n > count) {
          outcome = Outcome::Missing;
          return FileStatus::Failed;
        }
        const auto* records = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto before = static_cast<size_t>(ResultRecordOffset(n));
        if (expected != nullptr && !HoldsRecord(records + before, *expected)) {
          outcome = Outcome::Changed;
          return FileStatus::Failed;
        }

        // Whatever fails from here on takes back what this attempt wrote; the results file was
        // not touched.
        PendingCorrection pending;
        bool pendingBegun = false;
        bool logBegun = false;
        auto takeBack = [&]() {
          if (logBegun) {
            WithdrawLogLine(logPath, logLine, pending.logLength);
          }
          if (pendingBegun) {
            RemoveFile(pendingPath);
          }
          RemoveFile(newPath);
          RemoveFile(copyPath);
          SyncFolder(folder);
        };
        bool stopped = false;
        auto stop = [&]() {
          outcome = stopped ? Outcome::Stopped : outcome;
          return FileStatus::Failed;
        };

        // The safety copy: every byte of the file as it is.
        if (!WriteNewFile(
                copyPath, bytes, true, [&]() { return proceed(DeleteStep::CopyPartWritten); },
                failure, stopped)) {
          return stop();
        }
        SyncFolder(folder);
        if (!proceed(DeleteStep::CopyWritten)) {
          outcome = Outcome::Stopped;
          return FileStatus::Failed;
        }

        // The deletion written down before it is made.
        if (logged) {
          pending.kind = CorrectionKind::Deletion;
          pending.record = n;
          pending.before = DecodeResultRecord(records + before);
          pending.line = logLine;
          if (!CorrectionLogLength(logPath, pending.logLength, failure)) {
            outcome = Outcome::LogFailed;
            takeBack();
            return FileStatus::Failed;
          }
          pendingBegun = true;
          if (!WritePendingCorrection(
                  pendingPath, pending, [&]() { return proceed(DeleteStep::PendingPartWritten); },
                  failure, stopped)) {
            if (!stopped) {
              outcome = Outcome::LogFailed;
              takeBack();
            }
            return stop();
          }
          SyncFolder(folder);
          if (!proceed(DeleteStep::PendingWritten)) {
            outcome = Outcome::Stopped;
            return FileStatus::Failed;
          }
        }

        // The new file: every complete record but record n.
        std::string kept;
        kept.reserve(static_cast<size_t>(count - 1) * kResultRecordSize);
        kept.append(bytes, 0, before);
        kept.append(bytes, before + kResultRecordSize,
                    static_cast<size_t>(count - n) * kResultRecordSize);
        if (!WriteNewFile(
                newPath, kept, true, [&]() { return proceed(DeleteStep::NewPartWritten); }, failure,
                stopped)) {
          if (!stopped) {
            takeBack();
          }
          return stop();
        }
        if (!proceed(DeleteStep::NewWritten)) {
          outcome = Outcome::Stopped;
          return FileStatus::Failed;
        }

        // The log line, before the results file changes.
        if (logged) {
          logBegun = true;
          if (!AppendLogLine(
                  logPath, logLine, pending.logLength,
                  [&]() { return proceed(DeleteStep::LogPartWritten); }, failure, stopped)) {
            if (!stopped) {
              outcome = Outcome::LogFailed;
              takeBack();
            }
            return stop();
          }
          if (!proceed(DeleteStep::LogWritten)) {
            outcome = Outcome::Stopped;
            return FileStatus::Failed;
          }
        }

        // One step from the old file to the new one, although it is open here and maybe
        // elsewhere. The new file is locked first, so the lock stays on whatever file the name
        // gives until the deletion is over.
        ResultsFile fresh;
        if (fresh.Open(newPath) == FileStatus::Ok) {
          fresh.TryLock();
        }
        int replaceError = 0;
        bool busy = false;
        bool replaced = ReplaceOpenFile(newPath, path, replaceError, busy);
        if (!replaced && busy) {
          // Refused while the file is open, perhaps only because this program holds it.
          fresh.Close();
          file.Close();
          const AsideResult aside = ReplaceStandingAside(path, newPath, bytes, replaceError);
          replaced = aside == AsideResult::Replaced;
          busy = aside == AsideResult::Busy;
          if (replaced && fresh.Open(path) == FileStatus::Ok) {
            fresh.TryLock();  // when another copy has it already, it waits out the leftovers
          }
        }
        if (!replaced) {
          failure = SystemErrorText(replaceError);
          takeBack();
          outcome = Outcome::NotReplaced;
          replaceBusy = busy;
          // Busy: the results file is untouched; all over again after a second, a few times.
          if (busy && ++replaceRefusals < kReplaceAttempts) {
            services.host.WaitResponsive(1.0);
            return FileStatus::Conflict;
          }
          return FileStatus::Failed;
        }
        SyncFolder(folder);
        if (!proceed(DeleteStep::Replaced)) {
          outcome = Outcome::Stopped;
          return FileStatus::Failed;
        }

        if (logged) {
          RemoveFile(pendingPath);
          SyncFolder(folder);
          if (!proceed(DeleteStep::PendingRemoved)) {
            outcome = Outcome::Stopped;
            return FileStatus::Failed;
          }
        }

        // The safety copy is no longer needed.
        RemoveFile(copyPath);
        SyncFolder(folder);
        if (!proceed(DeleteStep::CopyRemoved)) {
          outcome = Outcome::Stopped;
          return FileStatus::Failed;
        }
        outcome = Outcome::Done;
        return FileStatus::Ok;
      });

  if (done.status == FileStatus::Ok) {
    return true;
  }
  if (done.failedStep != ResultsStep::kWork) {
    outcome = Outcome::Error;  // the last attempt could not even open or lock the file
  }
  if (stale != nullptr) {
    *stale = outcome == Outcome::Changed || (outcome == Outcome::Missing && expected != nullptr);
  }
  switch (outcome) {
    case Outcome::Stopped:
      error = "消去を途中で止めました";
      break;
    case Outcome::Missing:
      error = MissingRecordText(n);
      break;
    case Outcome::Changed:
      error = ChangedRecordText(n);
      break;
    case Outcome::Refused:
      error = refusal;
      break;
    case Outcome::LogFailed:
      error = "記録を消去できませんでした。消去は修正記録に書いてから行いますが、" +
              done.errorText + "\n記録は消去前のままです";
      break;
    case Outcome::NotReplaced:
      error =
          "記録を消去できませんでした。成績累積データ.dat を、記録を消去した新しいファイルと"
          "置き換えられません（" +
          done.errorText + "）。" +
          (replaceBusy
               ? "ほかのプログラムやコンピュータがこのファイルを開いたままか、保存先（ネット"
                 "ワークの共有フォルダなど）が開いているファイルの置き換えを許していません。"
               : "フォルダの書き込み権限を確かめてください。") +
          "記録は消去前のままです";
      break;
    default:
      error = done.status == FileStatus::Conflict
                  ? "成績ファイルが他のコンピュータで使用中のため、消去できませんでした（" +
                        done.errorText + "）。しばらく待ってからやり直してください"
                  : "記録を消去できませんでした（" + done.errorText + "）。記録は消去前のままです";
      break;
  }
  return false;
}

}  // namespace numora
