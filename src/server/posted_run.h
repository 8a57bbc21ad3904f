#pragma once

// A finished run as the page posts it (its presses, which the server replays through the core's
// drill before anything is stored): {"presses": [[ms, tile], ...], "end": "answered" or
// "timedOut"}, read strictly (a press is two whole numbers, a time from 0 to a week in
// milliseconds, a tile from 0 for "判定" to 100; at most kMaxPresses presses).

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/drill/played_run.h"

namespace numora {

inline constexpr std::size_t kMaxPresses = 5000;

struct PostedRun {
  std::vector<RunPress> presses;
  PlayedEnd end = PlayedEnd::kAnswered;
};

// None for a body that is not such a run.
std::optional<PostedRun> ReadPostedRun(const nlohmann::json& body);

}  // namespace numora
