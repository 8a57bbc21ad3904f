#pragma once

#include <string>

#include "core/installation/sound_check.h"
#include "core/platform/services.h"

namespace numora {

// Sound output on SDL2: decodes the WAV, plays it on the default audio device and returns when it
// has been heard to the end (the sound's length, not merely an empty queue). At most maxSeconds
// of a sound are read and played, so that no file, whatever its header declares, blocks the
// window longer than a cue may last.
class SdlSound : public SoundOutput {
 public:
  explicit SdlSound(double maxSeconds = kMaxCueSeconds);
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;
  Result<void> PlayWait(const std::string& path) override;
  // The length of the last sound played, in seconds.
  double lastPlayedSeconds() const { return lastPlayedSeconds_; }

 private:
  bool initialised_ = false;
  double maxSeconds_;
  double lastPlayedSeconds_ = 0;
};

}  // namespace numora
