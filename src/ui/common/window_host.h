#pragma once

// What the windows need from the host beyond the core's (core/platform/services.h): message boxes
// and questions, starting another program, and ending this one. The core does none of these; it
// returns its notices and failures as values, and the window that called it decides what the user
// sees. The program's Qt host gives the real boxes; tests give a host that records them.

#include <string>
#include <vector>

namespace numora {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // A message box with an OK button; returns when the user has closed it.
  virtual void showMessage(const std::string& title, const std::string& text) = 0;
  // A message box with Yes and No buttons; true for Yes.
  virtual bool askYesNo(const std::string& title, const std::string& text) = 0;
  // A message box with OK and Cancel buttons; true for OK. Hosts without such a box ask yes/no.
  virtual bool askOkCancel(const std::string& title, const std::string& text) {
    return askYesNo(title, text);
  }
  // Starts a program detached from this one; false when it could not be started.
  virtual bool startDetached(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workingFolder) = 0;
  // Unloads every window and ends the program with the given exit status. The real host does
  // not return; a test host records the call and returns.
  virtual void endProgram(int status) = 0;
};

}  // namespace numora
