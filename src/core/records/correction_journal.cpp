/*
 * Builds the correction log's lines and the pending-correction file, and does the log writes that
 * a two-file correction needs. The pending file is CP932 text of labelled CR LF lines closed by an
 * end mark, with each record stored as lowercase hex of its encoded bytes, and it is read back by
 * looking up each label. A log line is appended at a recorded byte length in two halves, flushed,
 * and truncated back if a write fails. ReadLogTail compares what follows that length with the
 * line's exact bytes, and CompleteLogLine and WithdrawLogLine use that to finish or undo a line
 * that was cut short.
 */
#include "core/records/correction_journal.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/locked_file.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

// Only finite values inside this range are formatted; any other value, NaN and infinity included,
// gets a placeholder in RecordSummary instead.
bool IsShowableDate(double date) {
  return std::isfinite(date) && date >= -657434.0 && date < 2958466.0;
}

std::string Moment(double moment) {
  return FormatShortDate(moment) + " " + FormatTimeOfDay(moment);
}

// The line as the log stores it.
std::string LogBytes(const std::string& line) {
  // Every writer and every comparer of log content goes through this one conversion, so
  // ReadLogTail's byte comparison matches exactly what AppendLogLine wrote.
  return Utf8ToCp932(line) + "\r\n";
}

// Two digits per encoded byte, high nibble first: a byte 0x3A becomes "3a", so the text is 2 *
// kResultRecordSize characters long.
std::string Hex(const ResultRecord& record) {
  unsigned char bytes[kResultRecordSize];
  EncodeResultRecord(record, bytes);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Text of any other length is refused. Each pair is parsed on its own and strtol must use both
// characters, so "3g" stops at "g" and fails.
bool FromHex(const std::string& hex, ResultRecord& record) {
  if (hex.size() != 2 * kResultRecordSize) {
    return false;
  }
  unsigned char bytes[kResultRecordSize];
  for (size_t i = 0; i < kResultRecordSize; ++i) {
    const std::string pair = hex.substr(2 * i, 2);
    char* end = nullptr;
    const long value = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) {
      return false;
    }
    bytes[i] = static_cast<unsigned char>(value);
  }
  // The record is replaced only after every pair has parsed, so a failed parse leaves it as it
  // was.
  record = DecodeResultRecord(bytes);
  return true;
}

// The labels of the pending file's lines.
constexpr const char* kHeading =
    "成績の修正の途中です。このファイルは、次に成績のファイルを使う時に片付けられます。";
constexpr const char* kKindLabel = "種類=";
constexpr const char* kRecordLabel = "記録=";
constexpr const char* kBeforeLabel = "前=";
constexpr const char* kAfterLabel = "後=";
constexpr const char* kLengthLabel = "修正記録の長さ=";
constexpr const char* kLineLabel = "行=";
constexpr const char* kEndMark = "終";
constexpr const char* kChangeWord = "変更";
constexpr const char* kDeletionWord = "消去";

Failure LogWriteError(const std::string& logPath, const Failure& cause) {
  // Keeps the cause's system error so that callers can still tell what went wrong, while the
  // message names the log file.
  return Failure{FailureKind::kFailed,
                 "修正記録のファイル " + Quoted(logPath) + " に書き込めません（" + cause.message +
                     "）。フォルダーに書き込めるか確かめてください。",
                 cause.systemError};
}

// The log's bytes from `at` on; false when it cannot be read.
bool LogBytesFrom(const std::string& logPath, int64_t at, int64_t& length, std::string& tail) {
  LockedFile file;
  const Result<void> opened = file.OpenForReading(logPath);
  if (!opened) {
    length = 0;
    tail.clear();
    // A log that does not exist yet reads as empty and still succeeds; any other open failure
    // gives false.
    return IsMissingFileError(opened.failure().systemError);
  }
  const Result<int64_t> bytes = file.Length();
  if (!bytes) {
    return false;
  }
  length = bytes.value();
  tail.clear();
  // When the log is not longer than at, the tail stays empty. ReadLogTail tells an exact end from
  // a shorter log by comparing length with at.
  if (length > at) {
    tail.resize(static_cast<size_t>(length - at));
    return file.ReadAt(at, tail.data(), tail.size()).ok();
  }
  return true;
}

}  // namespace

std::string CorrectionLogPath(const InstallationSettings& installation) {
  return installation.dataFolder + kCorrectionLogFileName;
}

std::string PendingCorrectionPath(const InstallationSettings& installation) {
  return installation.dataFolder + kPendingCorrectionFileName;
}

