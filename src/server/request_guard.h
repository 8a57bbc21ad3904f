#pragma once

// What keeps the server safe on a school network: a share of requests per client so that one
// device that floods is slowed and not the class, and JSON bodies read only when they are small
// and shallow.

#include <cstddef>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace numora {

// The largest request body the server reads; every body of the page is far smaller.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
// The deepest nesting of a body the page sends (an object of arrays of arrays).
inline constexpr int kMaxJsonDepth = 4;

enum class ThrottleVerdict {
  kAdmitted,
  kSlowedFirst,  // over its share, for the first time since it was last admitted: worth a log line
  kSlowed,
};

// A bucket of requests per client address: each holds up to burst requests and fills at
// perSecond. A page loading with its sounds asks for about twenty things at once; a pupil at
// work for one or two a second.
class ClientThrottle {
 public:
  ClientThrottle(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  // Whether the client may be served at the moment now (seconds of a steady clock), or has used
  // its share and is to wait.
  ThrottleVerdict Admit(const std::string& client, double now);

 private:
  struct Bucket {
    double tokens = 0;
    double last = 0;
    bool slowed = false;
  };
  std::mutex mutex_;
  double perSecond_;
  double burst_;
  std::unordered_map<std::string, Bucket> buckets_;
  double lastSweep_ = 0;
};

// The body as JSON when it is at most kMaxBodyBytes, well formed and at most maxDepth deep.
std::optional<nlohmann::json> ParseBoundedJson(std::string_view body, int maxDepth = kMaxJsonDepth);

}  // namespace numora
