/*
 * Reads a posted run body into a PostedRun and returns none at the first member that does not fit.
 * The body must be an object whose "presses" is an array of at most kMaxPresses entries and whose
 * "end" is "answered" or "timedOut". Each press must be a pair of whole numbers: a time in
 * milliseconds and a tile.
 */
#include "server/posted_run.h"

#include <cstdint>

namespace numora {

namespace {

// A week in milliseconds: no page keeps a run's clock longer.
constexpr int64_t kLongestPressMs = 7LL * 24 * 3600 * 1000;

}  // namespace

std::optional<PostedRun> ReadPostedRun(const nlohmann::json& body) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto presses = body.find("presses");
  const auto end = body.find("end");
  if (presses == body.end() || !presses->is_array() || presses->size() > kMaxPresses ||
      end == body.end() || !end->is_string() || (*end != "answered" && *end != "timedOut")) {
    return std::nullopt;
  }
  PostedRun run;
  run.end = *end == "answered" ? PlayedEnd::kAnswered : PlayedEnd::kTimedOut;
  run.presses.reserve(presses->size());
  for (const nlohmann::json& press : *presses) {
    if (!press.is_array() || press.size() != 2 || !press[0].is_number_integer() ||
        !press[1].is_number_integer()) {
      return std::nullopt;
    }
    const auto ms = press[0].get<int64_t>();
    const auto tile = press[1].get<int64_t>();
    // The bounds are checked on the int64_t values before the tile narrows to int, so a press such
    // as [1500, 101] is refused rather than cut down.
    if (ms < 0 || ms > kLongestPressMs || tile < 0 || tile > 100) {
      return std::nullopt;
    }
    run.presses.push_back({ms, static_cast<int>(tile)});
  }
  return run;
}

}  // namespace numora
