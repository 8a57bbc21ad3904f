#include "audio/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"

namespace numora {

SdlSound::SdlSound(double maxSeconds) : maxSeconds_(maxSeconds) {}

SdlSound::~SdlSound() {
  if (initialised_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

Result<void> SdlSound::PlayWait(const std::string& path) {
  if (!initialised_) {
    // SDL would otherwise take over SIGINT and SIGTERM, and the program would no longer end
    // when the system asks it to (logging off, shutting down).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      return Failure{FailureKind::kFailed,
                     "音声の装置を使えません。スピーカーやサウンドの設定を確かめてください。"};
    }
    initialised_ = true;
  }
  lastPlayedSeconds_ = 0;
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // Only a regular file is opened: a pipe or device under a sound's name would never end.
  if (const int problem = RegularFileProblem(path); problem != 0) {
    return Failure{
        FailureKind::kFailed,
        "音声ファイルを読めません（" + SystemErrorText(problem) + "）: " + ShownPath(path),
        problem};
  }
  // Only the header and at most maxSeconds_ of sound are read: a header that declares minutes of
  // sound, or a file of hundreds of megabytes, neither freezes the window nor fills the memory.
  const Result<std::string> read = ReadWavPrefix(path, maxSeconds_);
  if (!read) {
    return read.failure();
  }
  const std::string& wav = read.value();
  SDL_RWops* memory = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  if (memory == nullptr || SDL_LoadWAV_RW(memory, 1, &spec, &buffer, &length) == nullptr) {
    return Failure{
        FailureKind::kFailed,
        "音声ファイルを読めません（WAV 形式でないか、壊れています）: " + ShownPath(path)};
  }
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
  if (device == 0) {
    SDL_FreeWAV(buffer);
    return Failure{FailureKind::kFailed,
                   "音声の装置を開けません。スピーカーやサウンドの設定を確かめてください。"};
  }
  if (SDL_QueueAudio(device, buffer, length) != 0) {
    SDL_CloseAudioDevice(device);
    SDL_FreeWAV(buffer);
    return Failure{FailureKind::kFailed, "音声を再生できません: " + ShownPath(path)};
  }
  SDL_FreeWAV(buffer);
  const int bytesPerFrame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  const double seconds =
      std::min(maxSeconds_, bytesPerFrame > 0 && spec.freq > 0
                                ? static_cast<double>(length) / bytesPerFrame / spec.freq
                                : 0.0);
  lastPlayedSeconds_ = seconds;
  const auto start = std::chrono::steady_clock::now();
  SDL_PauseAudioDevice(device, 0);
  // The queue empties before the device has played its last buffer: wait for the sound's own
  // length, then for the queue to drain.
  std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
  for (int i = 0; i < 200 && SDL_GetQueuedAudioSize(device) > 0; ++i) {
    SDL_Delay(5);
  }
  SDL_CloseAudioDevice(device);
  return {};
}

}  // namespace numora
