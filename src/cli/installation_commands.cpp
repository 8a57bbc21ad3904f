// numora-data demo and check: creating a demonstration installation and checking the start-up
// files of an installation with the program's own set-up code.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/app/app_state.h"
#include "core/app/demo_history.h"
#include "core/app/installation_check.h"
#include "core/app/start_up.h"
#include "core/installation/demo_installation.h"
#include "core/installation/installation.h"
#include "core/installation/sound_check.h"
#include "core/platform/accounts.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/records/level_standards.h"
#include "core/records/results_check.h"
#include "core/roster/roster_check.h"

namespace numora {

namespace {

namespace fs = std::filesystem;

const std::string kProgramFileName = std::string("numora") + kExecutableSuffix;

// The problems a report lists: its lines that begin with "✗".
int ProblemLines(const std::string& report) {
  int lines = 0;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("✗", 0) == 0) {
      ++lines;
    }
  }
  return lines;
}

// Every line of a report that lists only problems, marked "✗ " like the other problems.
std::string MarkedAsProblems(const std::string& report) {
  std::string marked;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      marked += (line.rfind("✗", 0) == 0 ? "" : "✗ ") + line + "\n";
    }
  }
  return marked;
}

// The details the set-up itself does not judge: the standards of the four levels and the sound
// files the table names.
int CheckLoadedFiles(AppState& state, std::ostream& out) {
  int problems = 0;
  auto report = [&](const std::string& line) {
    out << "✗ " << line << "\n";
    ++problems;
  };

  const std::string standardsPath = LevelStandardsPath(state.installation);
  AppState scratch;
  const Result<StandardsLoad> standards = LoadLevelStandards(scratch.catalogue, standardsPath);
  if (standards) {
    for (const StandardsGap& gap :
         FindStandardsGaps(state.catalogue, standards.value(), kCatalogueLevels)) {
      report(StandardsGapLine(gap, standardsPath));
    }
    if (standards.value().tooManyLevels) {
      report(TooManyLevelsNotice(standardsPath));
    }
  }

  // The sound files as the start-up checks them, and the data-change password.
  for (const std::string& line : CheckSoundFiles(state.installation, state.sound)) {
    report(line);
  }
  if (const std::string line = MissingPasswordLine(state.installation); !line.empty()) {
    report(line);
  }
  // Standards values outside their bounds, as the start-up tells them.
  if (standards) {
    problems +=
        CheckStandardsValues(state.installation, state.catalogue,
                             std::min(kCatalogueLevels, standards.value().entriesRead - 1), out);
  }
  return problems;
}

}  // namespace

int RunDemoCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kDemo);
  const Result<DataOptions> parsed = ParseDataOptions(args, {{}, {"refresh-program"}, 1});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const std::string dir = options[""];
  if (dir.empty()) {
    return RefuseCommandLine("作成するフォルダを指定してください。", usage, err);
  }
  const std::string programExecutable = ExecutableFolder() + kProgramFileName;
  if (options.count("refresh-program") != 0) {
    const Result<std::string> refreshed = RefreshDemoProgram(dir, programExecutable);
    if (!refreshed) {
      err << refreshed.failure().message << "\n";
      return 1;
    }
    out << refreshed.value() << "\n";
    return 0;
  }
  if (HoldsInstallation(dir)) {
    err << "「" << dir
        << "」には既にインストールがあります。データを守るため作成しません。"
           "プログラムだけを入れ替えるときは --refresh-program を付けてください。\n";
    return 1;
  }
  SystemClock clock;
  const double now = clock.Now();
  const double today = std::floor(now);
  const Result<std::string> created = CreateDemoInstallation(dir, programExecutable, today);
  if (!created) {
    err << created.failure().message << "\n";
    return 1;
  }
  const std::string& programFolder = created.value();
  // The results history is seeded through the same set-up the program runs.
  auto state = std::make_unique<AppState>();
  if (const Result<std::string> setUp = SetUpPathsAndSettings(*state, programFolder); !setUp) {
    err << setUp.failure().message << "\n";
    return 1;
  }
  std::ostringstream rosterReport;
  CheckRosterFile(state->installation, state->roster, today, rosterReport);
  SeedDemoHistory(state->installation, state->catalogue, now);
  out << programFolder << "\n";
  return 0;
}

namespace {

// A text written as one field of the common settings: no comma, quote or control character (the
// reader would cut the field there), something other than blanks, and only characters the
// settings file's Shift_JIS can hold.
bool UsableSettingsField(const std::string& text) {
  bool convertible = true;
  Utf8ToCp932(text, &convertible);
  return convertible && !TrimSpaces(text).empty() &&
         text.find_first_of(",\"") == std::string::npos && WithoutControlCharacters(text) == text;
}

bool FiveDigitCode(const std::string& text) {
  return text.size() == 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         text != "00000";
}

}  // namespace

int RunInitCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kInit);
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"school-name", "password", "school-code", "start-month", "program", "group"}, {}, 1});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const std::string dir = options[""];
  if (dir.empty()) {
    return RefuseCommandLine("作成するフォルダを指定してください。", usage, err);
  }
  // What the settings file cannot hold, named in both refusals.
  const std::string unusable =
      "（「,」「\"」、改行などの制御文字と、Shift_JIS にない文字は使えません）。";
  const std::string* name = OptionValue(options, "school-name");
  if (name == nullptr || !UsableSettingsField(*name)) {
    return RefuseCommandLine("--school-name に学校名を指定してください" + unusable, usage, err);
  }
  const std::string* password = OptionValue(options, "password");
  if (password == nullptr || !UsableSettingsField(*password)) {
    return RefuseCommandLine("--password にデータ変更のパスワードを指定してください" + unusable,
                             usage, err);
  }
  std::string code;
  if (const std::string* given = OptionValue(options, "school-code"); given != nullptr) {
    if (!FiveDigitCode(*given)) {
      return RefuseCommandLine(
          "--school-code は半角数字5けた（00000 以外）で指定してください: " + Quoted(*given), usage,
          err);
    }
    code = *given;
  } else if (CharCount(*name) > 5 && FiveDigitCode(LeftChars(*name, 5))) {
    // Without a code the settings reader would take the name's first five digits for one.
    return RefuseCommandLine(
        "学校名が数字5けたで始まると学校コードと読まれます。"
        "--school-code で学校コードを別に指定してください。",
        usage, err);
  }
  long long month = 4;
  if (const std::string* given = OptionValue(options, "start-month"); given != nullptr) {
    const Result<long long> parsed = ParseWholeNumberOption(*given, 1, 12);
    if (!parsed) {
      return RefuseCommandLine(
          "--start-month には学年の始まる月を 1 から 12 で指定してください: " + Quoted(*given),
          usage, err);
    }
    month = parsed.value();
  }
  if (HoldsInstallation(dir)) {
    err << "「" << dir
        << "」には既にインストールがあります。データを守るため何も書きません。"
           "新しい学校は、まだ使っていないフォルダを指定して作成してください。\n";
    return 1;
  }
  const std::string* program = OptionValue(options, "program");
  const std::string programExecutable =
      program != nullptr ? *program : ExecutableFolder() + kProgramFileName;
  // Checked before anything is made: a half-made folder would be refused by the next init.
  if (RegularFileProblem(programExecutable) != 0) {
    err << "入れるプログラム本体が見つかりません: " << ShownPath(programExecutable)
        << "。--program にプログラム（numora）のファイルを指定してください。\n";
    return 1;
  }

  InstallationContents contents;
  contents.commonSettings = {
      std::to_string(month), code + *name, "0", "0", "0", *password, "0", "0", "0", "0"};
  contents.emptyResultsFile = true;
  const Result<std::string> created = CreateInstallation(dir, programExecutable, contents);
  if (!created) {
    err << created.failure().message << "\n";
    return 1;
  }
  const std::string& programFolder = created.value();
  // Pupils' own accounts store runs when the data is shared with a group: the one given, or, for
  // root, a group numora made when missing.
  const std::string* group = OptionValue(options, "group");
  if (group != nullptr || MayCreateGroups()) {
    InstallationSettings made;
    Result<std::string> shared = Failure{FailureKind::kFailed, ""};
    if (ResolveInstallationFolders(made, programFolder)) {
      shared =
          ShareFolderWithGroup(WithoutClosingSeparator(made.dataRootFolder),
                               group != nullptr ? *group : kDefaultShareGroup, group == nullptr);
    }
    if (!shared) {
      err << "データのフォルダをグループで共有できませんでした: " << shared.failure().message
          << "\nインストールはできています。README の「Linux のアカウント」のとおりに設定して"
             "ください。\n";
    } else {
      out << "データのフォルダ（" << made.dataRootFolder << "）をグループ「" << shared.value()
          << "」で共有しました。生徒のアカウントをこのグループに入れてください（usermod -aG "
          << shared.value() << " アカウント名）。\n";
    }
  }
  out << "学校「" << *name << "」のインストールを作成しました。"
      << "次に numora-data roster-import で名簿を取り込んでください。\n";
  out << programFolder << "\n";
  return 0;
}

int RunCheckCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kCheck);
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  auto folder = options.find("program-folder");
  if (folder == options.end() || folder->second.empty()) {
    return RefuseCommandLine("--program-folder にプログラムのフォルダを指定してください。", usage,
                             err);
  }
  const std::string programFolder = WithClosingSeparator(folder->second);
  std::error_code ec;
  if (!fs::is_directory(PathOf(programFolder), ec)) {
    out << "✗ プログラムフォルダがありません: " << programFolder << "\n";
    out << "問題が 1 件あります。\n";
    return 1;
  }

  auto state = std::make_unique<AppState>();
  int problems = 0;
  if (const Result<std::string> setUp = SetUpPathsAndSettings(*state, programFolder); !setUp) {
    out << "✗ " << setUp.failure().message << "\n";
    out << "問題が 1 件あります（これより後の起動用ファイルは確かめられません）。\n";
    return 1;
  }
  // The start-up's notice says what CheckLoadedFiles reports line by line.
  problems += CheckLoadedFiles(*state, out);
  problems += CheckInstallationTexts(state->installation, out);

  // The count says how many problems were listed: every "✗" line of each report counts.
  std::ostringstream results;
  if (!CheckResultsFile(state->installation, results)) {
    problems += std::max(1, ProblemLines(results.str()));
  }
  out << results.str();
  SystemClock clock;
  std::ostringstream roster;
  if (!CheckRosterFile(state->installation, state->roster, clock.Today(), roster)) {
    // The roster's report gives one line per problem; listed here like every other problem.
    const std::string marked = MarkedAsProblems(roster.str());
    problems += std::max(1, ProblemLines(marked));
    out << marked;
  } else {
    out << roster.str();
  }
  // Runs dated after today, with the names the roster gives.
  if (!ReportFutureRuns(state->installation, clock.Today(), state->roster.names, out)) {
    ++problems;
  }
  // Whether every pupil's account can store runs.
  problems += CheckGroupSharing(state->installation, out);

  if (problems == 0) {
    out << "問題はありません: " << programFolder << "\n";
    return 0;
  }
  out << "問題が " << problems << " 件あります。\n";
  return 1;
}

}  // namespace numora
