/*
 * Refuses output targets that are, or would become, the installation's own files or folders. The
 * constructor locates each own file, the installation's folders, and every folder of the program,
 * sound and restore-copy trees by on-disk identity. Check tests a path before writing, in a fixed
 * order: the exact place, derived working names, the sound folder, files already in the program
 * folder, the folders themselves, the list of own names, the folders above the target, and
 * non-regular files. CheckPlace repeats the name, folder and file-identity tests on the place the
 * durable writer holds. Write runs both, one after the other.
 */
#include "core/admin/output_guard.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/admin/correction_log.h"
#include "core/admin/data_gate.h"
#include "core/installation/installation.h"
#include "core/installation/program_settings.h"
#include "core/platform/field_reader.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/records/correction_journal.h"
#include "core/records/level_standards.h"
#include "core/records/results_delete.h"
#include "core/records/results_store.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

constexpr const char* kLosesResults = "ここに書き出すと、これまでの成績が失われます。";
constexpr const char* kBreaksProgram =
    "ここに書き出すと、プログラムが起動しなくなったり、正しく動かなくなったりします。";

// One of the installation's files as the list names it (OutputGuard::OwnFile once located).
struct OwnPath {
  std::string path;
  std::string what;
  std::string_view loss;
  // When true, the guard also keeps the file's folder and name so that "<name>.<anything>" beside
  // it is refused as a working name.
  bool derivedNames = false;
};

std::string Named(std::string_view kind, std::string_view fileName) {
  return "このインストールの" + std::string(kind) + "「" + std::string(fileName) + "」";
}

// The path data file is taken one level above the program folder, through ".." and the folder
// separator.
std::vector<OwnPath> OwnPaths(const InstallationSettings& installation, const SoundTable& sound) {
  const std::string& program = installation.programFolder;
  const std::string& root = installation.dataRootFolder;
  const std::string& sounds = installation.soundFolder;
  std::vector<OwnPath> own = {
      {ResultsFilePath(installation), Named("成績ファイル", "成績累積データ.dat"),
       "ここに書き出すと、これまでのすべての成績が失われます。", true},
      {ResultsSafetyCopyPath(installation), Named("成績ファイルの控え", "成績累積データtemp.dat"),
       "成績の消去が途中で止まったときに、成績を取り戻すためのファイルです。"},
      {ResultsNewFilePath(installation),
       Named("成績の消去で作る新しい成績ファイル", "成績累積データnew.dat"), kLosesResults},
      {CorrectionLogPath(installation), Named("成績修正記録", kCorrectionLogFileName),
       "成績を変更したり消去したりすると、ここに記録されます。ここに書き出すと、その記録が失われ"
       "ます。",
       true},
      {PendingCorrectionPath(installation), Named("成績修正の控え", kPendingCorrectionFileName),
       "成績の変更や消去が途中で止まったときに、それを確かめて仕上げるためのファイルです。"},
      {LevelStandardsPath(installation), Named("基準データファイル", "タイム回数データ.txt"),
       "ここに書き出すと、レベルごとの基準が失われ、プログラムが起動しなくなります。", true},
      {program + ".." + kFolderSeparator + "パスデータ.txt",
       Named("パスデータファイル", "パスデータ.txt"), kBreaksProgram},
      {root + "共通データ.txt", Named("共通設定ファイル", "共通データ.txt"), kBreaksProgram},
      {RosterFilePath(installation), Named("名簿ファイル", kRosterFileName), kBreaksProgram},
      {sounds + "新音ファイル.txt", Named("音声一覧ファイル", "新音ファイル.txt"), kBreaksProgram},
      {program + "numora" + kExecutableSuffix,
       std::string("このプログラムの本体「numora") + kExecutableSuffix + "」", kBreaksProgram},
      {program + "numora-data" + kExecutableSuffix,
       std::string("このプログラムの管理用のプログラム「numora-data") + kExecutableSuffix + "」",
       kBreaksProgram},
  };
  // These two sound names are protected even when the sound table does not list them.
  std::vector<std::string> wavs = {"最高1", "合格"};
  // Row 0 and column 0 of the table are not read; each later row is read at columns 1 to 20.
  for (size_t cue = 1; cue < sound.table.size(); ++cue) {
    for (size_t j = 1; j <= 20; ++j) {
      // Empty cells are skipped, so no bare ".wav" name is added.
      if (!sound.table[cue][j].empty()) {
        wavs.push_back(sound.table[cue][j]);
      }
    }
  }
  for (const std::string& wav : wavs) {
    own.push_back({sounds + wav + ".wav", Named("音声ファイル", wav + ".wav"), kBreaksProgram});
  }
  return own;
}

