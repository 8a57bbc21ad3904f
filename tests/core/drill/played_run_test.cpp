/*
 * Checks the replay of a recorded level-1 run. ReplayRun takes the ten targets and the timed
 * presses and returns a verdict, the recorded time, the right and wrong answer counts and the end
 * time in milliseconds. The helpers build solving presses: every divisor of a target and then a
 * judge press, each a fixed step after the last. Other tests cover how ten targets are drawn, the
 * divisors and hint reveal order of a problem sheet, and the countdown schedule. Malformed runs
 * are checked to be refused with their own verdicts.
 */
#include "core/drill/played_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/app/app_state.h"
#include "core/drill/run_clock.h"
#include "support/fakes.h"

namespace numora {
namespace {

// Level 1 timed with a target time of 40 s and a minimum time of 60 s (limit 300 s), pupil 3.
struct PlayedFixture {
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  // Ten level-1 targets with 48 divisors between them.
  std::vector<int> targets = {12, 8, 9, 10, 12, 14, 15, 16, 18, 20};
  int pupil = 3;
  int level = 1;

  explicit PlayedFixture(int minimumTime = 60) {
    state->catalogue.levelIsTimed[1] = true;
    state->catalogue.standards[1].targetTime = 40;
    state->catalogue.standards[1].minimumTime = minimumTime;
  }

