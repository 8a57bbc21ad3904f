/*
 * Keeps a key=value settings file as a list of lines, so that writing it back preserves the lines
 * it does not interpret. FromText splits decoded text into lines, Get and Set search from the last
 * line, and ToText rejoins the lines with CR LF. ReadProgramSettings decodes the file's bytes
 * before parsing, and WriteProgramSettings encodes back to CP932, so the lines held in memory are
 * UTF-8 text. ApplyProgramSettings copies the three known keys into InstallationSettings.
 */
#include "core/installation/program_settings.h"

#include <string>
#include <string_view>

#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/output_file.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

std::string Trimmed(std::string_view text) {
  return std::string(TrimBlanks(text));
}

}  // namespace

SettingsFile SettingsFile::FromText(std::string_view utf8) {
  SettingsFile file;
  size_t start = 0;
  // Example: "a=1\r\nb = 2" gives two lines, the second with key "b" and value "2". A final line
  // break adds no empty line, and empty text gives no lines at all.
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) {
      end = utf8.size();
    }
    std::string_view text = utf8.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
    }
    Line line;
    line.text = std::string(text);
    const size_t equals = text.find('=');
    // Only the first = splits the line, so a value may itself hold =.
    if (equals != std::string_view::npos) {
      line.key = Trimmed(text.substr(0, equals));
      line.value = Trimmed(text.substr(equals + 1));
    }
    file.lines_.push_back(std::move(line));
    start = end + 1;
  }
  return file;
}

std::optional<std::string> SettingsFile::Get(std::string_view key) const {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    if (!it->key.empty() && it->key == key) {
      return it->value;
    }
  }
  return std::nullopt;
}

void SettingsFile::Set(std::string_view key, std::string_view value) {
  const std::string text = std::string(key) + "=" + std::string(value);
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
    // Matches the last line with this key, the same line Get reads. Its text is rebuilt as
    // key=value, so any blanks it had around the = are dropped.
    if (it->key == key) {
      it->value = std::string(value);
      it->text = text;
      return;
    }
  }
  lines_.push_back({text, std::string(key), std::string(value)});
}

bool SettingsFile::Flag(std::string_view key) const {
  const std::optional<std::string> value = Get(key);
  // A missing key is off.
  return value.has_value() && (*value == "1" || *value == "はい");
}

void SettingsFile::SetFlag(std::string_view key, bool on) {
  Set(key, on ? "1" : "0");
}

std::string SettingsFile::ToText() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    // Every line gets CR LF, so a file that ended without a line break gains one when it is
    // written.
    text += "\r\n";
  }
  return text;
}

std::string ProgramSettingsPath(const InstallationSettings& installation) {
  return installation.dataFolder + kProgramSettingsFileName;
}

Result<SettingsFile> ReadProgramSettings(const InstallationSettings& installation) {
  const std::string path = ProgramSettingsPath(installation);
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(path, bytes, error)) {
    // A missing file reads as empty settings, so every key falls back to its default.
    if (IsMissingFileError(error)) {
      return SettingsFile{};
    }
    return Failure{
        FailureKind::kFailed,
        "設定ファイルを読めません（" + SystemErrorText(error) +
            "）。ファイルの読み取り権限を確かめてください。設定は初めの値のまま使います: " + path,
        error};
  }
  return SettingsFile::FromText(DecodeTextFile(bytes).utf8);
}

Result<void> WriteProgramSettings(const InstallationSettings& installation,
                                  const SettingsFile& settings) {
  const std::string path = ProgramSettingsPath(installation);
  // Through the one durable writer: other program copies read the old file or the new one, whole.
  const Result<OutputEnd> replaced = WriteOutputFile(path, Utf8ToCp932(settings.ToText()));
  if (!replaced) {
    return Failure{replaced.failure().kind,
                   "設定ファイルを書き込めません（" + replaced.failure().message +
                       "）。フォルダの書き込みの権限とディスクの空きを確かめてください: " + path,
                   replaced.failure().systemError};
  }
  return {};
}

void ApplyProgramSettings(const SettingsFile& settings, InstallationSettings& installation) {
  installation.hideOthersResults = settings.Flag(kHideOthersResultsKey);
  // A missing key gives an empty string, which the header defines as not set.
  installation.schoolKind = settings.Get(kSchoolKindKey).value_or("");
  installation.backupFolder = settings.Get(kBackupFolderKey).value_or("");
}

}  // namespace numora
