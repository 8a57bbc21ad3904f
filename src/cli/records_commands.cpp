// numora-data append, stats and export: the results file through the program's own core code.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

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

// Appends one run to the results file. Every option is checked before the installation is set up,
// so a bad value returns 2 before any installation file is read. A failed append returns 1.
// Success prints the new record's line and returns 0.
int RunAppendCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kAppend);
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"program-folder", "pupil", "level", "seconds", "date", "time"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  // The upper bound kPupilSlots - 1 keeps the number below kPupilSlots, the size of the pupil
  // dimension that the stats loop walks with pupil < kPupilSlots.
  const Result<long long> pupil = ParseWholeNumberOption(options["pupil"], 1, kPupilSlots - 1);
  if (!pupil) {
    err << "--pupil には 1 から 5000 までの番号を指定してください: " << Quoted(options["pupil"])
        << "\n";
    return 2;
  }
  const Result<long long> level = ParseWholeNumberOption(options["level"], 1, kLevelSlots - 1);
  if (!level) {
    err << "--level には 1 から 35 までのレベルを指定してください: " << Quoted(options["level"])
        << "\n";
    return 2;
  }
  // kTimeOutSeconds is the top of the range and marks a timed-out run: the printout at the end
  // shows any value at or above it as a time-out rather than a count of seconds.
  const Result<long long> seconds = ParseWholeNumberOption(options["seconds"], 0, kTimeOutSeconds);
  if (!seconds) {
    err << "--seconds には 0 から 99999 までの秒数を指定してください（99999 は時間切れ）: "
        << Quoted(options["seconds"]) << "\n";
    return 2;
  }
  // The clock is read once, so a defaulted day and a defaulted time of day come from the same
  // instant. --date and --time fall back separately, so giving only --date keeps the current time
  // of day on that date.
  SystemClock systemClock;
  const double now = systemClock.Now();
  const Result<double> day = options.count("date") != 0 ? ParseDayOption(options["date"])
                                                        : Result<double>(std::floor(now));
  if (!day) {
    err << "--date は YYYY-MM-DD の形の正しい日付で指定してください: " << Quoted(options["date"])
        << "\n";
    return 2;
  }
  const Result<double> fraction = options.count("time") != 0
                                      ? ParseTimeOfDayOption(options["time"])
                                      : Result<double>(WholeSecondTimeOfDay(now));
  if (!fraction) {
    err << "--time は HH:MM:SS の形の正しい時刻で指定してください: " << Quoted(options["time"])
        << "\n";
    return 2;
  }
  // Setup comes only after every option has passed. SetUpFromOptions is given usage and err, so
  // nothing more is printed here when it fails.
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 2;
  }
  // The moment is a day count plus a fraction of a day: std::floor(now) gave the day part, and the
  // time-of-day value is added to it.
  const double moment = day.value() + fraction.value();
  // The services are built with the requested moment rather than the clock reading, so whatever
  // they report carries the given --date and --time.
  CommandServices tool(err, moment);
  // The narrowing casts are applied only to values that have passed the range checks above.
  const Result<void> appended =
      AppendRunRecord(state->installation, tool.services(), static_cast<int16_t>(pupil.value()),
                      static_cast<int16_t>(level.value()), static_cast<int32_t>(seconds.value()));
  // A failed append is shown through the tool's message channel under kUnstoredRunTitle. It
  // returns 1, which keeps it apart from the 2 given for a refused command line.
  if (!appended) {
    tool.ShowMessage(kUnstoredRunTitle, appended.failure().message);
    return 1;
  }
  // The record number is the file's record count now: the file is never read whole for it.
  uint32_t count = 0;
  {
    // The block scope closes the file before the summary is printed. If the file cannot be opened
    // or its count cannot be read, the record number printed is 0.
    ResultsFile file;
    if (file.OpenForReading(ResultsFilePath(state->installation))) {
      count = file.RecordCount().valueOr(0);
    }
  }
  // FormatShortDate gets only the day part, while FormatTimeOfDay gets the whole moment.
  out << "記録しました: 記録番号 " << count << "　" << FormatShortDate(day.value()) << " "
      << FormatTimeOfDay(moment) << "　番号 " << pupil.value() << "　ﾚﾍﾞﾙ" << level.value() << "　"
      << (seconds.value() >= kTimeOutSeconds ? std::string("時間切れ")
                                             : std::to_string(seconds.value()) + "秒")
      << "\n";
  return 0;
}

