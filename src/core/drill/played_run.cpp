/*
 * Prepares and checks runs played outside the drill window. It draws a run's ten targets, builds
 * each target's problem sheet and the countdown schedule, and replays a logged press sequence.
 * ReplayRun checks the targets, then drives a DrillRun through the Replay wrapper, ticking its
 * clock up to each press before applying that press. It finally compares how the run ended with
 * what the page claims. The DrillRun is handed a Random that draws nothing, since Replay feeds it
 * each target through ShowProblem.
 */
#include "core/drill/played_run.h"

#include <algorithm>
#include <cstddef>

#include "core/drill/drill_run.h"
#include "core/drill/run_clock.h"

namespace numora {

namespace {

// The longest run the replay follows when the level has no time limit: six hours.
constexpr int64_t kLongestUntimedRunMs = 6LL * 3600 * 1000;

// The replay shows the targets it is given and never draws.
class NoDraws : public Random {
 public:
  void Seed(double /*seed*/) override {}
  double Next() override { return 0.0; }
};

// Exactly kProblemsPerRun targets, each from the level's list. A repeat in a row is allowed only
// when that list holds a single target.
bool TargetsFitLevel(const std::vector<int>& targets, int level) {
  const std::vector<int> list = TargetList(level);
  if (list.empty() || targets.size() != static_cast<std::size_t>(kProblemsPerRun)) {
    return false;
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (std::find(list.begin(), list.end(), targets[i]) == list.end() ||
        (i > 0 && targets[i] == targets[i - 1] && list.size() > 1)) {
      return false;
    }
  }
  return true;
}

// One replay: the run, its clock's last tick and how it ended.
class Replay {
 public:
  // targets_ is a reference, so the vector must outlive the Replay; ReplayRun's caller keeps it
  // for the whole replay.
  Replay(const LevelCatalogue& catalogue, const StatisticsTables& stats, int pupil, int level,
         const std::vector<int>& targets)
      : targets_(targets), run_(catalogue, stats, pupil, level, noDraws_) {
    // A zero bar width still sets the time limit; the bar is not used here. The clock starts at
    // timer 0, so a tick at lastTickMs_ / 1000 seconds gives the elapsed seconds directly.
    run_.Prepare(0.0);
    run_.Start(0.0);
    // shown_ never passes ten: the targets were checked to be ten, and the tenth correct answer
    // ends the run instead of showing another.
    run_.ShowProblem(targets_[shown_++]);
  }

  bool ended() const { return out_.verdict == ReplayVerdict::kAnswered || timedOut_; }
  bool timedOut() const { return timedOut_; }
  int64_t longestMs() const {
    // For example, a limit of 150 s gives 150000 ms; untimed levels are followed for up to six
    // hours.
    return run_.state().timeLimit > 0 ? static_cast<int64_t>(run_.state().timeLimit) * 1000
                                      : kLongestUntimedRunMs;
  }

  // The clock's ticks due up to and including the moment ms, until the run times out.
  void TickTo(int64_t ms) {
    // A tick that falls exactly on ms comes before the press, so a press at 5000 ms sees the 5 s
    // tick first. Ticks stop once the run has ended.
    while (!ended() && lastTickMs_ + 1000 <= ms) {
      lastTickMs_ += 1000;
      const ClockTick tick = run_.Tick(static_cast<double>(lastTickMs_) / 1000.0);
      // TimeOut is asked only at the limit, and only its true answer marks the replay as timed out
      // at that tick.
      if (tick.limitReached && run_.TimeOut()) {
        timedOut_ = true;
        out_.endMs = lastTickMs_;
      }
    }
  }

  // Ticks on until the time limit ends the run; nothing happens on a level without a limit.
  void RunOutTheClock() {
    if (run_.state().timeLimit > 0) {
      // One second past the limit makes sure the tick at the limit itself falls due. For a limit
      // of 150, that tick times the run out and the loop stops there.
      TickTo(static_cast<int64_t>(run_.state().timeLimit) * 1000 + 1000);
    }
  }

  void Press(const RunPress& press) {
    if (press.tile == kJudgePress) {
      if (run_.Judge() == JudgeResult::kCorrect) {
        Correct(press.ms);
      } else {
        Wrong();
      }
    } else if (run_.PressTile(press.tile) == TilePress::kWrong) {
      Wrong();
    }
  }

  RunReplay Finish(ReplayVerdict verdict) {
    out_.verdict = verdict;
    // Only a run that ended gets a recorded time; the other verdicts keep zero.
    if (verdict == ReplayVerdict::kAnswered || verdict == ReplayVerdict::kTimedOut) {
      out_.recordedTime = run_.Finish().recordedTime;
    }
    return out_;
  }

 private:
  void Correct(int64_t ms) {
    ++out_.correctAnswers;
    if (run_.CountCorrectAnswer()) {
      out_.verdict = ReplayVerdict::kAnswered;
      // endMs is the press time, while the recorded time comes from the last tick. An answer at
      // 95400 ms records 95, or 105 after one wrong answer.
      out_.endMs = ms;
    } else {
      run_.ShowProblem(targets_[shown_++]);
    }
  }

  void Wrong() {
    ++out_.wrongAnswers;
    // Penalise moves the clock start back 10 s, and ClearBoard empties the pressed tiles for the
    // next try.
    run_.Penalise();
    run_.ClearBoard();
  }

