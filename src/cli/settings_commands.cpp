// numora-data settings and standards: what the program reads from an installation at start-up, as
// the program sees it, so that scripts and administrators never have to read the files
// themselves.

#include <memory>
#include <ostream>
#include <string>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/auto_backup.h"
#include "core/admin/standards_file.h"
#include "core/app/app_state.h"
#include "core/installation/installation.h"
#include "core/installation/program_settings.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"
#include "core/records/level_standards.h"
#include "core/records/results_store.h"
#include "core/roster/class_merge.h"

namespace numora {

namespace {

// Writes one "label<TAB>value" line, so a script can split each reported setting at its first tab.
void Line(std::ostream& out, const char* label, const std::string& value) {
  out << label << "\t" << value << "\n";
}

// Joins the cells with commas and quotes nothing, so a cell that itself holds a comma reads back
// as two cells; an empty row prints only the newline.
void Row(std::ostream& out, const StandardsRow& row) {
  for (size_t c = 0; c < row.size(); ++c) {
    out << (c == 0 ? "" : ",") << row[c];
  }
  out << "\n";
}

}  // namespace

// Checks every option before the installation is set up. It then asks for the data-change password
// when it is needed, rewrites the program's settings file, moves the password into the hash file
// if asked, and prints every setting as one label-value line. Returns 0 when the report is printed
// and 1 when setup, the password, or reading or writing a file fails.
int RunSettingsCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kSettings);
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"program-folder", "hide-others-results", "backup-folder", "school-kind"},
             {"protect-password", kPasswordStdinFlag},
             0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const std::string* hide = OptionValue(options, "hide-others-results");
  // Only the exact words "on" and "off" pass; anything else is refused before the installation is
  // touched.
  if (hide != nullptr && *hide != "on" && *hide != "off") {
    return RefuseCommandLine(
        "--hide-others-results には on か off を指定してください: " + Quoted(*hide), usage, err);
  }
  const std::string* backupFolder = OptionValue(options, "backup-folder");
  const std::string* kind = OptionValue(options, "school-kind");
  // Only these two exact school kinds pass; any other spelling is refused.
  if (kind != nullptr && *kind != "小学校" && *kind != "中学校") {
    return RefuseCommandLine(
        "--school-kind には 小学校 か 中学校 を指定してください: " + Quoted(*kind), usage, err);
  }
  // With none of the three setting options given, the command changes nothing and only reports.
  const bool change = hide != nullptr || backupFolder != nullptr || kind != nullptr;
  const bool protect = options.count("protect-password") != 0;
  // A password read from standard input is only used by a change or by --protect-password. Without
  // either, the command line is refused.
  if (options.count(kPasswordStdinFlag) != 0 && !change && !protect) {
    return RefuseCommandLine(
        "--password-stdin は、設定を変える --hide-others-results か --protect-password と一緒に"
        "使います。",
        usage, err);
  }
  auto owned = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *owned, err)) {
    return 1;
  }
  AppState* state = owned.get();
  InstallationSettings& in = state->installation;
  // A change of the settings needs the data-change password, asked once.
  std::string typed;
  // A protect request on an installation that already has the hash file asks for no password: it
  // only reports the file below. The typed password is kept for ProtectDataChangePassword.
  if (change || (protect && !in.passwordHashFileFound)) {
    const Result<std::string> allowed = RequireDataChangePassword(in, options);
    if (!allowed) {
      return RefusePassword(allowed.failure(), err);
    }
    typed = allowed.value();
  }
  if (change) {
    // The program's own settings file is read and written whole: keys it does not know stay.
    Result<SettingsFile> file = ReadProgramSettings(in);
    if (!file) {
      err << file.failure().message << "\n";
      return 1;
    }
    // A copy of the whole file is changed, so only the given keys differ when it is written back.
    SettingsFile settings = file.value();
    if (hide != nullptr) {
      settings.SetFlag(kHideOthersResultsKey, *hide == "on");
    }
    if (backupFolder != nullptr) {
      settings.Set(kBackupFolderKey, *backupFolder);
    }
    if (kind != nullptr) {
      settings.Set(kSchoolKindKey, *kind);
    }
    if (const Result<void> written = WriteProgramSettings(in, settings); !written) {
      err << written.failure().message << "\n";
      return 1;
    }
    // Applied to the installation settings so that the report below shows the new values.
    ApplyProgramSettings(settings, in);
  }
  if (protect) {
    // Already protected: reports where the hash file is and returns 0 without printing the
    // settings.
    if (in.passwordHashFileFound) {
      out << "データ変更のパスワードは、もう照合用ファイルで守られています: "
          << ShownPath(in.dataRootFolder + kPasswordHashFileName) << "\n";
      return 0;
    }
    // Moves the password typed above. After a successful move, the common settings are read again
    // so the report shows the emptied field; a failure of that read is ignored.
    if (const Result<void> kept = ProtectDataChangePassword(in, typed); !kept) {
      err << kept.failure().message << "\n";
      return 1;
    }
    out << "データ変更のパスワードを照合用ファイルに移し、共通データ.txt の6番目の項目を"
           "空にしました: "
        << ShownPath(in.dataRootFolder + kPasswordHashFileName)
        << "\nこのフォルダを使う古いプログラムでは、先生のデータ変更の画面が開かなくなります。\n";
    (void)ReadCommonSettings(in);
  }
  Line(out, "プログラムのフォルダ", in.programFolder);
  Line(out, "データのフォルダ", in.dataRootFolder);
  Line(out, "記録のフォルダ", in.dataFolder);
  Line(out, "基準のファイル", LevelStandardsPath(in));
  Line(out, "記録のファイル", ResultsFilePath(in));
  Line(out, "学校名", in.schoolName);
  Line(out, "学校コード", in.schoolCode);
  Line(out, "学年の始まる月", in.schoolYearStartMonth.Text());
  Line(out, "設定のファイル", ProgramSettingsPath(in));
  // The settings-file keys serve as labels, so a reported line names the key it comes from.
  Line(out, kHideOthersResultsKey, in.hideOthersResults ? "はい" : "いいえ");
  // Any kind other than kLowerSecondary is shown as 小学校.
  Line(out, kSchoolKindKey, SchoolKindOf(in) == SchoolKind::kLowerSecondary ? "中学校" : "小学校");
  Line(out, kBackupFolderKey, BackupFolderOf(in));
  const std::string backupNotice = AutoBackupNotice(in);
  // An empty notice means the automatic backup record could not be read, so no attempt is known.
  Line(out, "自動バックアップ", backupNotice.empty() ? "まだ作っていません" : backupNotice);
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

// Prints the installation's level standards file as comma-separated rows: the fixed header row
// first, then each row as read.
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
  // A reading notice is a warning on err only; the rows are still printed and the command returns
  // 0.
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
