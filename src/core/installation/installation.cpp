#include "core/installation/installation.h"

#include <algorithm>
#include <cctype>

#include "core/platform/field_reader.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"

namespace numora {

namespace {

constexpr const char* kPathFileName = "パスデータ.txt";
constexpr const char* kCommonFileName = "共通データ.txt";
constexpr int kFieldsPerSettingsFile = 10;

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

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
  return upper.find("KT0042") != std::string::npos && upper.find("ZELANTO") == std::string::npos;
}

void SplitSchoolLine(const std::string& line, std::string& schoolCode, std::string& schoolName) {
  const std::string head = LeftChars(line, 5);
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
    for (int i = 2; i <= kFieldsPerSettingsFile; ++i) {
      in.NextText();
    }
    if (in.pastEnd()) {
      return Failure{FailureKind::kFailed,
                     TooShortText("パスデータファイル", kPathFileName, pathFile)};
    }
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
    installation.schoolYearStartMonth = fields[1];
    installation.rosterStatusTwoActive = fields[3].Number() == 1;
    installation.dataChangePassword = fields[6];
    std::string code;
    SplitSchoolLine(schoolLine, code, installation.schoolName);
    // The name is shown at the end of every results line: no control character acts there.
    installation.schoolName = WithoutControlCharacters(installation.schoolName);
    installation.schoolCode = code;
  }

  return {};
}

void InitialiseIdentity(LevelCatalogue& catalogue) {
  catalogue.title = "ヌモラ";
}

void SetUpCatalogue(LevelCatalogue& catalogue) {
  catalogue.levelCount = kCatalogueLevels;
  catalogue.finalLevel = kCatalogueLevels;
  for (int level = 1; level <= kCatalogueLevels; ++level) {
    catalogue.levelNames[static_cast<size_t>(level)].clear();
    catalogue.levelIsTimed[static_cast<size_t>(level)] = true;
  }
  for (int level = 1; level <= kCatalogueLevels; ++level) {
    std::string& name = catalogue.levelNames[static_cast<size_t>(level)];
    if (name.empty()) {
      name = "ﾚﾍﾞﾙ" + std::to_string(level);
    }
  }
}

}  // namespace numora
