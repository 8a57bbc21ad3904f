// numora-data roster-import, backup and restore: what takes a school from a class list in a
// spreadsheet to a roster, and keeps its data safe.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/backup.h"
#include "core/app/app_state.h"
#include "core/installation/installation.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/output_file.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/roster/class_merge.h"
#include "core/roster/roster.h"
#include "core/roster/roster_import.h"

namespace numora {

namespace {

// The installation's folders from --program-folder, read from the path file alone: backup and
// restore work on an installation whose other files are missing or damaged.
bool FoldersFromOptions(const DataOptions& options, const char* usage,
                        InstallationSettings& installation, std::ostream& err) {
  const std::string* folder = OptionValue(options, "program-folder");
  if (folder == nullptr || folder->empty()) {
    RefuseCommandLine("--program-folder にプログラムのフォルダを指定してください。", usage, err);
    return false;
  }
  // Only the installation's folders are resolved. The failure message is printed as is, and the
  // caller chooses the exit code.
  if (const Result<void> folders = ResolveInstallationFolders(installation, *folder); !folders) {
    err << folders.failure().message << "\n";
    return false;
  }
  return true;
}

// The command line that backup and restore share: the program folder, the backup folder option
// (--to or --from, required), --now and the command's own flags; the installation's folders are
// read from the path file. Gives the exit code when the command line or the folders are refused.
struct BackupCommandLine {
  DataOptions options;
  std::string folder;  // the value of --to or --from
  // The moment given by --now, read through ParseNowOption.
  double now = 0;
  // Holds only the resolved folders; no other settings are read into it.
  InstallationSettings installation;
};

// Returns nullopt once line is filled and the command may go on; otherwise it returns the exit
// code. A refused parse or a missing folder option gives RefuseCommandLine's code, and a bad --now
// gives 2. When the folders fail, the code is 2 if --program-folder was not given at all and 1
// otherwise.
std::optional<int> ReadBackupCommandLine(const DataCommandArgs& args, const char* folderOption,
                                         const std::vector<std::string>& flags,
                                         const char* missingFolder, const char* usage,
                                         BackupCommandLine& line, std::ostream& err) {
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", folderOption, "now"}, flags, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  line.options = parsed.value();
  const std::string* folder = OptionValue(line.options, folderOption);
  if (folder == nullptr || folder->empty()) {
    return RefuseCommandLine(missingFolder, usage, err);
  }
  line.folder = *folder;
  const Result<double> now = ParseNowOption(line.options);
  if (!now) {
    err << now.failure().message << "\n";
    return 2;
  }
  line.now = now.value();
  if (!FoldersFromOptions(line.options, usage, line.installation, err)) {
    return line.options.count("program-folder") == 0 ? 2 : 1;
  }
  return std::nullopt;
}

}  // namespace

// Reads a class list CSV and replaces the roster with it, or hands off to a merge with --merge.
// Without --write it reports what it would write and returns 0. Before writing, it refuses numbers
// whose runs would pass to another name, keeps a dated copy of the old roster, writes the new one
// in CP932 and, when the CSV has class columns, also writes the class file.
int RunRosterImportCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kRosterImport);
  const Result<DataOptions> parsed = ParseDataOptions(
      args,
      {{"program-folder", "from", "now"}, {"write", "dry-run", "merge", kPasswordStdinFlag}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  if (options.count("write") != 0 && options.count("dry-run") != 0) {
    return RefuseCommandLine("--write と --dry-run は一緒に指定できません。", usage, err);
  }
  const std::string* from = OptionValue(options, "from");
  if (from == nullptr || from->empty()) {
    return RefuseCommandLine("--from に取り込む名簿の CSV ファイルを指定してください。", usage,
                             err);
  }
  const Result<double> parsedNow = ParseNowOption(options);
  if (!parsedNow) {
    err << parsedNow.failure().message << "\n";
    return 2;
  }
  const double now = parsedNow.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    // A failed setup returns 1 here.
    return 1;
  }
  std::string bytes;
  int readError = 0;
  if (!ReadWholeFile(*from, bytes, readError)) {
    err << "名簿の CSV を読めません: " << ShownPath(*from) << "（" << SystemErrorText(readError)
        << "）。ファイルの場所と名前を確かめてください。\n";
    return 1;
  }
  // With --merge, the rest of the work goes to RunMergeImport, along with the bytes already read.
  if (options.count("merge") != 0) {
    return RunMergeImport(*from, bytes, *state, options, now, out, err);
  }
  // The school year is worked out from the floored --now before parsing. The grades printed below
  // come from it and each pupil's birth year.
  ComputeSchoolYear(state->installation, state->roster, std::floor(now));
  const int schoolYear = state->roster.schoolYear;
  const RosterImport import =
      ParseRosterCsv(bytes, schoolYear, ImportOptionsFor(state->installation, false));
  // Any problem line stops the import before anything is written, and every problem is listed.
  if (!import.problems.empty()) {
    err << "名簿の CSV「" << ShownPath(*from) << "」に使えない行があります:\n";
    for (const std::string& p : import.problems) {
      err << "  " << p << "\n";
    }
    err << "名簿は書きませんでした。CSV を直してから、もう一度実行してください。\n";
    return 1;
  }
  const std::string rosterPath = RosterFilePath(state->installation);
  out << "CSV「" << ShownPath(*from) << "」（" << import.encodingName << "）、" << schoolYear
      << " 年度の学年で読みました。\n";
  for (const ImportedPupil& p : import.pupils) {
    const std::string grade = GradeLabel(GradeNumber(schoolYear, p.birthYear));
    // A pupil whose grade label comes out empty prints a dash in its place.
    out << "  " << p.pupilNumber << "\t" << p.name << "\t" << (grade.empty() ? "－" : grade) << "\t"
        << p.birthYear << " 年度生まれ\n";
  }
  // Results are kept by pupil number: a number that now names someone else, or that is gone, is
  // worth a word before the roster is replaced.
  CommandServices tool(err, now);
  const Result<SchoolRoster> school =
      ReadSchoolRoster(state->installation, tool.services(), std::floor(now));
  if (!school) {
    err << school.failure().message << "\n";
    return 1;
  }
  RosterReading current = ReadRoster(state->installation, state->roster, std::floor(now));
  // The number checks run only when the current roster file was read; with no current roster, no
  // number is checked.
  if (current.fileRead) {
    std::set<int> fresh;
    std::vector<std::string> refused;
    for (const ImportedPupil& p : import.pupils) {
      fresh.insert(p.pupilNumber);
      // old is the number's current trimmed name. known means the number appears among the current
      // roster's entries.
      const std::string old = TrimSpaces(state->roster.names[p.pupilNumber]);
      const bool known =
          std::count(current.entryPupils.begin(), current.entryPupils.end(), p.pupilNumber) != 0;
      if (known && old != p.name && school.value().pupilsWithRuns.count(p.pupilNumber) != 0) {
        // A number that has runs stays with its child: the runs would become another child's.
        refused.push_back(std::to_string(p.line) + " 行目: 番号 " + std::to_string(p.pupilNumber) +
                          " には「" + old + "」の記録があります。「" + p.name +
                          "」にこの番号は使えません。");
        continue;
      }
      // A number with no runs may change its name; it only gets a notice.
      if (known && old != p.name) {
        out << "注意: 番号 " << p.pupilNumber << " の名前が「" << old << "」から「" << p.name
            << "」に変わります。この番号の今までの記録は「" << p.name << "」の記録になります。\n";
      }
    }
    // Refused rows are collected so that all of them are reported in one run; any one of them
    // stops the write.
    if (!refused.empty()) {
      for (const std::string& r : refused) {
        err << "  " << r << "\n";
      }
      err << "名簿は書きませんでした。新しい人は --merge を付けて取り込むと、記録のない新しい番号"
             "がつきます。\n";
      return 1;
    }
    // warned keeps a number from being reported twice if it appears more than once among the
    // entries. Numbers outside 1 to kPupilSlots - 1 are skipped before names is indexed.
    std::set<int64_t> warned;
    for (const int64_t number : current.entryPupils) {
      if (number >= 1 && number < kPupilSlots && fresh.count(static_cast<int>(number)) == 0 &&
          warned.insert(number).second) {
        out << "注意: 番号 " << number << "「" << TrimSpaces(state->roster.names[number])
            << "」は新しい名簿にありません（記録は残りますが、名前の一覧には出なくなります）。\n";
      }
    }
  }
  const std::string text = RosterFileText(import.pupils);
  // Without --write, nothing is written: the count and target are printed and 0 is returned.
  // --dry-run takes this same path.
  if (options.count("write") == 0) {
    out << import.pupils.size() << " 人を「" << ShownPath(rosterPath)
        << "」に書きます。よければ --write を付けてもう一度実行してください。\n";
    return 0;
  }
  // The password is asked for only on an actual write, after every check that needs none.
  if (const Result<std::string> allowed = RequireDataChangePassword(state->installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  // The old roster stays beside the new one under a dated name.
  if (PathExists(rosterPath)) {
    std::string old;
    if (!ReadWholeFile(rosterPath, old, readError)) {
      err << "今の名簿を読めないため、書き換えませんでした: " << ShownPath(rosterPath) << "（"
          << SystemErrorText(readError) << "）\n";
      return 1;
    }
    // The copy goes into dataRootFolder under a name stamped with the --now moment. If the old
    // roster cannot be read or the copy cannot be made, the roster is left as it is and 1 is
    // returned.
    const std::string copy =
        state->installation.dataRootFolder + "新名簿_" + FormatMomentStamp(now) + "まで.txt";
    if (const Result<WriteEnd> kept = WriteNewFile(copy, old, true, nullptr); !kept) {
      err << kept.failure().message
          << "\n今の名簿の控えを作れないため、名簿は書き換えませんでした。\n";
      return 1;
    }
    out << "今の名簿の控え: " << copy << "\n";
  }
  bool convertible = true;
  // The roster is written in CP932. Text that cannot be converted is refused without writing, with
  // SystemErrorText(0) as the message.
  const std::string cp932 = Utf8ToCp932(text, &convertible);
  // Through the one durable writer: the program reads the old roster or the new one, whole.
  const Result<OutputEnd> written =
      convertible ? WriteOutputFile(rosterPath, cp932)
                  : Result<OutputEnd>(Failure{FailureKind::kRefused, SystemErrorText(0)});
  if (!written) {
    err << "名簿を書き込めません: " << ShownPath(rosterPath) << "（" << written.failure().message
        << "）。名簿を開いているプログラムを閉じてから、もう一度実行してください。\n";
    return 1;
  }
  out << import.pupils.size() << " 人の名簿を書きました:\n" << rosterPath << "\n";
  // The class file starts from the current class table. Each imported pupil's class, attendance
  // number and reading replace the old values, a blank student ID keeps the old one, and every
  // imported pupil is marked enrolled; other pupils keep their entries.
  if (import.classColumns) {
    // The list's classes, attendance numbers and readings go into the class file beside it.
    ClassData classes;
    classes.schoolYear = schoolYear;
    classes.pupils = school.value().tables.classes;
    for (const ImportedPupil& p : import.pupils) {
      PupilClass& c = classes.pupils[static_cast<size_t>(p.pupilNumber)];
      c.classText = p.classText;
      c.attendance = p.attendance;
      c.kana = p.kana;
      c.studentId = p.studentId.empty() ? c.studentId : p.studentId;
      c.standing = PupilStanding::kEnrolled;
    }
    // A class file failure returns 1 even though the roster has already been written.
    if (const Result<void> written = WriteClassFile(state->installation, classes); !written) {
      err << written.failure().message << "\n";
      return 1;
    }
    out << ClassFilePath(state->installation) << "\n";
  }
  return 0;
}

// Checks the target folder, then makes a backup folder named with the --now stamp and prints its
// path. Once the command line is accepted, every failure returns 1.
int RunBackupCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kBackup);
  BackupCommandLine line;
  if (const std::optional<int> refused = ReadBackupCommandLine(
          args, "to", {}, "--to にバックアップを置くフォルダを指定してください。", usage, line,
          err)) {
    return *refused;
  }
  const InstallationSettings& installation = line.installation;
  const std::string& to = line.folder;
  const double now = line.now;
  // The target is checked before MakeBackup copies anything.
  if (const Result<void> allowed = CheckBackupTarget(installation, to); !allowed) {
    err << allowed.failure().message << "\n";
    return 1;
  }
  CommandServices services(err, now);
  const Result<std::string> made =
      MakeBackup(installation, services.services(), to, "バックアップ_" + FormatMomentStamp(now));
  if (!made) {
    err << made.failure().message << "\n";
    return 1;
  }
  out << "バックアップを作り、元のファイルと同じことを確かめました。"
         "戻すときは numora-data restore --from にこのフォルダを指定します:\n"
      << made.value() << "\n";
  return 0;
}