constexpr const char* kAsideLoss =
    "復元の前のデータを残したフォルダです。ここに書き出すと、その控えが失われることがあります。";

// What writing into one of the protected folders would cost.
std::string_view LossIn(std::string_view what) {
  // The description passed to CollectFolders chooses the message. Descriptions of restore copies
  // are matched first, then the sound folder's, and every other folder gets the program-breaking
  // text.
  if (what.find("控え") != std::string_view::npos) {
    return kAsideLoss;
  }
  if (what.find("音フォルダ") != std::string_view::npos) {
    return "音フォルダには、プログラムが鳴らす音声ファイルのほかは置けません。";
  }
  return kBreaksProgram;
}

// The refusal message joins the shown path, what the target is, the loss, and a request to pick
// another name or place.
Failure Refusal(const std::string& utf8Path, const std::string& what, std::string_view loss) {
  return {FailureKind::kRefused,
          "書き出し先「" + ShownPath(utf8Path) + "」は、" + what + "です。" + std::string(loss) +
              "別の名前を付けるか、別の場所を選んでください。",
          0};
}

// The names of the installation's files, refused wherever they lie; with derived, a name that
// begins with it and "." is one of its working names.
struct OwnName {
  std::string name;
  const char* what;
  bool derived = false;
};

// These names are refused in any folder. With derived set, a name that starts with the name and
// "." is also refused, for example the results file's name followed by ".tmp".
std::vector<OwnName> OwnNames() {
  return {
      {"成績累積データ.dat", "成績ファイル", true},
      {"成績累積データtemp.dat", "成績ファイルの控え"},
      {"成績累積データnew.dat", "成績の消去で作る新しい成績ファイル"},
      {kCorrectionLogFileName, "成績修正記録", true},
      {kPendingCorrectionFileName, "成績修正の控え"},
      {"タイム回数データ.txt", "基準データファイル", true},
      {"パスデータ.txt", "パスデータファイル", true},
      {"共通データ.txt", "共通設定ファイル", true},
      {kRosterFileName, "名簿ファイル", true},
      {"新音ファイル.txt", "音声一覧ファイル"},
      {kPasswordHashFileName, "データ変更パスワードの照合用ファイル", true},
      {kProgramSettingsFileName, "このプログラムの設定ファイル", true},
      {std::string("numora") + kExecutableSuffix, "プログラム"},
      {std::string("numora-data") + kExecutableSuffix, "管理用のプログラム"},
  };
}

bool BeginsWith(std::string_view name, std::string_view prefix) {
  // The size test comes first so that substr never runs past the end. Both functions compare
  // through SameFileName, the same way CheckOwnFileName compares whole names.
  return name.size() >= prefix.size() && SameFileName(name.substr(0, prefix.size()), prefix);
}

bool EndsWith(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         SameFileName(name.substr(name.size() - suffix.size()), suffix);
}

constexpr std::string_view kAsidePrefix = "復元前の控え_";

Failure NameRefusal(const std::string& utf8Path, const std::string& what) {
  return Refusal(utf8Path, "インストールのファイルと同じ名前（" + what + "）",
                 "どのフォルダでも、この名前では書き出しません（同じデータのフォルダを別の"
                 "場所から見ていることがあり、書き出すとデータが失われます）。");
}

