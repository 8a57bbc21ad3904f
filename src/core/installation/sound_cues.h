#pragma once

#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/sound_table.h"
#include "core/platform/result.h"
#include "core/platform/services.h"

namespace numora {

// Cue numbers of the sound table.
enum Cue : int {
  kCueCorrect = 2,       // 正解音2, watched
  kCueWrong = 4,         // 間違い音2, watched
  kCuePersonalBest = 8,  // 自己最高音2, plain
  kCueNotPassed = 10,    // 不合格音1, plain
};

// The cues this program plays (the others are named in the table but never heard).
bool IsPlayedCue(int cue);

// Loads 新音ファイル.txt from the sound folder into the sound table. Fails (with a Japanese
// message naming the file and its full path) when the file is missing or unreadable.
Result<void> LoadSoundTable(const InstallationSettings& installation, SoundTable& sound);

// The base names (without ".wav") of the files a random variant of cue k is drawn from, each
// equally likely: the files its table row names that the sound check did not report.
std::vector<std::string> PlayableVariants(const SoundTable& sound, int cue);

// Plays a random variant of cue k and waits until it has finished. The watched player counts
// failures in the sound table and fails at the fourth failure in a row: its message is shown under
// kSoundFailureTitle and the program ends. Files and empty cues the sound check reported are passed
// over: the variant is drawn among the other files, and a cue left with none plays nothing and
// counts nothing.
void PlayCuePlain(const InstallationSettings& installation, const SoundTable& sound,
                  Services& services, int cue);
Result<void> PlayCueWatched(const InstallationSettings& installation, SoundTable& sound,
                            Services& services, int cue);
inline constexpr const char* kSoundFailureTitle = "音声エラー";
// Plays "最高1.wav" or "合格.wav" from the sound folder (no failure handling); nothing when the
// sound check reported the file.
void PlayFixedSound(const InstallationSettings& installation, const SoundTable& sound,
                    Services& services, const char* fileName);

}  // namespace numora