  RunReplay Replay(const std::vector<RunPress>& presses,
                   PlayedEnd end = PlayedEnd::kAnswered) const {
    return ReplayRun(state->catalogue, state->stats, pupil, level, targets, presses, end);
  }
};

// Every divisor of the target and then "判定", one press every `step` ms from `from`.
void Solve(std::vector<RunPress>& presses, int target, int64_t& ms, int64_t step) {
  for (int n = 1; n <= target; ++n) {
    if (target % n == 0) {
      // The time is advanced before each press, so the first press falls one step after the start.
      presses.push_back({ms += step, n});
    }
  }
  presses.push_back({ms += step, kJudgePress});
}

std::vector<RunPress> SolveAll(const std::vector<int>& targets, int64_t step, int64_t from = 0) {
  std::vector<RunPress> presses;
  int64_t ms = from;
  for (int t : targets) Solve(presses, t, ms, step);
  return presses;
}

TEST(PlayedRun, DrawsTenTargetsOfTheLevelNeverTheSameTwiceInARow) {
  ScriptedRandom random;
  // Level 1 has eleven targets: 0.0 draws 4 each time, so the rule must draw again.
  random.script = {0.0, 0.0, 0.1, 0.1, 0.1, 0.95, 0.5};
  const std::vector<int> targets = DrawRunTargets(1, random);
  ASSERT_EQ(targets.size(), 10u);
  EXPECT_EQ(targets[0], 4);
  EXPECT_EQ(targets[1], 6);  // 0.0 again gave 4: drawn anew with 0.1
  const std::vector<int> list = TargetList(1);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_NE(std::find(list.begin(), list.end(), targets[i]), list.end());
    if (i > 0) {
      EXPECT_NE(targets[i], targets[i - 1]);
    }
  }
  EXPECT_TRUE(DrawRunTargets(9, random).empty());
}

TEST(PlayedRun, SheetGivesDivisorsHintsAndTheirRevealOrder) {
  const ProblemSheet twelve = SheetFor(12);
  EXPECT_EQ(twelve.divisors, (std::vector<int>{1, 2, 3, 4, 6, 12}));
  // Reveals open slot pairs from the outer ends inward: 1 and 10 first, 5 and 6 last.
  EXPECT_EQ(twelve.hints.value[1], 1);
  EXPECT_EQ(twelve.hints.value[10], 12);
  ASSERT_EQ(twelve.reveals.size(), 5u);
  EXPECT_EQ(twelve.reveals[0].left, 1);
  EXPECT_EQ(twelve.reveals[0].right, 10);
  EXPECT_EQ(twelve.reveals[4].left, 5);
  EXPECT_EQ(twelve.reveals[4].right, 6);
  // Six pairs need twelve slots: six reveals.
  EXPECT_EQ(SheetFor(60).reveals.size(), 6u);
}

TEST(PlayedRun, CountdownScheduleHidesTheRedSquaresBeforeTheTargetAndMinimumTimes) {
  PlayedFixture f;
  const std::vector<SquaresAt> schedule =
      CountdownSchedule(f.state->catalogue, f.state->stats, 1, 3);
  // Returns the squares hidden at exactly that second, or none if the schedule has no entry for
  // it.
  auto at = [&](int32_t e) {
    for (const SquaresAt& s : schedule) {
      if (s.elapsed == e) return s.squares;
    }
    return std::vector<int>{};
  };
  // Target-time entries run from 31 s to 40 s and minimum-time entries from 51 s (square 30) to 60
  // s (square 39); seconds 30, 41 and 61 have none.
  EXPECT_EQ(at(31), (std::vector<int>{30}));
  EXPECT_EQ(at(40).size(), 10u);
  EXPECT_TRUE(at(41).empty());
  EXPECT_TRUE(at(30).empty());
  EXPECT_EQ(at(51), (std::vector<int>{30}));
  EXPECT_EQ(at(60), (std::vector<int>{39}));
  EXPECT_TRUE(at(61).empty());
}

TEST(PlayedRun, AnsweredRunsStoreTheElapsedTimeOfTheLastTick) {
  struct Case {
    const char* name;
    std::vector<RunPress> extra;  // pressed first, from 0 ms
    int64_t step;                 // between the solving presses that follow
    int32_t recorded;
    int wrong;
  };
  PlayedFixture f;
  // The solving presses: 58 of them for these targets (48 divisors and ten 判定).
  const Case cases[] = {
      {"clean run", {}, 300, 17, 0},
      {"one wrong tile", {{500, 5}}, 300, 27, 1},
      {"a premature 判定 and a second press of a pressed tile",
       {{400, 1}, {450, 1}, {500, 0}},
       300,
       27,
       1},
      {"a tick falls on a press: the tick comes first", {}, 1000, 58, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RunPress> presses = c.extra;
    // The solving presses start after the last extra press.
    const int64_t from = presses.empty() ? 0 : presses.back().ms;
    for (const RunPress& p : SolveAll(f.targets, c.step, from)) presses.push_back(p);
    const RunReplay r = f.Replay(presses);
    EXPECT_EQ(r.verdict, ReplayVerdict::kAnswered);
    EXPECT_EQ(r.recordedTime, c.recorded);
    EXPECT_EQ(r.wrongAnswers, c.wrong);
    EXPECT_EQ(r.correctAnswers, 10);
    EXPECT_EQ(r.endMs, presses.back().ms);
  }
}

TEST(PlayedRun, APenaltyAfterTheLastTickIsNotInTheStoredTime) {
  PlayedFixture f;
  // 58 presses 100 ms apart: every divisor of the last target is pressed at 5.7 s. A wrong tile
  // at 5.75 s, after the 5 s tick, clears the board; the last problem is solved again and judged
  // at 5.89 s, before the 6 s tick that would have counted the penalty.
  std::vector<RunPress> presses = SolveAll(f.targets, 100);
  // Drops the final judge press so the last problem can be spoiled and solved again.
  presses.pop_back();
  // 7 does not divide the last target, 20, so this press is wrong.
  presses.push_back({5750, 7});
  int64_t ms = 5750;
  // 20 has six divisors, so seven presses 20 ms apart end the run at 5890 ms.
  Solve(presses, f.targets.back(), ms, 20);
  const RunReplay r = f.Replay(presses);
  EXPECT_EQ(r.verdict, ReplayVerdict::kAnswered);
  EXPECT_EQ(r.wrongAnswers, 1);
  EXPECT_EQ(r.recordedTime, 5);
}

TEST(PlayedRun, TimeOutStoresTheMarkAtTheLimitPenaltiesIncluded) {
  // The limit is five times the minimum time: 5 × 6 = 30 s.
  PlayedFixture f(6);  // limit 30 s
  std::vector<RunPress> presses;
  int64_t ms = 0;
  // 12's six divisors and the judge, 500 ms apart, end at 3500 ms, long before the limit.
  Solve(presses, f.targets[0], ms, 500);
  RunReplay r = f.Replay(presses, PlayedEnd::kTimedOut);
  EXPECT_EQ(r.verdict, ReplayVerdict::kTimedOut);
  EXPECT_EQ(r.recordedTime, kTimeOutSeconds);
  EXPECT_EQ(r.endMs, 30000);

  // 5 does not divide 12; its 10 s penalty brings the 30 s limit forward to 20 s of clock time.
  presses.push_back({ms + 100, 5});  // wrong: ten seconds on, the limit comes at 20 s
  r = f.Replay(presses, PlayedEnd::kTimedOut);
  EXPECT_EQ(r.verdict, ReplayVerdict::kTimedOut);
  EXPECT_EQ(r.endMs, 20000);
}

TEST(PlayedRun, RunsThatCannotBeAreRefused) {
  PlayedFixture f(6);  // limit 30 s
  const std::vector<RunPress> solved = SolveAll(f.targets, 100);
  auto with = [&](std::vector<RunPress> presses, RunPress p) {
    presses.push_back(p);
    return presses;
  };
  // The solved run without its final judge press, so it never finishes.
  std::vector<RunPress> nine(solved.begin(), solved.end() - 1);
  std::vector<RunPress> backwards = solved;
  // Swapping two neighbouring presses makes their times go backwards.
  std::swap(backwards[3], backwards[4]);
  struct Case {
    const char* name;
    std::vector<int> targets;
    std::vector<RunPress> presses;
    PlayedEnd end;
    ReplayVerdict verdict;
  };
  // The solved presses end at 5800 ms, so a press at 8000 ms comes after the tenth answer. In the
  // unfinished run, time runs out at 30000 ms, so a press at that moment is too late.
  const Case cases[] = {
      {"the last 判定 missing", f.targets, nine, PlayedEnd::kAnswered, ReplayVerdict::kUnsolved},
      {"a press after the tenth answer", f.targets, with(solved, {8000, 3}), PlayedEnd::kAnswered,
       ReplayVerdict::kPressAfterEnd},
      {"a press after the time-out", f.targets, with(nine, {30000, 0}), PlayedEnd::kAnswered,
       ReplayVerdict::kPressAfterEnd},
      {"tile 101", f.targets, with(nine, {7700, 101}), PlayedEnd::kAnswered,
       ReplayVerdict::kBadPress},
      {"a negative tile", f.targets, with(nine, {7700, -1}), PlayedEnd::kAnswered,
       ReplayVerdict::kBadPress},
      {"time going backwards", f.targets, backwards, PlayedEnd::kAnswered,
       ReplayVerdict::kBadPress},
      {"a time-out claimed for a solved run", f.targets, solved, PlayedEnd::kTimedOut,
       ReplayVerdict::kEndMismatch},
      {"targets of another level",
       {81, 8, 9, 10, 12, 14, 15, 16, 18, 20},
       solved,
       PlayedEnd::kAnswered,
       ReplayVerdict::kNoTargets},
      {"the same target twice in a row",
       {12, 12, 9, 10, 12, 14, 15, 16, 18, 20},
       solved,
       PlayedEnd::kAnswered,
       ReplayVerdict::kNoTargets},
      {"nine targets",
       {12, 8, 9, 10, 12, 14, 15, 16, 18},
       solved,
       PlayedEnd::kAnswered,
       ReplayVerdict::kNoTargets},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunReplay r = ReplayRun(f.state->catalogue, f.state->stats, f.pupil, f.level, c.targets,
                                  c.presses, c.end);
    EXPECT_EQ(r.verdict, c.verdict) << VerdictName(r.verdict);
  }
}

TEST(PlayedRun, AnUntimedLevelNeverTimesOut) {
  PlayedFixture f(0);
  // Starting an hour in, the last press falls at 3605.8 s, and the run still ends answered with
  // 3605 recorded.
  RunReplay r = f.Replay(SolveAll(f.targets, 100, 3'600'000));
  EXPECT_EQ(r.verdict, ReplayVerdict::kAnswered);
  EXPECT_EQ(r.recordedTime, 3605);
  // With no limit, a run with no presses cannot time out and is left unsolved.
  r = f.Replay({}, PlayedEnd::kTimedOut);
  EXPECT_EQ(r.verdict, ReplayVerdict::kUnsolved);
}

}  // namespace
}  // namespace numora