// Every folder of a tree (the folder itself included), by identity; links are not followed.
void CollectFolders(const std::string& root, const char* what,
                    std::vector<std::pair<FileId, const char*>>& into) {
  namespace fs = std::filesystem;
  // An empty root, or one whose identity cannot be read, adds nothing at all.
  FileId id;
  if (root.empty() || !FileIdOf(root, id)) {
    return;
  }
  into.emplace_back(id, what);
  std::error_code ec;
  constexpr int kMostFolders = 4000;
  int seen = 0;
  // Unreadable folders are skipped, the first iteration error ends the walk, and at most 4000
  // folders below the root are recorded.
  for (fs::recursive_directory_iterator
           it(PathOf(root), fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end && seen < kMostFolders; it.increment(ec)) {
    std::error_code typeError;
    // is_directory follows links, so is_symlink is tested as well to keep linked folders out of
    // the list.
    if (it->is_directory(typeError) && !it->is_symlink(typeError) &&
        FileIdOf(PathText(it->path()), id)) {
      into.emplace_back(id, what);
      ++seen;
    }
  }
}

}  // namespace

Result<void> CheckOwnFileName(const std::string& utf8Path, const std::string& name) {
  for (const OwnName& own : OwnNames()) {
    if (SameFileName(name, own.name) || (own.derived && BeginsWith(name, own.name + "."))) {
      return NameRefusal(utf8Path, "「" + own.name + "」、" + own.what);
    }
  }
  // A roster copy is recognised by its start and end only, whatever date stands between.
  if (BeginsWith(name, "新名簿_") && EndsWith(name, "まで.txt")) {
    return NameRefusal(utf8Path, "名簿の控え「新名簿_…まで.txt」");
  }
  return {};
}

OutputGuard::OutputGuard(const InstallationSettings& installation, const SoundTable& sound)
    : soundFolder_(LocatePath(installation.soundFolder)),
      programFolder_(LocatePath(installation.programFolder)) {
  for (OwnPath& own : OwnPaths(installation, sound)) {
    // The folder and name stay empty unless working names must be recognised.
    OwnFile file{LocatePath(own.path), std::move(own.what), own.loss, own.derivedNames, {}, {}};
    if (file.derivedNames) {
      // For "/d/x.dat" the name is "x.dat" and the folder is "/d/": the folder is the path with
      // its last component cut off.
      file.name = LastComponent(own.path);
      file.folder = LocatePath(own.path.substr(0, own.path.size() - file.name.size()));
    }
    own_.push_back(std::move(file));
  }
  // These four folders are refused as targets in their own right.
  const std::pair<const std::string&, const char*> folders[] = {
      {installation.programFolder, "このプログラムのフォルダ"},
      {installation.dataRootFolder, "このインストールのデータのフォルダ"},
      {installation.dataFolder, "このプログラムのデータフォルダ"},
      {installation.soundFolder, "このインストールの音フォルダ"},
  };
  for (const auto& [path, what] : folders) {
    folders_.emplace_back(LocatePath(path), what);
  }
  CollectFolders(installation.programFolder, "このプログラムのフォルダの中", protectedFolders_);
  CollectFolders(installation.soundFolder, "このインストールの音フォルダの中", protectedFolders_);
  std::error_code ec;
  // Only the data root's direct subfolders whose names start with the restore-copy prefix are
  // collected, each with its whole tree. A failing scan simply adds nothing more.
  for (std::filesystem::directory_iterator it(PathOf(installation.dataRootFolder), ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && BeginsWith(PathText(it->path().filename()), kAsidePrefix)) {
      CollectFolders(PathText(it->path()), "復元の前に残した控えのフォルダの中", protectedFolders_);
    }
  }
}

