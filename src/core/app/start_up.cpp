#include "core/app/start_up.h"

#include <algorithm>
#include <sstream>

#include "core/app/installation_check.h"
#include "core/installation/installation.h"
#include "core/installation/program_settings.h"
#include "core/installation/sound_cues.h"
#include "core/platform/field_reader.h"
#include "core/platform/paths.h"
#include "core/records/level_standards.h"

namespace numora {

Result<std::string> SetUpPathsAndSettings(AppState& state, const std::string& programFolder) {
  if (const Result<void> folders = ResolveInstallationFolders(state.installation, programFolder);
      !folders) {
    return folders.failure();
  }

  if (const Result<void> settings = ReadCommonSettings(state.installation); !settings) {
    return settings.failure();
  }

  // Identity.
  InitialiseIdentity(state.catalogue);

  // Level standards.
  const Result<StandardsLoad> loaded =
      LoadLevelStandards(state.catalogue, LevelStandardsPath(state.installation));
  if (!loaded) {
    return loaded.failure();
  }
  const StandardsLoad& standards = loaded.value();
  if (standards.incompleteLastEntry) {
    // The last level would run with empty standards in its missing columns.
    return Failure{FailureKind::kFailed,
                   "基準データファイル「タイム回数データ."
                   "txt」の項目が足りません（レベルの行ごとに12項目必要です）。\n" +
                       ShownPath(LevelStandardsPath(state.installation))};
  }
  // One word at start-up for everything the program then goes on with: the levels of the
  // catalogue that would run without a time limit, and the lines that are not loaded.
  const std::string path = LevelStandardsPath(state.installation);
  std::string notice =
      StandardsGapsNotice(FindStandardsGaps(state.catalogue, standards, kCatalogueLevels), path);
  if (standards.tooManyLevels) {
    notice += (notice.empty() ? "" : "\n\n") + TooManyLevelsNotice(path);
  }
  // Standards outside sane bounds give figures nobody meant: the user hears of them at once.
  std::ostringstream bounds;
  // The levels the program plays (its catalogue fixes four), as far as the file holds them.
  const int playedInFile = std::min(4, standards.entriesRead - 1);
  if (CheckStandardsValues(state.installation, state.catalogue, playedInFile, bounds) > 0) {
    std::string lines = bounds.str();
    for (size_t at = 0; (at = lines.find("✗ ", at)) != std::string::npos;) {
      lines.erase(at, std::string("✗ ").size());
    }
    notice += (notice.empty() ? "" : "\n\n") + lines;
    while (!notice.empty() && notice.back() == '\n') {
      notice.pop_back();
    }
  }

  // Sound table.
  if (const Result<void> sound = LoadSoundTable(state.installation, state.sound); !sound) {
    return sound.failure();
  }

  // The program's own settings: an unreadable file leaves every setting at its first value.
  const Result<SettingsFile> own = ReadProgramSettings(state.installation);
  if (own) {
    ApplyProgramSettings(own.value(), state.installation);
  } else {
    notice += (notice.empty() ? "" : "\n\n") + own.failure().message;
  }
  return notice;
}

}  // namespace numora
