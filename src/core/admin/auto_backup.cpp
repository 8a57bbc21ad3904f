/*
 * Makes the once-a-day automatic backup and keeps a one-line record of the last attempt.
 * RunAutomaticBackup resolves the folder with BackupFolderOf and refuses one inside the
 * installation. It claims the day by creating a day file exclusively, copies the data through
 * MakeBackup, prunes older automatic backups with their day files, and rewrites the record.
 * ReadAutoBackupRecord parses that record and AutoBackupNotice turns it into text for the screens.
 * The day files and the record are the only state shared between program copies.
 */
#include "core/admin/auto_backup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/admin/backup.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_paths.h"
#include "core/platform/file_replace.h"
#include "core/platform/output_file.h"
#include "core/platform/paths.h"

namespace numora {

namespace {

namespace fs = std::filesystem;

// The civil date as "YYYYMMDD", e.g. "20261214". It names the day file and starts every automatic
// backup name, so the names sort by time.
std::string DayStamp(double moment) {
  const CivilDate d = ToCivil(moment);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// "YYYY-MM-DD HH:MM:SS" from the civil date and the shown second of the day. Second 29400 gives 8
// hours, 490 % 60 = 10 minutes and 0 seconds, so "08:10:00".
std::string MomentText(double moment) {
  const CivilDate d = ToCivil(moment);
  const int second = ShownSecondOfDay(moment);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                second / 3600, second / 60 % 60, second % 60);
  return text;
}

// The record name is appended directly to dataFolder.
std::string RecordPath(const InstallationSettings& installation) {
  return installation.dataFolder + kAutoBackupRecordName;
}

// Replaces the whole file with one CRLF-ended line, so only the latest attempt is kept.
void WriteRecord(const InstallationSettings& installation, double now, bool failed,
                 const std::string& text) {
  // The record is a convenience: a record that cannot be written changes nothing else.
  (void)WriteOutputFile(RecordPath(installation),
                        MomentText(now) + "," + (failed ? "失敗" : "成功") + "," + text + "\r\n");
}

}  // namespace

// A set folder is used as it is, with a closing separator added. Otherwise closing separators are
// dropped from the data root, its last part is cut off, and the default name follows. "demo/data/"
// gives "demo/バックアップ/"; a root without any separator gives "バックアップ/" alone.
std::string BackupFolderOf(const InstallationSettings& installation) {
  if (!installation.backupFolder.empty()) {
    return WithClosingSeparator(installation.backupFolder);
  }
  // Beside the data root: its parent folder's "バックアップ".
  // Doubled separators ("demo//data/") are read as one.
  const auto trimmed = [](std::string path) {
    // Stops at one character, so a root of "/" is not emptied.
    while (path.size() > 1 && IsFolderSeparator(path.back())) {
      path.pop_back();
    }
    return path;
  };
  const std::string root = trimmed(installation.dataRootFolder);
  const size_t cut = root.find_last_of(FolderSeparator());
  // The parent is trimmed again. For "demo//data" the cut falls after the second slash, and
  // "demo//" becomes "demo" plus one separator.
  const std::string parent = cut == std::string::npos
                                 ? std::string()
                                 : trimmed(root.substr(0, cut + 1)) + FolderSeparator();
  return parent + kDefaultBackupFolderName + FolderSeparator();
}

// Reads only the first line. A missing file, or a line with fewer than two commas, gives nullopt.
// The text is everything after the second comma, so a path or message holding commas is kept
// whole.
std::optional<AutoBackupRecord> ReadAutoBackupRecord(const InstallationSettings& installation) {
  std::string bytes;
  if (!ReadWholeFile(RecordPath(installation), bytes)) {
    return std::nullopt;
  }
  std::string line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  const size_t first = line.find(',');
  const size_t second = first == std::string::npos ? first : line.find(',', first + 1);
  if (second == std::string::npos) {
    return std::nullopt;
  }
  AutoBackupRecord record;
  record.moment = line.substr(0, first);
  // Any status other than 失敗 counts as success.
  record.failed = line.substr(first + 1, second - first - 1) == "失敗";
  record.text = line.substr(second + 1);
  return record;
}

AutoBackupOutcome RunAutomaticBackup(const InstallationSettings& installation, Services& services,
                                     double now) {
  AutoBackupOutcome outcome;
  const std::string folder = BackupFolderOf(installation);
  const std::string day = DayStamp(now);
  std::error_code ec;
  // Each failure marks the outcome attempted, records why in both the outcome and the record file,
  // and returns the outcome.
  const auto fail = [&](const std::string& why) {
    outcome.attempted = true;
    outcome.failure = why;
    WriteRecord(installation, now, true, why);
    return outcome;
  };
  // Never inside the installation, where a backup is lost with the data it should keep.
  if (const Result<void> allowed = CheckBackupTarget(installation, folder); !allowed) {
    return fail(allowed.failure().message);
  }
  // Errors are ignored here; a folder that cannot be made shows when the claim file is written.
  fs::create_directories(PathOf(folder), ec);
  // Claim the day: the first copy creates the day's file, every later one finds it.
  const std::string claim = folder + kAutoBackupPrefix + day + ".txt";
  // Found: attempted stays false and no record is written, so the record still describes the
  // earlier attempt.
  if (PathExists(claim)) {
    return outcome;
  }
  outcome.attempted = true;
  // The claim is created exclusively. If creation fails but the file now exists, another copy won
  // the race, and this one backs off as if it had found the file.
  if (const Result<WriteEnd> claimed = WriteNewFile(claim, MomentText(now) + "\r\n", true, nullptr);
      !claimed) {
    if (PathExists(claim)) {
      outcome.attempted = false;  // another copy was quicker
      return outcome;
    }
    return fail("バックアップのフォルダに書き込めません（" + claimed.failure().message +
                "）: " + ShownPath(folder));
  }
  // Builds e.g. "20261214_081000" from "2026-12-14 08:10:00" by cutting the hours, minutes and
  // seconds at offsets 11, 14 and 17.
  const std::string stamp = day + "_" + MomentText(now).substr(11, 2) +
                            MomentText(now).substr(14, 2) + MomentText(now).substr(17, 2);
  const Result<std::string> made =
      MakeBackup(installation, services, folder, kAutoBackupPrefix + stamp);
  if (!made) {
    return fail(made.failure().message);
  }
  outcome.made = true;
  outcome.path = made.value();
  // Keep the newest automatic backups (their names sort by time) with their day files.
  std::vector<std::string> backups;
  for (fs::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = PathText(it->path().filename());
    // Only directories whose name begins with the prefix count; a listing error ends the loop with
    // the names found so far.
    if (name.rfind(kAutoBackupPrefix, 0) == 0 && it->is_directory(ec)) {
      backups.push_back(name);
    }
  }
  std::sort(backups.begin(), backups.end());
  const size_t prefix = std::string(kAutoBackupPrefix).size();
  const auto dayOf = [&](const std::string& name) { return name.substr(prefix, 8); };
  // Removes all but the newest kAutoBackupsKept. With 16 backups and 14 kept, i takes 0 and 1, and
  // backups[i + 1] exists because at least 14 names follow.
  for (size_t i = 0; i + kAutoBackupsKept < backups.size(); ++i) {
    fs::remove_all(PathOf(folder + backups[i]), ec);
    // A backup that cannot be removed is left out of outcome.removed, and its day file stays.
    if (ec) {
      continue;
    }
    outcome.removed.push_back(backups[i]);
    // The day's claim goes with the last backup of that day.
    if (dayOf(backups[i + 1]) != dayOf(backups[i])) {
      RemoveFile(folder + kAutoBackupPrefix + dayOf(backups[i]) + ".txt");
    }
  }
  // A success record holds the new backup's path.
  WriteRecord(installation, now, false, outcome.path);
  return outcome;
}

std::string AutoBackupNotice(const InstallationSettings& installation) {
  const std::optional<AutoBackupRecord> record = ReadAutoBackupRecord(installation);
  if (!record) {
    return {};
  }
  if (record->failed) {
    return "前回の自動バックアップ（" + record->moment + "）は失敗しました: " + record->text;
  }
  return "前回の自動バックアップ: " + record->moment;
}

}  // namespace numora
