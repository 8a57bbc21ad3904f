#pragma once

// A run played away from the drill window, as the school server hands it to a pupil's browser
// and takes it back: the ten targets drawn when the run starts, what the page needs to give
// feedback on each press at once (each target's divisors, hint slots and the order in which
// wrong answers reveal them, and the seconds at which the countdown squares go), and the replay
// of the finished run's presses through DrillRun, which decides the run's stored time.
//
// The replay keeps the drill window's order of events: the run clock ticks at every whole second
// after the start (a tick that falls on the moment of a press comes first), a tile that does not
// divide the target is a wrong answer at once, "判定" is correct when every divisor is pressed,
// each wrong answer moves the start ten seconds back, and the time stored is the elapsed time of
// the last tick before the tenth correct answer, or the time-out mark when the clock reaches the
// limit first.

#include <cstdint>
#include <string>
#include <vector>

#include "core/drill/problems.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/services.h"
#include "core/records/statistics_tables.h"

namespace numora {

// The targets of one run of a level: ten draws of the drill window's rule (never the same target
// twice in a row). Empty for a level without a target list.
std::vector<int> DrawRunTargets(int level, Random& random);

// What the page needs to judge one problem's presses and show its hints.
struct ProblemSheet {
  int target = 0;
  std::vector<int> divisors;  // ascending
  HintSlots hints;
  // The slots each wrong answer reveals, first wrong answer first, until every pair is shown;
  // further wrong answers reveal nothing new.
  std::vector<RevealedSlots> reveals;
};
ProblemSheet SheetFor(int target);

// The countdown squares of a run: for each elapsed second at which a tick hides squares, those
// squares. A tick at another second hides none.
struct SquaresAt {
  int32_t elapsed = 0;
  std::vector<int> squares;
};
std::vector<SquaresAt> CountdownSchedule(const LevelCatalogue& catalogue,
                                         const StatisticsTables& stats, int level, int pupil);

// "判定" in a press log; tiles are 1 to 100.
inline constexpr int kJudgePress = 0;

// One press as the page saw it: milliseconds since the run's clock started, and the tile pressed
// or "判定".
struct RunPress {
  int64_t ms = 0;
  int tile = 0;
};

// How the page says the run ended.
enum class PlayedEnd { kAnswered, kTimedOut };

// What a replay found.
enum class ReplayVerdict {
  kAnswered,       // ten correct answers before the time limit
  kTimedOut,       // the clock reached the limit first
  kUnsolved,       // the presses end before the run does
  kPressAfterEnd,  // presses after the tenth correct answer or after the time-out
  kBadPress,       // a tile outside 1..100 and not "判定", or a time that goes backwards
  kEndMismatch,    // the run ended otherwise than the page says
  kNoTargets,      // not ten targets of the level, or a target twice in a row
};

struct RunReplay {
  ReplayVerdict verdict = ReplayVerdict::kUnsolved;
  int32_t recordedTime = 0;  // the time to store: elapsed seconds, or the time-out mark
  int64_t endMs = 0;         // when the run ended, in the page's milliseconds since its start
  int correctAnswers = 0;
  int wrongAnswers = 0;
};

// Replays the presses of the pupil's run of the level with the given targets. The statistics
// serve the countdown squares only; nothing is stored.
RunReplay ReplayRun(const LevelCatalogue& catalogue, const StatisticsTables& stats, int pupil,
                    int level, const std::vector<int>& targets,
                    const std::vector<RunPress>& presses, PlayedEnd end);

// A word for the log on a verdict ("answered", "timed out", "unsolved", ...).
std::string VerdictName(ReplayVerdict verdict);

}  // namespace numora
