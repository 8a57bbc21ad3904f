#pragma once

// The server's log: one line per stored run, per refused request and per event worth a word to
// whoever runs the server, each beginning with the date and time of the server's clock. Lines
// from several request threads never mix.

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/platform/services.h"

namespace numora {

class ServerLog {
 public:
  ServerLog(std::ostream& out, const Clock& clock) : out_(out), clock_(clock) {}

  // Writes "YYYY/MM/DD HH:MM:SS text" and a line break, and flushes.
  void Line(const std::string& text);
  // The same for each text, flushed once: a group of stored runs is one write, not one per run.
  void Lines(const std::vector<std::string>& texts);

 private:
  std::mutex mutex_;
  std::ostream& out_;
  const Clock& clock_;
};

}  // namespace numora
