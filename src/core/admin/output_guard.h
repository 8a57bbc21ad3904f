#pragma once

// The one check for every file the program writes on a user's behalf (an export, a chart, a list
// saved as CSV, a PDF): the target must not be one of the installation's own files, since writing
// there would destroy the results, the settings or the program itself.

#include <string>

#include "core/installation/installation_settings.h"
#include "core/installation/sound_table.h"
#include "core/platform/result.h"

namespace numora {

// Refuses (FailureKind::kRefused, with a Japanese message naming the file, saying what it is and
// what would be lost) any path that is, or would create, one of the installation's files: the path
// file, the common settings, the roster, the sound table and every sound file, anything in the
// sound folder, the level standards file, the results file with its safety copy, its new file and
// the working files derived from its name, the correction log (also before it exists), the program
// executables and any file already lying in the program folder, and the installation's folders
// themselves. Paths are compared as files on the disk (links, ".." and other spellings lead to the
// same file), not as text.
Result<void> CheckOutputTarget(const InstallationSettings& installation, const SoundTable& sound,
                               const std::string& utf8Path);

// The question asked before a file the user chose is written over: "「…」は既にあります。
// 置き換えますか？". Empty when nothing is there yet.
std::string ReplaceQuestion(const std::string& utf8Path);

}  // namespace numora
