// numora-data roster-import --merge, new-year and pupil-left: class lists that merge into the
// roster, the close of a school year and pupils who leave, never moving a run to another child.

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/app/app_state.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/roster/class_file.h"
#include "core/roster/class_merge.h"
#include "core/roster/roster.h"
#include "core/roster/roster_import.h"

namespace numora {

// Takes the class list's name and bytes from the caller. It reads the school roster for the day
// part of now (std::floor drops the time of day) and parses the list in that roster's school year.
int RunMergeImport(const std::string& from, const std::string& bytes, AppState& state,
                   const DataOptions& options, double now, std::ostream& out, std::ostream& err) {
  CommandServices tool(err, now);
  const Result<SchoolRoster> read =
      ReadSchoolRoster(state.installation, tool.services(), std::floor(now));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const SchoolRoster& school = read.value();
  const int schoolYear = school.tables.schoolYear;
  const RosterImport list =
      ParseRosterCsv(bytes, schoolYear, ImportOptionsFor(state.installation, true));
  ClassMerge merge;
  // The merge is planned only when the list parsed cleanly, so the list's own problems are shown
  // in preference to any problems of the merge.
  if (list.problems.empty()) {
    merge = PlanClassMerge(school, list, schoolYear);
  }
  const std::vector<std::string>& problems = list.problems.empty() ? merge.problems : list.problems;
  // Any problem stops everything before writing: each problem is listed, and the status is 1.
  if (!problems.empty()) {
    err << "名簿「" << ShownPath(from) << "」（" << list.encodingName
        << "）に取り込めない行があります:\n";
    for (const std::string& p : problems) {
      err << "  " << p << "\n";
    }
    err << "何も書いていません。名簿を直してから、もう一度実行してください。\n";
    return 1;
  }
  out << "名簿「" << ShownPath(from) << "」（" << list.encodingName << "）を " << schoolYear
      << " 年度の学年で読み、今の名簿に足します。\n";
  out << MergePreviewText(school, merge);
  if (!merge.missing.empty()) {
    out << "転出した人は numora-data pupil-left --pupil 番号 で転出にします。\n";
  }
  // Without --write this is only a preview with status 0, and no password is asked for.
  if (options.count("write") == 0) {
    out << list.pupils.size()
        << " 人を取り込みます。よければ --write を付けてもう一度実行してください。\n";
    return 0;
  }
  if (const Result<std::string> allowed = RequireDataChangePassword(state.installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  // When the returned path is not empty, it names the copy that was made of the roster before the
  // merge.
  const Result<std::string> written =
      WriteClassMerge(state.installation, school, merge, FormatMomentStamp(now));
  if (!written) {
    err << written.failure().message << "\n";
    return 1;
  }
  if (!written.value().empty()) {
    out << "今の名簿の控え: " << written.value() << "\n";
  }
  out << list.pupils.size() << " 人を取り込みました:\n"
      << RosterFilePath(state.installation) << "\n"
      << ClassFilePath(state.installation) << "\n";
  return 0;
}

int RunNewYearCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kNewYear);
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", "year", "now"}, {"yes", kPasswordStdinFlag}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  // --now is read first, and it sets the time for both reading the roster and choosing the default
  // year.
  const Result<double> parsedNow = ParseNowOption(options);
  if (!parsedNow) {
    err << parsedNow.failure().message << "\n";
    return 2;
  }
  const double now = parsedNow.value();
  auto state = std::make_unique<AppState>();
  // Unlike browse, edit and delete, a folder that cannot be set up gives status 1 here.
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 1;
  }
  CommandServices tool(err, now);
  const Result<SchoolRoster> read =
      ReadSchoolRoster(state->installation, tool.services(), std::floor(now));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const SchoolRoster& school = read.value();
  // The closing year defaults from the installation and now; a --year between 1900 and 9999
  // overrides it.
  int year = DefaultClosingYear(state->installation, now);
  if (const std::string* y = OptionValue(options, "year")) {
    const Result<long long> given = ParseWholeNumberOption(*y, 1900, 9999);
    if (!given) {
      return RefuseCommandLine("--year には締める年度を 2025 のように指定してください。", usage,
                               err);
    }
    year = static_cast<int>(given.value());
  }
  // If the plan has any problems, they are all listed and nothing is changed (status 1).
  const NewYearPlan plan = PlanNewYear(state->installation, school, year);
  if (!plan.problems.empty()) {
    for (const std::string& p : plan.problems) {
      err << p << "\n";
    }
    err << "何も変えていません。\n";
    return 1;
  }
  out << NewYearPreviewText(state->installation, school, plan);
  // Without --yes only the preview is printed, with status 0.
  if (options.count("yes") == 0) {
    out << "よければ --yes を付けてもう一度実行してください。\n";
    return 0;
  }
  if (const Result<std::string> allowed = RequireDataChangePassword(state->installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  // On success the value names the class roster file of the year that was closed, and it is shown
  // in the final line.
  const Result<std::string> done = ApplyNewYear(state->installation, school, plan);
  if (!done) {
    err << done.failure().message << "\n";
    return 1;
  }
  out << year << " 年度を締めました。" << year << " 年度の学級名簿: " << done.value() << "\n";
  return 0;
}

// Marks a pupil as moved away, or with --back as enrolled again; as the messages say, the pupil's
// records stay in place either way.
int RunPupilLeftCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kPupilLeft);
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", "pupil"}, {"back", kPasswordStdinFlag}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const std::string* pupilText = OptionValue(options, "pupil");
  if (pupilText == nullptr) {
    return RefuseCommandLine("--pupil に転出した人の番号を指定してください。", usage, err);
  }
  const Result<long long> pupil = ParsePupilOption(*pupilText);
  if (!pupil) {
    return RefuseCommandLine(pupil.failure().message, usage, err);
  }
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 1;
  }
  // This command has no --now option, so it always uses the system clock.
  const double now = SystemClock().Now();
  CommandServices tool(err, now);
  const Result<SchoolRoster> read =
      ReadSchoolRoster(state->installation, tool.services(), std::floor(now));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const auto p = static_cast<int>(pupil.value());
  const bool back = options.count("back") != 0;
  // The password is asked for only after the pupil number, the folder and the roster have all been
  // checked.
  if (const Result<std::string> allowed = RequireDataChangePassword(state->installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  if (const Result<void> done =
          SetPupilStanding(state->installation, read.value(), p,
                           back ? PupilStanding::kEnrolled : PupilStanding::kMovedAway);
      !done) {
    err << done.failure().message << "\n";
    return 1;
  }
  // The pupil's line comes from the roster as it was read before the change.
  out << PupilLineText(read.value().tables, p, read.value().tables.schoolYear)
      << (back ? "\nを在籍に戻しました。名前の一覧にまた出ます。\n"
               : "\nを転出にしました。名前の一覧には出なくなります。記録は残ります。\n");
  return 0;
}

}  // namespace numora
