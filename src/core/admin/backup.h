#pragma once

// A school's data copied into a dated folder and put back from it. A backup holds the data root's
// own files (common settings, the password's check file, roster and its dated copies, the class
// file and its yearly copies), the sound folder (its table and WAV files) and the program's data
// folder (standards, results, correction log), laid out as under the data root, with a list of
// every file and its size written last: a folder without the list is an unfinished backup and is
// never restored. Nothing else is copied: not the working files of an interrupted correction, not
// files the installation does not know.
//
// The results file is read under its lock, so that a run another program copy stores at the same
// moment is never torn. A restore holds that lock (and the correction log's) from the moment it
// copies the current files aside until the last file is back, so that runs stored meanwhile wait
// instead of vanishing; each file goes back through the crash-safe replace, so that a kill or a
// full disk at any step leaves the old file or the restored one, and the copy aside.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/locked_file.h"
#include "core/platform/result.h"
#include "core/platform/services.h"

namespace numora {

// The list of a backup's files, in the backup folder.
inline constexpr const char* kBackupListName = "バックアップ内容.txt";
// The folder name a restore keeps the current files in begins with this.
inline constexpr const char* kRestoreAsidePrefix = "復元前の控え_";

// Refuses (kRefused, with a Japanese message) a backup folder that is, or lies inside, one of the
// installation's folders, compared by identity on the disk (a link or a second mount of the same
// folder leads to the same place): a backup there is lost with the data it should protect.
Result<void> CheckBackupTarget(const InstallationSettings& installation,
                               const std::string& utf8Folder);

// Copies the data into a new folder named folderName (a number is added when that name is taken)
// inside targetFolder (created when missing), reads every copy back and compares it. The new
// folder's path on success. With heldResults, the results file is read from that open file, whose
// lock the caller holds.
Result<std::string> MakeBackup(const InstallationSettings& installation, Services& services,
                               const std::string& targetFolder, const std::string& folderName,
                               LockedFile* heldResults = nullptr);

// One file of a backup and the file it would replace.
struct RestoreItem {
  std::string relative;    // "/"-separated, as in the list
  std::string backupPath;  // the copy in the backup
  std::string targetPath;  // where it goes back
  int64_t size = 0;
  bool targetExists = false;
  bool same = false;  // the file there already has exactly these bytes
};

// What a restore would do.
struct RestorePlan {
  std::vector<RestoreItem> items;
  // Whose backup it is, as its common settings say: "学校名（学校コード 01234）".
  std::string backupSchool;
  bool otherSchool = false;  // another school's, given with allowOtherSchool
  // Runs of the current results file that the backup does not hold: the restore takes them out
  // of the results file (they stay in the copy aside). Their pupils' numbers, ascending, once each.
  uint32_t runsLost = 0;
  std::vector<int> pupilsLost;
};

// Reads the backup's list and checks every file before anything is touched: each listed name must
// be one of the installation's files (no absolute name, no "..", no link, no working file of an
// interrupted correction), be there with its size, and the results file's records must be sound
// as the installation check judges them. A backup of another school (another school name or
// code) is refused, saying whose it is, unless allowOtherSchool. The refusals are kRefused with a
// Japanese message naming the file and what to do.
Result<RestorePlan> PlanRestore(const InstallationSettings& installation,
                                const std::string& backupFolder, bool allowOtherSchool = false);

// The steps of a restore, for tests that stop or kill it between two steps.
enum class RestoreStep {
  kLocked = 1,           // the results file (and the correction log) are open and locked
  kAsideWritten = 2,     // the current files are copied aside and read back
  kFileReplaced = 3,     // one more file of the backup is back (after each but the results file)
  kResultsReplaced = 4,  // the results file is the backup's (the new file locked in its place)
  kVerified = 5,         // every file is read back; only the unlock is left
};
// Called after each step; false stops the restore there as if the program had been killed (the
// files stay as they are, the locks are released). Tests only.
using RestoreStepHook = std::function<bool(RestoreStep)>;

// Puts the backup back: under the results file's lock, what an interrupted correction left is
// settled (a safety copy or kept new file, which needs a teacher, refuses the restore with kRefused
// before anything is written), then the current data is copied into asideName under the data root
// (nothing is lost), then every file that differs is replaced and read back. The aside folder's
// path on success.
Result<std::string> ApplyRestore(const InstallationSettings& installation, Services& services,
                                 const RestorePlan& plan, const std::string& asideName,
                                 const RestoreStepHook& afterStep = {});

}  // namespace numora