  const std::vector<int>& targets_;
  // Declared before run_, so it is constructed before run_'s constructor takes the reference.
  NoDraws noDraws_;
  DrillRun run_;
  std::size_t shown_ = 0;
  int64_t lastTickMs_ = 0;
  bool timedOut_ = false;
  RunReplay out_;
};

}  // namespace

std::vector<int> DrawRunTargets(int level, Random& random) {
  const std::vector<int> list = TargetList(level);
  std::vector<int> targets;
  if (list.empty()) {
    return targets;
  }
  // Starts at 0, as DrillRun's previousTarget_ does, so the first draw follows the same rule as
  // the window's first problem.
  int previous = 0;
  for (int i = 0; i < kProblemsPerRun; ++i) {
    previous = DrawTarget(list, previous, random);
    targets.push_back(previous);
  }
  return targets;
}

ProblemSheet SheetFor(int target) {
  ProblemSheet sheet;
  sheet.target = target;
  // Trial division up to the target yields the divisors in ascending order; for example, 12 gives
  // 1, 2, 3, 4, 6, 12.
  for (int n = 1; n <= target; ++n) {
    if (target % n == 0) {
      sheet.divisors.push_back(n);
    }
  }
  sheet.hints = PrepareHints(target);
  // Stops at the first count that reveals nothing, the both-zero answer given once every pair is
  // shown.
  for (int shown = 1;; ++shown) {
    const RevealedSlots slots = RevealForWrongAnswer(sheet.hints, shown);
    if (slots.left == 0 && slots.right == 0) {
      break;
    }
    sheet.reveals.push_back(slots);
  }
  return sheet;
}

std::vector<SquaresAt> CountdownSchedule(const LevelCatalogue& catalogue,
                                         const StatisticsTables& stats, int level, int pupil) {
  const CountdownThresholds thresholds = CountdownThresholdsFor(catalogue, stats, level, pupil);
  // The zero keeps last non-negative when every threshold is zero or below, so only second 0 is
  // checked.
  const int32_t last = std::max({thresholds.best, thresholds.personalBest, thresholds.targetTime,
                                 thresholds.minimumTime, int32_t{0}});
  std::vector<SquaresAt> schedule;
  // Squares go only while a threshold still lies ahead, so no second past the largest one
  // hides any.
  for (int32_t elapsed = 0; elapsed <= last && elapsed <= kCountsAsTimeOutFrom; ++elapsed) {
    // A fresh set for each second records exactly what a tick at that second hides on its own.
    CountdownSquares squares;
    squares.Tick(elapsed, thresholds);
    SquaresAt at{elapsed, {}};
    for (int s = CountdownSquares::kFirst; s <= CountdownSquares::kLast; ++s) {
      if (squares.hidden[static_cast<std::size_t>(s)]) {
        at.squares.push_back(s);
      }
    }
    if (!at.squares.empty()) {
      schedule.push_back(std::move(at));
    }
  }
  return schedule;
}

RunReplay ReplayRun(const LevelCatalogue& catalogue, const StatisticsTables& stats, int pupil,
                    int level, const std::vector<int>& targets,
                    const std::vector<RunPress>& presses, PlayedEnd end) {
  if (!TargetsFitLevel(targets, level)) {
    RunReplay refused;
    refused.verdict = ReplayVerdict::kNoTargets;
    return refused;
  }
  Replay replay(catalogue, stats, pupil, level, targets);
  int64_t lastMs = 0;
  for (const RunPress& press : presses) {
    // Time going backwards, a press more than a second past the longest run, or a tile outside
    // 1..100 other than "判定" stops the replay as a bad press.
    if (press.ms < lastMs || press.ms > replay.longestMs() + 1000 ||
        (press.tile != kJudgePress && (press.tile < 1 || press.tile > 100))) {
      return replay.Finish(ReplayVerdict::kBadPress);
    }
    lastMs = press.ms;
    replay.TickTo(press.ms);
    // Ticks due before the press may have ended the run, which makes this press come after the
    // end.
    if (replay.ended()) {
      return replay.Finish(ReplayVerdict::kPressAfterEnd);
    }
    replay.Press(press);
  }
  // A claimed time-out not reached by the presses gets the clock run out. A timed level then ends
  // by time-out, while an untimed level stays unsolved.
  if (end == PlayedEnd::kTimedOut && !replay.ended()) {
    replay.RunOutTheClock();
  }
  if (!replay.ended()) {
    return replay.Finish(ReplayVerdict::kUnsolved);
  }
  const bool answered = !replay.timedOut();
  // The page's claimed end must match the replay's own: answered against timed out.
  if (answered != (end == PlayedEnd::kAnswered)) {
    return replay.Finish(ReplayVerdict::kEndMismatch);
  }
  return replay.Finish(answered ? ReplayVerdict::kAnswered : ReplayVerdict::kTimedOut);
}

std::string VerdictName(ReplayVerdict verdict) {
  switch (verdict) {
    case ReplayVerdict::kAnswered:
      return "answered";
    case ReplayVerdict::kTimedOut:
      return "timed out";
    case ReplayVerdict::kUnsolved:
      return "unsolved";
    case ReplayVerdict::kPressAfterEnd:
      return "press after the end";
    case ReplayVerdict::kBadPress:
      return "bad press";
    case ReplayVerdict::kEndMismatch:
      return "end mismatch";
    case ReplayVerdict::kNoTargets:
      return "targets not of the run";
  }
  return "unknown";
}

}  // namespace numora
