/*
 * Serves two request guards: a per-client token bucket, whose map is shared under one mutex and
 * swept of idle clients at most once a minute, and a JSON reader that refuses oversized bodies
 * before parsing and too-deep ones while parsing.
 */
#include "server/request_guard.h"

#include <algorithm>

namespace numora {

ThrottleVerdict ClientThrottle::Admit(const std::string& client, double now) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Clients silent for a minute are forgotten (their bucket would be full again anyway).
  if (now - lastSweep_ > 60.0) {
    std::erase_if(buckets_, [now](const auto& item) { return now - item.second.last > 60.0; });
    lastSweep_ = now;
  }
  // A new client starts with a full bucket. With burst 20 and perSecond 2, twenty requests at once
  // empty it; 0.25 s later it holds 0.5 and is slowed, and at 0.5 s it holds 1 and is admitted.
  auto [found, added] = buckets_.try_emplace(client, Bucket{burst_, now, false});
  Bucket& bucket = found->second;
  bucket.tokens = std::min(burst_, bucket.tokens + (now - bucket.last) * perSecond_);
  bucket.last = now;
  if (bucket.tokens < 1.0) {
    const bool first = !bucket.slowed;
    bucket.slowed = true;
    return first ? ThrottleVerdict::kSlowedFirst : ThrottleVerdict::kSlowed;
  }
  bucket.tokens -= 1.0;
  bucket.slowed = false;
  return ThrottleVerdict::kAdmitted;
}

std::optional<nlohmann::json> ParseBoundedJson(std::string_view body, int maxDepth) {
  if (body.size() > kMaxBodyBytes) {
    return std::nullopt;
  }
  bool tooDeep = false;
  const nlohmann::json::parser_callback_t depthLimit =
      [&tooDeep, maxDepth](int depth, nlohmann::json::parse_event_t /*event*/,
                           nlohmann::json& /*parsed*/) {
        if (depth > maxDepth) {
          tooDeep = true;
        }
        return !tooDeep;
      };
  nlohmann::json parsed =
      nlohmann::json::parse(body.begin(), body.end(), depthLimit, /*allow_exceptions=*/false);
  // Returning false only drops a nested value from its parent, so the top result need not be
  // discarded; the sticky tooDeep flag catches that case.
  if (tooDeep || parsed.is_discarded()) {
    return std::nullopt;
  }
  return parsed;
}

}  // namespace numora
