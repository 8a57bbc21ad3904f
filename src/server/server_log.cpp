/*
 * Each text gets one date-and-time stamp from the clock, and all of them are joined into one
 * string that is written and flushed under the mutex, so lines from concurrent callers never
 * interleave.
 */
#include "server/server_log.h"

#include "core/platform/dates.h"

namespace numora {

void ServerLog::Line(const std::string& text) {
  Lines({text});
}

void ServerLog::Lines(const std::vector<std::string>& texts) {
  if (texts.empty()) {
    return;
  }
  const double now = clock_.Now();
  const std::string stamp = FormatShortDate(now) + " " + FormatTimeOfDay(now);
  std::string lines;
  for (const std::string& text : texts) {
    lines += stamp;
    lines += ' ';
    lines += text;
    lines += '\n';
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  out_ << lines;
  out_.flush();
}

}  // namespace numora
