#pragma once

// A school's data copied into a dated folder and put back from it. A backup holds the data root's
// own files (common settings, roster and its dated copies), the sound folder and the program's
// data folder (standards, results, correction log), laid out as under the data root, with a list
// of every file and its size written last: a folder without the list is an unfinished backup and
// is never restored. The results file is read and written under its lock, so that a run another
// program copy stores at the same moment is never torn.

#include <cstdint>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"
#include "core/platform/services.h"

namespace numora {

// The list of a backup's files, in the backup folder.
inline constexpr const char* kBackupListName = "バックアップ内容.txt";

// Refuses (kRefused, with a Japanese message) a backup folder that is, or lies inside, one of the
// installation's folders: a backup there is lost with the data it should protect.
Result<void> CheckBackupTarget(const InstallationSettings& installation,
                               const std::string& utf8Folder);

// Copies the data into a new folder named folderName (a number is added when that name is taken)
// inside targetFolder (created when missing), reads every copy back and compares it. The new
// folder's path on success.
Result<std::string> MakeBackup(const InstallationSettings& installation, Services& services,
                               const std::string& targetFolder, const std::string& folderName);

// One file of a backup and the file it would replace.
struct RestoreItem {
  std::string relative;    // "/"-separated, as in the list
  std::string backupPath;  // the copy in the backup
  std::string targetPath;  // where it goes back
  int64_t size = 0;
  bool targetExists = false;
  bool same = false;  // the file there already has exactly these bytes
};

// Reads the backup's list and checks that every listed file is there with its size. Refuses an
// unfinished or damaged backup.
Result<std::vector<RestoreItem>> PlanRestore(const InstallationSettings& installation,
                                             const std::string& backupFolder);

// Puts the backup back: first the current data is backed up into asideName under the data root
// (nothing is lost), then every file that differs is replaced and read back. The aside folder's
// path on success.
Result<std::string> ApplyRestore(const InstallationSettings& installation, Services& services,
                                 const std::vector<RestoreItem>& items,
                                 const std::string& asideName);

}  // namespace numora
