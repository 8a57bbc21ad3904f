#include "server/server_log.h"

#include "core/platform/dates.h"

namespace numora {

void ServerLog::Line(const std::string& text) {
  const double now = clock_.Now();
  const std::string stamp = FormatShortDate(now) + " " + FormatTimeOfDay(now);
  const std::lock_guard<std::mutex> lock(mutex_);
  out_ << stamp << " " << text << '\n';
  out_.flush();
}

}  // namespace numora
