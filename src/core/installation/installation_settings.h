#pragma once

#include <cstdint>
#include <string>

#include "core/platform/value.h"

namespace numora {

// The file beside the common settings that holds the data-change password's salted hash once
// numora-data settings --protect-password made it: one line "$argon2id$…" (libsodium's
// crypto_pwhash_str), ASCII, ended by CR LF. Field 6 of the common settings is then empty. Older
// program copies do not know it and keep their teacher screens shut (field 6 is empty).
inline constexpr const char* kPasswordHashFileName = "データ変更パスワード照合.txt";

// Where the installation lives and its common settings, set once by the start-up.
struct InstallationSettings {
  // Folders as UTF-8 paths, each ending with the native separator.
  std::string programFolder;
  std::string dataRootFolder;
  std::string dataFolder;
  std::string programFolderName;  // the name only
  std::string soundFolder;
  bool developmentLayout = false;  // run from the development tree: data beside the program
  // The settings file's month field as written: checked and reported as text or number.
  Value schoolYearStartMonth;
  std::string schoolName;
  std::string schoolCode;
  bool rosterStatusTwoActive = false;  // pupils of roster status 2 are listed
  // The settings file's password field as written: a number and a text compare differently.
  Value dataChangePassword;
  // The first line of kPasswordHashFileName when that file is there (then the gate checks against
  // it alone); passwordHashFileFound says it was there, even when it could not be read.
  std::string dataChangePasswordHash;
  bool passwordHashFileFound = false;
  uint32_t seasonColour = 0;  // &H00BBGGRR
  // From the program's own settings file: the pupils see no one else's figures or rankings.
  bool hideOthersResults = false;
  // From the program's own settings file: "小学校" or "中学校" as written ("" when not set: the
  // school name decides), and the folder of the automatic backups ("" for the default).
  std::string schoolKind;
  std::string backupFolder;
};

}  // namespace numora
