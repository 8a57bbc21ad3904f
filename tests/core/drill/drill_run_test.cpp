/*
 * Checks a drill run driven only through its public calls. The fixture builds an app state with a
 * timed level 1, creates a run for pupil 3 on level 1, then calls Prepare(6000), Start at 32400 s
 * and ShowNextProblem, in that order. Tests then press tiles, judge, count right answers, take
 * penalties, tick the clock, time out and hand off. After each step they read the run's state, the
 * time-bar scale, the hint reveals and the countdown squares. A last table checks how the board
 * cursor wraps on a ten-by-ten board.
 */
#include "core/drill/drill_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/app/app_state.h"
#include "core/drill/board_cursor.h"
#include "support/fakes.h"

namespace numora {
namespace {

// A timed level 1 with a minimum time of 60 s (limit 300 s) and a pupil with no results.
struct RunFixture {
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  ScriptedRandom random;
  // Declared after state so that it is destroyed before the catalogue and statistics it was built
  // from.
  std::unique_ptr<DrillRun> run;

  explicit RunFixture(int minimumTime = 60) {
    state->catalogue.levelIsTimed[1] = true;
    state->catalogue.standards[1].minimumTime = minimumTime;
    state->catalogue.standards[1].targetTime = 40;
    // Every level's best time starts at the time-out mark, so neither the level nor the pupil has
    // a result to beat.
    for (int l = 0; l < kLevelSlots; ++l) {
      state->stats.bestTimeAll[static_cast<std::size_t>(l)] = kTimeOutSeconds;
    }
    run = std::make_unique<DrillRun>(state->catalogue, state->stats, 3, 1, random);
    // With a limit of 300 s, the 6000 passed here gives the time-bar scale of 6000 / 300 = 20 that
    // the first test checks.
    run->Prepare(6000);
    // Ticks in these tests are given as 32400 plus the seconds since the start.
    run->Start(32400.0);
    EXPECT_EQ(run->ShowNextProblem(), NextProblem::kShown);
  }

  const DrillRunState& runState() const { return run->state(); }

  // The run timed out at its limit (300 s).
  void TimeOut() {
    // The limit is five times the 60 s minimum time, so ticking at 300 s reaches it and TimeOut
    // then succeeds.
    run->Tick(32400.0 + 300.0);
    ASSERT_TRUE(run->TimeOut());
  }

  // Ten right answers in a row, which complete the run.
  void AnswerAll() {
    for (int answer = 1; answer <= 10; ++answer) {
      PressAllDivisors();
      ASSERT_EQ(run->Judge(), JudgeResult::kCorrect);
      // CountCorrectAnswer returns true only on the answer that completes the run, so no further
      // problem is shown after the tenth.
      if (!run->CountCorrectAnswer()) {
        run->ShowNextProblem();
      }
    }
  }

  // Only 1 to 100 are tried, the tiles a press can reach: 101 is ignored.
  std::vector<int> Divisors() const {
    std::vector<int> d;
    for (int n = 1; n <= 100; ++n) {
      if (run->targetNumber() % n == 0) d.push_back(n);
    }
    return d;
  }