// Rebuilds the statistics as of --today, or the clock's day when it is not given. It then prints a
// tab-separated table with one line per level and pupil. A refused option returns 2, and a rebuild
// that ends returns 1.
int RunStatsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kStats);
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder", "today"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  SystemClock systemClock;
  const Result<double> parsedToday = options.count("today") != 0
                                         ? ParseDayOption(options["today"])
                                         : Result<double>(systemClock.Today());
  if (!parsedToday) {
    err << "--today は YYYY-MM-DD の形の正しい日付で指定してください: " << Quoted(options["today"])
        << "\n";
    return 2;
  }
  const double today = parsedToday.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 2;
  }
  // Adding 0.5 sets the services' moment to the middle of that day; for example, day 45000 becomes
  // 45000.5.
  CommandServices tool(err, today + 0.5);
  ShowRebuildOutcome(tool, RebuildStatistics(*state, tool.services()));
  // A value of 0 or more from endedWith() means the rebuild stopped with an outcome, and the
  // listing is abandoned; only a negative value lets it go on.
  if (tool.endedWith() >= 0) {
    return 1;
  }

  // hasEntry marks each level and pupil pair named by a result entry. Entries are numbered from 1
  // to resultEntryCount, so slot 0 is never read.
  LevelPupilTable<char> hasEntry;
  for (int32_t i = 1; i <= state->stats.resultEntryCount; ++i) {
    const ResultEntry& e = state->stats.resultEntries[static_cast<size_t>(i)];
    hasEntry(e.level, e.pupilNumber) = 1;
  }
  std::ostringstream text;
  // These are sixteen column names, one for each value written per line below; the two lists must
  // stay in the same order.
  text << "level\tpupil\ttotalRuns\ttotalPoints\ttotalTimeSum\ttotalAverageTime\ttodayRuns\t"
          "todayPoints\ttodayTimeSum\ttodayAverageTime\trecentRuns\trecentPoints\t"
          "overPracticeWindowRuns\toverPracticeWindowPoints\tbestTime\tbestTimeAll\n";
  const AppState& s = *state;
  for (int level = 1; level < kLevelSlots; ++level) {
    for (int pupil = 1; pupil < kPupilSlots; ++pupil) {
      // A pair is skipped only when it has no entry and its best time is still at or above
      // kTimeOutSeconds. Either an entry or a best under the time-out keeps the line.
      if (hasEntry(level, pupil) == 0 && s.stats.bestTime(level, pupil) >= kTimeOutSeconds) {
        continue;
      }
      const CellFigures& f = s.stats.Cell(level, pupil);
      // Averages and today's runs and time sum go through FormatSingle, while the other counts and
      // sums print as they are. The last column is the level's best over all pupils, repeated on
      // every line of that level.
      text << level << '\t' << pupil << '\t' << f.totalRuns << '\t' << f.totalPoints << '\t'
           << f.totalTimeSum << '\t' << FormatSingle(f.totalAverageTime) << '\t'
           << FormatSingle(f.todayRuns) << '\t' << f.todayPoints << '\t'
           << FormatSingle(f.todayTimeSum) << '\t' << FormatSingle(f.todayAverageTime) << '\t'
           << f.recentRuns << '\t' << f.recentPoints << '\t' << f.overPracticeWindowRuns << '\t'
           << f.overPracticeWindowPoints << '\t' << s.stats.bestTime(level, pupil) << '\t'
           << s.stats.bestTimeAll[static_cast<size_t>(level)] << '\n';
    }
  }
  // The whole table is built in memory first and then handed to out in one write.
  out << text.str();
  return 0;
}

// Writes the results file as CSV, a heading followed by the rows. The output goes to out, or with
// --output to a file through OutputGuard. The roster must be readable before anything is produced.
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
  // A null pointer here means --output was not given, and the CSV then goes to out.
  const std::string* output = OptionValue(options, "output");
  SystemClock systemClock;
  const double now = systemClock.Now();
  CommandServices tool(err, now);
  // Names and grades come from the roster as the selection screen reads it today.
  RosterReading reading;
  if (!ReadRosterForCommand(state->installation, state->roster, now, err, reading)) {
    return 1;
  }
  const std::string resultsPath = ResultsFilePath(state->installation);
  // The rows are read piece by piece; a results file that does not exist yet gives the heading
  // alone.
  ChunkedRead read;
  // produce is shared by both destinations and receives the sink as put. It stores read, so the
  // record count is still available after the guarded write. When put returns false for the
  // heading, no rows are read and produce returns without a failure of its own.
  auto produce = [&](const OutputPut& put) -> Result<void> {
    if (!put(ResultsCsvHeading())) {
      return {};
    }
    read = WriteResultsCsvRows(resultsPath, &tool.services(), state->installation, state->roster,
                               [&put](std::string_view rows) { return put(rows); });
    // Every read failure except a missing file becomes a kFailed message that names the results
    // path; read keeps its status and count either way.
    if (!read.status && !IsMissingFileError(read.status.failure().systemError)) {
      return Failure{
          FailureKind::kFailed,
          "成績ファイル「成績累積データ.dat」を読めません（" + read.status.failure().message +
              "）。ファイルとフォルダの読み取り権限を確かめてください: " + ShownPath(resultsPath)};
    }
    return {};
  };
  if (output == nullptr) {
    // Each piece goes straight to out, and put reports the stream's state after the write.
    const Result<void> produced = produce([&out](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      return static_cast<bool>(out);
    });
    if (!produced) {
      err << produced.failure().message << "\n";
      return 1;
    }
    return 0;
  }
  // Through the one durable writer: an interrupted export never leaves a half file under the
  // output's name, and nothing of the installation can be written over.
  const OutputGuard guard(state->installation, state->sound);
  // The guard calls produce with its own put.
  const Result<OutputEnd> written = guard.Write(*output, produce);
  if (!written) {
    err << written.failure().message << "\n";
    // A kRefused failure from the guard returns 2, as a refused command line does; any other write
    // failure returns 1.
    return written.failure().kind == FailureKind::kRefused ? 2 : 1;
  }
  // read.records was filled by the call to produce made inside guard.Write.
  out << read.records << " 件の記録を書き出しました: " << ShownPath(*output) << "\n";
  return 0;
}

}  // namespace numora
