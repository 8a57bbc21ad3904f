#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/platform/result.h"
#include "core/roster/roster.h"

namespace numora {

// The subcommands of numora-data. Each takes the words after the subcommand, writes its output
// (UTF-8) to out and its Japanese error texts to err, and returns the exit status.
using DataCommandArgs = std::vector<std::string>;

int RunDemoCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunInitCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunRosterImportCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunBackupCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunRestoreCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunCheckCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunAppendCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunStatsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunExportCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunNameListCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunListsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunDistributionCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunChartCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunReportCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunBrowseCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunEditCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunDeleteCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunLogCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunShareTestCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunSettingsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunStandardsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunNewYearCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);
int RunPupilLeftCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err);

// What a command accepts on its command line.
struct OptionSpec {
  std::vector<std::string> valued;  // --name VALUE
  std::vector<std::string> flags;   // --name alone
  size_t maxWords = 0;              // words that are not options (demo DIR)
};

// The parsed command line: options by name (a flag has the value ""), words under "" in order,
// separated by "\n".
using DataOptions = std::map<std::string, std::string>;

// Parses the words after the subcommand strictly. An option the command does not know, a word it
// does not take, an option given twice, or an option without its value is refused, with the
// Japanese reason (naming the word, at most 200 characters of it) as the failure's message.
Result<DataOptions> ParseDataOptions(const DataCommandArgs& args, const OptionSpec& spec);

// Sets up the installation in the program folder as the program sets itself up (a closing
// separator is added when missing). False, with the reason written to err, when the installation
// cannot be read.
bool SetUpInstallation(const std::string& folder, AppState& state, std::ostream& err);
// The same for the folder of --program-folder; false with the usage as well when it is missing.
bool SetUpFromOptions(DataOptions& options, const char* usage, AppState& state, std::ostream& err);

// A command whose command line is --program-folder and the given flags alone: its options, and
// the installation in that folder set up. When the command ends at once, state is null and
// exitStatus is what it ends with (the refused command line's, or setUpFailureStatus when the
// installation cannot be read), the reason already written to err.
struct InstallationCommand {
  DataOptions options;
  std::unique_ptr<AppState> state;
  int exitStatus = 0;
};
InstallationCommand SetUpInstallationCommand(const DataCommandArgs& args,
                                             const std::vector<std::string>& flags,
                                             const char* usage, int setUpFailureStatus,
                                             std::ostream& err);

// The flag of every command that changes the school's data: the password comes from the first
// line of standard input instead of the terminal.
inline constexpr const char* kPasswordStdinFlag = "password-stdin";

// Asks for the data-change password before a command changes the school's data: from the first
// line of standard input with --password-stdin, else typed on the terminal without echo. Checked
// against the installation's hash when it keeps one, else against field 6 of the common settings.
// The password typed; a failure (kRefused) with the Japanese reason when no password is set, none
// could be read, or it is wrong; nothing has been changed then.
Result<std::string> RequireDataChangePassword(const InstallationSettings& installation,
                                              const DataOptions& options);
// The exit status of a command refused for its password, after writing the reason to err.
int RefusePassword(const Failure& failure, std::ostream& err);
// Tests only: standard input for --password-stdin comes from in (nullptr: std::cin again).
void SetPasswordInputForTesting(std::istream* in);

// Reads the roster as the selection screen does, for the day of now. What went wrong in the
// reading is written to err; false when the file could not be read at all.
bool ReadRosterForCommand(const InstallationSettings& installation, RosterTables& roster,
                          double now, std::ostream& err, RosterReading& reading);

// roster-import --merge after the list's bytes are read: shows what the merge would do and, with
// --write and the password, writes it.
int RunMergeImport(const std::string& from, const std::string& bytes, AppState& state,
                   const DataOptions& options, double now, std::ostream& out, std::ostream& err);

// Where the command line looks for the program folder when --program-folder is left out, in order.
struct ProgramFolderPlaces {
  std::string environment;                // NUMORA_PROGRAM_FOLDER
  std::vector<std::string> settingFiles;  // the user's setting, then the machine's (first line)
  std::string executableFolder;  // Windows: the tool's own folder, when it is a program folder
};
ProgramFolderPlaces DefaultProgramFolderPlaces();
struct FoundProgramFolder {
  std::string folder;
  std::string from;  // where it was found, for messages
};
std::optional<FoundProgramFolder> FindProgramFolder(const ProgramFolderPlaces& places);

// One line for a word that is not known: what was meant when a known word is close, and how to see
// the help. kind is "コマンド" or "オプション".
std::string UnknownWordLine(const std::string& kind, const std::string& word,
                            const std::vector<std::string>& known, const std::string& help);
// The known word closest to word (a few letters typed wrong, left out or too many), "" for none.
std::string ClosestWord(const std::string& word, const std::vector<std::string>& known);

// The exit status of a command line that was refused, after writing the reason and the
// command's usage line to err.
int RefuseCommandLine(const std::string& reason, const char* usage, std::ostream& err);

}  // namespace numora
