#pragma once

// A clean stop of the server: on SIGTERM, SIGINT (Ctrl+C) or SIGHUP, and on a Windows console's
// Ctrl+C, Ctrl+Break or close, the stop function runs once. It stops taking requests; requests
// under way finish, so a run being stored is stored whole. A closing Windows console is held open
// until the server says it has stopped (the system allows a few seconds).

#include <functional>

namespace numora {

class StopSignals {
 public:
  // Set up before any other thread starts: the signals are then taken by one thread of its own.
  explicit StopSignals(std::function<void()> stop);
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // The server has stopped: a console close waiting for it may go on.
  void Stopped();
};

}  // namespace numora
