#include "core/admin/output_guard.h"

#include <string_view>
#include <utility>
#include <vector>

#include "core/admin/correction_log.h"
#include "core/installation/installation.h"
#include "core/platform/field_reader.h"
#include "core/platform/paths.h"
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
  bool derivedNames = false;
};

std::string Named(std::string_view kind, std::string_view fileName) {
  return "このインストールの" + std::string(kind) + "「" + std::string(fileName) + "」";
}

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
  std::vector<std::string> wavs = {"最高1", "合格"};
  for (size_t cue = 1; cue < sound.table.size(); ++cue) {
    for (size_t j = 1; j <= 20; ++j) {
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

Failure Refusal(const std::string& utf8Path, const std::string& what, std::string_view loss) {
  return {FailureKind::kRefused,
          "書き出し先「" + ShownPath(utf8Path) + "」は、" + what + "です。" + std::string(loss) +
              "別の名前を付けるか、別の場所を選んでください。",
          0};
}

}  // namespace

OutputGuard::OutputGuard(const InstallationSettings& installation, const SoundTable& sound)
    : soundFolder_(LocatePath(installation.soundFolder)),
      programFolder_(LocatePath(installation.programFolder)) {
  for (OwnPath& own : OwnPaths(installation, sound)) {
    OwnFile file{LocatePath(own.path), std::move(own.what), own.loss, own.derivedNames, {}, {}};
    if (file.derivedNames) {
      file.name = LastComponent(own.path);
      file.folder = LocatePath(own.path.substr(0, own.path.size() - file.name.size()));
    }
    own_.push_back(std::move(file));
  }
  const std::pair<const std::string&, const char*> folders[] = {
      {installation.programFolder, "このプログラムのフォルダ"},
      {installation.dataRootFolder, "このインストールのデータのフォルダ"},
      {installation.dataFolder, "このプログラムのデータフォルダ"},
      {installation.soundFolder, "このインストールの音フォルダ"},
  };
  for (const auto& [path, what] : folders) {
    folders_.emplace_back(LocatePath(path), what);
  }
}

Result<void> OutputGuard::Check(const std::string& utf8Path) const {
  const PathPlace target = LocatePath(utf8Path);
  for (const OwnFile& file : own_) {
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
  return {};
}

Result<void> CheckOutputTarget(const InstallationSettings& installation, const SoundTable& sound,
                               const std::string& utf8Path) {
  return OutputGuard(installation, sound).Check(utf8Path);
}

std::string ReplaceQuestion(const std::string& utf8Path) {
  if (!LocatePath(utf8Path).exists) {
    return {};
  }
  return "「" + ShownPath(utf8Path) + "」は既にあります。\n置き換えますか？";
}

}  // namespace numora
