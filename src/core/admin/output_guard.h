#pragma once

// The one check for every file the program writes on a user's behalf (an export, a chart, a list
// saved as CSV, a PDF): the target must not be one of the installation's own files, since writing
// there would destroy the results, the settings or the program itself. The check is made on the
// path before anything is written, and again by the one durable writer (output_file.h) on the
// folder it holds open and the file that stands there, so that a link or folder swapped in between
// cannot lead the write elsewhere.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/sound_table.h"
#include "core/platform/file_identity.h"
#include "core/platform/output_file.h"
#include "core/platform/result.h"

namespace numora {

// Refuses (FailureKind::kRefused, with a Japanese message naming the file, saying what it is and
// what would be lost) any path that is, or would create, one of the installation's files: the path
// file, the common settings, the roster, the sound table and every sound file, anything in the
// sound folder, the level standards file, the results file with its safety copy, its new file and
// the working files derived from its name, the correction log (also before it exists), the program
// executables and any file already lying in the program folder, and the installation's folders
// themselves. Paths are compared as files on the disk (links, ".." and other spellings lead to the
// same file), not as text. As a last line, the names of the installation's files (and the dated
// roster copies "新名簿_…まで.txt") are refused wherever they lie, since a second mount of the same
// share cannot be told apart from another folder; so is anything inside the program folder's tree
// or inside a "復元前の控え_…" folder, and anything that is not a regular file (a folder, pipe,
// device or socket), without opening it.
Result<void> CheckOutputTarget(const InstallationSettings& installation, const SoundTable& sound,
                               const std::string& utf8Path);

// The same check prepared once for many targets (one chart file per pupil): the installation's
// files are located when the guard is made. A file created later under one of their names is still
// recognised (by its folder and name).
class OutputGuard {
 public:
  OutputGuard(const InstallationSettings& installation, const SoundTable& sound);
  Result<void> Check(const std::string& utf8Path) const;
  // The same check on the place the durable writer holds (the folder's identity, the name and the
  // file that stands there), for OutputOptions::check.
  Result<void> CheckPlace(const OutputPlace& place) const;
  // Checks the path, then writes it through the one durable writer with CheckPlace.
  Result<OutputEnd> Write(const std::string& utf8Path, const OutputProducer& produce,
                          const OutputStepHook& afterStep = {}) const;
  Result<OutputEnd> Write(const std::string& utf8Path, std::string_view bytes) const;

 private:
  // One of the installation's files, where it is, what a message calls it and what writing over it
  // would cost; with derivedNames, names that begin with its name and "." in its folder are its
  // working files (a replacement in progress, a new file being saved).
  struct OwnFile {
    PathPlace place;
    std::string what;
    std::string_view loss;
    bool derivedNames = false;
    PathPlace folder;  // its folder, for the derived names
    std::string name;
  };
  std::vector<OwnFile> own_;
  PathPlace soundFolder_;
  PathPlace programFolder_;
  std::vector<std::pair<PathPlace, const char*>> folders_;  // the installation's folders
  // Every folder of the program folder's tree and of the sound folder's, and the folders of
  // restores' copies ("復元前の控え_…") in the data root, by identity.
  std::vector<std::pair<FileId, const char*>> protectedFolders_;
};

// Whether a file name is one of the installation's file names (or a working name derived from
// one, or a dated roster copy), compared as the system compares names. The refusal, or nothing.
Result<void> CheckOwnFileName(const std::string& utf8Path, const std::string& name);

// The question asked before a file the user chose is written over: "「…」は既にあります。
// 置き換えますか？". Empty when nothing is there yet.
std::string ReplaceQuestion(const std::string& utf8Path);

}  // namespace numora
