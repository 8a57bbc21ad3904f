// numora-data lists: the hub's score lists, level by level, as the hub shows them.

#include <algorithm>
#include <memory>
#include <string>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/hub/list_records.h"
#include "core/installation/installation.h"
#include "core/platform/system_error.h"
#include "core/records/statistics.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

// Implements the lists subcommand, which prints the hub's score lists for one pupil from the
// command line. Each option is checked in turn, and any refusal exits with status 2 before the
// installation is touched. After that, the installation is set up, the roster is read as the
// selection screen reads it, and the pupil must appear in it. Statistics are then rebuilt and the
// hub lists are built for the chosen list and period. Failures after option parsing exit with
// status 1.
constexpr const char* kUsage = UsageLine(DataCommand::kLists);

}  // namespace

int RunListsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  // No bare words are accepted (the limit is 0) and there are no flags, so every option here needs
  // a value.
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"program-folder", "pupil", "list", "period", "filter", "now"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, kUsage, err);
  }
  DataOptions options = parsed.value();
  auto option = [&](const char* name) { return OptionValue(options, name); };

  const std::string* folder = option("program-folder");
  if (folder == nullptr || folder->empty()) {
    err << "--program-folder にプログラムのフォルダを指定してください。\n使い方: numora-data "
        << kUsage << "\n";
    return 2;
  }
  const std::string* pupilText = option("pupil");
  const Result<long long> parsedPupil =
      ParsePupilOption(pupilText != nullptr ? *pupilText : std::string());
  if (!parsedPupil) {
    err << parsedPupil.failure().message << "\n";
    return 2;
  }
  const long long pupil = parsedPupil.value();
  const std::string* listText = option("list");
  const std::optional<HubList> list =
      listText != nullptr ? HubListNamed(*listText) : std::optional<HubList>();
  if (!list.has_value()) {
    err << "--list には best, today, all, points-total, points-today, points-all "
           "のどれかを指定してください: "
        << Quoted(listText != nullptr ? *listText : std::string()) << "\n";
    return 2;
  }
  // A given --period must lie in 1 to 5, so "0" or "6" is refused with status 2 and the default of
  // 3 is used only when the option is absent.
  long long period = 3;  // the hub starts with the 30 days
  if (const std::string* p = option("period")) {
    const Result<long long> parsedPeriod = ParseWholeNumberOption(*p, 1, 5);
    if (parsedPeriod) {
      period = parsedPeriod.value();
    } else {
      err << "--period には 1 から 5 までを指定してください（1 今週 2 先週から 3 １ヶ月間 4 "
             "１年間 5 今まで）: "
          << Quoted(*p) << "\n";
      return 2;
    }
  }
  const Result<std::string> parsedFilter = ParseGradeFilterOption(options);
  if (!parsedFilter) {
    err << parsedFilter.failure().message << "\n";
    return 2;
  }
  const std::string& filter = parsedFilter.value();
  const Result<double> parsedNow = ParseNowOption(options);
  if (!parsedNow) {
    err << parsedNow.failure().message << "\n";
    return 2;
  }
  const double now = parsedNow.value();

  auto state = std::make_unique<AppState>();
  // The setup runs only after every option has passed, so a command-line mistake exits 2 and an
  // unreadable installation exits 1.
  if (!SetUpInstallation(*folder, *state, err)) {
    return 1;
  }
  CommandServices tool(err, now);
  Services& services = tool.services();

  // As at the selection screen: the roster, then the chosen pupil and the level catalogue.
  RosterReading reading;
  if (!ReadRosterForCommand(state->installation, state->roster, now, err, reading)) {
    return 1;
  }
  const bool listed = std::any_of(reading.listed.begin(), reading.listed.end(),
                                  [&](const RosterEntry& e) { return e.pupilNumber == pupil; });
  // The pupil number is matched against the roster's listed entries for the day of now, not just
  // against any row of the file.
  if (!listed) {
    err << "生徒番号 " << pupil << " の生徒は名簿に載っていません: " << reading.path << "\n";
    return 1;
  }
  state->session.currentPupil = static_cast<int>(pupil);
  state->session.pupilName = state->roster.names[static_cast<size_t>(pupil)];
  SetUpCatalogue(state->catalogue);

  ShowRebuildOutcome(tool, RebuildStatistics(*state, services));
  // A non-negative endedWith() after the rebuild outcome has been shown ends the command with
  // status 1 before any list is printed.
  if (tool.endedWith() >= 0) {
    return 1;
  }
  ListOptions listOptions;
  listOptions.currentPupil = static_cast<int>(pupil);
  listOptions.filterText = filter;
  const HubLists built =
      BuildHubLists(state->installation, state->catalogue, state->roster, state->stats, services,
                    *list, static_cast<int>(period), listOptions);
  // A read failure is only shown as a notice; the lists that were built are still printed and the
  // status stays 0.
  if (built.readFailure) {
    tool.ShowMessage("注意", built.readFailure->message);
  }
  const std::vector<ScoreList>& lists = built.lists;
  // Entry 0 is skipped, so a result of five lists prints the headings ﾚﾍﾞﾙ1 through ﾚﾍﾞﾙ4, each
  // followed by that level's row texts.
  for (size_t level = 1; level < lists.size(); ++level) {
    out << "ﾚﾍﾞﾙ" << level << "\n";
    for (const ScoreRow& row : lists[level].rows) {
      out << row.text << "\n";
    }
  }
  return 0;
}

}  // namespace numora
