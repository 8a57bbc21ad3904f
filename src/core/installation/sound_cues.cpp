#include "core/installation/sound_cues.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"

namespace numora {

namespace {

const char* const kCueNames[11] = {
    "",        "正解音1",     "正解音2",     "間違い音1",   "間違い音2", "最高音1",
    "最高音2", "自己最高音1", "自己最高音2", "自己最高音3", "不合格音1"};

// Plays one file of the sound folder to the end. A cue without a file name plays nothing and
// fails. Returns the error text of a failure ("" on success).
std::string SendPlay(const InstallationSettings& installation, Services& services,
                     const std::string& fileName) {
  const std::string folder = installation.soundFolder;
  if (fileName == ".wav") {
    return "音声ファイル名がありません。";
  }
  const Result<void> played = services.sound.PlayWait(folder + fileName);
  if (played) {
    return {};
  }
  if (played.failure().message.empty()) {
    return "再生できません: " + folder + fileName;
  }
  return played.failure().message;
}

// The number of files the table names for cue k (1..10), at most 20.
int VariantCount(const SoundTable& sound, int cue) {
  return std::min(20, static_cast<int>(NumericValue(sound.table[cue][21])));
}

// The positions (1..20) of the files of cue k that the sound check did not report.
std::vector<int> PlayableVariantSlots(const SoundTable& sound, int cue) {
  std::vector<int> playable;
  for (int j = 1; j <= VariantCount(sound, cue); ++j) {
    if (sound.reportedFiles.count(sound.table[cue][j] + ".wav") == 0) {
      playable.push_back(j);
    }
  }
  return playable;
}

// The file of a random variant of cue k, chosen among the files the sound check did not report
// (all of them when nothing was reported, so the choice is then the plain one). Empty when the
// cue has no file; skip is set when what would be played was reported already, so that it is
// passed over quietly instead of failing again.
std::string RandomVariant(const SoundTable& sound, Services& services, int cue, bool& skip) {
  skip = false;
  if (cue < 1 || cue > 10) {
    return {};
  }
  const int count = VariantCount(sound, cue);
  const std::vector<int> playable = PlayableVariantSlots(sound, cue);
  if (count > 0 && playable.empty()) {
    skip = true;
    return {};
  }
  if (count <= 0 && sound.reportedEmptyCue[static_cast<size_t>(cue)]) {
    skip = true;
    return {};
  }
  const int n = playable.empty() ? static_cast<int>(NumericValue(sound.table[cue][21]))
                                 : static_cast<int>(playable.size());
  int v = static_cast<int>(std::floor(services.random.Next() * n + 1));
  v = std::clamp(v, 1, 20);
  if (!playable.empty()) {
    return sound.table[cue][playable[static_cast<size_t>(std::min<int>(v, n) - 1)]];
  }
  return sound.table[cue][v];
}

}  // namespace

Result<void> LoadSoundTable(const InstallationSettings& installation, SoundTable& sound) {
  for (int k = 1; k <= 10; ++k) {
    sound.table[k][0] = kCueNames[k];
  }
  const std::string path = installation.soundFolder + "新音ファイル.txt";
  FieldReader in(path);
  if (!in.ok()) {
    return Failure{FailureKind::kFailed,
                   "音声一覧ファイル「新音ファイル.txt」が見つからないか読めません（" +
                       SystemErrorText(in.errorNumber()) +
                       "）。ファイルの場所と読み取りの権限を確かめてください。\n" + ShownPath(path),
                   in.errorNumber()};
  }
  while (!in.AtEnd()) {
    std::string x = in.NextText();
    for (int k = 1; k <= 10; ++k) {
      if (x != sound.table[k][0]) {
        continue;
      }
      for (int j = 1; j <= 20; ++j) {
        x = in.NextText();
        if (x == "*") {
          sound.table[k][21] = std::to_string(j - 1);
          break;
        }
        sound.table[k][j] = x;
      }
    }
  }
  return {};
}

bool IsPlayedCue(int cue) {
  return cue == kCueCorrect || cue == kCueWrong || cue == kCuePersonalBest || cue == kCueNotPassed;
}

void PlayCuePlain(const InstallationSettings& installation, const SoundTable& sound,
                  Services& services, int cue) {
  bool skip = false;
  const std::string variant = RandomVariant(sound, services, cue, skip);
  if (!skip) {
    SendPlay(installation, services, variant + ".wav");
  }
}

Result<void> PlayCueWatched(const InstallationSettings& installation, SoundTable& sound,
                            Services& services, int cue) {
  bool skip = false;
  const std::string variant = RandomVariant(sound, services, cue, skip);
  if (skip) {
    // Reported at start-up already: neither a failure to count nor a success.
    return {};
  }
  const std::string error = SendPlay(installation, services, variant + ".wav");
  if (error.empty()) {
    sound.failures = 0;
    return {};
  }
  if (sound.failures < 3) {
    ++sound.failures;
    return {};
  }
  return Failure{FailureKind::kFailed, "音声がでません。先生を呼びなさい。\r\n" + error};
}

void PlayFixedSound(const InstallationSettings& installation, const SoundTable& sound,
                    Services& services, const char* fileName) {
  if (sound.reportedFiles.count(fileName) != 0) {
    return;
  }
  SendPlay(installation, services, fileName);
}

std::vector<std::string> PlayableVariants(const SoundTable& sound, int cue) {
  std::vector<std::string> files;
  if (cue < 1 || cue > 10) {
    return files;
  }
  for (int j : PlayableVariantSlots(sound, cue)) {
    files.push_back(sound.table[static_cast<std::size_t>(cue)][static_cast<std::size_t>(j)]);
  }
  return files;
}

}  // namespace numora
