#pragma once

// The automatic backup: the first program copy started on a day makes a backup of the school's
// data into the teacher's backup folder (by default a folder "バックアップ" beside the data root),
// keeps the newest 14 automatic backups and removes older ones, and records how the last attempt
// went in the program's data folder, so that the teacher screens can say when it failed.
//
// A day is claimed by creating its record file in the backup folder exclusively
// (自動バックアップ_20261214.txt): a second copy started the same day finds it and does nothing.

#include <optional>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/services.h"

namespace numora {

inline constexpr const char* kAutoBackupPrefix = "自動バックアップ_";
inline constexpr int kAutoBackupsKept = 14;
// In the program's data folder: the outcome of the last attempt, one line "YYYY-MM-DD HH:MM:SS,
// 成功|失敗,text" (UTF-8).
inline constexpr const char* kAutoBackupRecordName = "自動バックアップの記録.txt";
inline constexpr const char* kDefaultBackupFolderName = "バックアップ";

// The backup folder: the setting, else "バックアップ" beside the data root (ending with the
// separator).
std::string BackupFolderOf(const InstallationSettings& installation);

struct AutoBackupRecord {
  std::string moment;  // "2026-12-14 08:10:00"
  bool failed = false;
  std::string text;  // the backup's path, or why it failed
};
std::optional<AutoBackupRecord> ReadAutoBackupRecord(const InstallationSettings& installation);

struct AutoBackupOutcome {
  bool attempted = false;  // false: today's backup was already made or claimed by another copy
  bool made = false;
  std::string path;                  // the new backup
  std::string failure;               // why it failed (Japanese)
  std::vector<std::string> removed;  // older automatic backups removed
};

// Makes today's automatic backup unless another copy has claimed the day. Never throws; every
// failure is in the outcome and in the record.
AutoBackupOutcome RunAutomaticBackup(const InstallationSettings& installation, Services& services,
                                     double now);

// What the teacher screens say about the automatic backups: when the last attempt failed, when and
// why; else when the last one was made; "" when none was tried yet.
std::string AutoBackupNotice(const InstallationSettings& installation);

}  // namespace numora
