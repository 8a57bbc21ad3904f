#pragma once

// The results file as the program uses it: a plain sequence of 44-byte records (result_record.h)
// in the program's data folder, shared by every program copy that uses the folder. Appends,
// in-place rewrites and deletions hold the file's exclusive lock (locked_file.h); readers take no
// lock and count only complete records (length ÷ 44), so a record that is still being written is
// never seen as a full one. Every operation tries again while another copy holds the file, all
// through RetryOnResultsFile.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/locked_file.h"
#include "core/platform/result.h"
#include "core/platform/retry.h"
#include "core/platform/services.h"
#include "core/records/result_record.h"
#include "core/records/sentinels.h"

namespace numora {

struct CorrectionAttempts;  // results_leftovers.h

// The newest records the scan reads (and so the most entries it can keep).
inline constexpr uint32_t kScanWindowRecords = 20000;

// dataFolder + "成績累積データ.dat", and the safety copy a deletion keeps beside it.
std::string ResultsFilePath(const InstallationSettings& installation);
std::string ResultsSafetyCopyPath(const InstallationSettings& installation);

// The results file opened for record access. Every reader and writer of the file goes through
// this class. The file is closed (and any lock released) when the object is destroyed.
class ResultsFile : public LockedFile {
 public:
  // Complete records: the length ÷ 44, rounded down.
  Result<uint32_t> RecordCount();
  // Opens the file for reading and returns its length in bytes, taken once at the opening.
  Result<int64_t> OpenForReadingMeasured(const std::string& utf8Path);
};

// Reads record n (1 ≤ n ≤ record count) without a lock.
Result<ResultRecord> ReadRecordAt(ResultsFile& file, uint32_t n);

// How each attempt of an operation opens the results file.
enum class ResultsAccess {
  // For reading and writing (created when missing), or for reading only where the folder allows
  // no more; no lock.
  Read,
  // For writing, under the lock, and still the file at the path: a deletion may have replaced
  // the file between the open and the lock, which counts as a conflict, so the next attempt works
  // on the file that is there now.
  Write,
};

// Where an attempt on the results file stopped. The numbers appear in the scan's diagnostic text.
enum class ResultsStep : int {
  kOpening = 3,    // opening (and locking) the file
  kMeasuring = 4,  // counting its complete records
  kWork = 5,       // the work of the operation
};

// What an operation on the results file ended with.
struct ResultsOutcome {
  // The failure's message is in the system's words, or in the work's own.
  Result<void> status = Failure{};
  ResultsStep failedStep = ResultsStep::kOpening;  // where the last attempt stopped
};

// The work of one attempt on the open file with its count of complete records. A kConflict
// failure asks for another attempt; the work may describe a failure in its own words.
using ResultsWork = std::function<Result<void>(ResultsFile& file, uint32_t records)>;

// A failure of an attempt that the system did not report (the file was replaced meanwhile, a
// leftover is still being settled, the work found nothing to do). A kConflict one says that the
// file is in use (kFileInUseText), which is what the user is told when the waiting runs out; the
// others carry the system's text for error number 0, which their callers replace with their own.
Failure AttemptFailure(FailureKind kind);
inline constexpr const char* kFileInUseText = "ファイルは他のプログラムが使用中です";
// A read that met the end of the file (another program copy deleted a record meanwhile) as a
// kConflict, so that the attempt is made again on the file as it is now; any other outcome as it
// is.
Result<void> RereadWhenShortened(Result<void> read);
// The failure as one that ends the operation: a kConflict becomes kFailed (a record written
// under the lock is never written twice; a read that failed half-way is not tried again).
Failure NotRetried(Failure failure);

// One operation on the results file at utf8Path: each attempt opens the file as access says,
// counts its records and runs work; attempts that meet a sharing conflict are repeated under the
// policy.
ResultsOutcome RetryOnResultsFile(const std::string& utf8Path, Services& services,
                                  const RetryPolicy& policy, ResultsAccess access,
                                  const ResultsWork& work);

// --- Operations of the program ------------------------------------------------------------------

// Opens the results file of the installation (creating it when missing).
Result<void> OpenResultsFile(const InstallationSettings& installation, ResultsFile& file);

// Writes one record at the end of the file under the lock: just after the last complete record,
// so a partial record left by an interrupted write is overwritten. runDate and runTime of the
// record are taken from services.clock once the lock is held. Sharing conflicts are retried
// (kWriterRetry). A failure with a Japanese text when the record could not be stored.
Result<void> AppendRecordToFile(const std::string& utf8Path, Services& services,
                                ResultRecord record);
// The same for several records, written one after the other with one write under one hold of
// the lock and synced once (the runs a school server stores together). Gives the number of the
// first record written.
Result<uint32_t> AppendRecordsToFile(const std::string& utf8Path, Services& services,
                                     std::vector<ResultRecord> records);

// The record of a run as it is appended: the given pupil, level and seconds and the
// installation's school code (the date and time are set when it is written).
ResultRecord RunRecordFor(const InstallationSettings& installation, int16_t pupil, int16_t level,
                          int32_t seconds);

// Appends a run: the given pupil, level and seconds (schoolCode from the installation). When it
// cannot be stored, the failure's message (UnstoredRunMessage) tells the run's pupil, level, time
// and moment so that a teacher can enter it again; it is shown under kUnstoredRunTitle.
Result<void> AppendRunRecord(const InstallationSettings& installation, Services& services,
                             int16_t pupil, int16_t level, int32_t seconds);
inline constexpr const char* kUnstoredRunTitle = "注意";

// The text of the message shown when a run could not be stored.
std::string UnstoredRunMessage(int pupil, int level, int32_t seconds, double moment,
                               const std::string& cause);

// What a read of the newest records of a results file found.
struct NewestRecords {
  Result<void> status = Failure{};
  uint32_t firstRecord = 1;  // record number (1-based) of the first record read
  uint32_t records = 0;      // complete records read into the buffer
  ResultsStep failedStep = ResultsStep::kOpening;  // where a failure happened
};
// Reads the raw bytes of the newest complete records, at most maxRecords of them, into buffer
// (records × 44 bytes, oldest first). A folder that only allows reading still lets the records be
// read; a file shortened while being read (another copy deleted a record) is read again, as is a
// sharing conflict, under the given retry policy.
NewestRecords ReadNewestRecords(const std::string& utf8Path, Services& services,
                                const RetryPolicy& policy, uint32_t maxRecords,
                                std::vector<unsigned char>& buffer);

// Reads every complete record of the results file (oldest first). Sharing conflicts are retried
// once a second; a failure with a Japanese text on any other failure.
Result<std::vector<ResultRecord>> ReadAllResultRecords(const InstallationSettings& installation,
                                                       Services& services);

// Reads record n (1-based); a failure with a Japanese text when it does not exist or cannot be
// read.
Result<ResultRecord> ReadResultRecord(const InstallationSettings& installation, Services& services,
                                      uint32_t n);

// The steps of a change in place, in order, for tests that stop or kill it between two steps. The
// steps of the pending correction and the log are taken only when the change is logged.
enum class ChangeStep {
  Locked = 1,              // the results file is open and locked
  PendingPartWritten = 2,  // half of the pending correction is written
  PendingWritten = 3,      // the pending correction is complete and on disk
  LogPartWritten = 4,      // half of the log line is written
  LogWritten = 5,          // the log line is complete and on disk
  Rewritten = 6,           // the record is written and on disk
  PendingRemoved = 7,      // the pending correction is removed; only the unlock is left
};
// Called after each step; returning false stops the change there as if the program had been
// killed. Tests only.
using ChangeStepHook = std::function<bool(ChangeStep)>;

// Writes record n (1-based, an existing record) in place under the lock; no other record is
// touched. A failure with a Japanese text when it could not be written (a kConflict when the file
// stayed in use by another program copy). When expected is given, record n must still hold exactly
// its 44 bytes once the lock is held (the record the user saw): when it does not, or when there is
// no record n any more, nothing is written and the failure is a kStale one. When logLine is not
// empty, the change and its line in the correction log are made together (correction_journal.h):
// the pending correction, the line, the record, and the pending correction removed. Leftovers of an
// interrupted correction are settled first; a safety copy or new file of an interrupted deletion
// refuses the change (CorrectionRefusedText).
// A kConflict failure is worth trying again, with the same earlier when given (see
// CorrectionAttempts).
Result<void> RewriteResultRecord(const InstallationSettings& installation, Services& services,
                                 uint32_t n, const ResultRecord& record,
                                 const ResultRecord* expected = nullptr,
                                 const std::string& logLine = {},
                                 const ChangeStepHook& afterStep = {},
                                 CorrectionAttempts* earlier = nullptr);

// Why record n was left alone: it is not there, or it is no longer the record the user saw.
std::string MissingRecordText(uint32_t n);
std::string ChangedRecordText(uint32_t n);

}  // namespace numora