std::string RecordSummary(const ResultRecord& r) {
  std::string text = IsShowableDate(r.runDate) ? FormatShortDate(r.runDate) : "不正な日付";
  text += " ";
  text += IsShowableDate(r.runTime) ? FormatTimeOfDay(r.runTime) : "--:--:--";
  const std::string code = TextFieldToUtf8(r.schoolCode);
  text += " ﾚﾍﾞﾙ" + std::to_string(r.level) + " 番号 " + std::to_string(r.pupilNumber) + " " +
          std::to_string(r.seconds) + "秒 学校 " + (code.empty() ? std::string("なし") : code);
  return text;
}

std::string LoggedPupilName(std::string_view rosterName) {
  std::string name = TrimWideBlanks(rosterName);
  for (size_t at = name.find(kWideSpace); at != std::string::npos; at = name.find(kWideSpace, at)) {
    name.replace(at, kWideSpace.size(), " ");
  }
  // Brackets of the name itself would end the log's bracket early for a reader.
  for (const std::string_view bracket : {"（", "）"}) {
    // The search goes on from the replaced position; the ASCII bracket is shorter and is no
    // full-width bracket, so it is never matched again.
    for (size_t at = name.find(bracket); at != std::string::npos; at = name.find(bracket, at)) {
      name.replace(at, bracket.size(), bracket == "（" ? "(" : ")");
    }
  }
  return name;
}

std::string ChangeLogLine(double moment, uint32_t n, const ResultRecord& before,
                          const ResultRecord& after, std::string_view beforeName,
                          std::string_view afterName) {
  std::string names = LoggedPupilName(beforeName);
  // A second name is added only when the run moves to another pupil. The arrow appears if either
  // name is known, so "→山田 花子" is possible when the first name is empty.
  if (after.pupilNumber != before.pupilNumber) {
    const std::string other = LoggedPupilName(afterName);
    if (!names.empty() || !other.empty()) {
      names += "→" + other;
    }
  }
  return Moment(moment) + "　変更　記録 " + std::to_string(n) +
         (names.empty() ? std::string() : "（" + names + "）") + "　前 " + RecordSummary(before) +
         "　後 " + RecordSummary(after);
}

std::string DeletionLogLine(double moment, uint32_t n, const ResultRecord& deleted,
                            std::string_view name) {
  const std::string logged = LoggedPupilName(name);
  return Moment(moment) + "　消去　記録 " + std::to_string(n) +
         (logged.empty() ? std::string() : "（" + logged + "）") + "　" + RecordSummary(deleted);
}

Result<WriteEnd> WritePendingCorrection(const std::string& path, const PendingCorrection& pending,
                                        const HalfWayHook& atHalf) {
  const bool change = pending.kind == CorrectionKind::Change;
  std::string text = std::string(kHeading) + "\r\n";
  // The after record is written only for a change; a deletion's file has no line with that label.
  text += std::string(kKindLabel) + (change ? kChangeWord : kDeletionWord) + "\r\n";
  text += std::string(kRecordLabel) + std::to_string(pending.record) + "\r\n";
  text += std::string(kBeforeLabel) + Hex(pending.before) + "\r\n";
  if (change) {
    text += std::string(kAfterLabel) + Hex(pending.after) + "\r\n";
  }
  text += std::string(kLengthLabel) + std::to_string(pending.logLength) + "\r\n";
  text += std::string(kLineLabel) + pending.line + "\r\n";
  text += std::string(kEndMark) + "\r\n";
  // A file left by an earlier correction was settled before this one began: replace it.
  return WriteNewFile(path, Utf8ToCp932(text), false, atHalf);
}

PendingState ReadPendingCorrection(const std::string& path, PendingCorrection& pending) {
  // A file that exists but cannot be read counts as Incomplete, not None.
  if (!PathExists(path)) {
    return PendingState::None;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    return PendingState::Incomplete;
  }
  const std::string text = Cp932ToUtf8(bytes);
  std::vector<std::string> lines;
  size_t from = 0;
  // Only text that ends in CR LF becomes a line, so a file cut before the end mark's CR LF fails
  // the end mark check below.
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(text.substr(from, at - from));
  }
  if (lines.empty() || lines.back() != kEndMark) {
    return PendingState::Incomplete;
  }
  // The first line that begins with the label wins.
  auto value = [&](const std::string& label, std::string& out) {
    for (const std::string& l : lines) {
      if (l.compare(0, label.size(), label) == 0) {
        out = l.substr(label.size());
        return true;
      }
    }
    return false;
  };
  std::string kind;
  std::string record;
  std::string before;
  std::string after;
  std::string length;
  if (!value(kKindLabel, kind) || !value(kRecordLabel, record) || !value(kBeforeLabel, before) ||
      !value(kLengthLabel, length) || !value(kLineLabel, pending.line) ||
      !FromHex(before, pending.before)) {
    return PendingState::Incomplete;
  }
  // Any kind text other than the change word is read as a deletion.
  pending.kind = kind == kChangeWord ? CorrectionKind::Change : CorrectionKind::Deletion;
  if (pending.kind == CorrectionKind::Change &&
      (!value(kAfterLabel, after) || !FromHex(after, pending.after))) {
    return PendingState::Incomplete;
  }
  // These numbers are converted without a check; text that is not a number gives 0.
  pending.record = static_cast<uint32_t>(std::strtoul(record.c_str(), nullptr, 10));
  pending.logLength = std::strtoll(length.c_str(), nullptr, 10);
  return PendingState::Complete;
}

