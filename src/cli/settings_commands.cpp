// numora-data settings and standards: what the program reads from an installation at start-up, as
// the program sees it, so that scripts and administrators never have to read the files
// themselves.

#include <memory>
#include <ostream>
#include <string>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/standards_file.h"
#include "core/app/app_state.h"
#include "core/installation/program_settings.h"
#include "core/platform/system_error.h"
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
  const char* usage = UsageLine(DataCommand::kSettings);
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", "hide-others-results"}, {"show-password"}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const std::string* hide = OptionValue(options, "hide-others-results");
  if (hide != nullptr && *hide != "on" && *hide != "off") {
    return RefuseCommandLine(
        "--hide-others-results には on か off を指定してください: " + Quoted(*hide), usage, err);
  }
  auto owned = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *owned, err)) {
    return 1;
  }
  AppState* state = owned.get();
  InstallationSettings& in = state->installation;
  if (hide != nullptr) {
    // The program's own settings file is read and written whole: keys it does not know stay.
    Result<SettingsFile> file = ReadProgramSettings(in);
    if (!file) {
      err << file.failure().message << "\n";
      return 1;
    }
    SettingsFile settings = file.value();
    settings.SetFlag(kHideOthersResultsKey, *hide == "on");
    if (const Result<void> written = WriteProgramSettings(in, settings); !written) {
      err << written.failure().message << "\n";
      return 1;
    }
    ApplyProgramSettings(settings, in);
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
  Line(out, kHideOthersResultsKey, in.hideOthersResults ? "はい" : "いいえ");
  // The password is shown only when asked for, so that the listing can be shown to anyone.
  Line(out, "データ変更のパスワード",
       options.count("show-password") != 0 ? in.dataChangePassword.Text()
                                           : "（--show-password で表示します）");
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
