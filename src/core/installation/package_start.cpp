#include "core/installation/package_start.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/installation/installation.h"
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

std::filesystem::path NativePath(const std::string& utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}

// The first line of a file, without its line end and surrounding blanks; nothing when the file
// cannot be read.
std::optional<std::string> FirstLine(const std::string& path) {
  if (path.empty()) {
    return std::nullopt;
  }
  std::ifstream in(NativePath(path), std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return std::string(TrimBlanks(line));
}

// The files to write the folder into, each on a line of its own so that a path is never broken.
constexpr const char* kWhereToWrite =
    "次のファイルに1行で書いてください。\n"
    "　/etc/numora/program-folder\n"
    "（この利用者だけのときは ~/.config/numora/program-folder）";

}  // namespace

PackageStart PackageStartOfThisSystem() {
  PackageStart start;
  if (const char* folder = std::getenv("NUMORA_PROGRAM_FOLDER"); folder != nullptr && *folder) {
    start.environmentFolder = folder;
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config) {
    start.userFile = std::string(config) + "/numora/program-folder";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
    start.userFile = std::string(home) + "/.config/numora/program-folder";
  }
  start.systemFile = "/etc/numora/program-folder";
  return start;
}

Result<std::string> SchoolProgramFolder(const PackageStart& start) {
  std::string folder;
  std::string setBy = "環境変数 NUMORA_PROGRAM_FOLDER";
  if (start.environmentFolder && !TrimBlanks(*start.environmentFolder).empty()) {
    folder = std::string(TrimBlanks(*start.environmentFolder));
  } else {
    for (const std::string* file : {&start.userFile, &start.systemFile}) {
      if (const std::optional<std::string> line = FirstLine(*file); line && !line->empty()) {
        folder = *line;
        setBy = *file;
        break;
      }
    }
  }
  if (folder.empty()) {
    return Failure{FailureKind::kRefused,
                   "ヌモラを始められません。学校のインストールのプログラムのフォルダが設定されて"
                   "いません。\nnumora-data init（または demo）が最後の行に表示したフォルダを、" +
                       std::string(kWhereToWrite)};
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(NativePath(folder), ec)) {
    return Failure{FailureKind::kRefused,
                   "ヌモラを始められません。設定されたプログラムのフォルダがありません。\n" +
                       folder + "\n（" + setBy +
                       " の設定）\nフォルダの場所を確かめ、正しいフォルダを" + kWhereToWrite};
  }
  // A folder written with a closing slash keeps it; on Windows either slash closes a folder.
  if (folder.back() != kFolderSeparator && folder.back() != '/') {
    folder += kFolderSeparator;
  }
  return folder;
}

}  // namespace numora
