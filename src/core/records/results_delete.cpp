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

// Every byte of the open file, a partial record at its end included.
Result<std::string> WholeOpenFile(LockedFile& file) {
  const Result<int64_t> length = file.Length();
  if (!length) {
    return length.failure();
  }
  std::string bytes(static_cast<size_t>(length.value()), '\0');
  const Result<void> read = file.ReadAt(0, bytes.data(), bytes.size());
  if (!read) {
    return read.failure();
  }
  return bytes;
}

// How often a deletion whose new file is ready tries to put it in place while the system refuses
// because the results file is open, a second apart.
constexpr int kReplaceAttempts = 10;

// The replacement where the share refuses to rename over an open file: with every handle of this
// program closed (the caller's lock is gone with them), the old file steps aside under
// ReplacingNameOf(path), which other copies see as "busy" while the name is empty. It is locked
// again and must still hold exactly the bytes the new file was made from: a run another copy
// appended between the close and the step aside sends the old file back and the deletion starts
// over (a kConflict). Then the new file takes the name and the old one is removed.
Result<void> ReplaceStandingAside(const std::string& path, const std::string& newPath,
                                  const std::string& snapshot) {
  const std::string aside = ReplacingNameOf(path);
  Result<void> renamed = RenameFile(path, aside);
  if (!renamed) {
    return renamed;
  }
  auto putBack = [&](bool madeByOpen) {
    if (!PathExists(path)) {
      (void)RenameFile(aside, path);
    } else if (madeByOpen) {
      RemoveFile(aside);  // an empty file the open below made after another copy put it back
    }
  };
  {
    LockedFile held;
    const Result<void> opened = held.Open(aside);
    const Result<int64_t> length = opened ? held.Length() : Result<int64_t>(opened.failure());
    const bool same = length && held.TryLock() && [&] {
      const Result<std::string> bytes = WholeOpenFile(held);
      return bytes && bytes.value() == snapshot;
    }();
    if (!same) {
      held.Close();
      putBack(length && length.value() == 0);
      return AttemptFailure(FailureKind::kConflict);
    }
    renamed = RenameFile(newPath, path);
    if (!renamed) {
      held.Close();
      putBack(false);
      return renamed;
    }
  }
  RemoveFile(aside);
  return {};
}

}  // namespace

