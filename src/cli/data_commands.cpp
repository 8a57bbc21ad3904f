/*
 * Provides the shared plumbing of the numora-data commands. ParseDataOptions turns the argument
 * words into a map keyed by option name, with bare words joined under the empty key.
 * RefuseCommandLine prints refusals with exit status 2, and ClosestWord suggests a known spelling
 * for a mistyped word. A command that changes data calls RequireDataChangePassword, which reads
 * standard input, a test stream or a hidden prompt. The program folder is taken from an
 * environment value, then setting files, then the executable's folder. SetUpInstallationCommand
 * joins option parsing and SetUpPathsAndSettings into one AppState for a command.
 */
#include "cli/data_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "core/admin/data_gate.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/installation/package_start.h"
#include "core/platform/console.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/paths.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

// Also the prefix RefuseCommandLine looks for to tell a mistyped option from other refusals, so
// both uses must share this constant.
constexpr const char* kUnknownOptionText = "知らないオプションです: ";

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Result<DataOptions> ParseDataOptions(const DataCommandArgs& args, const OptionSpec& spec) {
  DataOptions options;
  size_t words = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Any word not starting with "--" is positional, including a lone "-".
    if (a.rfind("--", 0) != 0) {
      // With maxWords 0 the first positional word is refused; with maxWords 1, "a b" fails on "b".
      if (++words > spec.maxWords) {
        return Failure{FailureKind::kRefused, "余分な語があります: 「" + Quoted(a) + "」"};
      }
      // Positional words are kept in order under the empty key, separated by newlines.
      std::string& rest = options[""];
      if (!rest.empty()) {
        rest += "\n";
      }
      rest += a;
      continue;
    }
    std::string name = a.substr(2);
    // --name=value is the same as --name value.
    const size_t equals = name.find('=');
    std::string inlineValue;
    const bool hasInlineValue = equals != std::string::npos;
    if (hasInlineValue) {
      // Only the first '=' splits, so "--to=a=b" keeps "a=b" as the value.
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    const bool valued = Listed(spec.valued, name);
    // The suggestion is drawn from both valued and flag names.
    if (!valued && !Listed(spec.flags, name)) {
      std::vector<std::string> known = spec.valued;
      known.insert(known.end(), spec.flags.begin(), spec.flags.end());
      const std::string meant = ClosestWord(name, known);
      return Failure{FailureKind::kRefused,
                     std::string(kUnknownOptionText) + "「" + Quoted(a) + "」" +
                         (meant.empty() ? "" : "。「--" + meant + "」のことですか？")};
    }
    if (hasInlineValue && !valued) {
      return Failure{FailureKind::kRefused,
                     "オプション「--" + Quoted(name) + "」は値をとりません: 「" + Quoted(a) + "」"};
    }
    // A repeated option, flag or valued, is refused rather than overwritten.
    if (options.count(name) != 0) {
      return Failure{FailureKind::kRefused,
                     "オプション「--" + Quoted(name) + "」が2回以上指定されています"};
    }
    if (!valued) {
      // Flags are stored with an empty value; commands test for them with count, not by value.
      options[name] = "";
      continue;
    }
    if (hasInlineValue) {
      options[name] = inlineValue;
      continue;
    }
    // A following word that starts with "--" is treated as the next option, so a value beginning
    // with "--" can only be given with "=".
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
      return Failure{FailureKind::kRefused, "オプション「" + Quoted(a) + "」の値がありません"};
    }
    options[name] = args[++i];
  }
  return options;
}

namespace {

// Null means std::cin; tests point it elsewhere through SetPasswordInputForTesting.
std::istream* passwordInput = nullptr;

}  // namespace

void SetPasswordInputForTesting(std::istream* in) {
  passwordInput = in;
}

