#pragma once

// The platform services the server runs the core with: the real clock, no sound (the page plays
// the sounds), and retry waits that simply sleep (a request thread, never a window's, waits out
// another program copy's lock on the results file).

#include <chrono>
#include <mutex>
#include <thread>

#include "core/platform/services.h"
#include "core/platform/system_clock.h"

namespace numora {

class SleepingWait : public RetryWait {
 public:
  bool Wait(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return true;
  }
};

class NoSound : public SoundOutput {
 public:
  Result<void> PlayWait(const std::string& /*path*/) override { return {}; }
};

// A generator several request threads may share.
class SharedRandom : public Random {
 public:
  void Seed(double seed) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    random_.Seed(seed);
  }
  double Next() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return random_.Next();
  }

 private:
  std::mutex mutex_;
  SystemRandom random_;
};

// The services of a server process, with the clock it is given.
class ServerServices {
 public:
  explicit ServerServices(Clock& clock) : services_{clock, random_, sound_, retryWait_} {}
  Services& services() { return services_; }

 private:
  SharedRandom random_;
  NoSound sound_;
  SleepingWait retryWait_;
  Services services_;
};

}  // namespace numora