  void PressAllDivisors() {
    for (int n : Divisors()) run->PressTile(n);
  }
};

TEST(DrillRun, PrepareTakesTheLimitFromTheStandardAndStartCountsTenProblems) {
  RunFixture f;
  // 300 = 5 × 60; 6000 / 300 = 20.
  EXPECT_EQ(f.runState().timeLimit, 300);
  EXPECT_DOUBLE_EQ(f.runState().timeBarScale, 20.0);
  EXPECT_EQ(f.runState().problemsPerRun, 10);
  // runStart is held in single precision, so it is compared as a float.
  EXPECT_FLOAT_EQ(f.runState().runStart, 32400.0f);
  EXPECT_EQ(f.run->RemainingProblems(), 10);
  EXPECT_EQ(f.run->divisorCount(), DivisorCount(f.run->targetNumber()));
  EXPECT_TRUE(f.run->Accepting());
}

TEST(DrillRun, TilePresses) {
  struct Case {
    const char* name;
    bool timedOut, allAnswered;
    int tile;  // 0: the target itself; -1 a tile that does not divide it
    TilePress expected;
  };
  const Case cases[] = {
      {"divisor", false, false, 1, TilePress::kPressed},
      {"the target itself", false, false, 0, TilePress::kPressed},
      {"not a divisor", false, false, -1, TilePress::kWrong},
      {"past the board", false, false, 101, TilePress::kIgnored},
      {"tile 0", false, false, 1000, TilePress::kIgnored},
      {"after a time-out", true, false, 1, TilePress::kIgnored},
      {"after the last answer", false, true, -1, TilePress::kIgnored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture f;
    if (c.timedOut) {
      f.TimeOut();
    }
    if (c.allAnswered) {
      f.AnswerAll();
    }
    const int target = f.run->targetNumber();
    int tile = c.tile == 0 ? target : c.tile;
    // Counts up to the smallest tile that does not divide the target; for 12 that is 5.
    if (c.tile == -1) {
      tile = 1;
      while (target % tile == 0) ++tile;
    }
    if (c.tile == 1000) tile = 0;
    EXPECT_EQ(f.run->PressTile(tile), c.expected);
    // Only a wrong tile sets the judge result; a press that counts or is ignored leaves it at
    // none.
    EXPECT_EQ(f.runState().judgeResult,
              c.expected == TilePress::kWrong ? JudgeResult::kWrong : JudgeResult::kNone);
    EXPECT_EQ(f.run->IsPressed(tile), c.expected == TilePress::kPressed);
  }
}

TEST(DrillRun, ASecondPressOfTheSameDivisorChangesNothing) {
  RunFixture f;
  EXPECT_EQ(f.run->PressTile(1), TilePress::kPressed);
  EXPECT_EQ(f.run->PressTile(1), TilePress::kAlreadyPressed);
  EXPECT_TRUE(f.run->IsPressed(1));
}

TEST(DrillRun, JudgeIsCorrectOnlyWithEveryDivisorPressed) {
  struct Case {
    const char* name;
    int leaveOut;  // how many divisors stay unpressed
    JudgeResult expected;
  };
  const Case cases[] = {
      {"every divisor", 0, JudgeResult::kCorrect},
      {"one missing", 1, JudgeResult::kWrong},
      {"none pressed", 99, JudgeResult::kWrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture f;
    const std::vector<int> divisors = f.Divisors();
    // The clamp keeps "none pressed" (99 left out) at zero presses instead of a negative count.
    const int press = std::max(0, static_cast<int>(divisors.size()) - c.leaveOut);
    for (int i = 0; i < press; ++i) f.run->PressTile(divisors[static_cast<std::size_t>(i)]);
    EXPECT_EQ(f.run->Judge(), c.expected);
    EXPECT_EQ(f.runState().judgeResult, c.expected);
  }
}

TEST(DrillRun, TenCorrectAnswersCompleteTheRunAndNewTargetsNeverRepeatTheLast) {
  RunFixture f;
  // The script repeats 0.0 and 0.3 back to back, which would draw the same target twice if the run
  // did not draw again.
  f.random.script = {0.0, 0.0, 0.5, 0.99, 0.3, 0.3, 0.7, 0.1, 0.9, 0.2, 0.4, 0.6};
  for (int answer = 1; answer <= 10; ++answer) {
    f.PressAllDivisors();
    ASSERT_EQ(f.run->Judge(), JudgeResult::kCorrect);
    const bool complete = f.run->CountCorrectAnswer();
    EXPECT_EQ(complete, answer == 10);
    // Counting a right answer resets the judge result to none.
    EXPECT_EQ(f.runState().judgeResult, JudgeResult::kNone);
    EXPECT_EQ(f.run->RemainingProblems(), 10 - answer);
    if (!complete) {
      const int previous = f.run->targetNumber();
      ASSERT_EQ(f.run->ShowNextProblem(), NextProblem::kShown);
      EXPECT_NE(f.run->targetNumber(), previous);
      EXPECT_FALSE(f.run->IsPressed(1));  // a fresh board
      EXPECT_EQ(f.run->hintPairsShown(), 0);
    }
  }
  EXPECT_TRUE(f.runState().allAnswered);
  EXPECT_FALSE(f.run->Accepting());
  // Once every answer is in, the run stops accepting presses and ShowNextProblem does nothing.
  EXPECT_EQ(f.run->ShowNextProblem(), NextProblem::kIgnored);
}

TEST(DrillRun, EachWrongAnswerCostsTenSecondsRevealsTheNextPairAndClearsTheBoard) {
  RunFixture f;
  const HintSlots hints = f.run->hints();
  // One more wrong answer than there are hint pairs, so the expected reveal past the last pair
  // also comes from RevealForWrongAnswer.
  for (int wrong = 1; wrong <= hints.slotCount / 2 + 1; ++wrong) {
    SCOPED_TRACE(wrong);
    f.run->PressTile(1);
    const RevealedSlots shown = f.run->Penalise();
    const RevealedSlots expected = RevealForWrongAnswer(hints, wrong);
    EXPECT_EQ(shown.left, expected.left);
    EXPECT_EQ(shown.right, expected.right);
    // Each penalty moves the start back 10 s, which the clock then reads as 10 s more elapsed.
    EXPECT_FLOAT_EQ(f.runState().runStart, 32400.0f - 10.0f * static_cast<float>(wrong));
    EXPECT_TRUE(f.run->IsPressed(1));  // until the cue has played
    f.run->ClearBoard();
    EXPECT_FALSE(f.run->IsPressed(1));
  }
  EXPECT_EQ(f.runState().correctCount, 0);
  // The penalty shows on the clock: 5 s after the start reads as 5 + 10 × wrong answers.
  const ClockTick tick = f.run->Tick(32405.0);
  // With ten hint slots this would be six wrong answers: 5 + 10 × 6 = 65.
  EXPECT_EQ(tick.elapsed, 5 + 10 * (hints.slotCount / 2 + 1));
}

TEST(DrillRun, ClockTicksUpToTheLimit) {
  struct Case {
    const char* name;
    int minimumTime;
    double seconds;
    int32_t elapsed;
    bool limited, limitReached;
  };
  // Elapsed seconds are rounded, so 299.4 reads 299 and 299.6 reads 300, which reaches the limit;
  // with a minimum time of 0 there is no limit.
  const Case cases[] = {
      {"first second", 60, 1.0, 1, true, false},
      {"just before the limit", 60, 299.4, 299, true, false},
      {"at the limit", 60, 299.6, 300, true, true},
      {"past the limit", 60, 400.0, 400, true, true},
      {"no minimum time, no limit", 0, 5000.0, 5000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture f(c.minimumTime);
    const ClockTick tick = f.run->Tick(32400.0 + c.seconds);
    EXPECT_EQ(tick.elapsed, c.elapsed);
    EXPECT_EQ(f.runState().elapsedSeconds, c.elapsed);
    EXPECT_EQ(tick.limited, c.limited);
    EXPECT_EQ(tick.limitReached, c.limitReached);
  }
}

TEST(DrillRun, CountdownSquaresGoInTheTenSecondsBeforeTheTargetTime) {
  RunFixture f;  // target time 40, minimum time 60: squares 30..39 go from 31 s on
  f.run->Tick(32400.0 + 30.0);
  EXPECT_EQ(f.run->squares().HiddenCount(), 0);
  f.run->Tick(32400.0 + 35.0);
  EXPECT_GT(f.run->squares().HiddenCount(), 0);
}

TEST(DrillRun, TimeOutAndHandOff) {
  struct Case {
    const char* name;
    bool runEnding, allAnswered;
    bool timesOut;
  };
  const Case cases[] = {
      {"running", false, false, true},
      {"hand-off already begun", true, false, false},
      {"answered in full", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture f;
    // A hand-off already begun stops the run from timing out.
    if (c.runEnding) {
      ASSERT_TRUE(f.run->BeginHandOff());
    }
    if (c.allAnswered) {
      f.AnswerAll();
    }
    f.run->Tick(32400.0 + 300.0);
    EXPECT_EQ(f.run->TimeOut(), c.timesOut);
    EXPECT_EQ(f.runState().timedOut, c.timesOut);
    // BeginHandOff succeeds exactly once per run.
    EXPECT_EQ(f.run->BeginHandOff(), !c.runEnding);
    EXPECT_FALSE(f.run->BeginHandOff());  // never twice
    const FinishedRun finished = f.run->Finish();
    // A timed-out run records the time-out mark; any other run records the 300 s its last tick
    // read.
    EXPECT_EQ(finished.recordedTime, c.timesOut ? kTimeOutSeconds : 300);
    EXPECT_EQ(finished.timedOut, c.timesOut);
    EXPECT_EQ(finished.pupil, 3);
    EXPECT_EQ(finished.level, 1);
    EXPECT_EQ(f.runState().recordedTime, finished.recordedTime);
  }
}

TEST(DrillRun, ALevelWithoutTargetsShowsNoProblemAndUntimedLevelsKeepNoLimit) {
  auto state = std::make_unique<AppState>();
  ScriptedRandom random;
  // Level 9 is not marked timed and has no targets.
  DrillRun run(state->catalogue, state->stats, 3, 9, random);
  EXPECT_FALSE(run.TimedLevel());
  run.Prepare(6000);
  EXPECT_EQ(run.state().timeLimit, 0);
  EXPECT_EQ(run.ShowNextProblem(), NextProblem::kNoTarget);
  EXPECT_EQ(run.targetNumber(), 0);
  EXPECT_EQ(run.PressTile(1), TilePress::kIgnored);
}

TEST(BoardCursor, WrapsAroundTheBoard) {
  struct Case {
    int from;
    CursorMove move;
    int to;
  };
  // Left and right wrap across the whole board from 100 to 1; up and down wrap within a column;
  // row start and row end stay within a row of ten.
  const Case cases[] = {
      {1, CursorMove::kRight, 2},    {10, CursorMove::kRight, 11},
      {100, CursorMove::kRight, 1},  {1, CursorMove::kLeft, 100},
      {11, CursorMove::kLeft, 10},   {5, CursorMove::kDown, 15},
      {95, CursorMove::kDown, 5},    {5, CursorMove::kUp, 95},
      {55, CursorMove::kUp, 45},     {57, CursorMove::kRowStart, 51},
      {57, CursorMove::kRowEnd, 60}, {100, CursorMove::kRowStart, 91},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveBoardCursor(c.from, c.move), c.to) << c.from << " " << static_cast<int>(c.move);
  }
}

}  // namespace
}  // namespace numora
