#include "core/admin/backup.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/records/results_store.h"

namespace numora {

namespace {

namespace fs = std::filesystem;

fs::path P(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string NameOf(const fs::path& path) {
  return PathText(path.filename());
}

const std::string kSoundFolderName = "音フォルダ";
// Backups are read whole into memory: far beyond any results file a school collects.
constexpr size_t kMaxBackupFileBytes = size_t{1} << 31;

Failure Failed(std::string message, FailureKind kind = FailureKind::kFailed) {
  return Failure{kind, std::move(message), 0};
}

// Where a file of the list lives in the installation.
std::string TargetOf(const InstallationSettings& installation, const std::string& relative) {
  const size_t slash = relative.find('/');
  if (slash == std::string::npos) {
    return installation.dataRootFolder + relative;
  }
  const std::string folder = relative.substr(0, slash);
  const std::string name = relative.substr(slash + 1);
  return (folder == kSoundFolderName ? installation.soundFolder : installation.dataFolder) + name;
}

// The regular files directly in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(P(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) {
      names.push_back(NameOf(it->path()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The results file's bytes, read under its lock.
Result<std::string> ReadResultsUnderLock(const std::string& path, Services& services) {
  std::string bytes;
  const ResultsOutcome outcome = RetryOnResultsFile(
      path, services, kWriterRetry, ResultsAccess::Write,
      [&](ResultsFile& file, uint32_t /*records*/) -> Result<void> {
        const Result<int64_t> length = file.Length();
        if (!length) {
          return length.failure();
        }
        bytes.assign(static_cast<size_t>(length.value()), '\0');
        return bytes.empty() ? Result<void>() : file.ReadAt(0, bytes.data(), bytes.size());
      });
  if (!outcome.status) {
    return Failed("記録ファイルを読めません: " + ShownPath(path) + "（" +
                  outcome.status.failure().message + "）");
  }
  return bytes;
}

// Writes the results file's bytes in place under its lock.
Result<void> WriteResultsUnderLock(const std::string& path, Services& services,
                                   const std::string& bytes) {
  const ResultsOutcome outcome =
      RetryOnResultsFile(path, services, kWriterRetry, ResultsAccess::Write,
                         [&](ResultsFile& file, uint32_t /*records*/) {
                           Result<void> status;
                           if (!bytes.empty()) {
                             status = file.WriteAt(0, bytes.data(), bytes.size());
                           }
                           if (status) {
                             status = file.Truncate(static_cast<int64_t>(bytes.size()));
                           }
                           if (status) {
                             status = file.Sync();
                           }
                           return status;
                         });
  if (!outcome.status) {
    return Failed("記録ファイルを書き込めません: " + ShownPath(path) + "（" +
                  outcome.status.failure().message + "）");
  }
  return {};
}

// The bytes of a file that is backed up: the results file under its lock, any other as it is.
Result<std::string> ReadSource(const InstallationSettings& installation, Services& services,
                               const std::string& path) {
  if (path == ResultsFilePath(installation)) {
    return ReadResultsUnderLock(path, services);
  }
  std::string bytes;
  int readError = 0;
  if (!ReadWholeFile(path, bytes, readError, kMaxBackupFileBytes)) {
    return Failed("ファイルを読めません: " + ShownPath(path) + "（" + SystemErrorText(readError) +
                  "）");
  }
  return bytes;
}

bool SameBytes(const std::string& path, const std::string& bytes) {
  std::string back;
  int readError = 0;
  return ReadWholeFile(path, back, readError, kMaxBackupFileBytes) && back == bytes;
}

bool Inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) {
      continue;  // the closing separator
    }
    if (p == path.end() || *p != *f) {
      return false;
    }
  }
  return true;
}

fs::path Canonical(const std::string& utf8) {
  std::error_code ec;
  fs::path path = fs::weakly_canonical(fs::absolute(P(utf8), ec), ec);
  return ec ? fs::absolute(P(utf8), ec).lexically_normal() : path;
}

}  // namespace

Result<void> CheckBackupTarget(const InstallationSettings& installation,
                               const std::string& utf8Folder) {
  const fs::path target = Canonical(utf8Folder);
  const std::pair<const std::string*, const char*> folders[] = {
      {&installation.dataRootFolder, "データのフォルダ"},
      {&installation.dataFolder, "プログラムのデータフォルダ"},
      {&installation.soundFolder, "音フォルダ"},
      {&installation.programFolder, "プログラムのフォルダ"}};
  for (const auto& [folder, what] : folders) {
    if (!folder->empty() && Inside(target, Canonical(WithoutClosingSeparator(*folder)))) {
      return Failed("バックアップ先「" + ShownPath(utf8Folder) + "」は" + what + "（" +
                        ShownPath(*folder) +
                        "）の中です。そこに置くとデータと一緒に失われるため、作りません。"
                        "USB メモリや別のドライブなど、インストールの外のフォルダを指定して"
                        "ください。",
                    FailureKind::kRefused);
    }
  }
  return {};
}

Result<std::string> MakeBackup(const InstallationSettings& installation, Services& services,
                               const std::string& targetFolder, const std::string& folderName) {
  std::error_code ec;
  const fs::path target = P(targetFolder);
  fs::create_directories(target, ec);
  fs::path folder = target / P(folderName);
  for (int n = 2; fs::exists(folder, ec) || !fs::create_directory(folder, ec); ++n) {
    if (ec || n > 99) {
      return Failed("バックアップのフォルダを作れません: " + ShownPath(PathText(folder)) + "（" +
                    SystemErrorText(ec) + "）。書き込みの権限と空き容量を確かめてください。");
    }
    folder = target / P(folderName + "_" + std::to_string(n));
  }
  fs::create_directory(folder / P(kSoundFolderName), ec);
  fs::create_directory(folder / P(installation.programFolderName), ec);

  std::vector<std::string> relatives = FilesIn(installation.dataRootFolder);
  for (const auto& [folder, prefix] :
       {std::pair{installation.soundFolder, kSoundFolderName},
        std::pair{installation.dataFolder, installation.programFolderName}}) {
    for (const std::string& name : FilesIn(folder)) {
      std::string relative = prefix;
      relative += '/';
      relative += name;
      relatives.push_back(relative);
    }
  }
  std::ostringstream list;
  list << "numora バックアップ\n";
  for (const std::string& relative : relatives) {
    const Result<std::string> read =
        ReadSource(installation, services, TargetOf(installation, relative));
    if (!read) {
      return Failed(read.failure().message + "。バックアップは途中までです: " + PathText(folder));
    }
    const std::string& bytes = read.value();
    const std::string copy = PathText(folder / P(relative));
    if (const Result<WriteEnd> written = WriteNewFile(copy, bytes, true, nullptr); !written) {
      return Failed(written.failure().message +
                    "。バックアップは途中までです: " + PathText(folder));
    }
    if (!SameBytes(copy, bytes)) {
      return Failed("バックアップのコピーが元と一致しません: " + ShownPath(copy) +
                    "。バックアップ先の媒体を確かめてください。");
    }
    list << bytes.size() << "\t" << relative << "\n";
  }
  const Result<WriteEnd> listed =
      WriteNewFile(PathText(folder / P(kBackupListName)), list.str(), true, nullptr);
  if (!listed) {
    return Failed(listed.failure().message + "。バックアップは途中までです: " + PathText(folder));
  }
  return PathText(folder);
}

Result<std::vector<RestoreItem>> PlanRestore(const InstallationSettings& installation,
                                             const std::string& backupFolder) {
  const fs::path folder = P(backupFolder);
  std::string list;
  int readError = 0;
  const std::string listPath = PathText(folder / P(kBackupListName));
  if (!ReadWholeFile(listPath, list, readError) || list.rfind("numora バックアップ\n", 0) != 0) {
    return Failed("「" + ShownPath(backupFolder) + "」は numora-data backup の作ったフォルダでは" +
                      "ないか、途中で止まったバックアップです（" + kBackupListName +
                      " がありません）。backup が最後に表示したフォルダを指定してください。",
                  FailureKind::kRefused);
  }
  std::vector<RestoreItem> items;
  std::istringstream in(list);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    RestoreItem item;
    if (tab != std::string::npos) {
      item.relative = line.substr(tab + 1);
    }
    const bool safeName = !item.relative.empty() && item.relative.find("..") == std::string::npos &&
                          item.relative.find('\\') == std::string::npos &&
                          item.relative.find('/') == item.relative.rfind('/');
    if (tab == std::string::npos || !safeName || line.find_first_not_of("0123456789") != tab ||
        tab == 0 || tab > 12) {
      return Failed("バックアップの一覧 " + ShownPath(listPath) + " の行が壊れています: 「" +
                        Quoted(line) + "」。別のバックアップを使ってください。",
                    FailureKind::kRefused);
    }
    item.size = std::stoll(line.substr(0, tab));
    item.backupPath = PathText(folder / P(item.relative));
    item.targetPath = TargetOf(installation, item.relative);
    std::error_code ec;
    const auto size = fs::file_size(P(item.backupPath), ec);
    if (ec || static_cast<int64_t>(size) != item.size) {
      return Failed("バックアップのファイルが欠けているか壊れています: " +
                        ShownPath(item.backupPath) + "。別のバックアップを使ってください。",
                    FailureKind::kRefused);
    }
    item.targetExists = PathExists(item.targetPath);
    if (item.targetExists) {
      std::string backupBytes;
      item.same = ReadWholeFile(item.backupPath, backupBytes, readError, kMaxBackupFileBytes) &&
                  SameBytes(item.targetPath, backupBytes);
    }
    items.push_back(item);
  }
  return items;
}

