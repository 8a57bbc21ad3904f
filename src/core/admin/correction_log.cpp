/*
 * Reads the correction log, converting its CP932 bytes to UTF-8 with CRLF turned into LF, and
 * turns each line into the text the results browser shows. DisplayLine looks for the change or
 * deletion marker, takes the record number and any logged names after it, and reads each record
 * summary into date, time, level, pupil and seconds through Words, WholeNumber and ParseSummary.
 * Who names the pupil from the logged name or, when none was logged, from the current roster. A
 * line of any other shape, or whose summary does not parse, is shown unchanged.
 */
#include "core/admin/correction_log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/admin/results_browser.h"
#include "core/platform/cp932.h"
#include "core/platform/file_paths.h"
#include "core/platform/utf8_text.h"

namespace numora {

Result<std::optional<std::string>> ReadCorrectionLog(const InstallationSettings& installation) {
  const std::string path = CorrectionLogPath(installation);
  std::error_code ec;
  // A log that does not exist yet is an empty optional, not a failure.
  if (!std::filesystem::exists(PathOf(path), ec)) {
    return std::optional<std::string>();
  }
  std::ifstream in(PathOf(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end leaves eof set; a stream that failed without reaching eof, such as one that
  // could not open, is reported as unreadable.
  if (!in && !in.eof()) {
    return Failure{FailureKind::kFailed, "修正記録のファイルを読めません。\n（" + path + "）"};
  }
  const std::string utf8 = Cp932ToUtf8(bytes);
  std::string text;
  text.reserve(utf8.size());
  // Only a CR directly before an LF is dropped; a lone CR stays in the text.
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
      continue;
    }
    text += utf8[i];
  }
  return std::optional<std::string>(std::move(text));
}

namespace {

// A record as a log line's summary names it: "2026/12/09 10:11:12 ﾚﾍﾞﾙ2 番号 3 46秒 学校 12345".
struct LoggedRecord {
  std::string date;
  std::string time;
  std::string level;  // "ﾚﾍﾞﾙ2"
  int pupil = 0;
  int32_t seconds = 0;
};

// Splits on half-width spaces only, skipping empty words, so "a  b" gives {"a", "b"}; ideographic
// spaces stay inside words.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = std::min(text.find(' ', from), text.size());
    if (end > from) {
      words.push_back(text.substr(from, end - from));
    }
    from = end + 1;
  }
  return words;
}

// At most nine digits and no sign, so std::stoll cannot overflow and the later casts to int and
// int32_t keep the value.
bool WholeNumber(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  value = std::stoll(std::string(text));
  return true;
}

// Word 0 is the date, 1 the time, 2 the level, 3 must be "番号", 4 the pupil and 5 the seconds with
// "秒"; later words such as "学校 12345" are ignored, so "… 番号 3 46秒 …" gives pupil 3 and 46 seconds.
std::optional<LoggedRecord> ParseSummary(std::string_view summary) {
  const std::vector<std::string_view> w = Words(summary);
  constexpr std::string_view kSeconds = "秒";
  long long pupil = 0;
  long long seconds = 0;
  if (w.size() < 6 || w[3] != "番号" || !WholeNumber(w[4], pupil) || !w[5].ends_with(kSeconds) ||
      !WholeNumber(w[5].substr(0, w[5].size() - kSeconds.size()), seconds)) {
    return std::nullopt;
  }
  return LoggedRecord{std::string(w[0]), std::string(w[1]), std::string(w[2]),
                      static_cast<int>(pupil), static_cast<int32_t>(seconds)};
}

// "吉田 太郎（番号3）" with the logged name, else the roster's name for the number, said honestly.
std::string Who(int pupil, std::string_view loggedName, bool namesLogged,
                const RosterTables& roster) {
  const std::string number = "番号" + std::to_string(pupil);
  if (namesLogged) {
    return loggedName.empty() ? number : std::string(loggedName) + "（" + number + "）";
  }
  // A negative or out-of-range number, or a blank roster name, gives only the "no name in the
  // record" note.
  const std::string now = pupil >= 0 && static_cast<size_t>(pupil) < roster.names.size()
                              ? TrimWideBlanks(roster.names[static_cast<size_t>(pupil)])
                              : std::string();
  return number +
         (now.empty() ? "（記録に名前なし）" : "（記録に名前なし。今の名簿では " + now + "）");
}

