/*
 * Makes backups of an installation's own files and restores them. MakeBackup copies the known
 * files of the data root, the sound folder and the program's data folder into a new folder. It
 * checks each copy, and writes the size-and-name list last, so a folder without the list is
 * unfinished. PlanRestore checks that list against the installation and the school, and counts
 * runs a restore drops. ApplyRestore, under the results file's lock, keeps the current files aside
 * with MakeBackup, writes the changed files and verifies them.
 */
#include "core/admin/backup.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/admin/correction_log.h"
#include "core/installation/installation.h"
#include "core/installation/program_settings.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_identity.h"
#include "core/platform/file_replace.h"
#include "core/platform/output_file.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/records/correction_journal.h"
#include "core/records/results_check.h"
#include "core/records/results_leftovers.h"
#include "core/records/results_store.h"
#include "core/roster/class_file.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

namespace fs = std::filesystem;

// Both the name of the sound subfolder in a backup and the first part of a listed relative name;
// TargetOf maps it to installation.soundFolder.
const std::string kSoundFolderName = "音フォルダ";
// Backups are read whole into memory: far beyond any results file a school collects.
constexpr size_t kMaxBackupFileBytes = size_t{1} << 31;

// A failure without a system error code, of kind kFailed unless another kind is given.
Failure Failed(std::string message, FailureKind kind = FailureKind::kFailed) {
  return Failure{kind, std::move(message), 0};
}

// Compares with SameFileName rather than by bytes, so prefixes and suffixes match as the
// installation's file names do.
bool BeginsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameFileName(text.substr(0, prefix.size()), prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         SameFileName(text.substr(text.size() - suffix.size()), suffix);
}

// What a name in a backup is to the installation.
enum class Kind {
  kKnown,    // one of its files: backed up and restored
  kWorking,  // a working file of an interrupted correction or replacement: never
  kUnknown,  // nothing the installation knows
};

// The kind of a file of the data root, the sound folder or the program's data folder by name.
Kind KindOf(const std::string& folder, const std::string& name,
            const InstallationSettings& installation) {
  // An empty folder means the data root: the common data, roster, password hash, dated new
  // rosters, class file and class rosters.
  if (folder.empty()) {
    if (SameFileName(name, "共通データ.txt") || SameFileName(name, kRosterFileName) ||
        SameFileName(name, kPasswordHashFileName) ||
        (BeginsWith(name, "新名簿_") && EndsWith(name, "まで.txt")) ||
        SameFileName(name, kClassFileName) ||
        (BeginsWith(name, "学級名簿_") && EndsWith(name, ".txt"))) {
      return Kind::kKnown;
    }
  } else if (SameFileName(folder, kSoundFolderName)) {
    // In the sound folder, the sound list and any .wav file are known.
    if (SameFileName(name, "新音ファイル.txt") || EndsWith(name, ".wav")) {
      return Kind::kKnown;
    }
  } else if (SameFileName(folder, installation.programFolderName)) {
    if (SameFileName(name, "タイム回数データ.txt") || SameFileName(name, "成績累積データ.dat") ||
        SameFileName(name, kCorrectionLogFileName) ||
        SameFileName(name, kProgramSettingsFileName)) {
      return Kind::kKnown;
    }
    // Temporary files and dotted-suffix names of the results, time-count, correction-log and
    // settings files are left by an interrupted write.
    if (SameFileName(name, "成績累積データtemp.dat") ||
        SameFileName(name, "成績累積データnew.dat") ||
        SameFileName(name, kPendingCorrectionFileName) || BeginsWith(name, "成績累積データ.dat.") ||
        BeginsWith(name, "タイム回数データ.txt.") ||
        BeginsWith(name, std::string(kCorrectionLogFileName) + ".") ||
        BeginsWith(name, std::string(kProgramSettingsFileName) + ".")) {
      return Kind::kWorking;
    }
  }
  // In any folder, a name holding ".numora-" is a working file. Everything else is unknown: left
  // out of backups and refused by PlanRestore.
  return name.find(".numora-") != std::string::npos ? Kind::kWorking : Kind::kUnknown;
}