Result<void> DeleteResultRecord(const InstallationSettings& installation, Services& services,
                                uint32_t n, const DeleteStepHook& afterStep,
                                const ResultRecord* expected, const std::string& logLine,
                                CorrectionAttempts* earlier) {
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
  CorrectionAttempts own;
  CorrectionAttempts& attempts = earlier != nullptr ? *earlier : own;
  bool replaceBusy = false;

  const ResultsOutcome done = RetryOnResultsFile(
      path, services, kWriterRetry, ResultsAccess::Write,
      [&](ResultsFile& file, uint32_t /*records*/) -> Result<void> {
        outcome = Outcome::Error;
        auto fail = [&](Outcome why) {
          outcome = why;
          return AttemptFailure(FailureKind::kFailed);
        };
        // Leftovers still being settled by another copy ask for another attempt (kConflict);
        // leftovers that cannot be settled refuse the deletion (kRefused).
        Result<void> way = ClearWayForCorrection(installation, services, file, attempts.leftovers);
        if (FailedWith(way, FailureKind::kRefused)) {
          outcome = Outcome::Refused;
        }
        if (!way) {
          return way;
        }
        if (!proceed(DeleteStep::Locked)) {
          return fail(Outcome::Stopped);
        }

        // Every byte of the file, a partial record at its end included.
        const Result<std::string> whole = WholeOpenFile(file);
        if (!whole) {
          return NotRetried(whole.failure());
        }
        const std::string& bytes = whole.value();
        const uint64_t count = bytes.size() / kResultRecordSize;
        if (n < 1 || n > count) {
          return fail(Outcome::Missing);
        }
        const auto* records = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto before = static_cast<size_t>(ResultRecordOffset(n));
        if (expected != nullptr && !HoldsRecord(records + before, *expected)) {
          return fail(Outcome::Changed);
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

        // The safety copy: every byte of the file as it is.
        const Result<WriteEnd> copied = WriteNewFile(
            copyPath, bytes, true, [&]() { return proceed(DeleteStep::CopyPartWritten); });
        if (!copied) {
          return copied.failure();
        }
        if (copied.value() == WriteEnd::kStopped) {
          return fail(Outcome::Stopped);
        }
        SyncFolder(folder);
        if (!proceed(DeleteStep::CopyWritten)) {
          return fail(Outcome::Stopped);
        }

        // The deletion written down before it is made.
        if (logged) {
          pending.kind = CorrectionKind::Deletion;
          pending.record = n;
          pending.before = DecodeResultRecord(records + before);
          pending.line = logLine;
          const Result<int64_t> logLength = CorrectionLogLength(logPath);
          if (!logLength) {
            outcome = Outcome::LogFailed;
            takeBack();
            return logLength.failure();
          }
          pending.logLength = logLength.value();
          pendingBegun = true;
          const Result<WriteEnd> written = WritePendingCorrection(
              pendingPath, pending, [&]() { return proceed(DeleteStep::PendingPartWritten); });
          if (!written) {
            outcome = Outcome::LogFailed;
            takeBack();
            return written.failure();
          }
          if (written.value() == WriteEnd::kStopped) {
            return fail(Outcome::Stopped);
          }
          SyncFolder(folder);
          if (!proceed(DeleteStep::PendingWritten)) {
            return fail(Outcome::Stopped);
          }
        }

        // The new file: every complete record but record n.
        std::string kept;
        kept.reserve(static_cast<size_t>(count - 1) * kResultRecordSize);
        kept.append(bytes, 0, before);
        kept.append(bytes, before + kResultRecordSize,
                    static_cast<size_t>(count - n) * kResultRecordSize);
        const Result<WriteEnd> made = WriteNewFile(
            newPath, kept, true, [&]() { return proceed(DeleteStep::NewPartWritten); });
        if (!made) {
          takeBack();
          return made.failure();
        }
        if (made.value() == WriteEnd::kStopped || !proceed(DeleteStep::NewWritten)) {
          return fail(Outcome::Stopped);
        }

        // The log line, before the results file changes.
        if (logged) {
          logBegun = true;
          const Result<WriteEnd> appended =
              AppendLogLine(logPath, logLine, pending.logLength,
                            [&]() { return proceed(DeleteStep::LogPartWritten); });
          if (!appended) {
            outcome = Outcome::LogFailed;
            takeBack();
            return appended.failure();
          }
          if (appended.value() == WriteEnd::kStopped || !proceed(DeleteStep::LogWritten)) {
            return fail(Outcome::Stopped);
          }
        }

        // One step from the old file to the new one, although it is open here and maybe
        // elsewhere. The new file is locked first, so the lock stays on whatever file the name
        // gives until the deletion is over.
        ResultsFile fresh;
        if (fresh.Open(newPath)) {
          (void)fresh.TryLock();
        }
        Result<void> replaced = ReplaceOpenFile(newPath, path);
        if (FailedWith(replaced, FailureKind::kConflict)) {
          // Refused while the file is open, perhaps only because this program holds it.
          fresh.Close();
          file.Close();
          replaced = ReplaceStandingAside(path, newPath, bytes);
          if (replaced && fresh.Open(path)) {
            (void)fresh.TryLock();  // when another copy has it already, it waits out the leftovers
          }
        }
        if (!replaced) {
          takeBack();
          outcome = Outcome::NotReplaced;
          replaceBusy = replaced.failure().kind == FailureKind::kConflict;
          // Busy: the results file is untouched; all over again after a second, a few times.
          // Where the services do not wait, the conflict goes back to the caller, who tries
          // again later.
          if (replaceBusy && ++attempts.replaceRefusals < kReplaceAttempts) {
            services.retryWait.Wait(1.0);
            return replaced;
          }
          return NotRetried(replaced.failure());
        }
        SyncFolder(folder);
        if (!proceed(DeleteStep::Replaced)) {
          return fail(Outcome::Stopped);
        }

        if (logged) {
          RemoveFile(pendingPath);
          SyncFolder(folder);
          if (!proceed(DeleteStep::PendingRemoved)) {
            return fail(Outcome::Stopped);
          }
        }

        // The safety copy is no longer needed.
        RemoveFile(copyPath);
        SyncFolder(folder);
        if (!proceed(DeleteStep::CopyRemoved)) {
          return fail(Outcome::Stopped);
        }
        outcome = Outcome::Done;
        return {};
      });

  if (done.status) {
    return {};
  }
  if (done.failedStep != ResultsStep::kWork) {
    outcome = Outcome::Error;  // the last attempt could not even open or lock the file
  }
  const Failure& failed = done.status.failure();
  switch (outcome) {
    case Outcome::Stopped:
      return Failure{FailureKind::kFailed, "消去を途中で止めました"};
    case Outcome::Missing:
      return Failure{expected != nullptr ? FailureKind::kStale : FailureKind::kFailed,
                     MissingRecordText(n)};
    case Outcome::Changed:
      return Failure{FailureKind::kStale, ChangedRecordText(n)};
    case Outcome::Refused:
      return failed;
    case Outcome::LogFailed:
      return Failure{FailureKind::kFailed,
                     "記録を消去できませんでした。消去は修正記録に書いてから行いますが、" +
                         failed.message + "\n記録は消去前のままです",
                     failed.systemError};
    case Outcome::NotReplaced:
      // Still a conflict while the refusals may be waited out: the caller may try again.
      return Failure{
          failed.kind == FailureKind::kConflict ? FailureKind::kConflict : FailureKind::kFailed,
          "記録を消去できませんでした。成績累積データ.dat を、記録を消去した新しいファイルと"
          "置き換えられません（" +
              failed.message + "）。" +
              (replaceBusy
                   ? "ほかのプログラムやコンピュータがこのファイルを開いたままか、保存先（ネット"
                     "ワークの共有フォルダなど）が開いているファイルの置き換えを許していません。"
                   : "フォルダの書き込み権限を確かめてください。") +
              "記録は消去前のままです",
          failed.systemError};
    default:
      if (failed.kind == FailureKind::kConflict) {
        return Failure{FailureKind::kConflict,
                       "成績ファイルが他のコンピュータで使用中のため、消去できませんでした（" +
                           failed.message + "）。しばらく待ってからやり直してください",
                       failed.systemError};
      }
      return Failure{FailureKind::kFailed,
                     "記録を消去できませんでした（" + failed.message + "）。記録は消去前のままです",
                     failed.systemError};
  }
}

}  // namespace numora
