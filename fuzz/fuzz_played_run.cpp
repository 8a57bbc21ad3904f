// A finished run as a page sends it to the school server: the body read as bounded JSON, the run
// read from it, and its presses replayed through the drill on each level's targets.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/app/app_state.h"
#include "core/drill/played_run.h"
#include "core/installation/installation.h"
#include "server/posted_run.h"
#include "server/request_guard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<numora::AppState> state = [] {
    auto s = std::make_unique<numora::AppState>();
    numora::SetUpCatalogue(s->catalogue);
    for (int level = 1; level <= 4; ++level) {
      s->catalogue.standards[static_cast<std::size_t>(level)].targetTime = 30 + 10 * level;
      s->catalogue.standards[static_cast<std::size_t>(level)].minimumTime = 2 * level;
    }
    return s;
  }();
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::optional<nlohmann::json> json = numora::ParseBoundedJson(body);
  if (!json) {
    return 0;
  }
  const std::optional<numora::PostedRun> run = numora::ReadPostedRun(*json);
  if (!run) {
    return 0;
  }
  static const std::vector<std::vector<int>> targets = {{},
                                                        {4, 6, 8, 9, 10, 12, 14, 15, 16, 18},
                                                        {20, 21, 22, 24, 25, 27, 28, 30, 4, 6},
                                                        {12, 60, 36, 57, 51, 24, 40, 45, 50, 52},
                                                        {72, 81, 64, 70, 80, 60, 16, 18, 20, 21}};
  for (int level = 1; level <= 4; ++level) {
    numora::ReplayRun(state->catalogue, state->stats, 1, level,
                      targets[static_cast<std::size_t>(level)], run->presses, run->end);
  }
  return 0;
}
