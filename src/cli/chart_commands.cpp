// numora-data chart: a pupil's time chart as an SVG file, or one file per listed pupil (a class
// report without the program's windows), drawn from the same display list as the hub's chart.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/output_guard.h"
#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/hub/chart_model.h"
#include "core/hub/chart_svg.h"
#include "core/hub/score_lists.h"
#include "core/installation/installation.h"
#include "core/installation/table_sizes.h"
#include "core/platform/field_reader.h"
#include "core/records/statistics.h"
#include "core/report/class_report.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

constexpr const char* kUsage = kChartUsageForms;

// "1,2,3" as the levels 1..levelCount; a failure naming the option for anything else.
Result<std::vector<int>> ParseLevels(const std::string& text, int levelCount) {
  std::vector<int> levels;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const Result<long long> level =
        ParseWholeNumberOption(text.substr(start, comma - start), 1, levelCount);
    if (!level) {
      break;
    }
    levels.push_back(static_cast<int>(level.value()));
    start = comma + 1;
  }
  if (start <= text.size() || levels.empty()) {
    return Failure{FailureKind::kRefused,
                   "--levels には 1 から " + std::to_string(levelCount) +
                       " までのレベルをカンマで区切って指定してください: " + text};
  }
  return levels;
}

// A file name for a pupil's chart: number and name, without characters a file name cannot hold.
std::string ChartFileName(int pupil, const std::string& name) {
  char number[8];
  std::snprintf(number, sizeof number, "%04d", pupil);
  std::string safe;
  for (char c : name) {
    const bool forbidden = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                           c == '<' || c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20;
    safe += forbidden ? '_' : c;
  }
  return std::string(number) + (safe.empty() ? "" : "_" + safe) + ".svg";
}

}  // namespace

int RunChartCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"program-folder", "pupil", "levels", "filter", "now", "output"}, {"all"}, 0});
  if (!parsed) {
    err << parsed.failure().message << "\n" << kUsage;
    return 2;
  }
  DataOptions options = parsed.value();
  auto option = [&](const char* name) { return OptionValue(options, name); };

  const std::string* folder = option("program-folder");
  if (folder == nullptr || folder->empty()) {
    err << "--program-folder にプログラムのフォルダを指定してください。\n" << kUsage;
    return 2;
  }
  const bool all = option("all") != nullptr;
  const std::string* pupilText = option("pupil");
  if (all == (pupilText != nullptr)) {
    err << "--pupil か --all のどちらか一つを指定してください。\n" << kUsage;
    return 2;
  }
  if (all && !option("all")->empty()) {
    err << "--all には値を付けません: " << *option("all") << "\n" << kUsage;
    return 2;
  }
  long long pupil = 0;
  if (pupilText != nullptr) {
    const Result<long long> parsed = ParsePupilOption(*pupilText);
    if (!parsed) {
      err << parsed.failure().message << "\n" << kUsage;
      return 2;
    }
    pupil = parsed.value();
  }
  const std::string* output = option("output");
  if (output == nullptr || output->empty()) {
    err << (all ? "--output に書き出し先のフォルダを指定してください。\n"
                : "--output に書き出し先の SVG ファイルを指定してください。\n")
        << kUsage;
    return 2;
  }
  const Result<std::string> parsedFilter = ParseGradeFilterOption(options);
  if (!parsedFilter) {
    err << parsedFilter.failure().message << "\n" << kUsage;
    return 2;
  }
  const std::string& filter = parsedFilter.value();
  const Result<double> parsedNow = ParseNowOption(options);
  if (!parsedNow) {
    err << parsedNow.failure().message << "\n" << kUsage;
    return 2;
  }
  const double now = parsedNow.value();

  auto state = std::make_unique<AppState>();
  if (!SetUpInstallation(*folder, *state, err)) {
    return 1;
  }
  SetUpCatalogue(state->catalogue);
  // Levels are checked against the catalogue: the hub's chart offers 1..levelCount. Without
  // --levels every level is charted that the pupil ran (the goal level too): the printed chart
  // leaves out the levels without a run.
  std::vector<int> levels;
  for (int level = 1; level <= state->catalogue.levelCount && IsPlayedLevel(level); ++level) {
    levels.push_back(level);
  }
  if (const std::string* l = option("levels")) {
    const Result<std::vector<int>> parsedLevels = ParseLevels(*l, state->catalogue.levelCount);
    if (!parsedLevels) {
      err << parsedLevels.failure().message << "\n" << kUsage;
      return 2;
    }
    levels = parsedLevels.value();
  }

  CommandServices tool(err, now);
  Services& services = tool.services();
  // As at the selection screen: the roster gives the ranking members.
  RosterReading reading;
  if (!ReadRosterForCommand(state->installation, state->roster, now, err, reading)) {
    return 1;
  }
  std::vector<int> pupils;
  if (all) {
    // The class in roster order, the grade filter's pupils only, never a teacher.
    pupils = ReportPupils(state->roster, filter);
  } else {
    const bool inRoster = std::find(reading.entryPupils.begin(), reading.entryPupils.end(),
                                    pupil) != reading.entryPupils.end();
    if (!inRoster) {
      err << "生徒番号 " << pupil << " の生徒は名簿にいません: " << reading.path << "\n";
      return 1;
    }
    pupils.push_back(static_cast<int>(pupil));
  }

  ShowRebuildOutcome(tool, RebuildStatistics(*state, services));
  if (tool.endedWith() >= 0) {
    return 1;
  }
  // One reading of the file and one ranking of each level serve every pupil's chart.
  ChartRequest request{.pupil = pupils.empty() ? 0 : pupils.front(),
                       .currentPupil = 0,
                       .levels = levels,
                       .filterText = filter,
                       .rankingKind = kCumulativeRanking,
                       .now = now,
                       .target = ChartTarget::kPaper,
                       .schoolName = state->installation.schoolName};
  const ChartReading records =
      ReadChartRecords(state->installation, state->stats, services,
                       all ? ChartScope::ForAll(request) : ChartScope::ForPupil(request));
  if (records.failure) {
    tool.ShowMessage("注意", records.failure->message);
  }
  const ChartRankings rankings =
      BuildChartRankings(state->roster, state->stats, request.levels, request);

  // Nothing is written over the installation's own files: the output (the folder of --all too,
  // which must not be the sound folder or lie in it) is checked before anything is created, and
  // each file goes through the one durable writer, which checks it again where it lands.
  const OutputGuard guard(state->installation, state->sound);
  if (const Result<void> allowed = guard.Check(*output); !allowed) {
    err << allowed.failure().message << "\n";
    return 2;
  }
  const std::filesystem::path target = PathOf(*output);
  if (all) {
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (!std::filesystem::is_directory(target, ec)) {
      err << "書き出し先のフォルダを作れません: " << ShownPath(*output)
          << "\nフォルダの場所と書き込みの権限を確かめてください。\n";
      return 1;
    }
  }
  int written = 0;
  for (int p : pupils) {
    request.pupil = p;
    request.currentPupil = p;
    const Chart chart =
        BuildChart(state->catalogue, state->roster, records.records, rankings, request);
    const std::string file =
        all ? PathText(target / PathOf(ChartFileName(p, chart.pupilName))) : *output;
    const Result<OutputEnd> saved = guard.Write(file, ChartSvg(chart));
    if (!saved) {
      err << saved.failure().message << "\n";
      if (all && written > 0) {
        err << "それまでの " << written << " 人のグラフは書き出してあります: " << ShownPath(*output)
            << "\n";
      }
      return saved.failure().kind == FailureKind::kRefused ? 2 : 1;
    }
    ++written;
    if (!all) {
      out << "グラフを書き出しました: " << file << "\n";
    }
  }
  if (all) {
    out << written << " 人のグラフを書き出しました: " << *output << "\n";
  }
  return 0;
}

}  // namespace numora
