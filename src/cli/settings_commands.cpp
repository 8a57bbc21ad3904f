// numora-data settings and standards: what the program reads from an installation at start-up, as
// the program sees it, so that scripts and administrators never have to read the files
// themselves.

#include <memory>
#include <string>

#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/standards_file.h"
#include "core/app/app_state.h"
#include "core/installation/installation.h"
#include "core/platform/field_reader.h"
#include "core/records/level_standards.h"
#include "core/records/results_store.h"

namespace numora {

namespace {

void Line(std::ostream& out, const char* label, const std::string& value) {
  out << label << "\t" << value << "\n";
}

void Row(std::ostream& out, const StandardsRow& row) {
  for (size_t c = 0; c < row.size(); ++c) {
    out << (c == 0 ? "" : ",") << row[c];
  }
  out << "\n";
}

}  // namespace

int RunSettingsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const InstallationCommand command = SetUpInstallationCommand(
      args, {"protect-password", kPasswordStdinFlag}, UsageLine(DataCommand::kSettings), 1, err);
  if (!command.state) {
    return command.exitStatus;
  }
  const DataOptions& options = command.options;
  AppState* state = command.state.get();
  InstallationSettings& in = state->installation;
  if (options.count("protect-password") != 0) {
    if (in.passwordHashFileFound) {
      out << "データ変更のパスワードは、もう照合用ファイルで守られています: "
          << ShownPath(in.dataRootFolder + kPasswordHashFileName) << "\n";
      return 0;
    }
    const Result<std::string> typed = RequireDataChangePassword(in, options);
    if (!typed) {
      return RefusePassword(typed.failure(), err);
    }
    if (const Result<void> kept = ProtectDataChangePassword(in, typed.value()); !kept) {
      err << kept.failure().message << "\n";
      return 1;
    }
    out << "データ変更のパスワードを照合用ファイルに移し、共通データ.txt の6番目の項目を"
           "空にしました: "
        << ShownPath(in.dataRootFolder + kPasswordHashFileName)
        << "\nこのフォルダを使う古いプログラムでは、先生のデータ変更の画面が開かなくなります。\n";
    (void)ReadCommonSettings(in);
  } else if (options.count(kPasswordStdinFlag) != 0) {
    return RefuseCommandLine("--password-stdin は --protect-password と一緒に使います。",
                             UsageLine(DataCommand::kSettings), err);
  }
  Line(out, "プログラムのフォルダ", in.programFolder);
  Line(out, "データのフォルダ", in.dataRootFolder);
  Line(out, "記録のフォルダ", in.dataFolder);
  Line(out, "基準のファイル", LevelStandardsPath(in));
  Line(out, "記録のファイル", ResultsFilePath(in));
  Line(out, "学校名", in.schoolName);
  Line(out, "学校コード", in.schoolCode);
  Line(out, "学年の始まる月", in.schoolYearStartMonth.Text());
  // The password itself is never shown: only whether and how it is kept.
  Line(out, "データ変更のパスワード",
       in.passwordHashFileFound
           ? "照合用ファイルで守られています（" + in.dataRootFolder + kPasswordHashFileName + "）"
           : (in.dataChangePassword.Text().empty()
                  ? std::string("設定されていません（共通データ.txt の6番目の項目）")
                  : std::string("共通データ.txt に書かれています（表示しません。"
                                "--protect-password で照合用ファイルに移せます）")));
  return 0;
}

int RunStandardsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const InstallationCommand command =
      SetUpInstallationCommand(args, {}, UsageLine(DataCommand::kStandards), 1, err);
  if (!command.state) {
    return command.exitStatus;
  }
  const AppState* state = command.state.get();
  const Result<StandardsGridReading> read =
      ReadStandardsGrid(LevelStandardsPath(state->installation));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const StandardsGridReading& reading = read.value();
  if (!reading.notice.empty()) {
    err << reading.notice << "\n";
  }
  Row(out, StandardsHeaderRow());
  for (const StandardsRow& row : reading.rows) {
    Row(out, row);
  }
  return 0;
}

}  // namespace numora
