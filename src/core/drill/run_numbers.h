#pragma once

// The run numbers of a pupil's day: which of today's runs the run about to start is, over the
// levels and on its own level, as the drill's status panel shows them, and as the evaluation
// screen shows the level's number until the rebuilt statistics count the run just ended.

#include <optional>

#include "core/records/statistics_tables.h"

namespace numora {

// The levels whose runs the drill's status panel counts in today's run number: 1 to 15. The
// evaluation screen and the hub count every level (1 to kLastLevel) instead.
inline constexpr int kStatusPanelLevels = 15;

struct RunNumbers {
  // One more than the pupil's counted runs today on levels 1 to kStatusPanelLevels.
  int today = 1;
  // One more than the pupil's counted runs today on the level, in single precision as the
  // statistics count them; none for a level or pupil outside the tables.
  std::optional<float> onLevel;
};

// The numbers of the pupil's next run on the level, from the statistics as last rebuilt.
RunNumbers NextRunNumbers(const StatisticsTables& stats, int level, int pupil);

}  // namespace numora
