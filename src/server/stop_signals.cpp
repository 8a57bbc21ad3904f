/*
 * Turns stop signals into one call of the stored stop function, and lets a closing Windows console
 * wait for the server to stop. On POSIX the constructor blocks SIGINT, SIGTERM and SIGHUP and
 * starts a detached thread that collects them with sigwait; on Windows it installs a console
 * handler. Both paths go through AskToStop. Stopped, which the destructor also runs, sets the flag
 * that the console handler waits on.
 */
#include "server/stop_signals.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <csignal>
#endif

namespace numora {

namespace {

std::function<void()>& StopFunction() {
  static std::function<void()> stop;
  return stop;
}
std::atomic<bool> stopAsked{false};
std::mutex stoppedMutex;
std::condition_variable stoppedChanged;
bool stopped = false;

// The exchange lets only the first request run the stop function; any later signal finds the flag
// already set and does nothing.
void AskToStop() {
  if (!stopAsked.exchange(true) && StopFunction()) {
    StopFunction()();
  }
}

#ifdef _WIN32
BOOL WINAPI ConsoleHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      AskToStop();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      AskToStop();
      // The process ends when this returns: wait for the requests under way first.
      std::unique_lock<std::mutex> lock(stoppedMutex);
      // Waits at most four seconds for Stopped and then returns either way; the predicate also
      // covers a Stopped that ran before this wait began.
      stoppedChanged.wait_for(lock, std::chrono::seconds(4), [] { return stopped; });
      return TRUE;
    }
    default:
      return FALSE;
  }
}
#endif

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) {
  StopFunction() = std::move(stop);
#ifdef _WIN32
  SetConsoleCtrlHandler(ConsoleHandler, TRUE);
#else
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  // Blocked here, and so in every thread started after, the signals reach only sigwait below.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) == 0) {
        AskToStop();
      }
    }
  }).detach();
#endif
}

StopSignals::~StopSignals() {
  Stopped();
}

void StopSignals::Stopped() {
  const std::lock_guard<std::mutex> lock(stoppedMutex);
  stopped = true;
  stoppedChanged.notify_all();
}

}  // namespace numora
