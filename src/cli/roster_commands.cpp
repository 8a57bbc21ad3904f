// numora-data namelist: the visible lines of the selection screen's name list.

#include <memory>
#include <string>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/platform/services.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"

namespace numora {

// Prints the name list's rows for the chosen view and grade filter, after rebuilding the
// statistics. Roster notices go to err and do not change the exit code of 0.
int RunNameListCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kNameList);
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", "view", "filter", "today"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  auto option = [&](const char* name) { return OptionValue(options, name); };
  const std::string* folder = option("program-folder");
  // This command checks --program-folder itself and sets up only paths and settings, through
  // SetUpPathsAndSettings.
  if (folder == nullptr || folder->empty()) {
    err << "--program-folder にプログラムのフォルダを指定してください。\n";
    return 2;
  }
  const std::string* viewText = option("view");
  // --view must be exactly one digit from 0 to 3, so "03" and "4" are both refused. The digit
  // becomes view by subtracting '0'.
  if (viewText == nullptr || viewText->size() != 1 || (*viewText)[0] < '0' ||
      (*viewText)[0] > '3') {
    err << "--view には 0～3 を指定してください（0 回数 1 ポイント 2 本日 3 今まで）。\n";
    return 2;
  }
  const int view = (*viewText)[0] - '0';
  const Result<std::string> parsedFilter = ParseGradeFilterOption(options);
  if (!parsedFilter) {
    err << parsedFilter.failure().message << "\n";
    return 2;
  }
  const std::string& filter = parsedFilter.value();
  SystemClock systemClock;
  double now = systemClock.Now();
  if (const std::string* t = option("today")) {
    const Result<double> day = ParseDayOption(*t);
    if (!day) {
      err << "--today の日付は YYYY-MM-DD の形で指定してください: " << Quoted(*t) << "\n";
      return 2;
    }
    // A given --today becomes the middle of that day, day + 0.5. Without it, the full clock moment
    // is used.
    now = day.value() + 0.5;
  }
  CommandServices tool(err, now);
  Services& services = tool.services();

  auto state = std::make_unique<AppState>();
  if (const Result<std::string> setUp = SetUpPathsAndSettings(*state, *folder); !setUp) {
    err << setUp.failure().message << "\n";
    return 1;
  }
  // The rebuild's outcome is shown, but unlike the stats command the list is built even when the
  // rebuild ended.
  ShowRebuildOutcome(tool, RebuildStatistics(*state, services));
  RosterReading reading;
  const NameList list = BuildNameList(*state, services, view, filter, &reading);
  const std::string notice = RosterNotice(reading);
  if (!notice.empty()) {
    err << notice << "\n";
  }
  for (const NameListRow& row : list) {
    out << row.text << "\n";
  }
  return 0;
}

}  // namespace numora
