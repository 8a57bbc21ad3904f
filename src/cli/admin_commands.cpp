// numora-data distribution: the standards editor's distribution panel for one level.

#include <memory>
#include <string>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/standards_distribution.h"
#include "core/admin/standards_file.h"
#include "core/app/app_state.h"
#include "core/installation/installation.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/records/results_file.h"

namespace numora {

namespace {

// Printed after every refusal of this command, so that each message ends with the command's one
// usage line.
constexpr const char* kDistributionUsage = UsageLine(DataCommand::kDistribution);

// Exit status 2 marks a mistake on the command line; failures while reading the installation or
// the results file end with 1 instead.
int UsageError(std::ostream& err, const std::string& what) {
  err << what << "\n使い方: numora-data " << kDistributionUsage << "\n";
  return 2;
}

}  // namespace

int RunDistributionCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder", "level"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, kDistributionUsage, err);
  }
  DataOptions options = parsed.value();
  const auto folder = options.find("program-folder");
  // An option given with an empty value is refused just as if it were absent.
  if (folder == options.end() || folder->second.empty()) {
    return UsageError(err, "--program-folder にプログラムのフォルダを指定してください。");
  }
  const auto levelText = options.find("level");
  // A missing --level becomes empty text, so it fails the same range check and gets the same
  // message as a value that is out of range.
  const std::string levelGiven = levelText != options.end() ? levelText->second : std::string();
  const Result<long long> parsedLevel = ParseWholeNumberOption(levelGiven, 1, kMaxStandardsLevels);
  if (!parsedLevel) {
    return UsageError(
        err, "--level には 1 から 35 までのレベルを指定してください: " + Quoted(levelGiven));
  }
  const long long level = parsedLevel.value();

  // The program state is large, so it lives on the heap; only its installation settings are used
  // here.
  auto state = std::make_unique<AppState>();
  if (!SetUpInstallation(folder->second, *state, err)) {
    return 1;
  }
  SystemClock clock;
  CommandServices tool(err, clock.Now());
  const std::string path = ResultsFilePath(state->installation);
  const Result<DistributionReading> read =
      ReadLevelDistribution(path, tool.services(), static_cast<int>(level));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const DistributionReading& reading = read.value();
  // A missing results file is not an error: the notice goes to err, both headed sections are still
  // printed from the reading, and the exit status stays 0.
  if (reading.fileMissing) {
    err << "成績ファイル「成績累積データ.dat」はまだありません（記録された成績はありません）。\n"
        << path << "\n";
  }
  out << "全成績\n";
  for (const std::string& line : AllRunsLines(reading.distribution)) {
    out << line << "\n";
  }
  out << "最高タイム\n";
  for (const std::string& line : BestTimeLines(reading.distribution)) {
    out << line << "\n";
  }
  return 0;
}

}  // namespace numora