Result<std::string> RequireDataChangePassword(const InstallationSettings& installation,
                                              const DataOptions& options) {
  const std::string settingsFile = ShownPath(installation.dataRootFolder + "共通データ.txt");
  // A missing password is refused before any input is read.
  if (!DataChangePasswordSet(installation)) {
    return Failure{FailureKind::kRefused, std::string(kNoPasswordMessage) +
                                              "パスワードが書かれるまで、データを変える"
                                              "コマンドは使えません: " +
                                              settingsFile};
  }
  std::string typed;
  if (options.count(kPasswordStdinFlag) != 0) {
    std::istream& in = passwordInput != nullptr ? *passwordInput : std::cin;
    // Only the first line is read; an empty line is accepted here and is then judged by
    // CheckDataChangePassword.
    if (!std::getline(in, typed)) {
      return Failure{FailureKind::kRefused,
                     "--password-stdin を付けたときは、標準入力の1行目にデータ変更のパスワードを"
                     "渡してください。何も変えていません。"};
    }
    // Drops one trailing carriage return left by CRLF input.
    if (!typed.empty() && typed.back() == '\r') {
      typed.pop_back();
    }
  } else {
    Result<std::string> read = ReadSecretLine("データ変更のパスワード: ");
    if (!read) {
      return read.failure();
    }
    typed = read.value();
  }
  // Any decision other than kOpen refuses, and nothing has been changed at this point.
  if (CheckDataChangePassword(installation, typed) != DataGateDecision::kOpen) {
    return Failure{FailureKind::kRefused,
                   "データ変更のパスワードがちがいます。何も変えていません。パスワードは先生の"
                   "「データ処理」と同じです（" +
                       settingsFile + "）。"};
  }
  return typed;
}

int RefusePassword(const Failure& failure, std::ostream& err) {
  err << failure.message << "\n";
  return 1;
}

int RefuseCommandLine(const std::string& reason, const char* usage, std::ostream& err) {
  if (reason.rfind(kUnknownOptionText, 0) == 0) {
    // A mistyped option: one line, with the way to the command's help.
    const std::string_view command(usage, std::strcspn(usage, " "));
    err << reason << "（使い方: numora-data " << command << " --help）\n";
    return 2;
  }
  // Other refusals get the full usage line; both paths return status 2.
  err << reason << "\n使い方: numora-data " << usage << "\n";
  return 2;
}

std::string ClosestWord(const std::string& word, const std::vector<std::string>& known) {
  std::string best;
  size_t bestDistance = std::string::npos;
  for (const std::string& k : known) {
    // Edit distance with swapped neighbours counting once.
    const size_t n = word.size();
    const size_t m = k.size();
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) {
      d[i][0] = i;
    }
    for (size_t j = 0; j <= m; ++j) {
      d[0][j] = j;
    }
    for (size_t i = 1; i <= n; ++i) {
      for (size_t j = 1; j <= m; ++j) {
        const size_t cost = word[i - 1] == k[j - 1] ? 0 : 1;
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
        // The swap case: e.g. "pupli" against "pupil" costs 1 rather than 2.
        if (i > 1 && j > 1 && word[i - 1] == k[j - 2] && word[i - 2] == k[j - 1]) {
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
      }
    }
    const size_t distance = d[n][m];
    // Shorter words get less slack: "pupl" against "pupil" has min(4, 5) / 3 = 1 allowed and
    // distance 1, so it qualifies.
    const size_t allowed = std::max<size_t>(1, std::min(n, m) / 3);
    // A word of three or more letters that begins a known name qualifies at any distance, e.g.
    // "prog" for "program-folder".
    const bool prefix = n >= 3 && k.rfind(word, 0) == 0;
    // Strictly smaller, so among candidates at equal distance the first in the list wins.
    if ((distance <= allowed || prefix) && distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  // Empty when nothing qualifies, and callers then leave the suggestion out.
  return best;
}

std::string UnknownWordLine(const std::string& kind, const std::string& word,
                            const std::vector<std::string>& known, const std::string& help) {
  const std::string meant = ClosestWord(word, known);
  return "「" + Quoted(word) + "」という" + kind + "はありません。" +
         (meant.empty() ? "" : "「" + meant + "」のことですか？ ") + "使い方は " + help +
         " で表示します。";
}

ProgramFolderPlaces DefaultProgramFolderPlaces() {
  ProgramFolderPlaces places;
#ifdef _WIN32
  if (const char* env = std::getenv("NUMORA_PROGRAM_FOLDER")) {
    places.environment = env;
  }
  if (const char* appData = std::getenv("APPDATA")) {
    places.settingFiles.push_back(std::string(appData) + "\\numora\\program-folder");
  }
  places.executableFolder = ExecutableFolder();
#else
  // The same places, in the same order, as the package's start of the program.
  const PackageStart start = PackageStartOfThisSystem();
  // An absent environment value becomes empty, which FindProgramFolder treats as not given.
  places.environment = start.environmentFolder.value_or("");
  if (!start.userFile.empty()) {
    places.settingFiles.push_back(start.userFile);
  }
  // The user's file, when there is one, is read before the system file.
  places.settingFiles.push_back(start.systemFile);
#endif
  return places;
}

std::optional<FoundProgramFolder> FindProgramFolder(const ProgramFolderPlaces& places) {
  // The places are tried in order: environment, setting files in their listed order, then the
  // executable's folder.
  if (!places.environment.empty()) {
    return FoundProgramFolder{places.environment, "NUMORA_PROGRAM_FOLDER"};
  }
  for (const std::string& file : places.settingFiles) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) {
      continue;
    }
    // Only the first line counts; with no newline, find gives npos and the whole text is used.
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    line = std::string(TrimBlanks(line));
    // An unreadable file, or one whose first line is blank, is skipped in favour of the next
    // place.
    if (!line.empty()) {
      return FoundProgramFolder{line, file};
    }
  }
  // The program folder holds the program; the path file lies one folder above it.
  if (!places.executableFolder.empty() && PathExists(WithClosingSeparator(places.executableFolder) +
                                                     ".." + FolderSeparator() + "パスデータ.txt")) {
    // The second field names where the folder came from; here it is the executable folder itself.
    return FoundProgramFolder{places.executableFolder, places.executableFolder};
  }
  return std::nullopt;
}

