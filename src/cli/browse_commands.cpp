// numora-data browse, edit, delete and log: the results browser's list and corrections, through
// the same core functions as the window, with the same correction log.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/correction_log.h"
#include "core/admin/results_browser.h"
#include "core/app/app_state.h"
#include "core/installation/installation.h"
#include "core/platform/system_clock.h"
#include "core/records/results_file.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

// Each command's usage line comes from the shared usage table and is printed by Usage or
// RefuseCommandLine after a refusal.
constexpr const char* kBrowseUsage = UsageLine(DataCommand::kBrowse);
constexpr const char* kEditUsage = UsageLine(DataCommand::kEdit);
constexpr const char* kDeleteUsage = UsageLine(DataCommand::kDelete);
constexpr const char* kLogUsage = UsageLine(DataCommand::kLog);

// Returns 2, the status for a mistake on the command line.
int Usage(const char* usage, std::ostream& err) {
  err << "使い方: numora-data " << usage << "\n";
  return 2;
}

// The record number of --record: 1, 2, …
Result<uint32_t> ParseRecordOption(const DataOptions& options) {
  // A missing --record is checked as empty text, so it is refused with the same message as a bad
  // number.
  const std::string* text = OptionValue(options, "record");
  const std::string given = text != nullptr ? *text : std::string();
  // 4294967295 is the largest uint32_t, so the cast below never wraps; 0, negative numbers and
  // anything that is not a whole number are refused.
  const Result<long long> number = ParseWholeNumberOption(given, 1, 4294967295LL);
  if (!number) {
    return Failure{FailureKind::kRefused,
                   "--record には記録番号（1 以上の数）を指定してください: " + given};
  }
  return static_cast<uint32_t>(number.value());
}

// Reads record n: false with the message written when there is none.
bool ReadNamedRecord(const InstallationSettings& installation, Services& services, uint32_t n,
                     ResultRecord& record, std::ostream& err) {
  // On failure, the message names the results file that was read.
  const Result<ResultRecord> read = ReadResultRecord(installation, services, n);
  if (!read) {
    err << read.failure().message << "（" << ResultsFilePath(installation) << "）\n";
    return false;
  }
  // The record is copied out only when it was read; on failure it is left untouched.
  record = read.value();
  return true;
}

// The installation, the tool's services and the record named by --record: what edit and delete
// both read before they change anything.
struct NamedRecord {
  // The tool's services take the current time once, at construction, and the state is allocated on
  // the heap with its defaults.
  explicit NamedRecord(std::ostream& err) : tool(err, SystemClock().Now()) {}
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  CommandServices tool;
  // Stays 0 until ReadRecordOfOptions sets it; valid record numbers start at 1.
  uint32_t number = 0;
  ResultRecord shown;
};

// Reads the record of --record from the installation of --program-folder. 0 when it was read;
// otherwise the exit status, with the reason written to err.
int ReadRecordOfOptions(DataOptions& options, const char* usage, NamedRecord& named,
                        std::ostream& err) {
  // The number is parsed before the installation is set up, so a bad --record is refused with
  // status 2 without reading anything from the folder.
  const Result<uint32_t> number = ParseRecordOption(options);
  if (!number) {
    err << number.failure().message << "\n";
    return 2;
  }
  named.number = number.value();
  // A folder that cannot be set up counts as a command line mistake here and gives status 2.
  if (!SetUpFromOptions(options, usage, *named.state, err)) {
    return 2;
  }
  if (!ReadNamedRecord(named.state->installation, named.tool.services(), named.number, named.shown,
                       err)) {
    return 1;
  }
  // The correction log names the pupils too; a roster that cannot be read leaves the names out.
  ReadRoster(named.state->installation, named.state->roster, named.tool.services().clock.Today());
  return 0;
}

// Maps a result to an exit status: 0 prints the done message, a kRefused failure gives 2, and any
// other failure gives 1.
int Finish(const Result<void>& result, const std::string& done, std::ostream& out,
           std::ostream& err) {
  if (result) {
    out << done << "\n";
    return 0;
  }
  err << result.failure().message << "\n";
  return result.failure().kind == FailureKind::kRefused ? 2 : 1;
}

}  // namespace

int RunBrowseCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  // The browse command accepts only --program-folder and no flags.
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, kBrowseUsage, err);
  }
  DataOptions options = parsed.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, kBrowseUsage, *state, err)) {
    return 2;
  }
  SystemClock systemClock;
  CommandServices tool(err, systemClock.Now());
  // The lines go out piece by piece as the file is read: memory stays flat for any file size.
  const std::string notice = StreamBrowserLines(
      state->installation, state->roster, tool.services(), [&out](std::string_view text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(out);
      });
  // The notice goes to err, but the exit status is still 0.
  if (!notice.empty()) {
    err << notice << "\n";
  }
  return 0;
}

int RunEditCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"program-folder", "record", "pupil", "seconds"}, {kPasswordStdinFlag}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, kEditUsage, err);
  }
  DataOptions options = parsed.value();
  // Editing needs --record and at least one field to change; otherwise the reason and the usage
  // are printed with status 2.
  if (options.count("record") == 0 ||
      (options.count("pupil") == 0 && options.count("seconds") == 0)) {
    err << "--record と、--pupil か --seconds（または両方）を指定してください\n";
    return Usage(kEditUsage, err);
  }
  NamedRecord named(err);
  if (const int status = ReadRecordOfOptions(options, kEditUsage, named, err); status != 0) {
    return status;
  }
  const uint32_t n = named.number;
  const ResultRecord& shown = named.shown;
  // A field that is not given keeps the value from the record as read. A given --pupil must lie
  // between 1 and kPupilSlots - 1.
  const Result<long long> pupilNumber =
      options.count("pupil") != 0 ? ParseWholeNumberOption(options["pupil"], 1, kPupilSlots - 1)
                                  : Result<long long>(shown.pupilNumber);
  if (!pupilNumber) {
    err << "--pupil には 1 から 5000 までの番号を指定してください: " << options["pupil"] << "\n";
    return 2;
  }
  // The time as the edit panel's time box takes it: rounded to whole seconds (45.6 → 46).
  const std::string secondsText =
      options.count("seconds") != 0 ? options["seconds"] : std::to_string(shown.seconds);
  const Result<int32_t> parsedSeconds = SecondsOfTimeText(secondsText);
  if (!parsedSeconds) {
    err << "--seconds には 0 から 99999 までの秒数を指定してください（99999 は時間切れ、小数は"
           "四捨五入）: "
        << secondsText << "\n";
    return 2;
  }
  const int32_t seconds = parsedSeconds.value();
  // The password is checked only after every option is valid and the record has been read, so a
  // simple mistake is reported without it.
  if (const Result<std::string> allowed =
          RequireDataChangePassword(named.state->installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  const auto pupil = static_cast<int16_t>(pupilNumber.value());
  // The copy named after is used only for the summary line; ChangeBrowserRecord gets the record as
  // read together with the new values.
  ResultRecord after = shown;
  after.pupilNumber = pupil;
  after.seconds = seconds;
  const Result<void> result = ChangeBrowserRecord(named.state->installation, named.tool.services(),
                                                  named.state->roster, n, shown, pupil, seconds);
  return Finish(result,
                "記録 " + std::to_string(n) + " を変更しました: " + RecordSummary(shown) + " → " +
                    RecordSummary(after),
                out, err);
}

int RunDeleteCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", "record"}, {kPasswordStdinFlag}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, kDeleteUsage, err);
  }
  DataOptions options = parsed.value();
  // Deleting needs --record; without it only the usage is printed, with status 2.
  if (options.count("record") == 0) {
    return Usage(kDeleteUsage, err);
  }
  NamedRecord named(err);
  if (const int status = ReadRecordOfOptions(options, kDeleteUsage, named, err); status != 0) {
    return status;
  }
  // The same order as edit: the record is read first, then the password is checked, then the
  // change is made.
  if (const Result<std::string> allowed =
          RequireDataChangePassword(named.state->installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  const Result<void> result = DeleteBrowserRecord(named.state->installation, named.tool.services(),
                                                  named.state->roster, named.number, named.shown);
  return Finish(
      result,
      "記録 " + std::to_string(named.number) + " を消去しました: " + RecordSummary(named.shown),
      out, err);
}

int RunLogCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, kLogUsage, err);
  }
  DataOptions options = parsed.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, kLogUsage, *state, err)) {
    return 2;
  }
  // There are three outcomes: a read failure gives 1, no log yet gives a notice naming the log's
  // path and 0, and otherwise the whole log is written to out unchanged.
  const Result<std::optional<std::string>> log = ReadCorrectionLog(state->installation);
  if (!log) {
    err << log.failure().message << "\n";
    return 1;
  }
  if (!log.value()) {
    out << "修正記録はまだありません（" << CorrectionLogPath(state->installation) << "）\n";
    return 0;
  }
  out << *log.value();
  return 0;
}

}  // namespace numora