// Plans the restore, lists each file that differs from the backup and warns about runs that would
// be lost. It applies the restore only with --yes and the data-change password. The current files
// are set aside in a folder named with kRestoreAsidePrefix and the --now stamp, and that folder's
// path is printed.
int RunRestoreCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kRestore);
  BackupCommandLine line;
  if (const std::optional<int> refused = ReadBackupCommandLine(
          args, "from", {"yes", "other-school", kPasswordStdinFlag},
          "--from に戻すバックアップのフォルダを指定してください。", usage, line, err)) {
    return *refused;
  }
  const InstallationSettings& installation = line.installation;
  const std::string& from = line.folder;
  const double now = line.now;
  const DataOptions& options = line.options;
  const Result<RestorePlan> planned =
      PlanRestore(installation, from, options.count("other-school") != 0);
  if (!planned) {
    err << planned.failure().message << "\n";
    return 1;
  }
  const RestorePlan& plan = planned.value();
  if (!plan.backupSchool.empty()) {
    out << "バックアップ: " << plan.backupSchool
        << (plan.otherSchool ? "（このインストールとは別の学校のものです）" : "") << "\n";
  }
  int changes = 0;
  // Items the plan marks as the same are skipped and not counted. With no differing item, the
  // command ends with 0 without asking for --yes.
  for (const RestoreItem& item : plan.items) {
    if (item.same) {
      continue;
    }
    ++changes;
    out << (item.targetExists ? "置き換える: " : "新しく置く: ") << item.targetPath << "\n";
  }
  if (changes == 0) {
    out << "今のファイルはバックアップと同じです。戻すものはありません。\n";
    return 0;
  }
  // The current settings, when they can be read: the password and the pupils' names.
  InstallationSettings current = installation;
  // The settings are read into a copy, so a failed read leaves installation as it was. Names are
  // needed only for the lost-runs warning.
  const bool settingsRead = ReadCommonSettings(current).ok();
  if (plan.runsLost > 0) {
    RosterTables roster;
    // When the settings cannot be read, roster stays empty and each lost pupil is printed by
    // number alone, as are numbers outside the names table.
    if (settingsRead) {
      (void)ReadRoster(current, roster, std::floor(now));
    }
    out << "注意: バックアップの後に記録された " << plan.runsLost
        << " 件の記録は、成績ファイルからなくなります（戻す前の控えには残ります）。その記録の人:";
    for (const int pupil : plan.pupilsLost) {
      const std::string name = pupil >= 1 && pupil < kPupilSlots
                                   ? TrimSpaces(roster.names[static_cast<size_t>(pupil)])
                                   : std::string();
      out << " 番号 " << pupil << (name.empty() ? "" : "「" + name + "」");
    }
    out << "\n";
  }
  // Without --yes, only the count of files is printed and nothing changes.
  if (options.count("yes") == 0) {
    out << changes
        << " 個のファイルを戻します。今のファイルは日付付きのフォルダに残します。"
           "よければ --yes を付けてもう一度実行してください。\n";
    return 0;
  }
  // The password of this installation; when its settings cannot be read (a damaged installation
  // is what a restore mends), the password of the backup's.
  InstallationSettings backedUp;
  // The closing separator lets ReadCommonSettings read the backup folder as a data root.
  backedUp.dataRootFolder = WithClosingSeparator(from);
  // The backup's password is used only when the current settings cannot be read and no password
  // hash file was found. An installation whose settings read never uses the backup's password.
  const bool useBackup =
      !settingsRead && !current.passwordHashFileFound && ReadCommonSettings(backedUp).ok();
  if (const Result<std::string> allowed =
          RequireDataChangePassword(useBackup ? backedUp : current, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  CommandServices services(err, now);
  // ApplyRestore receives the plan that was just shown and returns the folder holding the
  // set-aside files.
  const Result<std::string> aside = ApplyRestore(installation, services.services(), plan,
                                                 kRestoreAsidePrefix + FormatMomentStamp(now));
  if (!aside) {
    err << aside.failure().message << "\n";
    return 1;
  }
  out << changes << " 個のファイルを戻しました。戻す前のファイルの控え:\n" << aside.value() << "\n";
  return 0;
}

}  // namespace numora