// Where a file of the list lives in the installation.
std::string TargetOf(const InstallationSettings& installation, const std::string& relative) {
  // No slash means a data-root file. Otherwise the first part selects the sound folder when it is
  // kSoundFolderName and the program's data folder for anything else. For example, "音フォルダ/a.wav"
  // maps to soundFolder + "a.wav".
  const size_t slash = relative.find('/');
  if (slash == std::string::npos) {
    return installation.dataRootFolder + relative;
  }
  const std::string folder = relative.substr(0, slash);
  const std::string name = relative.substr(slash + 1);
  return (folder == kSoundFolderName ? installation.soundFolder : installation.dataFolder) + name;
}

// The installation's own files directly in a folder (regular files reached without a link), by
// name.
std::vector<std::string> KnownFilesIn(const std::string& folderPath, const std::string& folder,
                                      const InstallationSettings& installation) {
  std::vector<std::string> names;
  std::error_code ec;
  // Listing errors end the loop with the names found so far. Links and non-regular entries are
  // skipped, so a link never brings outside files into a backup.
  for (fs::directory_iterator it(PathOf(folderPath), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = PathText(it->path().filename());
    std::error_code typeError;
    if (it->is_regular_file(typeError) && !it->is_symlink(typeError) &&
        KindOf(folder, name, installation) == Kind::kKnown) {
      names.push_back(name);
    }
  }
  // Sorted, so the backup list has a stable order.
  std::sort(names.begin(), names.end());
  return names;
}

// Reads the whole file from offset 0 in one call; a zero length gives an empty string without a
// read.
Result<std::string> WholeOpenFile(LockedFile& file) {
  const Result<int64_t> length = file.Length();
  if (!length) {
    return length.failure();
  }
  std::string bytes(static_cast<size_t>(length.value()), '\0');
  if (!bytes.empty()) {
    if (const Result<void> read = file.ReadAt(0, bytes.data(), bytes.size()); !read) {
      return read.failure();
    }
  }
  return bytes;
}

// The results file's bytes, read under its lock (or from the file whose lock the caller holds).
Result<std::string> ReadResults(const std::string& path, Services& services, LockedFile* held) {
  // A caller that already holds the results file is read through that handle instead of taking the
  // lock again.
  if (held != nullptr) {
    Result<std::string> bytes = WholeOpenFile(*held);
    if (!bytes) {
      return Failed("記録ファイルを読めません: " + ShownPath(path) + "（" +
                    bytes.failure().message + "）");
    }
    return bytes;
  }
  // Otherwise the file is taken with write access through RetryOnResultsFile, and the callback
  // only copies the bytes out.
  std::string bytes;
  const ResultsOutcome outcome =
      RetryOnResultsFile(path, services, kWriterRetry, ResultsAccess::Write,
                         [&](ResultsFile& file, uint32_t /*records*/) -> Result<void> {
                           const Result<std::string> read = WholeOpenFile(file);
                           if (!read) {
                             return read.failure();
                           }
                           bytes = read.value();
                           return {};
                         });
  if (!outcome.status) {
    return Failed("記録ファイルを読めません: " + ShownPath(path) + "（" +
                  outcome.status.failure().message + "）");
  }
  return bytes;
}

// The bytes of a file that is backed up: the results file under its lock, any other as it is.
Result<std::string> ReadSource(const InstallationSettings& installation, Services& services,
                               const std::string& path, LockedFile* heldResults) {
  // Only a path string equal to ResultsFilePath takes the locked route; other files are read
  // plainly up to kMaxBackupFileBytes.
  if (path == ResultsFilePath(installation)) {
    return ReadResults(path, services, heldResults);
  }
  std::string bytes;
  int readError = 0;
  if (!ReadWholeFile(path, bytes, readError, kMaxBackupFileBytes)) {
    return Failed("ファイルを読めません: " + ShownPath(path) + "（" + SystemErrorText(readError) +
                  "）");
  }
  return bytes;
}

// A restore waits for the results file's lock longer than a run's append and tries more often:
// program copies that store runs one after another take the lock again at once, and a restore
// that tried only every 50 ms would seldom meet the moment it is free. It holds the lock for a
// second or so; the appends wait meanwhile.
constexpr RetryPolicy kRestoreRetry{0.001, 0.005, 120.0};

// Reads the written file back and compares every byte; a file that cannot be read counts as
// different.
bool SameBytes(const std::string& path, const std::string& bytes) {
  std::string back;
  int readError = 0;
  return ReadWholeFile(path, back, readError, kMaxBackupFileBytes) && back == bytes;
}

// The complete records of a results file's bytes, as 44-byte pieces.
std::vector<std::string_view> RecordsOf(const std::string& bytes) {
  std::vector<std::string_view> records;
  // A trailing piece shorter than a record is left out: 100 bytes give two 44-byte records, and
  // the last 12 bytes are dropped.
  for (size_t at = 0; at + kResultRecordSize <= bytes.size(); at += kResultRecordSize) {
    records.emplace_back(bytes.data() + at, kResultRecordSize);
  }
  return records;
}

// "学校名（学校コード 01234）", or the name alone.
std::string SchoolText(const InstallationSettings& settings) {
  // An empty school code is shown as "（学校コードなし）".
  return "「" + settings.schoolName + "」" +
         (settings.schoolCode.empty() ? std::string("（学校コードなし）")
                                      : "（学校コード " + settings.schoolCode + "）");
}

// A name of the list that can only be a file of the installation: not absolute, no "..", no
// other separator, no control character, at most one folder.
bool PlainRelativeName(const std::string& relative) {
  // Refuses e.g. "/x", "a/", "a\\b", "C:x", "../x" and "a/b/c"; any ".." in the name is refused,
  // even inside "a..b".
  if (relative.empty() || relative.front() == '/' || relative.back() == '/' ||
      relative.find_first_of("\\:") != std::string::npos ||
      relative.find("..") != std::string::npos || relative.find('/') != relative.rfind('/')) {
    return false;
  }
  // Bytes below 0x20 and 0x7f are refused; bytes of UTF-8 names are 0x80 and above, so they pass.
  return std::none_of(relative.begin(), relative.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace

// Resolves the target and each non-empty installation folder with LocatePath. It refuses, with
// kRefused, a target that is one of those folders or lies inside one.
Result<void> CheckBackupTarget(const InstallationSettings& installation,
                               const std::string& utf8Folder) {
  const PathPlace target = LocatePath(WithoutClosingSeparator(utf8Folder));
  const std::pair<const std::string*, const char*> folders[] = {
      {&installation.dataRootFolder, "データのフォルダ"},
      {&installation.dataFolder, "プログラムのデータフォルダ"},
      {&installation.soundFolder, "音フォルダ"},
      {&installation.programFolder, "プログラムのフォルダ"}};
  for (const auto& [folder, what] : folders) {
    if (folder->empty()) {
      continue;
    }
    const PathPlace place = LocatePath(WithoutClosingSeparator(*folder));
    if (SamePlace(target, place) || LiesInFolder(target, place)) {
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

// Makes a new folder under targetFolder, copies every known file into it, and returns its path. On
// failure the partial folder is left in place and named in the message.
Result<std::string> MakeBackup(const InstallationSettings& installation, Services& services,
                               const std::string& targetFolder, const std::string& folderName,
                               LockedFile* heldResults) {
  std::error_code ec;
  const fs::path target = PathOf(targetFolder);
  fs::create_directories(target, ec);
  fs::path folder = target / PathOf(folderName);
  // Tries folderName, then folderName_2 up to folderName_99. An error code, or a taken
  // folderName_99, ends the search with a failure.
  for (int n = 2; fs::exists(folder, ec) || !fs::create_directory(folder, ec); ++n) {
    if (ec || n > 99) {
      return Failed("バックアップのフォルダを作れません: " + ShownPath(PathText(folder)) + "（" +
                    SystemErrorText(ec) + "）。書き込みの権限と空き容量を確かめてください。");
    }
    folder = target / PathOf(folderName + "_" + std::to_string(n));
  }
  // Both subfolders are made even when empty; errors here surface when a copy is written into
  // them.
  fs::create_directory(folder / PathOf(kSoundFolderName), ec);
  fs::create_directory(folder / PathOf(installation.programFolderName), ec);

  // Data-root files are listed by bare name and the others as "folder/name", the shape TargetOf,
  // KindOf and PlainRelativeName expect when restoring.
  std::vector<std::string> relatives = KnownFilesIn(installation.dataRootFolder, "", installation);
  for (const auto& [path, name] :
       {std::pair{installation.soundFolder, kSoundFolderName},
        std::pair{installation.dataFolder, installation.programFolderName}}) {
    for (const std::string& file : KnownFilesIn(path, name, installation)) {
      std::string relative = name;
      relative += '/';
      relative += file;
      relatives.push_back(std::move(relative));
    }
  }
  // Every copy is new in a new folder: anything already under its name refuses it.
  OutputOptions fresh;
  // Refuses an existing file or link at any copy path, so a copy never overwrites or writes
  // through anything already in the folder.
  fresh.check = [](const OutputPlace& place) -> Result<void> {
    if (place.exists || place.isLink) {
      return Failed(
          "バックアップのフォルダに同じ名前のファイルが既にあります: " + ShownPath(place.path),
          FailureKind::kRefused);
    }
    return {};
  };
  // A fixed header line that PlanRestore checks, then one "size<TAB>relative" line per copy.
  std::ostringstream list;
  list << "numora バックアップ\n";
  for (const std::string& relative : relatives) {
    const Result<std::string> read =
        ReadSource(installation, services, TargetOf(installation, relative), heldResults);
    if (!read) {
      return Failed(read.failure().message + "。バックアップは途中までです: " + PathText(folder));
    }
    const std::string& bytes = read.value();
    const std::string copy = PathText(folder / PathOf(relative));
    if (const Result<OutputEnd> written = WriteOutputFile(copy, bytes, fresh); !written) {
      return Failed(written.failure().message +
                    "。バックアップは途中までです: " + PathText(folder));
    }
    // Each copy is read back before it is listed, so a listed file matched its source when
    // written.
    if (!SameBytes(copy, bytes)) {
      return Failed("バックアップのコピーが元と一致しません: " + ShownPath(copy) +
                    "。バックアップ先の媒体を確かめてください。");
    }
    list << bytes.size() << "\t" << relative << "\n";
  }
  // Written last: PlanRestore refuses a folder without the list, so an interrupted backup is never
  // offered for restore.
  const Result<OutputEnd> listed =
      WriteOutputFile(PathText(folder / PathOf(kBackupListName)), list.str(), fresh);
  if (!listed) {
    return Failed(listed.failure().message + "。バックアップは途中までです: " + PathText(folder));
  }
  return PathText(folder);
}

// Checks every listed file before anything is written, and returns per-file paths, sizes and
// whether a target already holds the same bytes. It also counts the runs and pupils that the
// restore would drop, and notes another school's backup. Every refusal has kind kRefused.
Result<RestorePlan> PlanRestore(const InstallationSettings& installation,
                                const std::string& backupFolder, bool allowOtherSchool) {
  const fs::path folder = PathOf(backupFolder);
  std::string list;
  int readError = 0;
  const std::string listPath = PathText(folder / PathOf(kBackupListName));
  // A list that is not a plain file, cannot be read, or lacks the header line means the folder is
  // not a finished backup.
  if (PlainFileProblem(listPath) != 0 || !ReadWholeFile(listPath, list, readError) ||
      list.rfind("numora バックアップ\n", 0) != 0) {
    return Failed("「" + ShownPath(backupFolder) + "」は numora-data backup の作ったフォルダでは" +
                      "ないか、途中で止まったバックアップです（" + kBackupListName +
                      " がありません）。backup が最後に表示したフォルダを指定してください。",
                  FailureKind::kRefused);
  }
  auto refuse = [&](const std::string& why) {
    return Failed("バックアップ「" + ShownPath(backupFolder) + "」は戻せません: " + why +
                      "。何も書き換えていません。backup が作った別のバックアップを使ってください。",
                  FailureKind::kRefused);
  };
  RestorePlan plan;
  std::set<std::string> seen;
  std::istringstream in(list);
  std::string line;
  // Skips the header line checked above.
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    // Each line must be 1 to 12 digits, a tab, then a name. That keeps the stoll below within
    // range: "1024\tx" passes, while "\tx" and "12a\tx" are refused.
    if (tab == std::string::npos || tab == 0 || tab > 12 ||
        line.find_first_not_of("0123456789") != tab) {
      return refuse("一覧 " + ShownPath(listPath) + " の行が壊れています（「" + Quoted(line) +
                    "」）");
    }
    RestoreItem item;
    item.relative = line.substr(tab + 1);
    if (!PlainRelativeName(item.relative)) {
      return refuse("一覧に、インストールの外を指す名前があります（「" + Quoted(item.relative) +
                    "」）");
    }
    const size_t slash = item.relative.find('/');
    const std::string folderName = slash == std::string::npos ? "" : item.relative.substr(0, slash);
    const std::string name =
        slash == std::string::npos ? item.relative : item.relative.substr(slash + 1);
    // A working file or an unknown name refuses the whole restore, not just that entry.
    switch (KindOf(folderName, name, installation)) {
      case Kind::kKnown:
        break;
      case Kind::kWorking:
        return refuse("途中で止まった修正や置き換えの作業用のファイル（「" + Quoted(item.relative) +
                      "」）が入っています");
      case Kind::kUnknown:
        return refuse("インストールのファイルではないもの（「" + Quoted(item.relative) +
                      "」）が入っています");
    }
    if (!seen.insert(item.relative).second) {
      return refuse("一覧に同じファイルが2回あります（「" + Quoted(item.relative) + "」）");
    }
    item.size = std::stoll(line.substr(0, tab));
    item.backupPath = PathText(folder / PathOf(item.relative));
    item.targetPath = TargetOf(installation, item.relative);
    // The copy itself and its folder in the backup: reached without a link, or not at all.
    std::error_code ec;
    // The copy and its subfolder must be reached without a link.
    const bool folderIsLink =
        !folderName.empty() && fs::is_symlink(folder / PathOf(folderName), ec);
    if (folderIsLink || PlainFileProblem(item.backupPath) != 0) {
      return refuse("「" + Quoted(item.relative) +
                    "」がないか、ふつうのファイルではありません（リンクなど）");
    }
    // The file's size on disk must equal the listed size.
    const auto size = fs::file_size(PathOf(item.backupPath), ec);
    if (ec || static_cast<int64_t>(size) != item.size) {
      return refuse("「" + Quoted(item.relative) + "」が欠けているか壊れています");
    }
    item.targetExists = PathExists(item.targetPath);
    std::string backupBytes;
    if (!ReadWholeFile(item.backupPath, backupBytes, readError, kMaxBackupFileBytes)) {
      return refuse("「" + Quoted(item.relative) + "」を読めません（" + SystemErrorText(readError) +
                    "）");
    }
    if (item.targetPath == ResultsFilePath(installation)) {
      // The backed-up results bytes must pass ResultsBytesProblem before anything is counted.
      if (const std::string problem = ResultsBytesProblem(backupBytes); !problem.empty()) {
        return refuse("成績ファイル「" + Quoted(item.relative) + "」の" + problem);
      }
      // Runs the current file holds and the backup does not: they leave the results file.
      std::string currentBytes;
      // If the current file cannot be read, nothing is counted lost. Each current record uses up
      // one equal backup record; those left unmatched are lost runs. Current A,A,B against backup
      // A,B gives one lost run.
      if (ReadWholeFile(item.targetPath, currentBytes, readError, kMaxBackupFileBytes)) {
        std::multiset<std::string_view> backed;
        for (const std::string_view r : RecordsOf(backupBytes)) {
          backed.insert(r);
        }
        std::set<int> pupils;
        for (const std::string_view r : RecordsOf(currentBytes)) {
          if (const auto at = backed.find(r); at != backed.end()) {
            backed.erase(at);
            continue;
          }
          ++plan.runsLost;
          pupils.insert(
              DecodeResultRecord(reinterpret_cast<const unsigned char*>(r.data())).pupilNumber);
        }
        plan.pupilsLost.assign(pupils.begin(), pupils.end());
      }
    }
    // Files marked same are skipped by ApplyRestore.
    item.same = item.targetExists && SameBytes(item.targetPath, backupBytes);
    plan.items.push_back(item);
  }

  // Whose backup it is, against whose installation this is.
  InstallationSettings backedUp;
  // Reads the backup's common settings by treating the backup folder as a data root. Without a
  // backed-up 共通データ.txt, or if either side cannot be read, the schools are not compared.
  backedUp.dataRootFolder = WithClosingSeparator(backupFolder);
  if (seen.count("共通データ.txt") != 0 && ReadCommonSettings(backedUp)) {
    plan.backupSchool = SchoolText(backedUp);
    InstallationSettings current = installation;
    if (ReadCommonSettings(current) &&
        (current.schoolName != backedUp.schoolName || current.schoolCode != backedUp.schoolCode)) {
      // A different name or code refuses unless allowOtherSchool is given, which then marks the
      // plan otherSchool.
      if (!allowOtherSchool) {
        return Failed("このバックアップは" + SchoolText(backedUp) +
                          "のものです。このインストールは" + SchoolText(current) +
                          "です。何も書き換えていません。まちがいでなければ --other-school を"
                          "付けてもう一度実行してください。",
                      FailureKind::kRefused);
      }
      plan.otherSchool = true;
    }
  }
  return plan;
}

// Restores the plan under the results file's lock and returns the path of the folder holding the
// files as they were before. afterStep can stop the restore after each step by returning false.
Result<std::string> ApplyRestore(const InstallationSettings& installation, Services& services,
                                 const RestorePlan& plan, const std::string& asideName,
                                 const RestoreStepHook& afterStep) {
  // With no hook, every step proceeds.
  auto proceed = [&](RestoreStep step) { return !afterStep || afterStep(step); };
  const std::string resultsPath = ResultsFilePath(installation);
  std::string aside;
  std::optional<Failure> stopped;
  const ResultsOutcome done = RetryOnResultsFile(
      resultsPath, services, kRestoreRetry, ResultsAccess::Write,
      [&](ResultsFile& results, uint32_t /*records*/) -> Result<void> {
        // The log is written only by corrections, which hold the results file's lock too; its own
        // lock keeps anything else that writes it out as well.
        LockedFile log;
        const std::string logPath = CorrectionLogPath(installation);
        // The log is locked only if it exists. The lock is held until the callback returns,
        // because log is local to it.
        if (PathExists(logPath)) {
          if (Result<void> opened = log.Open(logPath); !opened) {
            return opened;
          }
          if (Result<void> locked = log.TryLock(); !locked) {
            return locked;
          }
        }
        // Under the lock no correction is under way: what an interrupted one left is settled, and
        // what needs a teacher refuses the restore (the copy aside could not hold it).
        if (CorrectionLeftoversLie(installation)) {
          (void)SettleLeftoversUnderLock(installation, results);
        }
        // Checked again after settling. Leftovers that remain mean a teacher must decide, so
        // nothing is written.
        if (CorrectionLeftoversLie(installation)) {
          stopped = Failed(CorrectionRefusedText(installation, true) +
                               "\n何も戻していません。numora-data check で確かめて片付けてから、"
                               "もう一度戻してください。",
                           FailureKind::kRefused);
          // Kept in stopped, so the caller returns this failure unchanged instead of the conflict
          // text.
          return *stopped;
        }
        if (!proceed(RestoreStep::kLocked)) {
          stopped = Failed("復元を途中で止めました");
          return *stopped;
        }
        // The aside copy is read through the held results handle and placed in the data root under
        // asideName.
        const Result<std::string> kept =
            MakeBackup(installation, services, installation.dataRootFolder, asideName, &results);
        if (!kept) {
          // Failures wrapped in NotRetried are not taken as a reason for RetryOnResultsFile to try
          // again.
          return NotRetried(Failed(kept.failure().message +
                                   "\n今のファイルの控えを作れないため、何も戻しませんでした。"));
        }
        aside = kept.value();
        const std::string whereAside = "。戻す前のファイルは " + aside + " にあります。";
        if (!proceed(RestoreStep::kAsideWritten)) {
          stopped = Failed("復元を途中で止めました");
          return *stopped;
        }
        std::error_code ec;
        fs::create_directories(PathOf(installation.soundFolder), ec);
        fs::create_directories(PathOf(installation.dataFolder), ec);
        // Keeps the lock on the new results file until the callback ends, so other copies wait for
        // the whole restore.
        ResultsFile restored;  // the restored results file, locked until the end
        std::vector<std::pair<std::string, std::string>> written;
        for (const RestoreItem& item : plan.items) {
          if (item.same) {
            continue;
          }
          std::string bytes;
          int readError = 0;
          // Read again and checked against the planned size, in case the backup changed after
          // planning.
          if (!ReadWholeFile(item.backupPath, bytes, readError, kMaxBackupFileBytes) ||
              static_cast<int64_t>(bytes.size()) != item.size) {
            return NotRetried(Failed(
                "バックアップのファイルを読めません: " + ShownPath(item.backupPath) + whereAside));
          }
          if (item.targetPath == resultsPath) {
            // As a deletion does: the new file is written beside, locked and renamed over the
            // results file, so other copies find the old file or the new one, and wait.
            const std::string fresh = resultsPath + OutputTemporarySuffix(NextOutputToken());
            const Result<WriteEnd> made = WriteNewFile(fresh, bytes, true, nullptr);
            Result<void> put = made ? Result<void>() : Result<void>(made.failure());
            // The lock result is ignored; the rename below goes ahead either way.
            if (put && restored.Open(fresh)) {
              (void)restored.TryLock();
            }
            if (put) {
              put = ReplaceOpenFile(fresh, resultsPath);
            }
            // On failure the new file is closed and removed, and the old results file stays.
            if (!put) {
              restored.Close();
              RemoveFile(fresh);
              return NotRetried(Failed("成績ファイルを戻せません: " + ShownPath(resultsPath) +
                                       "（" + put.failure().message + "）" + whereAside));
            }
            // Syncs the folder so the rename itself reaches the disk.
            SyncFolder(installation.dataFolder);
            if (!proceed(RestoreStep::kResultsReplaced)) {
              stopped = Failed("復元を途中で止めました");
              return *stopped;
            }
          } else {
            // Other files go through WriteOutputFile with the services.
            OutputOptions options;
            options.services = &services;
            const Result<OutputEnd> put = WriteOutputFile(item.targetPath, bytes, options);
            if (!put) {
              return NotRetried(Failed("ファイルを戻せません: " + ShownPath(item.targetPath) +
                                       "（" + put.failure().message +
                                       "）。プログラムを閉じてからもう一度実行してください" +
                                       whereAside));
            }
            if (!proceed(RestoreStep::kFileReplaced)) {
              stopped = Failed("復元を途中で止めました");
              return *stopped;
            }
          }
          written.emplace_back(item.targetPath, std::move(bytes));
        }
        // All written files are compared only after every file is in place.
        for (const auto& [path, bytes] : written) {
          if (!SameBytes(path, bytes)) {
            return NotRetried(Failed(
                "戻したファイルがバックアップと一致しません: " + ShownPath(path) + whereAside));
          }
        }
        if (!proceed(RestoreStep::kVerified)) {
          stopped = Failed("復元を途中で止めました");
          return *stopped;
        }
        return {};
      });
  // Success returns the aside folder's path.
  if (done.status) {
    return aside;
  }
  if (stopped) {
    return *stopped;
  }
  const Failure& failed = done.status.failure();
  // A conflict means the results file or the correction log was busy until the retries ran out;
  // the message asks the teacher to close the program on the other computers.
  if (failed.kind == FailureKind::kConflict) {
    return Failure{FailureKind::kConflict,
                   "成績ファイルか修正記録がほかのプログラムで使用中のため、戻せませんでした（" +
                       failed.message +
                       "）。何も書き換えていません。ほかのパソコンのプログラムを閉じてから、もう"
                       "一度実行してください: " +
                       ShownPath(resultsPath),
                   failed.systemError};
  }
  return failed;
}

}  // namespace numora
