#include "core/records/results_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/system_error.h"
#include "core/records/correction_journal.h"
#include "core/records/results_leftovers.h"
#include "core/records/sentinels.h"

namespace numora {

namespace {

// Why the results file could not be written, in plain words, and what to do about it.
std::string WriteFailureText(const Failure& failure, const std::string& path) {
  // A conflict gets the in-use text and advice to wait; any other kind points at write permission
  // and free disk space.
  if (failure.kind == FailureKind::kConflict) {
    return "成績ファイル「成績累積データ.dat」が他のコンピュータで使用中のままです（" +
           failure.message + "）。しばらく待ってからやり直してください。\n" + ShownPath(path);
  }
  return "成績ファイル「成績累積データ.dat」に書き込めません（" + failure.message +
         "）。フォルダの書き込み権限とディスクの空きを確かめてください。\n" + ShownPath(path);
}

std::string ReadFailureText(const std::string& failure, const std::string& path) {
  return "成績ファイル「成績累積データ.dat」を読めません（" + failure +
         "）。ファイルとフォルダの読み取り権限を確かめてください。\n" + ShownPath(path);
}

std::string FormatSecondsForMessage(int32_t seconds) {
  // Runs at or above kTimeOutSeconds are shown as the timeout word rather than a number of
  // seconds.
  if (seconds >= kTimeOutSeconds) {
    return "時間切れ";
  }
  return std::to_string(seconds) + "秒";
}

// A write under the lock that met a conflict is not tried again: a record is never written
// twice.
Result<void> NoSecondWrite(const Result<void>& written) {
  // A kConflict becomes kFailed through NotRetried, so RetryOnConflict stops instead of writing
  // again; success passes through unchanged.
  if (!written) {
    return NotRetried(written.failure());
  }
  return written;
}

// Read access tries the full open first and falls back to a read-only open; Write access opens,
// locks, then checks that the locked file is still the one at the path.
Result<void> OpenForAccess(const std::string& utf8Path, ResultsAccess access, ResultsFile& file) {
  Result<void> s = file.Open(utf8Path);
  if (access == ResultsAccess::Read) {
    if (s) {
      return s;
    }
    // A folder that only allows reading still lets the results be shown. When that fails too,
    // the open's kind (worth retrying or not) goes with the reason the reading open gives.
    Result<void> reading = file.OpenForReading(utf8Path);
    if (reading) {
      return reading;
    }
    // The first open's kind is kept, so a conflict there still gets another attempt, while the
    // message comes from the read-only open.
    return Failure{s.failure().kind, reading.failure().message, reading.failure().systemError};
  }
  if (s) {
    s = file.TryLock();
  }
  // Checked only after the lock is held, since a replacement before the lock would otherwise go
  // unseen.
  if (s && !file.StillAtPath()) {
    // Replaced by a deletion between the open and the lock: the next attempt opens the new file.
    s = AttemptFailure(FailureKind::kConflict);
  }
  return s;
}

}  // namespace

std::string ResultsFilePath(const InstallationSettings& installation) {
  return installation.dataFolder + "成績累積データ.dat";
}

std::string ResultsSafetyCopyPath(const InstallationSettings& installation) {
  return installation.dataFolder + "成績累積データtemp.dat";
}

// Integer division drops a trailing partial record: 100 bytes of 44-byte records count as 2, and
// the 12 extra bytes are ignored.
Result<uint32_t> ResultsFile::RecordCount() {
  const Result<int64_t> bytes = Length();
  if (!bytes) {
    return bytes.failure();
  }
  const int64_t records = bytes.value() / static_cast<int64_t>(kResultRecordSize);
  // Clamped to UINT32_MAX so that a huge file cannot wrap the count round to a small number.
  return static_cast<uint32_t>(std::min<int64_t>(records, UINT32_MAX));
}

// A failed open returns its failure before Length is ever called.
Result<int64_t> ResultsFile::OpenForReadingMeasured(const std::string& utf8Path) {
  if (Result<void> opened = OpenForReading(utf8Path); !opened) {
    return opened.failure();
  }
  return Length();
}

Result<ResultRecord> ReadRecordAt(ResultsFile& file, uint32_t n) {
  unsigned char bytes[kResultRecordSize];
  // The bytes are decoded only after a full read succeeds.
  const Result<void> read = file.ReadAt(ResultRecordOffset(n), bytes, kResultRecordSize);
  if (!read) {
    return read.failure();
  }
  return DecodeResultRecord(bytes);
}

Failure AttemptFailure(FailureKind kind) {
  // The conflict text is what the user sees if the retry policy runs out of waiting.
  if (kind == FailureKind::kConflict) {
    // Another program copy is replacing the file or settling what an interrupted change left:
    // to the user that is a file in use, which waiting and trying again mends.
    return Failure{kind, kFileInUseText, 0};
  }
  return Failure{kind, SystemErrorText(0), 0};
}

Result<void> RereadWhenShortened(Result<void> read) {
  // Only a read that met the end of the file is changed; every other failure keeps its kind.
  if (FailedWithError(read, kErrorShortFile)) {
    Failure again = read.failure();
    again.kind = FailureKind::kConflict;
    return again;
  }
  return read;
}

Failure NotRetried(Failure failure) {
  if (failure.kind == FailureKind::kConflict) {
    failure.kind = FailureKind::kFailed;
  }
  return failure;
}

// Each attempt builds a fresh ResultsFile inside the lambda, so the file is closed and any lock
// released before the next attempt.
ResultsOutcome RetryOnResultsFile(const std::string& utf8Path, Services& services,
                                  const RetryPolicy& policy, ResultsAccess access,
                                  const ResultsWork& work) {
  ResultsOutcome outcome;
  outcome.status = RetryOnConflict(services, policy, [&]() -> Result<void> {
    ResultsFile file;
    // failedStep is set before each step, so after the last attempt it names the step where that
    // attempt stopped.
    outcome.failedStep = ResultsStep::kOpening;
    Result<void> opened = OpenForAccess(utf8Path, access, file);
    if (!opened) {
      return opened;
    }
    outcome.failedStep = ResultsStep::kMeasuring;
    const Result<uint32_t> records = file.RecordCount();
    if (!records) {
      return records.failure();
    }
    outcome.failedStep = ResultsStep::kWork;
    // The work gets the count measured in this attempt, not in an earlier one.
    return work(file, records.value());
  });
  return outcome;
}

Result<void> OpenResultsFile(const InstallationSettings& installation, ResultsFile& file) {
  return file.Open(ResultsFilePath(installation));
}

Result<void> AppendRecordToFile(const std::string& utf8Path, Services& services,
                                ResultRecord record) {
  // A single record is sent as a one-element batch, and the first record number returned is
  // dropped.
  const Result<uint32_t> appended = AppendRecordsToFile(utf8Path, services, {record});
  if (!appended.ok()) {
    return appended.failure();
  }
  return {};
}

Result<uint32_t> AppendRecordsToFile(const std::string& utf8Path, Services& services,
                                     std::vector<ResultRecord> records) {
  // Overwritten by each attempt, so it holds the position of the attempt that succeeded.
  uint32_t first = 0;
  const ResultsOutcome done = RetryOnResultsFile(
      utf8Path, services, kWriterRetry, ResultsAccess::Write,
      [&](ResultsFile& file, uint32_t count) {
        // The clock is read inside the attempt, once the lock is held, and every record in the
        // batch gets this same date and time.
        const double now = services.clock.Now();
        std::vector<unsigned char> bytes(records.size() * kResultRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i) {
          // The time of day is stored in whole seconds, as the clock shows it.
          records[i].runDate = std::floor(now);
          records[i].runTime = WholeSecondTimeOfDay(now);
          EncodeResultRecord(records[i], bytes.data() + i * kResultRecordSize);
        }
        // Writing just after the last complete record overwrites any partial tail: with a count of
        // 10, the batch starts at record 11.
        first = count + 1;
        Result<void> s = file.WriteAt(ResultRecordOffset(first), bytes.data(), bytes.size());
        if (s) {
          s = file.Sync();
        }
        // A failed write or sync ends the operation even on a conflict, so the records are never
        // appended twice.
        return NoSecondWrite(s);
      });
  if (done.status) {
    return first;
  }
  const Failure& failed = done.status.failure();
  // The kind is kept so that a caller can tell a conflict from other failures.
  return Failure{failed.kind, WriteFailureText(failed, utf8Path), failed.systemError};
}

std::string UnstoredRunMessage(int pupil, int level, int32_t seconds, double moment,
                               const std::string& cause) {
  // The cause comes first, then the pupil, level, time and moment, so the run can be entered again
  // by hand.
  return "成績を記録できませんでした。\n" + cause + "\n\n番号 " + std::to_string(pupil) + "　ﾚﾍﾞﾙ" +
         std::to_string(level) + "　" + FormatSecondsForMessage(seconds) + "　（" +
         FormatShortDate(moment) + " " + FormatTimeOfDay(moment) +
         "）\n\nこの成績を先生に伝えてください。";
}

ResultRecord RunRecordFor(const InstallationSettings& installation, int16_t pupil, int16_t level,
                          int32_t seconds) {
  ResultRecord record;
  record.pupilNumber = pupil;
  record.level = level;
  record.seconds = seconds;
  record.schoolCode = MakeTextField(installation.schoolCode);
  return record;
}

Result<void> AppendRunRecord(const InstallationSettings& installation, Services& services,
                             int16_t pupil, int16_t level, int32_t seconds) {
  const ResultRecord record = RunRecordFor(installation, pupil, level, seconds);
  // A kConflict from the append stays a kConflict; every other kind becomes kFailed.
  const Result<void> stored = AppendRecordToFile(ResultsFilePath(installation), services, record);
  if (stored) {
    return {};
  }
  // Still a kConflict when another program copy held the file: worth trying again later.
  return Failure{
      stored.failure().kind == FailureKind::kConflict ? FailureKind::kConflict
                                                      : FailureKind::kFailed,
      UnstoredRunMessage(pupil, level, seconds, services.clock.Now(), stored.failure().message),
      stored.failure().systemError};
}

NewestRecords ReadNewestRecords(const std::string& utf8Path, Services& services,
                                const RetryPolicy& policy, uint32_t maxRecords,
                                std::vector<unsigned char>& buffer) {
  NewestRecords read;
  const ResultsOutcome done =
      RetryOnResultsFile(utf8Path, services, policy, ResultsAccess::Read,
                         [&](ResultsFile& file, uint32_t count) -> Result<void> {
                           // With 25000 records and maxRecords 20000, records is 20000 and
                           // firstRecord is 25000 - 20000 + 1 = 5001; an empty file gives 0
                           // records, firstRecord 1 and an empty buffer.
                           read.records = std::min(count, maxRecords);
                           read.firstRecord = count - read.records + 1;
                           buffer.resize(static_cast<size_t>(read.records) * kResultRecordSize);
                           // Shortened while being read (another copy deleted a record): read it
                           // again.
                           return RereadWhenShortened(file.ReadAt(
                               ResultRecordOffset(read.firstRecord), buffer.data(), buffer.size()));
                         });
  // Both are copied from the last attempt, so a caller can name the step in its message.
  read.status = done.status;
  read.failedStep = done.failedStep;
  return read;
}

Result<std::vector<ResultRecord>> ReadAllResultRecords(const InstallationSettings& installation,
                                                       Services& services) {
  std::vector<unsigned char> bytes;
  // The largest uint32_t as maxRecords makes the window cover the whole file.
  const NewestRecords read =
      ReadNewestRecords(ResultsFilePath(installation), services, kReaderRetry,
                        std::numeric_limits<uint32_t>::max(), bytes);
  if (!read.status) {
    const Failure& failed = read.status.failure();
    return Failure{failed.kind, ReadFailureText(failed.message, ResultsFilePath(installation)),
                   failed.systemError};
  }
  std::vector<ResultRecord> records;
  records.reserve(read.records);
  // Each record is decoded from its own 44-byte slice of the buffer, oldest first.
  for (size_t i = 0; i < read.records; ++i) {
    records.push_back(DecodeResultRecord(bytes.data() + i * kResultRecordSize));
  }
  return records;
}

Result<ResultRecord> ReadResultRecord(const InstallationSettings& installation, Services& services,
                                      uint32_t n) {
  bool missing = false;
  ResultRecord record;
  const ResultsOutcome done =
      RetryOnResultsFile(ResultsFilePath(installation), services, kReaderRetry, ResultsAccess::Read,
                         [&](ResultsFile& file, uint32_t count) -> Result<void> {
                           // A number outside 1..count is measured under this attempt's count; the
                           // kFailed ends retrying at once, and the flag later swaps in
                           // MissingRecordText.
                           if (n < 1 || n > count) {
                             missing = true;
                             return AttemptFailure(FailureKind::kFailed);
                           }
                           const Result<ResultRecord> read = ReadRecordAt(file, n);
                           if (!read) {
                             return read.failure();
                           }
                           record = read.value();
                           return {};
                         });
  if (done.status) {
    return record;
  }
  // The missing flag is read only on failure, ahead of the generic read-failure text.
  if (missing) {
    return Failure{FailureKind::kFailed, MissingRecordText(n)};
  }
  const Failure& failed = done.status.failure();
  return Failure{failed.kind, ReadFailureText(failed.message, ResultsFilePath(installation)),
                 failed.systemError};
}

Result<void> RewriteResultRecord(const InstallationSettings& installation, Services& services,
                                 uint32_t n, const ResultRecord& record,
                                 const ResultRecord* expected, const std::string& logLine,
                                 const ChangeStepHook& afterStep, CorrectionAttempts* earlier) {
  const std::string pendingPath = PendingCorrectionPath(installation);
  const std::string logPath = CorrectionLogPath(installation);
  const bool logged = !logLine.empty();
  auto proceed = [&](ChangeStep step) { return !afterStep || afterStep(step); };
  bool missing = false;
  bool changed = false;
  bool stopped = false;
  bool logFailed = false;
  CorrectionAttempts own;
  // When the caller passes earlier, the leftover-settling state carries over between the caller's
  // own retries instead of starting afresh.
  CorrectionAttempts& attempts = earlier != nullptr ? *earlier : own;
  const ResultsOutcome done = RetryOnResultsFile(
      ResultsFilePath(installation), services, kWriterRetry, ResultsAccess::Write,
      [&](ResultsFile& file, uint32_t count) -> Result<void> {
        // Sets the given flag and returns kFailed, which ends retrying; the flag picks the final
        // message after the loop.
        auto fail = [](bool& why) {
          why = true;
          return AttemptFailure(FailureKind::kFailed);
        };
        // Leftovers still being settled by another copy ask for another attempt (kConflict);
        // leftovers that cannot be settled refuse the change (kRefused).
        Result<void> way = ClearWayForCorrection(installation, services, file, attempts.leftovers);
        if (!way) {
          return way;
        }
        // The test hook may stop here, after the lock is held and before anything is read or
        // written.
        if (!proceed(ChangeStep::Locked)) {
          return fail(stopped);
        }
        // The range is checked against the count taken under the lock, so a record deleted
        // meanwhile is found missing.
        if (n < 1 || n > count) {
          return fail(missing);
        }
        unsigned char current[kResultRecordSize];
        Result<void> s = file.ReadAt(ResultRecordOffset(n), current, kResultRecordSize);
        if (!s) {
          // A failed read under the lock is not tried again, even on a conflict.
          return NoSecondWrite(s);
        }
        // The 44 bytes now in the file must match the record the caller saw; any difference leaves
        // the file untouched.
        if (expected != nullptr && !HoldsRecord(current, *expected)) {
          return fail(changed);
        }

        // The change written down, and its line in the log, before the record changes.
        PendingCorrection pending;
        // The order is: pending correction, folder sync, log line, record, then the pending
        // correction removed.
        if (logged) {
          pending.kind = CorrectionKind::Change;
          pending.record = n;
          pending.before = DecodeResultRecord(current);
          pending.after = record;
          pending.line = logLine;
          const Result<int64_t> logLength = CorrectionLogLength(logPath);
          if (!logLength) {
            logFailed = true;
            return logLength.failure();
          }
          // The log's length before the append is stored in the pending correction and also handed
          // to AppendLogLine.
          pending.logLength = logLength.value();
          const Result<WriteEnd> written = WritePendingCorrection(
              pendingPath, pending, [&]() { return proceed(ChangeStep::PendingPartWritten); });
          if (!written) {
            logFailed = true;
            return written.failure();
          }
          if (written.value() == WriteEnd::kStopped) {
            return fail(stopped);
          }
          // The folder is synced after the pending correction is written and before the log line
          // is appended.
          SyncFolder(installation.dataFolder);
          if (!proceed(ChangeStep::PendingWritten)) {
            return fail(stopped);
          }
          const Result<WriteEnd> appended =
              AppendLogLine(logPath, logLine, pending.logLength,
                            [&]() { return proceed(ChangeStep::LogPartWritten); });
          if (!appended) {
            logFailed = true;
            // The record has not been touched yet, so the pending correction is removed when the
            // log line could not be appended.
            RemoveFile(pendingPath);
            return appended.failure();
          }
          if (appended.value() == WriteEnd::kStopped || !proceed(ChangeStep::LogWritten)) {
            return fail(stopped);
          }
        }

        unsigned char bytes[kResultRecordSize];
        EncodeResultRecord(record, bytes);
        s = file.WriteAt(ResultRecordOffset(n), bytes, kResultRecordSize);
        if (s) {
          s = file.Sync();
        }
        if (!s) {
          // The record is as it was, or as written: the pending correction decides which, now.
          if (logged) {
            SettleLeftoversUnderLock(installation, file);
          }
          return NoSecondWrite(s);
        }
        if (!proceed(ChangeStep::Rewritten)) {
          return fail(stopped);
        }
        if (logged) {
          // The removal's result is not checked; the change is already on disk by this point.
          RemoveFile(pendingPath);
          if (!proceed(ChangeStep::PendingRemoved)) {
            return fail(stopped);
          }
        }
        return {};
      });
  if (done.status) {
    return {};
  }
  const Failure& failed = done.status.failure();
  // Checks run in a fixed order: a stop first, then a refusal, a changed record, a missing record,
  // a log failure, and last a plain write failure.
  if (stopped) {
    return Failure{FailureKind::kFailed, "変更を途中で止めました"};
  }
  if (failed.kind == FailureKind::kRefused) {
    return failed;
  }
  if (changed) {
    return Failure{FailureKind::kStale, ChangedRecordText(n)};
  }
  if (missing) {
    // A record that vanished after the user saw it counts as stale; without expected it is a plain
    // failure.
    return Failure{expected != nullptr ? FailureKind::kStale : FailureKind::kFailed,
                   MissingRecordText(n)};
  }
  if (logFailed) {
    // The log's own failure message is appended to a sentence saying changes are logged first.
    return Failure{
        FailureKind::kFailed,
        "記録を変更できませんでした。変更は修正記録に書いてから行いますが、" + failed.message,
        failed.systemError};
  }
  return Failure{
      failed.kind == FailureKind::kConflict ? FailureKind::kConflict : FailureKind::kFailed,
      WriteFailureText(failed, ResultsFilePath(installation)), failed.systemError};
}

std::string MissingRecordText(uint32_t n) {
  return "記録 " + std::to_string(n) + " はありません";
}

std::string ChangedRecordText(uint32_t n) {
  // The text tells the user that another computer changed or deleted the record and that nothing
  // was rewritten.
  return "記録 " + std::to_string(n) +
         " は、表示した時の内容と違っています（ほかのコンピュータで記録が変更または消去されまし"
         "た）。何も書き換えていません";
}

}  // namespace numora
