#pragma once

// The correction log ("成績修正記録.txt": one line for every change and deletion of a stored run)
// and how a correction and its line are made together.
//
// A correction changes two files, the results file and the log, and no system changes two files
// in one step. So that a program copy killed at any moment leaves either neither change or both,
// a correction goes, while it holds the results file's lock:
//   1. the pending correction is written and flushed to the disk beside the log
//      ("成績修正記録temp.txt": the log line, the record before and after, the log's length);
//   2. the line is appended to the log and flushed;
//   3. the results file is changed and flushed;
//   4. the pending file is removed.
// Whoever later holds the lock and finds a pending file knows that its correction was cut short
// and settles it (SettlePendingCorrection in results_delete.h): a correction that reached the
// results file keeps its line (completed when it was cut short), one that did not loses the line
// again. Lines in the log always have the one format below; a half line is never left behind.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/installation/installation_settings.h"
#include "core/platform/file_replace.h"
#include "core/platform/result.h"
#include "core/records/result_record.h"

namespace numora {

inline constexpr const char* kCorrectionLogFileName = "成績修正記録.txt";
inline constexpr const char* kPendingCorrectionFileName = "成績修正記録temp.txt";

// dataFolder + "成績修正記録.txt", and dataFolder + "成績修正記録temp.txt".
std::string CorrectionLogPath(const InstallationSettings& installation);
std::string PendingCorrectionPath(const InstallationSettings& installation);

// A record as the log writes it: "2026/12/09 10:11:12 ﾚﾍﾞﾙ2 番号 3 46秒 学校 12345".
std::string RecordSummary(const ResultRecord& record);

// The log names a record by its content (the record summary) as well as by its number, which a
// later deletion changes. Since the names of the pupils were added, they stand in brackets after
// the number, without ideographic spaces, so that the summaries stay where every program copy
// reads them: after the first ideographic space that follows the number (a deletion), between
// "　前 " and the last "　後 " and after that (a change).
//
// "<moment>　変更　記録 12（吉田 太郎）　前 <record before>　後 <record after>"; the bracket names
// both pupils ("（吉田 太郎→山田 花子）") when the change gives the run another pupil, and is left
// out when no name is known.
std::string ChangeLogLine(double moment, uint32_t n, const ResultRecord& before,
                          const ResultRecord& after, std::string_view beforeName = {},
                          std::string_view afterName = {});
// "<moment>　消去　記録 12（吉田 太郎）　<the deleted record>"
std::string DeletionLogLine(double moment, uint32_t n, const ResultRecord& deleted,
                            std::string_view name = {});
// A pupil's roster name as a log line carries it: trimmed, inner ideographic spaces as blanks.
std::string LoggedPupilName(std::string_view rosterName);

enum class CorrectionKind { Change, Deletion };

// A correction written down before it is made.
struct PendingCorrection {
  CorrectionKind kind = CorrectionKind::Change;
  uint32_t record = 0;    // record number (1-based)
  ResultRecord before;    // the record as the results file held it
  ResultRecord after;     // a change: the record as it is written; a deletion: unused
  std::string line;       // the log line, UTF-8, without its line end
  int64_t logLength = 0;  // the log's length in bytes before the line was appended
};

// Called half-way through writing a file; returning false stops there as if the program had been
// killed (tests only).
using HalfWayHook = std::function<bool()>;

// Writes the pending correction as a new file and flushes it (WriteEnd::kStopped when atHalf
// stopped it). The failure's message is a Japanese text naming the file.
Result<WriteEnd> WritePendingCorrection(const std::string& path, const PendingCorrection& pending,
                                        const HalfWayHook& atHalf);

enum class PendingState {
  None,        // no pending file
  Incomplete,  // a pending file whose writing was cut short: its correction never began
  Complete,    // pending holds what the file says
};
PendingState ReadPendingCorrection(const std::string& path, PendingCorrection& pending);

// The log's length in bytes (0 when there is no log yet). A failure with a Japanese text when the
// log cannot be written (a folder in its place, no permission).
Result<int64_t> CorrectionLogLength(const std::string& logPath);

// Appends the line (UTF-8) to the log as CP932 with CR LF at the given length and flushes it
// (WriteEnd::kStopped when atHalf stopped it half-way). The failure's message is a Japanese text
// naming the file.
Result<WriteEnd> AppendLogLine(const std::string& logPath, const std::string& line, int64_t at,
                               const HalfWayHook& atHalf);

// What follows the log's first `at` bytes, compared with the line as AppendLogLine writes it.
enum class LogTail {
  Nothing,  // the log ends at `at`
  Part,     // a beginning of the line follows, and nothing else
  Line,     // exactly the line follows
  Other,    // something else (another program copy wrote meanwhile), or the log is shorter
};
LogTail ReadLogTail(const std::string& logPath, const std::string& line, int64_t at);

// Makes the log hold the pending line after its first `at` bytes: the rest of a line that was cut
// short is appended, a missing line appended at the end. A failure with a Japanese text.
Result<void> CompleteLogLine(const std::string& logPath, const std::string& line, int64_t at);
// Takes the line (or the part of it) that follows the first `at` bytes out of the log again;
// anything else there is left alone. False when the log could not be shortened.
bool WithdrawLogLine(const std::string& logPath, const std::string& line, int64_t at);

}  // namespace numora
