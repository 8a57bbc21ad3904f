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

// How an operation that another program copy holds up (a sharing conflict on a shared file) waits
// before it tries again. A command-line tool or a program copy without windows sleeps; the
// windows' thread never waits and never runs a second event loop: its RetryWait declines, the
// operation gives its kConflict back at once, and the window makes the next attempt from a timer
// of its one event loop (ui/common/retry_later.h).
class RetryWait {
 public:
  virtual ~RetryWait() = default;
  // Waits the given seconds and returns true; or returns false at once, having waited nothing.
  virtual bool Wait(double seconds) = 0;
};

// The platform services handed to every window and core function that needs them. The program
// uses the real ones; each test builds its own fakes (platform/fakes.h).
struct Services {
  Clock& clock;
  Random& random;
  SoundOutput& sound;
  RetryWait& retryWait;
};

}  // namespace numora
