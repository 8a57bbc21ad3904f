#pragma once

#include <cstdint>

namespace numora {

// A run of the drill as it ended: whose it was, on which level, the time to store and whether it
// timed out. The drill hands it on to the run's recording and to the evaluation screen; no state
// struct keeps it.
struct FinishedRun {
  int pupil = 0;
  int level = 0;
  int32_t recordedTime = 0;  // the elapsed seconds, or kTimeOutSeconds (99999) after a time-out
  bool timedOut = false;
};

}  // namespace numora
