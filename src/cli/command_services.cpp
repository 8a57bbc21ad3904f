/*
 * Supplies the out-of-line members of CommandServices and the option parsers that the numora-data
 * commands share. Dates and times are checked digit by digit at fixed positions. A date becomes
 * MakeDate's double, and a time of day becomes a fraction of 86400 seconds, which
 * ParseMomentOption adds to the date. The --pupil, --now and --filter readers wrap the general
 * parsers and replace the general refusal with wording for that option. ShowRebuildOutcome sends a
 * rebuild's notices or failure through ShowMessage and EndProgram, so its caller must read
 * endedWith afterwards.
 */
#include "cli/command_services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

#include "core/platform/dates.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/records/results_scan.h"
#include "core/roster/roster.h"

namespace numora {

// Every play request is refused, so a caller gets a kRefused failure rather than sound.
Result<void> CommandServices::NoSound::PlayWait(const std::string& /*path*/) {
  return Failure{FailureKind::kRefused, "音は出しません"};
}

void CommandServices::ShowMessage(const std::string& title, const std::string& text) {
  err_ << title << ": " << text << "\n";
}

void ShowRebuildOutcome(CommandServices& tool, const Result<Notices>& rebuilt) {
  // On success each notice is written in order and the end status stays untouched.
  if (rebuilt.ok()) {
    for (const Notice& notice : rebuilt.value()) {
      tool.ShowMessage(notice.title, notice.text);
    }
    return;
  }
  tool.ShowMessage(kScanMessageTitle, rebuilt.failure().message);
  // The program does not exit here: status 1 is only recorded, and the caller must check endedWith
  // and stop.
  tool.EndProgram(1);
}

bool CommandServices::SleepingWait::Wait(double seconds) {
  // Blocks the calling thread for the whole span and always reports true, so a retry loop never
  // sees the wait cut short.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return true;
}

namespace {

// The digits of text at [from, from + n) as a number; false unless all n are ASCII digits (no
// signs, no blanks).
bool Digits(const std::string& text, size_t from, size_t n, int& value) {
  // The value is reset first; on a false return it holds only the digits read so far, and every
  // caller then refuses.
  value = 0;
  // Precondition: from + n <= text.size(); each caller checks the text's length before calling.
  for (size_t i = from; i < from + n; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

Failure Refused(std::string message) {
  return Failure{FailureKind::kRefused, std::move(message)};
}

}  // namespace

Result<double> ParseDayOption(const std::string& text) {
  // The message is built once so that all three refusal paths give the same words.
  const Failure refused = Refused("YYYY-MM-DD の形の正しい日付ではありません: " + Quoted(text));
  int y = 0;
  int m = 0;
  int d = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4, y) ||
      !Digits(text, 5, 2, m) || !Digits(text, 8, 2, d)) {
    return refused;
  }
  // The ranges are checked before MakeDate, e.g. "2024-13-01" stops here at month 13.
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) {
    return refused;
  }
  const double date = MakeDate(y, m, d);
  // A day that does not exist in its month (2 月 30 日) comes back as another date.
  const CivilDate back = ToCivil(date);
  // All three fields must round-trip, so a day past its month's end is refused even though it
  // passed the 1..31 check.
  if (back.year != y || back.month != m || back.day != d) {
    return refused;
  }
  return date;
}

Result<double> ParseTimeOfDayOption(const std::string& text) {
  int h = 0;
  int mi = 0;
  int s = 0;
  // The positions are fixed, so "7:05:00" fails on its size; hours run 00..23, minutes and seconds
  // 00..59.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !Digits(text, 0, 2, h) ||
      !Digits(text, 3, 2, mi) || !Digits(text, 6, 2, s) || h > 23 || mi > 59 || s > 59) {
    return Refused("HH:MM:SS の形の正しい時刻ではありません: " + Quoted(text));
  }
  // Gives a fraction of a day, e.g. 12:00:00 is 43200 / 86400 = 0.5 and 23:59:59 stays below 1.
  return (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}

Result<double> ParseMomentOption(const std::string& text) {
  const Failure refused =
      Refused("\"YYYY-MM-DD HH:MM:SS\" の形の正しい日時ではありません: " + Quoted(text));
  // find returns the first space, so an earlier space or no space at all (npos) refuses; on
  // success the size is at least 11, which makes substr(11) valid.
  if (text.find(' ') != 10) {
    return refused;
  }
  const Result<double> day = ParseDayOption(text.substr(0, 10));
  const Result<double> fraction = ParseTimeOfDayOption(text.substr(11));
  // The failure messages from the two halves are dropped in favour of the message for the whole
  // moment.
  if (!day || !fraction) {
    return refused;
  }
  return day.value() + fraction.value();
}

Result<long long> ParseWholeNumberOption(const std::string& text, long long low, long long high) {
  const Failure refused = Refused(std::to_string(low) + " から " + std::to_string(high) +
                                  " までの整数ではありません: " + Quoted(text));
  // At most 12 characters keeps the value's size below 10^12, so stoll cannot overflow.
  if (text.empty() || text.size() > 12) {
    return refused;
  }
  // Only a leading '-' is accepted, not '+'; first == size refuses a lone "-".
  const size_t first = text[0] == '-' ? 1 : 0;
  if (first == text.size() ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return refused;
  }
  // Every character after the optional sign is a digit, so stoll reads the whole text.
  const long long value = std::stoll(text);
  if (value < low || value > high) {
    return refused;
  }
  return value;
}

const std::string* OptionValue(const std::map<std::string, std::string>& options,
                               const char* name) {
  const auto it = options.find(name);
  // The pointer refers into the map and stays valid only while that entry exists.
  return it == options.end() ? nullptr : &it->second;
}

Result<long long> ParsePupilOption(const std::string& text) {
  // Any failure from the general parser is replaced by a pupil-specific message.
  Result<long long> pupil = ParseWholeNumberOption(text, 1, kPupilSlots - 1);
  if (pupil) {
    return pupil;
  }
  return Refused("--pupil には 1 から 5000 までの生徒番号を指定してください: " + Quoted(text));
}

Result<double> ParseNowOption(const std::map<std::string, std::string>& options) {
  const std::string* text = OptionValue(options, "now");
  if (text == nullptr) {
    // Without --now the real present is used; the fixed clock is then built from this value.
    return SystemClock().Now();
  }
  Result<double> now = ParseMomentOption(*text);
  if (now) {
    return now;
  }
  return Refused("--now は \"YYYY-MM-DD HH:MM:SS\" の形の正しい日時で指定してください: " +
                 Quoted(*text));
}

Result<std::string> ParseGradeFilterOption(const std::map<std::string, std::string>& options) {
  const auto it = options.find("filter");
  if (it == options.end()) {
    return std::string(kAllGrades);
  }
  const std::string& filter = it->second;
  // The filter must match a listed text exactly, with no trimming.
  if (std::find(kGradeFilterTexts.begin(), kGradeFilterTexts.end(), filter) !=
      kGradeFilterTexts.end()) {
    return filter;
  }
  // The refusal lists every usable text, each preceded by a space.
  std::string message = "--filter の学年がちがいます: " + Quoted(filter) + "\n使える学年:";
  for (const char* t : kGradeFilterTexts) {
    message += " ";
    message += t;
  }
  return Refused(message);
}

}  // namespace numora