Result<void> OutputGuard::Check(const std::string& utf8Path) const {
  const PathPlace target = LocatePath(utf8Path);
  for (const OwnFile& file : own_) {
    // Exact places are tested before working names, so an own file is refused with its own loss
    // message.
    if (SamePlace(target, file.place)) {
      return Refusal(utf8Path, file.what, file.loss);
    }
  }
  for (const OwnFile& file : own_) {
    if (file.derivedNames && NamedAfter(target, file.folder, file.name + ".")) {
      return Refusal(
          utf8Path, file.what + "の作業用の名前",
          "プログラムが書き換えの途中で使う名前です。ここに書き出すと、書き換え中のデータが"
          "失われることがあります。");
    }
  }
  // Anything inside the sound folder is refused, not only the listed sound files.
  if (LiesInFolder(target, soundFolder_)) {
    return Refusal(utf8Path, "このインストールの音フォルダの中",
                   "音フォルダには、プログラムが鳴らす音声ファイルのほかは置けません。");
  }
  // The program folder holds the program's own files only (on Windows also its libraries).
  if (target.exists && target.folderExists && programFolder_.exists &&
      target.folderId == programFolder_.id) {
    return Refusal(utf8Path, "このプログラムのフォルダにあるファイル", kBreaksProgram);
  }
  for (const auto& [folder, what] : folders_) {
    if (SamePlace(target, folder)) {
      return Refusal(utf8Path, what, "フォルダの代わりにファイルを書き出すことはできません。");
    }
  }
  // A name refusal here needs no location, so it also covers a second mount of the same share.
  if (Result<void> named = CheckOwnFileName(utf8Path, target.name); !named) {
    return named;
  }
  // The folders above the target: the program's tree, the sound folder's, a restore's copies.
  namespace fs = std::filesystem;
  fs::path at = PathOf(target.full);
  // The walk stops when parent_path returns the path itself, at the root. Any folder on the way
  // named with the restore-copy prefix refuses, wherever it lies; folders whose identity cannot be
  // read are skipped.
  for (fs::path up = at.parent_path(); up != at; at = up, up = at.parent_path()) {
    if (BeginsWith(PathText(up.filename()), kAsidePrefix)) {
      return Refusal(utf8Path, "復元の前に残した控えのフォルダの中", kAsideLoss);
    }
    FileId id;
    if (!FileIdOf(PathText(up), id)) {
      continue;
    }
    for (const auto& [folder, what] : protectedFolders_) {
      if (folder == id) {
        return Refusal(utf8Path, what, LossIn(what));
      }
    }
  }
  // Only an existing target is tested, and a folder, pipe, device or socket is refused without
  // being opened.
  if (target.exists && RegularFileProblem(target.full) == kErrorNotRegularFile) {
    return OutputNotAFile(utf8Path, false);
  }
  return {};
}

// protectedFolders_ holds every folder of each tree, so comparing the held folder's identity alone
// covers a target at any depth.
Result<void> OutputGuard::CheckPlace(const OutputPlace& place) const {
  if (Result<void> named = CheckOwnFileName(place.path, place.name); !named) {
    return named;
  }
  for (const auto& [folder, what] : protectedFolders_) {
    if (folder == place.folder) {
      return Refusal(place.path, what, LossIn(what));
    }
  }
  // The target's identity is compared only with own files that existed when the guard was made.
  if (place.exists) {
    for (const OwnFile& file : own_) {
      if (file.place.exists && file.place.id == place.target) {
        return Refusal(place.path, file.what, file.loss);
      }
    }
  }
  return {};
}

Result<OutputEnd> OutputGuard::Write(const std::string& utf8Path, const OutputProducer& produce,
                                     const OutputStepHook& afterStep) const {
  // The path check runs first. The writer then runs CheckPlace on the place it holds, so a folder
  // or link swapped in between is caught.
  if (Result<void> allowed = Check(utf8Path); !allowed) {
    return allowed.failure();
  }
  return WriteOutputFile(
      utf8Path, produce,
      {[this](const OutputPlace& place) { return CheckPlace(place); }, afterStep});
}

Result<OutputEnd> OutputGuard::Write(const std::string& utf8Path, std::string_view bytes) const {
  // The single put's result is not looked at by this producer.
  return Write(utf8Path, [bytes](const OutputPut& put) -> Result<void> {
    (void)put(bytes);
    return {};
  });
}

Result<void> CheckOutputTarget(const InstallationSettings& installation, const SoundTable& sound,
                               const std::string& utf8Path) {
  // A guard is built on each call; for many targets, make one OutputGuard and call Check on it.
  return OutputGuard(installation, sound).Check(utf8Path);
}

std::string ReplaceQuestion(const std::string& utf8Path) {
  // The question is empty when nothing stands at the path, so no replacement needs confirming.
  if (!LocatePath(utf8Path).exists) {
    return {};
  }
  return "「" + ShownPath(utf8Path) + "」は既にあります。\n置き換えますか？";
}

}  // namespace numora