Result<std::string> ApplyRestore(const InstallationSettings& installation, Services& services,
                                 const std::vector<RestoreItem>& items,
                                 const std::string& asideName) {
  const Result<std::string> aside =
      MakeBackup(installation, services, installation.dataRootFolder, asideName);
  if (!aside) {
    return Failed(aside.failure().message +
                  "\n今のファイルの控えを作れないため、何も戻しませんでした。");
  }
  std::error_code ec;
  fs::create_directories(P(installation.soundFolder), ec);
  fs::create_directories(P(installation.dataFolder), ec);
  for (const RestoreItem& item : items) {
    if (item.same) {
      continue;
    }
    std::string bytes;
    int readError = 0;
    if (!ReadWholeFile(item.backupPath, bytes, readError, kMaxBackupFileBytes) ||
        static_cast<int64_t>(bytes.size()) != item.size) {
      return Failed("バックアップのファイルを読めません: " + ShownPath(item.backupPath) +
                    "。戻す前のファイルは " + aside.value() + " にあります。");
    }
    if (item.targetPath == ResultsFilePath(installation)) {
      if (const Result<void> written = WriteResultsUnderLock(item.targetPath, services, bytes);
          !written) {
        return Failed(written.failure().message + "。戻す前のファイルは " + aside.value() +
                      " にあります。");
      }
    } else {
      const std::string fresh = item.targetPath + ".restore";
      const Result<WriteEnd> written = WriteNewFile(fresh, bytes, false, nullptr);
      const Result<void> put =
          written ? ReplaceOpenFile(fresh, item.targetPath) : Result<void>(written.failure());
      if (!put) {
        RemoveFile(fresh);
        return Failed("ファイルを戻せません: " + ShownPath(item.targetPath) + "（" +
                      put.failure().message +
                      "）。プログラムを閉じてからもう一度実行してください。戻す前のファイルは " +
                      aside.value() + " にあります。");
      }
    }
    if (!SameBytes(item.targetPath, bytes)) {
      return Failed("戻したファイルがバックアップと一致しません: " + ShownPath(item.targetPath) +
                    "。戻す前のファイルは " + aside.value() + " にあります。");
    }
  }
  return aside.value();
}

}  // namespace numora