std::string RunText(const LoggedRecord& r) {
  return r.date + " " + r.time + "　" + r.level;
}

std::string DisplayLine(std::string_view line, const RosterTables& roster) {
  constexpr std::string_view kChange = "　変更　記録 ";
  constexpr std::string_view kDeletion = "　消去　記録 ";
  constexpr std::string_view kBefore = "　前 ";
  constexpr std::string_view kAfter = "　後 ";
  const size_t change = line.find(kChange);
  const size_t deletion = line.find(kDeletion);
  const bool isChange = change != std::string_view::npos;
  if (!isChange && deletion == std::string_view::npos) {
    return std::string(line);
  }
  const size_t at = isChange ? change : deletion;
  const std::string_view moment = line.substr(0, at);
  const std::string_view rest = line.substr(at + (isChange ? kChange : kDeletion).size());
  // The record number, with any names, runs up to the first ideographic space after the marker.
  const size_t space = rest.find(kWideSpace);
  if (space == std::string_view::npos) {
    return std::string(line);
  }
  // "12" or "12（吉田 太郎）" / "12（吉田 太郎→山田 花子）".
  std::string_view head = rest.substr(0, space);
  std::string_view names;
  bool namesLogged = false;
  // Names in full-width parentheses mark a line that logged them; in a change, "→" separates the
  // name before from the name after.
  if (const size_t open = head.find("（"); open != std::string_view::npos && head.ends_with("）")) {
    names = head.substr(open + std::string_view("（").size());
    names.remove_suffix(std::string_view("）").size());
    head = head.substr(0, open);
    namesLogged = true;
  }
  const std::string number = "（そのときの記録番号 " + std::string(head) + "）";
  std::string_view firstName = names;
  std::string_view secondName;
  if (const size_t arrow = names.find("→"); arrow != std::string_view::npos) {
    firstName = names.substr(0, arrow);
    secondName = names.substr(arrow + std::string_view("→").size());
  }
  if (!isChange) {
    const std::optional<LoggedRecord> r = ParseSummary(rest.substr(space + kWideSpace.size()));
    if (!r) {
      return std::string(line);
    }
    return std::string(moment) + "　消去　" + Who(r->pupil, firstName, namesLogged, roster) + "　" +
           RunText(*r) + "　" + BrowserSecondsText(r->seconds) + "　" + number;
  }
  const size_t before = rest.find(kBefore);
  // The last "後" marker is taken and must come after "前", so the two summaries are split apart
  // cleanly; otherwise the line is shown as written.
  const size_t after = rest.rfind(kAfter);
  if (before == std::string_view::npos || after == std::string_view::npos || after < before) {
    return std::string(line);
  }
  const size_t from = before + kBefore.size();
  const std::optional<LoggedRecord> was = ParseSummary(rest.substr(from, after - from));
  const std::optional<LoggedRecord> now = ParseSummary(rest.substr(after + kAfter.size()));
  if (!was || !now) {
    return std::string(line);
  }
  std::string text =
      std::string(moment) + "　変更　" + Who(was->pupil, firstName, namesLogged, roster);
  // The pupil and the seconds get an arrow only when they changed; date, time and level always
  // come from the summary before the change.
  if (now->pupil != was->pupil) {
    text += " → " + Who(now->pupil, secondName, namesLogged, roster);
  }
  text += "　" + RunText(*was) + "　" + BrowserSecondsText(was->seconds);
  if (now->seconds != was->seconds) {
    text += " → " + BrowserSecondsText(now->seconds);
  }
  return text + "　" + number;
}

}  // namespace

std::vector<std::string> CorrectionLogDisplayLines(std::string_view logText,
                                                   const RosterTables& roster) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < logText.size()) {
    const size_t end = std::min(logText.find('\n', from), logText.size());
    std::string_view line = logText.substr(from, end - from);
    // A CR left at a line end is removed, and lines that are blank after trimming are skipped.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!TrimBlanks(line).empty()) {
      lines.push_back(WithoutControlCharacters(DisplayLine(line, roster)));
    }
    from = end + 1;
  }
  // Reversing puts the log's last line first.
  std::reverse(lines.begin(), lines.end());
  return lines;
}

}  // namespace numora
