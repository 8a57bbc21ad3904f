// numora-data: the administrators' command-line tool over the same core as the program.

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <new>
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
    numora::RunInitCommand,         numora::RunDemoCommand,     numora::RunCheckCommand,
    numora::RunRosterImportCommand, numora::RunBackupCommand,   numora::RunRestoreCommand,
    numora::RunAppendCommand,       numora::RunStatsCommand,    numora::RunExportCommand,
    numora::RunNameListCommand,     numora::RunListsCommand,    numora::RunDistributionCommand,
    numora::RunChartCommand,        numora::RunReportCommand,   numora::RunBrowseCommand,
    numora::RunEditCommand,         numora::RunDeleteCommand,   numora::RunLogCommand,
    numora::RunShareTestCommand,    numora::RunSettingsCommand, numora::RunStandardsCommand,
};

int Usage(std::ostream& err) {
  err << "使い方: numora-data <コマンド> ...\n"
         "コマンドごとの使い方は numora-data <コマンド> --help で表示します。\n"
         "値は「--名前 値」とも「--名前=値」とも書けます。\n";
  for (const numora::CommandUsage& c : numora::kCommandUsages) {
    err << "\n" << c.name << " — " << c.description << "\n" << c.options;
  }
  return 2;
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
  const numora::DataCommandArgs args(argList.begin() + 2, argList.end());
  for (size_t i = 0; i < numora::kCommandUsages.size(); ++i) {
    if (name == numora::kCommandUsages[i].name) {
      if (AsksForHelp(args)) {
        CommandHelp(numora::kCommandUsages[i], std::cout);
        return 0;
      }
      return kRunners[i](args, std::cout, std::cerr);
    }
  }
  std::cerr << "不明なコマンドです: " << numora::Quoted(name) << "\n";
  return Usage(std::cerr);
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