Result<int64_t> CorrectionLogLength(const std::string& logPath) {
  LockedFile file;
  // Opened as the appends open it, so a log that cannot be written fails here, before a correction
  // begins.
  const Result<void> opened = file.Open(logPath);
  if (!opened) {
    return LogWriteError(logPath, opened.failure());
  }
  Result<int64_t> length = file.Length();
  if (!length) {
    return LogWriteError(logPath, length.failure());
  }
  return length;
}

Result<WriteEnd> AppendLogLine(const std::string& logPath, const std::string& line, int64_t at,
                               const HalfWayHook& atHalf) {
  const std::string bytes = LogBytes(line);
  LockedFile file;
  Result<void> s = file.Open(logPath);
  // For a 100-byte line at 500, bytes 500–549 and then 550–599 are written. Stopping between them
  // leaves exactly the Part tail that settling must handle, and the stop returns without
  // truncating.
  const size_t half = bytes.size() / 2;
  if (s) {
    s = file.WriteAt(at, bytes.data(), half);
  }
  if (s && atHalf && !atHalf()) {
    return WriteEnd::kStopped;
  }
  if (s) {
    s = file.WriteAt(at + static_cast<int64_t>(half), bytes.data() + half, bytes.size() - half);
  }
  if (s) {
    s = file.Sync();
  }
  if (!s) {
    if (file.IsOpen()) {
      (void)file.Truncate(at);  // no half line stays behind
    }
    return LogWriteError(logPath, s.failure());
  }
  return WriteEnd::kComplete;
}

LogTail ReadLogTail(const std::string& logPath, const std::string& line, int64_t at) {
  int64_t length = 0;
  std::string tail;
  if (!LogBytesFrom(logPath, at, length, tail) || length < at) {
    return LogTail::Other;
  }
  const std::string bytes = LogBytes(line);
  if (tail.empty()) {
    return LogTail::Nothing;
  }
  if (tail == bytes) {
    return LogTail::Line;
  }
  // For a 60-byte line, its first 30 bytes alone give Part, all 60 give Line, and anything longer
  // or different gives Other.
  if (tail.size() < bytes.size() && bytes.compare(0, tail.size(), tail) == 0) {
    return LogTail::Part;
  }
  return LogTail::Other;
}

Result<void> CompleteLogLine(const std::string& logPath, const std::string& line, int64_t at) {
  int64_t end = at;
  switch (ReadLogTail(logPath, line, at)) {
    case LogTail::Line:
      return {};
    case LogTail::Nothing:
    // Writing again at `at` turns both an empty tail and a partial one into the whole line.
    case LogTail::Part:
      // The whole line again from where it began: the part already there is overwritten alike.
      break;
    case LogTail::Other: {
      // Someone else wrote after the place of the line: it goes at the end, unless it is there.
      int64_t length = 0;
      std::string tail;
      // The whole log is searched, so a line that another copy already placed further on is not
      // written twice.
      if (LogBytesFrom(logPath, 0, length, tail) &&
          tail.find(LogBytes(line)) != std::string::npos) {
        return {};
      }
      const Result<int64_t> logLength = CorrectionLogLength(logPath);
      if (!logLength) {
        return logLength.failure();
      }
      end = logLength.value();
      break;
    }
  }
  const Result<WriteEnd> appended = AppendLogLine(logPath, line, end, {});
  if (!appended) {
    return appended.failure();
  }
  return {};
}

bool WithdrawLogLine(const std::string& logPath, const std::string& line, int64_t at) {
  const LogTail tail = ReadLogTail(logPath, line, at);
  // A log that cannot be read also gives Other here, so this returns true without shortening it.
  if (tail == LogTail::Nothing || tail == LogTail::Other) {
    return true;
  }
  if (at == 0) {
    return RemoveFile(logPath);  // the log began with this line: there was none before
  }
  LockedFile file;
  // The part of the line after `at` is cut off and the shortened log flushed; an open failure
  // gives false.
  return file.Open(logPath) && file.Truncate(at) && file.Sync();
}

}  // namespace numora
