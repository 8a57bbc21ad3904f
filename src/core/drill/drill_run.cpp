/*
 * A run is prepared, started and then driven by problem, press, judgement and tick calls. Its
 * mutable state lives in run_ (the DrillRunState) and in the per-problem fields. Accepting() gates
 * each answer-taking call, so once the run has timed out or been answered in full, presses and new
 * problems are ignored. The end is taken once: TimeOut and BeginHandOff refuse after it, and
 * Finish turns the flags into the recorded time.
 */
#include "core/drill/drill_run.h"

namespace numora {

DrillRun::DrillRun(const LevelCatalogue& catalogue, const StatisticsTables& stats, int pupil,
                   int level, Random& random)
    : catalogue_(catalogue), stats_(stats), pupil_(pupil), level_(level), random_(random) {}

bool DrillRun::TimedLevel() const {
  return IsLevelSlot(level_) && catalogue_.levelIsTimed[static_cast<std::size_t>(level_)];
}

void DrillRun::Prepare(double barWidth) {
  run_.allAnswered = false;
  run_.runEnding = false;
  run_.judgeResult = JudgeResult::kNone;
  // An untimed level leaves timeLimit as it was (zero for a fresh run), so Tick reports no limit.
  if (TimedLevel()) {
    const LevelStandard& standard = catalogue_.standards[static_cast<std::size_t>(level_)];
    // A level without a positive minimum time runs without a time limit; its bar stays empty.
    run_.timeLimit = RunTimeLimit(standard);
    run_.timeBarScale = TimeBarScale(barWidth, run_.timeLimit);
  }
  // A fresh set of squares, so a run prepared again does not keep squares hidden by an earlier
  // one.
  squares_ = CountdownSquares();
}

void DrillRun::Start(double timer) {
  run_.problemsPerRun = kProblemsPerRun;
  run_.runStart = static_cast<float>(timer);
}

NextProblem DrillRun::ShowNextProblem() {
  if (!Accepting()) {
    return NextProblem::kIgnored;
  }
  const std::vector<int> targets = TargetList(level_);
  // A level without a list gets a cleared board and no target; the drill start turns it away.
  return ShowProblem(targets.empty() ? 0 : DrawTarget(targets, previousTarget_, random_));
}

NextProblem DrillRun::ShowProblem(int target) {
  if (!Accepting()) {
    return NextProblem::kIgnored;
  }
  // These are reset before the target check, so even a refused target leaves a cleared board and
  // no hints.
  hintPairsShown_ = 0;
  divisorCount_ = 0;
  pressed_.clear();
  if (target < 1) {
    return NextProblem::kNoTarget;
  }
  targetNumber_ = target;
  // Remembered so that the next draw can avoid repeating this target.
  previousTarget_ = targetNumber_;
  divisorCount_ = DivisorCount(targetNumber_);
  hints_ = PrepareHints(targetNumber_);
  return NextProblem::kShown;
}

TilePress DrillRun::PressTile(int n) {
  // A press before any target is shown (targetNumber_ still 0) is ignored.
  if (!Accepting() || n < 1 || n > 100 || targetNumber_ < 1) {
    return TilePress::kIgnored;
  }
  // A non-divisor is judged wrong at once, without waiting for "判定". For example, target 12 and
  // tile 5 give 12 % 5 = 2.
  if (targetNumber_ % n != 0) {
    run_.judgeResult = JudgeResult::kWrong;
    return TilePress::kWrong;
  }
  // insert reports whether n was new, which separates a first press from a repeat.
  return pressed_.insert(n).second ? TilePress::kPressed : TilePress::kAlreadyPressed;
}

JudgeResult DrillRun::Judge() {
  // PressTile admits only divisors, so when the count matches, every divisor has been pressed. For
  // example, 12 needs its six divisors 1, 2, 3, 4, 6 and 12.
  run_.judgeResult = static_cast<int>(pressed_.size()) == divisorCount_ ? JudgeResult::kCorrect
                                                                        : JudgeResult::kWrong;
  return run_.judgeResult;
}

bool DrillRun::CountCorrectAnswer() {
  run_.judgeResult = JudgeResult::kNone;
  ++run_.correctCount;
  if (run_.correctCount < run_.problemsPerRun) {
    return false;
  }
  run_.allAnswered = true;
  return true;
}

RevealedSlots DrillRun::Penalise() {
  ++hintPairsShown_;
  // Moving the start back makes every later elapsed value 10 s larger, so the penalty reaches both
  // the bar and the recorded time.
  run_.runStart -= static_cast<float>(kPenaltySeconds);
  return RevealForWrongAnswer(hints_, hintPairsShown_);
}

void DrillRun::ClearBoard() {
  pressed_.clear();
  if (run_.correctCount < 0) {
    run_.correctCount = 0;
  }
}

ClockTick DrillRun::Tick(double timer) {
  ClockTick tick;
  run_.elapsedSeconds = ElapsedSeconds(timer, run_.runStart);
  tick.elapsed = run_.elapsedSeconds;
  // The thresholds are read from the current statistics on every tick.
  squares_.Tick(tick.elapsed, CountdownThresholdsFor(catalogue_, stats_, level_, pupil_));
  tick.limited = run_.timeLimit > 0;
  // For example, a minimum time of 30 gives a limit of 150, and the tick at elapsed 150 reaches
  // it.
  tick.limitReached = tick.limited && tick.elapsed >= run_.timeLimit;
  return tick;
}

bool DrillRun::TimeOut() {
  if (run_.runEnding || run_.allAnswered) {
    return false;
  }
  run_.timedOut = true;
  return true;
}

bool DrillRun::BeginHandOff() {
  if (run_.runEnding) {
    return false;
  }
  run_.runEnding = true;
  return true;
}

FinishedRun DrillRun::Finish() {
  // A timed-out run records kTimeOutSeconds instead of its elapsed time.
  run_.recordedTime = run_.timedOut ? kTimeOutSeconds : run_.elapsedSeconds;
  return {pupil_, level_, run_.recordedTime, run_.timedOut};
}

}  // namespace numora
