/*
 * Works out where an installation's folders are and reads its shared settings.
 * ResolveInstallationFolders must run first, because ReadCommonSettings and
 * ProtectDataChangePassword build their paths from the dataRootFolder it sets. The path file above
 * the program folder and the common settings file are both field files read through FieldReader,
 * and each must hold ten fields. ProtectDataChangePassword moves the data-change password out of
 * the common settings into a hash file, then rewrites the common file with only field 6 emptied.
 * The catalogue functions give a LevelCatalogue its title and its four timed, numbered levels.
 */
#include "core/installation/installation.h"

#include <algorithm>
#include <cctype>

#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/output_file.h"
#include "core/platform/password_hash.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"

namespace numora {

namespace {

constexpr const char* kPathFileName = "パスデータ.txt";
constexpr const char* kCommonFileName = "共通データ.txt";
// Both settings files read here must hold at least this many fields, even though only some of them
// are used.
constexpr int kFieldsPerSettingsFile = 10;

// Upper-cases byte by byte; the unsigned char cast keeps std::toupper defined for bytes above
// 0x7F, such as those of multibyte text.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Message for a settings file that cannot be opened: the file's label and name, the system's error
// text, then the shown path on a line of its own.
std::string UnreadableText(const char* what, const char* fileName, const std::string& path,
                           int errorNumber) {
  return std::string(what) + "「" + fileName + "」が見つからないか読めません（" +
         SystemErrorText(errorNumber) + "）。ファイルの場所と読み取りの権限を確かめてください。\n" +
         ShownPath(path);
}

std::string TooShortText(const char* what, const char* fileName, const std::string& path) {
  return std::string(what) + "「" + fileName + "」の項目が足りません（" +
         std::to_string(kFieldsPerSettingsFile) + "項目必要です）。\n" + ShownPath(path);
}

}  // namespace

bool DevelopmentLayoutFor(const std::string& folderPath) {
  const std::string upper = Upper(folderPath);
  // Example: "d:\work\kt0042\bin" becomes "D:\WORK\KT0042\BIN" and is the development layout; the
  // same path with "Zelanto" anywhere in it is not.
  return upper.find("KT0042") != std::string::npos && upper.find("ZELANTO") == std::string::npos;
}

void SplitSchoolLine(const std::string& line, std::string& schoolCode, std::string& schoolName) {
  const std::string head = LeftChars(line, 5);
  // Example: "12345東小学校" gives code "12345" and name "東小学校". A line whose first five characters
  // have the numeric value 0, such as a name with no code, keeps the whole line as the name and
  // clears the code.
  if (NumericValue(head) != 0) {
    schoolCode = head;
    schoolName = MidChars(line, 5);
  } else {
    schoolCode.clear();
    schoolName = line;
  }
}

Result<void> ResolveInstallationFolders(InstallationSettings& installation,
                                        const std::string& programFolder) {
  // The executable's folder.
  installation.programFolder = WithClosingSeparator(programFolder);
  // The folder path without its closing separator, which is the form DevelopmentLayoutFor, RootOf
  // and LastComponent take here.
  const std::string exeFolderPath = WithoutClosingSeparator(installation.programFolder);
  installation.developmentLayout = DevelopmentLayoutFor(exeFolderPath);

  // The path file one folder above the program folder: field 1 is the data root.
  const std::string pathFile = installation.programFolder + ".." + kFolderSeparator + kPathFileName;
  {
    FieldReader in(pathFile);
    if (!in.ok()) {
      return Failure{
          FailureKind::kFailed,
          UnreadableText("パスデータファイル", kPathFileName, pathFile, in.errorNumber()),
          in.errorNumber()};
    }
    std::string root = in.NextText();
    // Fields 2 to 10 are read only so that pastEnd catches a file with fewer than ten fields;
    // their values are not used.
    for (int i = 2; i <= kFieldsPerSettingsFile; ++i) {
      in.NextText();
    }
    if (in.pastEnd()) {
      return Failure{FailureKind::kFailed,
                     TooShortText("パスデータファイル", kPathFileName, pathFile)};
    }
    // This is checked after the length, so a short file reports its missing fields rather than an
    // empty root.
    if (root.empty()) {
      return Failure{FailureKind::kFailed, std::string("パスデータファイル「") + kPathFileName +
                                               "」の1番目の項目（データフォルダ）が空です。\n" +
                                               ShownPath(pathFile)};
    }
    // A folder written without its closing separator still names the folder.
    installation.dataRootFolder = WithClosingSeparator(root);
  }

  // The development layout keeps its data in a fixed folder at the root of the drive (of the
  // network share, for a program on one).
  if (installation.developmentLayout) {
    // The path file is still required and checked above, even though its root is replaced here.
    installation.dataRootFolder =
        RootOf(exeFolderPath) + "KT0042" + kFolderSeparator + "ネブロなし" + kFolderSeparator;
  }

  // The last component of the executable's folder path.
  installation.programFolderName = LastComponent(exeFolderPath);

  // The program's own data folder and the shared sound folder.
  installation.dataFolder =
      installation.developmentLayout
          ? installation.programFolder
          : installation.dataRootFolder + installation.programFolderName + kFolderSeparator;
  // Example: with dataRootFolder "D:\Data\" and programFolderName "Numora", dataFolder is
  // "D:\Data\Numora\" and soundFolder is "D:\Data\音フォルダ\". In the development layout, dataFolder
  // is the program folder itself.
  installation.soundFolder = installation.dataRootFolder + "音フォルダ" + kFolderSeparator;

  return {};
}

Result<void> ReadCommonSettings(InstallationSettings& installation) {
  // The common settings file in the data root.
  const std::string dataRoot = installation.dataRootFolder;
  const std::string commonFile = dataRoot + kCommonFileName;
  {
    FieldReader in(commonFile);
    if (!in.ok()) {
      return Failure{
          FailureKind::kFailed,
          UnreadableText("共通設定ファイル", kCommonFileName, commonFile, in.errorNumber()),
          in.errorNumber()};
    }
    // Indexed by field number 1 to 10, so element 0 is unused; field 2 goes to schoolLine as raw
    // text instead.
    Value fields[kFieldsPerSettingsFile + 1];
    std::string schoolLine;
    for (int i = 1; i <= kFieldsPerSettingsFile; ++i) {
      if (i == 2) {
        schoolLine = in.NextText();
      } else {
        fields[i] = in.NextValue();
      }
    }
    if (in.pastEnd()) {
      return Failure{FailureKind::kFailed,
                     TooShortText("共通設定ファイル", kCommonFileName, commonFile)};
    }
    // Only fields 1, 2, 3 and 6 are kept; the others were read for the length check.
    installation.schoolYearStartMonth = fields[1];
    // Roster status 2 is active only when field 3 is exactly the number 1.
    installation.rosterStatusTwoActive = fields[3].Number() == 1;
    installation.dataChangePassword = fields[6];
    std::string code;
    SplitSchoolLine(schoolLine, code, installation.schoolName);
    // The name is shown at the end of every results line: no control character acts there.
    installation.schoolName = WithoutControlCharacters(installation.schoolName);
    installation.schoolCode = code;
  }
  // The password's hash, when the installation keeps one.
  const std::string hashFile = dataRoot + kPasswordHashFileName;
  installation.passwordHashFileFound = PathExists(hashFile);
  // Cleared first so that a repeated read never keeps an earlier hash. When the file exists but
  // cannot be read, passwordHashFileFound stays true and the hash stays empty.
  installation.dataChangePasswordHash.clear();
  if (std::string bytes; installation.passwordHashFileFound && ReadWholeFile(hashFile, bytes)) {
    // Only the first line counts: the hash ends at the first CR or LF, and a file without either
    // is taken whole.
    installation.dataChangePasswordHash = bytes.substr(0, bytes.find_first_of("\r\n"));
  }

  return {};
}

// Example: "4,S,1,x,y,pw,7" becomes "4,S,1,x,y,,7". Field 6 starts at byte 10 and ends before the
// comma at byte 12, so only bytes 10 and 11 are dropped. Blanks in front of field 6 stay, because
// start is taken after they are skipped.
std::string WithoutPasswordField(const std::string& bytes) {
  // The fields as the field reader cuts them: a comma or one line break ends a field, blanks in
  // front are skipped, a field in double quotes may hold commas. CP932's second bytes are never a
  // comma, a quote or a line break, so the bytes can be walked as they are.
  constexpr int kPasswordField = 6;
  const size_t n = bytes.size();
  size_t pos = 0;
  for (int field = 1; field <= kPasswordField; ++field) {
    while (pos < n && (bytes[pos] == ' ' || bytes[pos] == '\t')) {
      ++pos;
    }
    const size_t start = pos;
    if (pos < n && bytes[pos] == '"') {
      // An unclosed quote runs the field to the end of the bytes.
      const size_t close = bytes.find('"', pos + 1);
      pos = close == std::string::npos ? n : close + 1;
    }
    while (pos < n && bytes[pos] != ',' && bytes[pos] != '\r' && bytes[pos] != '\n') {
      ++pos;
    }
    if (field == kPasswordField) {
      return bytes.substr(0, start) + bytes.substr(pos);
    }
    // The bytes ran out before field 6, so they are returned unchanged.
    if (pos >= n) {
      return bytes;
    }
    // CR LF counts as one line break, so it ends one field, not two.
    if (bytes[pos] == '\r' && pos + 1 < n && bytes[pos + 1] == '\n') {
      ++pos;
    }
    ++pos;
  }
  return bytes;
}

Result<void> ProtectDataChangePassword(const InstallationSettings& installation,
                                       const std::string& password) {
  // A hashing failure returns before either file is touched.
  const Result<std::string> hash = HashPassword(password);
  if (!hash) {
    return hash.failure();
  }
  const std::string hashFile = installation.dataRootFolder + kPasswordHashFileName;
  // The hash file is written first. If the common file then cannot be read or rewritten, the hash
  // file stays as written.
  if (const Result<OutputEnd> kept = WriteOutputFile(hashFile, hash.value() + "\r\n"); !kept) {
    return Failure{FailureKind::kFailed,
                   "パスワードの照合用ファイルを書けません（" + kept.failure().message +
                       "）。共通データ.txt は変えていません: " + ShownPath(hashFile)};
  }
  const std::string commonFile = installation.dataRootFolder + kCommonFileName;
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(commonFile, bytes, error)) {
    return Failure{FailureKind::kFailed,
                   UnreadableText("共通設定ファイル", kCommonFileName, commonFile, error), error};
  }
  // The common file is rewritten whole with field 6 cut out; every other byte passes through as
  // read.
  if (const Result<OutputEnd> emptied = WriteOutputFile(commonFile, WithoutPasswordField(bytes));
      !emptied) {
    return Failure{FailureKind::kFailed,
                   "共通データ.txt のパスワードの項目を空にできません（" +
                       emptied.failure().message +
                       "）。照合用ファイルはできているので、パスワードはそちらで確かめられます。"
                       "6番目の項目は手で消してください: " +
                       ShownPath(commonFile)};
  }
  return {};
}

void InitialiseIdentity(LevelCatalogue& catalogue) {
  catalogue.title = "ヌモラ";
}

void SetUpCatalogue(LevelCatalogue& catalogue) {
  catalogue.levelCount = kCatalogueLevels;
  catalogue.finalLevel = kCatalogueLevels;
  // Each level from 1 to kCatalogueLevels is cleared and marked timed; index 0 of the arrays is
  // not touched.
  for (int level = 1; level <= kCatalogueLevels; ++level) {
    catalogue.levelNames[static_cast<size_t>(level)].clear();
    catalogue.levelIsTimed[static_cast<size_t>(level)] = true;
  }
  for (int level = 1; level <= kCatalogueLevels; ++level) {
    std::string& name = catalogue.levelNames[static_cast<size_t>(level)];
    // Each name left empty gets ﾚﾍﾞﾙ followed by its number, such as ﾚﾍﾞﾙ3 for level 3; after the
    // clearing above, that is every level.
    if (name.empty()) {
      name = "ﾚﾍﾞﾙ" + std::to_string(level);
    }
  }
}

}  // namespace numora
