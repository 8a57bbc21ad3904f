#pragma once

// The program's own settings file, "ヌモラ設定.txt" in the program's data folder: settings that the
// shared common settings file has no field for and that only this program reads, so that older
// program copies, which never open it, are not disturbed. The file is CP932 text with CR LF, one
// "key=value" line per setting. Keys that this program does not know (written by a newer copy, or
// by hand) and their order are kept when the file is written again; comment and blank lines too.
//
// A feature that needs a setting adds a key constant below and reads and writes it through
// SettingsFile; the file's format stays the same for every key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"

namespace numora {

inline constexpr const char* kProgramSettingsFileName = "ヌモラ設定.txt";

// "1": the pupils' name list and the hub show no other pupil's figures and no rankings.
inline constexpr const char* kHideOthersResultsKey = "ほかの人の成績を生徒に見せない";

// "小学校" or "中学校": how a class list's grade written as a bare number ("4") is read, and which
// grade leaves at the end of a school year. Not set: a school name holding "中学" is a lower
// secondary school, any other a primary school.
inline constexpr const char* kSchoolKindKey = "学校の種類";
// The folder the first program copy started each day makes its automatic backup in. Not set: the
// folder "バックアップ" beside the data root.
inline constexpr const char* kBackupFolderKey = "自動バックアップのフォルダ";

// The lines of the settings file, in file order.
class SettingsFile {
 public:
  // Parses the text of the file (UTF-8). Lines without "=" are kept as they are.
  static SettingsFile FromText(std::string_view utf8);

  // The value of a key (the text after the first "=", blanks around it removed); none when the
  // key is missing. A key given twice takes its last line, as a reader going down the file would.
  std::optional<std::string> Get(std::string_view key) const;
  // Sets a key: its last line is rewritten in place, or a line is added at the end.
  void Set(std::string_view key, std::string_view value);
  bool Flag(std::string_view key) const;  // "1" (or "はい") is on, anything else off
  void SetFlag(std::string_view key, bool on);

  // The whole file as UTF-8 text, every line ended by CR LF.
  std::string ToText() const;

 private:
  struct Line {
    std::string text;  // the line as read (for a line without "=") or as written
    std::string key;   // empty for a line without "="
    std::string value;
  };
  std::vector<Line> lines_;
};

// The settings file's path in the installation's data folder.
std::string ProgramSettingsPath(const InstallationSettings& installation);

// Reads the settings file. A missing file is an empty one. Fails, with a Japanese message naming
// the file, when it exists but cannot be read.
Result<SettingsFile> ReadProgramSettings(const InstallationSettings& installation);

// Writes the settings file as a whole: into a new file beside it that then takes its place, so
// that an interrupted write leaves the old settings. Fails with a Japanese message naming the file.
Result<void> WriteProgramSettings(const InstallationSettings& installation,
                                  const SettingsFile& settings);

// Puts what the program reads from the settings into the installation's settings.
void ApplyProgramSettings(const SettingsFile& settings, InstallationSettings& installation);

}  // namespace numora
