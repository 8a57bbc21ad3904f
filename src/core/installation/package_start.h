#pragma once

// Where the program finds its school when it is started by the Linux package's launcher. The
// package's program lies in a folder of its own, without the school's data above it; the launcher
// starts it with NUMORA_PACKAGE_START=1, and the program then acts as if it were the copy in the
// school's program folder: the folder of NUMORA_PROGRAM_FOLDER, else the first line of the user's
// ~/.config/numora/program-folder, else that of /etc/numora/program-folder. So the program that
// runs is always the one the package installed, and an upgrade reaches every classroom at once.

#include <optional>
#include <string>

#include "core/platform/result.h"

namespace numora {

// What the start-up is told: the environment's folder (when set) and the two files naming one.
struct PackageStart {
  std::optional<std::string> environmentFolder;  // NUMORA_PROGRAM_FOLDER
  std::string userFile;    // ~/.config/numora/program-folder (or under XDG_CONFIG_HOME)
  std::string systemFile;  // /etc/numora/program-folder
};

// The places of this system: the environment and the user's and the system's files.
PackageStart PackageStartOfThisSystem();

// The school's program folder, ending with the folder separator. Fails with a Japanese message
// (naming the files to write) when no folder is set, and when the folder that is set does not
// exist (naming it and the file that set it).
Result<std::string> SchoolProgramFolder(const PackageStart& start);

// The title of the message window of a failed package start.
inline constexpr const char* kPackageStartTitle = "ヌモラ";

}  // namespace numora
