#pragma once

#include <functional>

#include "core/platform/services.h"
#include "ui/common/window_host.h"

namespace numora {

// The real host on Qt: message boxes, process start and the program's end for the windows, and
// the core's RetryWait, which on the windows' thread never waits (a window tries again later from
// its event loop, ui/common/retry_later.h).
class QtHost : public RetryWait, public WindowHost {
 public:
  bool Wait(double seconds) override;
  void showMessage(const std::string& title, const std::string& text) override;
  bool askYesNo(const std::string& title, const std::string& text) override;
  bool askOkCancel(const std::string& title, const std::string& text) override;
  bool startDetached(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingFolder) override;
  // Runs the unload hook (every window, most recent first), then ends the process.
  void endProgram(int status) override;

  std::function<void()> unloadAllWindows;
};

}  // namespace numora
