#include "cli/data_commands.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/admin/data_gate.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/console.h"
#include "core/platform/field_reader.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"

namespace numora {

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Result<DataOptions> ParseDataOptions(const DataCommandArgs& args, const OptionSpec& spec) {
  DataOptions options;
  size_t words = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      if (++words > spec.maxWords) {
        return Failure{FailureKind::kRefused, "余分な語があります: 「" + Quoted(a) + "」"};
      }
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
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    const bool valued = Listed(spec.valued, name);
    if (!valued && !Listed(spec.flags, name)) {
      return Failure{FailureKind::kRefused, "知らないオプションです: 「" + Quoted(a) + "」"};
    }
    if (hasInlineValue && !valued) {
      return Failure{FailureKind::kRefused,
                     "オプション「--" + Quoted(name) + "」は値をとりません: 「" + Quoted(a) + "」"};
    }
    if (options.count(name) != 0) {
      return Failure{FailureKind::kRefused,
                     "オプション「--" + Quoted(name) + "」が2回以上指定されています"};
    }
    if (!valued) {
      options[name] = "";
      continue;
    }
    if (hasInlineValue) {
      options[name] = inlineValue;
      continue;
    }
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
      return Failure{FailureKind::kRefused, "オプション「" + Quoted(a) + "」の値がありません"};
    }
    options[name] = args[++i];
  }
  return options;
}

namespace {

std::istream* passwordInput = nullptr;

}  // namespace

void SetPasswordInputForTesting(std::istream* in) {
  passwordInput = in;
}

Result<std::string> RequireDataChangePassword(const InstallationSettings& installation,
                                              const DataOptions& options) {
  const std::string settingsFile = ShownPath(installation.dataRootFolder + "共通データ.txt");
  if (!DataChangePasswordSet(installation)) {
    return Failure{FailureKind::kRefused, std::string(kNoPasswordMessage) +
                                              "パスワードが書かれるまで、データを変える"
                                              "コマンドは使えません: " +
                                              settingsFile};
  }
  std::string typed;
  if (options.count(kPasswordStdinFlag) != 0) {
    std::istream& in = passwordInput != nullptr ? *passwordInput : std::cin;
    if (!std::getline(in, typed)) {
      return Failure{FailureKind::kRefused,
                     "--password-stdin を付けたときは、標準入力の1行目にデータ変更のパスワードを"
                     "渡してください。何も変えていません。"};
    }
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
  err << reason << "\n使い方: numora-data " << usage << "\n";
  return 2;
}

bool SetUpInstallation(const std::string& folder, AppState& state, std::ostream& err) {
  if (const Result<std::string> setUp = SetUpPathsAndSettings(state, WithClosingSeparator(folder));
      !setUp) {
    err << setUp.failure().message << "\n";
    return false;
  }
  return true;
}

bool SetUpFromOptions(DataOptions& options, const char* usage, AppState& state, std::ostream& err) {
  auto folder = options.find("program-folder");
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
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder"}, flags, 0});
  if (!parsed) {
    command.exitStatus = RefuseCommandLine(parsed.failure().message, usage, err);
    return command;
  }
  command.options = parsed.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(command.options, usage, *state, err)) {
    command.exitStatus = setUpFailureStatus;
    return command;
  }
  command.state = std::move(state);
  return command;
}

bool ReadRosterForCommand(const InstallationSettings& installation, RosterTables& roster,
                          double now, std::ostream& err, RosterReading& reading) {
  reading = ReadRoster(installation, roster, std::floor(now));
  const std::string notice = RosterNotice(reading);
  if (!notice.empty()) {
    err << notice << "\n";
  }
  return reading.fileRead;
}

}  // namespace numora