bool SetUpInstallation(const std::string& folder, AppState& state, std::ostream& err) {
  // The folder is given a closing separator before setup, so a path with or without a trailing
  // separator works the same.
  if (const Result<std::string> setUp = SetUpPathsAndSettings(state, WithClosingSeparator(folder));
      !setUp) {
    err << setUp.failure().message << "\n";
    return false;
  }
  return true;
}

bool SetUpFromOptions(DataOptions& options, const char* usage, AppState& state, std::ostream& err) {
  auto folder = options.find("program-folder");
  // An empty value counts as missing; RefuseCommandLine's status is dropped and the caller gets
  // only false.
  if (folder == options.end() || folder->second.empty()) {
    RefuseCommandLine("--program-folder にプログラムのフォルダを指定してください。", usage, err);
    return false;
  }
  return SetUpInstallation(folder->second, state, err);
}

InstallationCommand SetUpInstallationCommand(const DataCommandArgs& args,
                                             const std::vector<std::string>& flags,
                                             const char* usage, int setUpFailureStatus,
                                             std::ostream& err) {
  InstallationCommand command;
  // Only --program-folder takes a value, and maxWords 0 refuses every positional word.
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder"}, flags, 0});
  if (!parsed) {
    command.exitStatus = RefuseCommandLine(parsed.failure().message, usage, err);
    return command;
  }
  command.options = parsed.value();
  // The state is moved into the command only after setup succeeds, so a failed setup leaves it
  // unset alongside its exit status.
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(command.options, usage, *state, err)) {
    // The caller chooses this status, so a setup failure can be told apart from a refused command
    // line's 2.
    command.exitStatus = setUpFailureStatus;
    return command;
  }
  command.state = std::move(state);
  return command;
}

bool ReadRosterForCommand(const InstallationSettings& installation, RosterTables& roster,
                          double now, std::ostream& err, RosterReading& reading) {
  // The moment is floored to its whole day before reading, e.g. 45000.75 reads the roster as at
  // 45000.
  reading = ReadRoster(installation, roster, std::floor(now));
  const std::string notice = RosterNotice(reading);
  if (!notice.empty()) {
    err << notice << "\n";
  }
  // Any notice is printed whether or not the file was read; only fileRead decides the result.
  return reading.fileRead;
}

}  // namespace numora
