// numora-data: the administrators' command-line tool over the same core as the program.

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/platform/console.h"
#include "core/platform/system_error.h"
#include "version.h"

namespace {

// What runs each command, in the order of the usage table.
using CommandRunner = int (*)(const numora::DataCommandArgs&, std::ostream&, std::ostream&);
constexpr std::array<CommandRunner, numora::kCommandUsages.size()> kRunners = {
    numora::RunInitCommand,         numora::RunDemoCommand,      numora::RunCheckCommand,
    numora::RunRosterImportCommand, numora::RunBackupCommand,    numora::RunRestoreCommand,
    numora::RunAppendCommand,       numora::RunStatsCommand,     numora::RunExportCommand,
    numora::RunNameListCommand,     numora::RunListsCommand,     numora::RunDistributionCommand,
    numora::RunChartCommand,        numora::RunReportCommand,    numora::RunBrowseCommand,
    numora::RunEditCommand,         numora::RunDeleteCommand,    numora::RunLogCommand,
    numora::RunShareTestCommand,    numora::RunSettingsCommand,  numora::RunStandardsCommand,
    numora::RunNewYearCommand,      numora::RunPupilLeftCommand,
};

bool ForTeachers(numora::DataCommand command) {
  return std::any_of(numora::kTeacherCommands.begin(), numora::kTeacherCommands.end(),
                     [&](const numora::TeacherCommand& t) { return t.command == command; });
}

// The general help: the teachers' commands first, each with an example, then the checking tools.
int Usage(std::ostream& err) {
  err << "使い方: numora-data <コマンド> ...\n"
         "コマンドごとの使い方は numora-data <コマンド> --help で表示します。\n"
         "値は「--名前 値」とも「--名前=値」とも書けます。\n"
         "--program-folder は、設定してあれば省けます（NUMORA_PROGRAM_FOLDER、"
         "~/.config/numora/program-folder、/etc/numora/program-folder の1行目。Windows では"
         "このツールのあるフォルダ）。\n"
         "\n■ 先生が使うコマンド\n";
  for (const numora::TeacherCommand& t : numora::kTeacherCommands) {
    const numora::CommandUsage& c = numora::kCommandUsages[static_cast<size_t>(t.command)];
    err << "\n"
        << c.name << " — " << c.description << "\n"
        << c.options << "  例: " << t.example << "\n";
  }
  err << "\n■ 確かめる・調べる道具\n";
  for (const numora::CommandUsage& c : numora::kCommandUsages) {
    if (!ForTeachers(c.command)) {
      err << "\n" << c.name << " — " << c.description << "\n" << c.options;
    }
  }
  return 2;
}

// Whether the command line already names the program folder.
bool NamesProgramFolder(const numora::DataCommandArgs& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a == "--program-folder" || a.rfind("--program-folder=", 0) == 0;
  });
}

void CommandHelp(const numora::CommandUsage& c, std::ostream& out) {
  out << "使い方: numora-data " << c.usage << "\n" << c.description << "\n";
  if (*c.options != '\0') {
    out << "\n" << c.options;
  }
  out << "  --help            この説明を表示します\n"
         "値は「--名前 値」とも「--名前=値」とも書けます。\n";
}

bool AsksForHelp(const numora::DataCommandArgs& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int RunTool(const std::vector<std::string>& argList) {
  if (argList.size() < 2) {
    return Usage(std::cerr);
  }
  const std::string& name = argList[1];
  if (name == "--version") {
    std::cout << "numora-data " << NUMORA_VERSION_TEXT << "\n";
    return 0;
  }
  if (name == "--help" || name == "-h") {
    Usage(std::cout);
    return 0;
  }
  numora::DataCommandArgs args(argList.begin() + 2, argList.end());
  std::vector<std::string> names;
  for (size_t i = 0; i < numora::kCommandUsages.size(); ++i) {
    const numora::CommandUsage& c = numora::kCommandUsages[i];
    names.emplace_back(c.name);
    if (name == c.name) {
      if (AsksForHelp(args)) {
        CommandHelp(c, std::cout);
        return 0;
      }
      // A command that works on an installation finds it by itself where one is configured.
      if (std::strstr(c.usage, "--program-folder") != nullptr && !NamesProgramFolder(args)) {
        if (const std::optional<numora::FoundProgramFolder> found =
                numora::FindProgramFolder(numora::DefaultProgramFolderPlaces())) {
          args.emplace_back("--program-folder");
          args.push_back(found->folder);
        }
      }
      return kRunners[i](args, std::cout, std::cerr);
    }
  }
  std::cerr << numora::UnknownWordLine("コマンド", name, names, "numora-data --help") << "\n";
  return 2;
}

}  // namespace

// Anything unexpected (memory running out on a huge file, an internal fault) ends the tool with a
// Japanese message and a status of its own, never with the system's English text or a signal.
int main(int argc, char** argv) {
  numora::UseUtf8Console();
  try {
    return RunTool(numora::CommandLineArguments(argc, argv));
  } catch (const std::bad_alloc&) {
    std::cerr << "メモリが足りないため、処理を中止しました。ほかのプログラムを終了してから、"
                 "もう一度実行してください。\n";
  } catch (...) {
    std::cerr << "予期しないエラーが起きたため、処理を中止しました。"
                 "numora-data check でインストールを確かめてください。\n";
  }
  return 3;
}
