#pragma once

// Small WAV files for the sound checks, written by the tests: a real short sound from the
// synthesiser, a header with no sound, headers declaring far more sound than the file holds, and
// long sounds made as sparse files (the header written, the length set, nothing else written).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/installation/wav_synth.h"

namespace numora::testing {

// A 16-bit mono 22050 Hz header declaring dataBytes of sound, with rate and channels as given.
inline std::string WavHeader(uint32_t dataBytes, uint32_t rate = 22050, uint16_t channels = 1) {
  std::string h = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFFU);
  };
  auto u16 = [&](uint16_t v) {
    h += static_cast<char>(v & 0xFFU);
    h += static_cast<char>(v >> 8U);
  };
  u32(36 + dataBytes);
  h += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * 2U * channels);
  u16(static_cast<uint16_t>(2 * channels));
  u16(16);
  h += "data";
  u32(dataBytes);
  return h;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A short real sound (0.2 s).
inline void WriteShortWav(const std::filesystem::path& path) {
  WriteBytes(path, SynthesiseWav({{440, 0.2, 0.5}}));
}

// A sound of the given length in seconds whose sound data is a hole of the file system: the
// header is written and the file extended, so hundreds of megabytes cost nothing.
inline void WriteSparseWav(const std::filesystem::path& path, double seconds) {
  const auto bytes = static_cast<uint32_t>(seconds * 22050 * 2);
  WriteBytes(path, WavHeader(bytes));
  std::filesystem::resize_file(path, 44 + static_cast<std::uintmax_t>(bytes));
}

}  // namespace numora::testing
