// numora-data append, stats and export: the results file through the program's own core code.

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/output_guard.h"
#include "core/admin/results_csv.h"
#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/installation/installation.h"
#include "core/platform/csv.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/services.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/platform/value.h"
#include "core/records/results_file.h"
#include "core/records/results_stream.h"
#include "core/records/statistics.h"

namespace numora {

namespace {

#ifdef _WIN32
constexpr int kErrorMissingFile = 2;  // ERROR_FILE_NOT_FOUND
#else
constexpr int kErrorMissingFile = ENOENT;
#endif

int CurrentProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

void RemoveQuietly(const std::string& utf8Path) {
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())),
                          ec);
}

}  // namespace

int RunAppendCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kAppend);
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"program-folder", "pupil", "level", "seconds", "date", "time"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  long long pupil = 0;
  long long level = 0;
  long long seconds = 0;
  if (!ParseWholeNumberOption(options["pupil"], 1, kPupilSlots - 1, pupil)) {
    err << "--pupil には 1 から 5000 までの番号を指定してください: " << Quoted(options["pupil"])
        << "\n";
    return 2;
  }
  if (!ParseWholeNumberOption(options["level"], 1, kLevelSlots - 1, level)) {
    err << "--level には 1 から 35 までのレベルを指定してください: " << Quoted(options["level"])
        << "\n";
    return 2;
  }
  if (!ParseWholeNumberOption(options["seconds"], 0, kTimeOutSeconds, seconds)) {
    err << "--seconds には 0 から 99999 までの秒数を指定してください（99999 は時間切れ）: "
        << Quoted(options["seconds"]) << "\n";
    return 2;
  }
  SystemClock systemClock;
  const double now = systemClock.Now();
  double day = std::floor(now);
  double fraction = WholeSecondTimeOfDay(now);
  if (options.count("date") != 0 && !ParseDayOption(options["date"], day)) {
    err << "--date は YYYY-MM-DD の形の正しい日付で指定してください: " << Quoted(options["date"])
        << "\n";
    return 2;
  }
  if (options.count("time") != 0 && !ParseTimeOfDayOption(options["time"], fraction)) {
    err << "--time は HH:MM:SS の形の正しい時刻で指定してください: " << Quoted(options["time"])
        << "\n";
    return 2;
  }
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 2;
  }
  CommandServices tool(err, day + fraction);
  const Result<void> appended =
      AppendRunRecord(state->installation, tool.services(), static_cast<int16_t>(pupil),
                      static_cast<int16_t>(level), static_cast<int32_t>(seconds));
  if (!appended) {
    tool.ShowMessage(kUnstoredRunTitle, appended.failure().message);
    return 1;
  }
  // The record number is the file's record count now: the file is never read whole for it.
  uint32_t count = 0;
  {
    ResultsFile file;
    if (file.OpenForReading(ResultsFilePath(state->installation))) {
      count = file.RecordCount().valueOr(0);
    }
  }
  out << "記録しました: 記録番号 " << count << "　" << FormatShortDate(day) << " "
      << FormatTimeOfDay(day + fraction) << "　番号 " << pupil << "　ﾚﾍﾞﾙ" << level << "　"
      << (seconds >= kTimeOutSeconds ? std::string("時間切れ") : std::to_string(seconds) + "秒")
      << "\n";
  return 0;
}

int RunStatsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kStats);
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder", "today"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  SystemClock systemClock;
  double today = systemClock.Today();
  if (options.count("today") != 0 && !ParseDayOption(options["today"], today)) {
    err << "--today は YYYY-MM-DD の形の正しい日付で指定してください: " << Quoted(options["today"])
        << "\n";
    return 2;
  }
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 2;
  }
  CommandServices tool(err, today + 0.5);
  ShowRebuildOutcome(tool, RebuildStatistics(*state, tool.services()));
  if (tool.endedWith() >= 0) {
    return 1;
  }

  LevelPupilTable<char> hasEntry;
  for (int32_t i = 1; i <= state->stats.resultEntryCount; ++i) {
    const ResultEntry& e = state->stats.resultEntries[static_cast<size_t>(i)];
    hasEntry(e.level, e.pupilNumber) = 1;
  }
  std::ostringstream text;
  text << "level\tpupil\ttotalRuns\ttotalPoints\ttotalTimeSum\ttotalAverageTime\ttodayRuns\t"
          "todayPoints\ttodayTimeSum\ttodayAverageTime\trecentRuns\trecentPoints\t"
          "overPracticeWindowRuns\toverPracticeWindowPoints\tbestTime\tbestTimeAll\n";
  const AppState& s = *state;
  for (int level = 1; level < kLevelSlots; ++level) {
    for (int pupil = 1; pupil < kPupilSlots; ++pupil) {
      if (hasEntry(level, pupil) == 0 && s.stats.bestTime(level, pupil) >= kTimeOutSeconds) {
        continue;
      }
      const CellFigures& f = s.stats.Cell(level, pupil);
      text << level << '\t' << pupil << '\t' << f.totalRuns << '\t' << f.totalPoints << '\t'
           << f.totalTimeSum << '\t' << FormatSingle(f.totalAverageTime) << '\t'
           << FormatSingle(f.todayRuns) << '\t' << f.todayPoints << '\t'
           << FormatSingle(f.todayTimeSum) << '\t' << FormatSingle(f.todayAverageTime) << '\t'
           << f.recentRuns << '\t' << f.recentPoints << '\t' << f.overPracticeWindowRuns << '\t'
           << f.overPracticeWindowPoints << '\t' << s.stats.bestTime(level, pupil) << '\t'
           << s.stats.bestTimeAll[static_cast<size_t>(level)] << '\n';
    }
  }
  out << text.str();
  return 0;
}

int RunExportCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kExport);
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder", "output"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 2;
  }
  const auto file = options.find("output");
  const bool toFile = file != options.end();
  std::string output;
  if (toFile) {
    output = file->second;
    const Result<void> allowed = CheckOutputTarget(state->installation, state->sound, output);
    if (!allowed) {
      err << allowed.failure().message << "\n";
      return 2;
    }
  }
  SystemClock systemClock;
  const double now = systemClock.Now();
  CommandServices tool(err, now);
  // Names and grades come from the roster as the selection screen reads it today.
  RosterReading reading;
  if (!ReadRosterForCommand(state->installation, state->roster, now, err, reading)) {
    return 1;
  }

  // The export is written piece by piece: to a temporary file beside the output, renamed over it
  // only when complete, so an interrupted export never leaves a half file under the output's name.
  const std::string temporary = output + ".numora-" + std::to_string(CurrentProcessId()) + ".tmp";
  std::ofstream fileOut;
  if (toFile) {
    fileOut.open(std::filesystem::path(std::u8string(temporary.begin(), temporary.end())),
                 std::ios::binary | std::ios::trunc);
    if (!fileOut) {
      err << "書き出し先のフォルダにファイルを作れません。フォルダがあるか、書き込みの権限があるか"
             "を"
             "確かめてください: "
          << ShownPath(output) << "\n";
      return 1;
    }
  }
  std::ostream& csv = toFile ? static_cast<std::ostream&>(fileOut) : out;
  csv << ResultsCsvHeading();
  const ChunkedRead read =
      WriteResultsCsvRows(ResultsFilePath(state->installation), &tool.services(),
                          state->installation, state->roster, [&csv](std::string_view rows) {
                            csv.write(rows.data(), static_cast<std::streamsize>(rows.size()));
                            return static_cast<bool>(csv);
                          });
  const bool missing = FailedWithError(read.status, kErrorMissingFile);
  if (!read.status && !missing) {
    if (toFile) {
      fileOut.close();
      RemoveQuietly(temporary);
    }
    err << "成績ファイル「成績累積データ.dat」を読めません（" << read.status.failure().message
        << "）。ファイルとフォルダの読み取り権限を確かめてください: "
        << ShownPath(ResultsFilePath(state->installation)) << "\n";
    return 1;
  }
  csv.flush();
  if (!csv) {
    if (toFile) {
      fileOut.close();
      RemoveQuietly(temporary);
    }
    err << "書き出し先のファイルに書き込めません。ディスクの空きと書き込みの権限を確かめてください:"
           " "
        << ShownPath(toFile ? output : std::string("(標準出力)")) << "\n";
    return 1;
  }
  if (!toFile) {
    return 0;
  }
  fileOut.close();
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(std::u8string(temporary.begin(), temporary.end())),
                          std::filesystem::path(std::u8string(output.begin(), output.end())), ec);
  if (fileOut.fail() || ec) {
    RemoveQuietly(temporary);
    err << "書き出し先のファイルに書き込めません（" << SystemErrorText(ec)
        << "）。書き込みの権限と、同じ名前のフォルダがないかを確かめてください: "
        << ShownPath(output) << "\n";
    return 1;
  }
  out << read.records << " 件の記録を書き出しました: " << ShownPath(output) << "\n";
  return 0;
}

}  // namespace numora
