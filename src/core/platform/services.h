#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/result.h"

namespace numora {

// Time source. Dates are doubles counting days since 30 December 1899 in local time; the whole
// part is the day, the fraction the part of the day elapsed.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;          // local date and time of day
  virtual uint32_t TickCount() const = 0;  // milliseconds since an arbitrary start
  double Today() const;                    // whole days of Now()
  double Timer() const;                    // seconds since midnight, with fractions
};

// Uniform random fractions in [0, 1), seeded from the clock where the program says so.
class Random {
 public:
  virtual ~Random() = default;
  virtual void Seed(double seed) = 0;
  virtual double Next() = 0;
};

// Plays one WAV file to the end. Fails with a Japanese message when the file is missing or cannot
// be played, or when there is no audio device.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual Result<void> PlayWait(const std::string& path) = 0;
};

// What the core needs from the windowing side: letting pending window messages be processed and
// a wait that keeps windows responsive. Telling the user something, asking, starting another
// program and ending this one are left to the windows (ui/common/window_host.h) and the
// command-line tool: the core returns what happened and they decide.
class Host {
 public:
  virtual ~Host() = default;
  virtual void ProcessEvents() = 0;
  // Waits the given seconds while window messages keep being processed.
  virtual void WaitResponsive(double seconds) = 0;
};

// The platform services handed to every window and core function that needs them. The program
// uses the real ones; each test builds its own fakes (platform/fakes.h).
struct Services {
  Clock& clock;
  Random& random;
  SoundOutput& sound;
  Host& host;
};

}  // namespace numora
