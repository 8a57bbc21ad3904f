#pragma once

// What the program checks of its sound files before it plays them: each WAV file the sound table
// names and the two fixed sounds must be present, readable, a WAV file with sound in it and no
// longer than a cue may last. The start-up and numora-data check report the same lines; the cue
// players then skip what was reported, so a bad file never ends a drill or freezes it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/sound_table.h"
#include "core/platform/result.h"

namespace numora {

// The longest a cue may play: every sound of the program is a short signal, and playing blocks
// the window until it ends.
inline constexpr double kMaxCueSeconds = 10.0;

enum class WavProblem {
  kNone,
  kMissing,     // no file of that name
  kUnreadable,  // present but cannot be opened or read (rights, a folder, a device)
  kNotWav,      // not a RIFF WAVE file
  kNoSound,     // a header with no sound after it
  kBadHeader,   // a header that cannot describe a sound or declares more than the file holds
  kTooLong,     // longer than kMaxCueSeconds
};

// What a WAV file's header says, as far as it was read.
struct WavInfo {
  WavProblem problem = WavProblem::kNone;
  std::string detail;       // what was wrong (a system error text or the header's fault)
  std::string formatChunk;  // the bytes of the "fmt " chunk's body
  uint32_t byteRate = 0;    // bytes per second
  uint16_t blockAlign = 0;  // bytes per frame
  int64_t dataOffset = 0;   // where the sound data begins in the file
  int64_t dataBytes = 0;    // sound bytes the file holds (never more than its length allows)
  double seconds = 0;       // the sound's length
};

// Reads the header of a WAV file (not its sound data) and judges it against maxSeconds.
WavInfo InspectWav(const std::string& utf8Path, double maxSeconds = kMaxCueSeconds);

// A complete WAV file in memory with the header's format and at most maxSeconds of its sound
// (whole frames), read from the file: what a player may play without blocking longer than that.
// Fails with a Japanese message when the file has no playable sound.
Result<std::string> ReadWavPrefix(const std::string& utf8Path, double maxSeconds);

// The Japanese line for a problem of the file at path (named by fileName, e.g. "合格.wav"), saying
// what the user should do.
std::string WavProblemLine(const WavInfo& info, const std::string& fileName,
                           const std::string& utf8Path);

// Checks every file the sound table names and the two fixed sounds, and the cues the program
// plays that have no file. Returns one line per problem (without a mark) and records in the table
// what was reported, so that the cue players skip it instead of failing on it again.
std::vector<std::string> CheckSoundFiles(const InstallationSettings& installation,
                                         SoundTable& sound);

// One notice for the start-up listing the problems of CheckSoundFiles (empty when none).
std::string SoundFilesNotice(const std::vector<std::string>& problems);

// What the start-up adds to its notice after the set-up: the missing password and the sound
// files' problems (checked here, and recorded in the table). Empty when all is well.
std::string StartUpChecksNotice(const InstallationSettings& installation, SoundTable& sound);

// The start-up's and the check's word when the data-change password of 共通データ.txt is empty
// (empty when one is set).
std::string MissingPasswordLine(const InstallationSettings& installation);

}  // namespace numora
