// The drill: ten problems against the clock. The page gives feedback at once (a tile that does
// not divide the target is a wrong answer, "判定" is correct when every divisor is pressed, each
// wrong answer costs the penalty and shows the next hint pair) from the problems the server handed
// out, and keeps the clock; the finished run goes to the server with every press and its time,
// and the server, which replays it with the desktop's rules, decides the time that is stored.
//
// The clock ticks at every whole second after the start, in the order of events the server
// replays: the ticks due are counted before each press is handled.

import type { App } from "./app.js";
import { button, el, screen } from "./dom.js";
import { showEvaluation } from "./evaluation.js";
import type { CursorMove, FinishedRun, Press, RunData } from "./types.js";

// The end-of-run cover stays this long before the evaluation, as on the desktop.
const kCoverMs = 1000;

export function showDrill(app: App, run: RunData): void {
  const texts = app.start.drill;
  const root = screen("drill");
  app.sounds.preload([...run.cues.correct, ...run.cues.wrong]);

  // ---- Status panel ----
  const status = el("header", "status-panel");
  const statusTitle = el("p", "status-title", run.title);
  const statusName = el("p", "status-name", run.pupilName);
  const statusSchool = el("p", "status-school", run.schoolName);
  const statusLevel = el("p", "status-level", run.levelName);
  const remaining = el("span", "number remaining");
  const elapsedText = el("span", "number elapsed", "0");
  const counts = el("p", "status-counts");
  counts.append(
    el("span", "caption", texts.remaining),
    remaining,
    el("span", "caption", texts.problems),
    el("span", "caption gap", texts.elapsed),
    elapsedText,
  );
  const minutes = el("span", "number", String(run.minutes));
  const runs = el("p", "status-runs");
  runs.append(
    el("span", "caption", texts.status[0]),
    minutes,
    el("span", "caption", texts.status[1]),
    el("span", "caption gap", texts.status[2]),
    el("span", "number", run.runToday),
    el("span", "caption", texts.status[3]),
    el("span", "caption gap", texts.status[4]),
    el("span", "number", run.runTodayOnLevel),
    el("span", "caption", texts.status[5]),
  );
  const bar = el("div", "time-bar", "", { "aria-hidden": "true" });
  const limit = run.timeLimit;
  const fraction = (seconds: number): string =>
    limit > 0 ? `${Math.min(100, (100 * seconds) / limit)}%` : "0%";
  const minimumBar = el("div", "bar-minimum");
  minimumBar.style.width = fraction(run.minimumTime);
  const targetBar = el("div", "bar-target");
  targetBar.style.width = fraction(run.targetTime);
  const elapsedBar = el("div", "bar-elapsed");
  elapsedBar.style.width = "0%";
  bar.append(minimumBar, targetBar, elapsedBar);
  const squares = new Map<number, HTMLElement>();
  const squareLine = el("div", "squares", "", { "aria-hidden": "true" });
  // Left to right: the school's best, the pupil's best, the pass times (squares 10-19, 20-29,
  // 30-39), each group after its caption.
  [10, 20, 30].forEach((first, group) => {
    squareLine.append(el("span", "caption", texts.squares[group]));
    for (let s = first; s < first + 10; ++s) {
      const square = el("span", `square group${group}`);
      squares.set(s, square);
      squareLine.append(square);
    }
  });
  const squareSchedule = new Map<number, number[]>(run.squares);
  status.append(statusTitle, statusName, statusSchool, statusLevel, counts, runs, bar, squareLine);

  // ---- Target, hints, board and "判定" ----
  const targetLine = el("div", "problem-line", "", { role: "status", "aria-live": "polite" });
  const targetNumber = el("span", "target");
  targetLine.append(targetNumber, el("span", "instruction", texts.instruction));
  const hintPanel = el("div", "hint-panel");
  const hintSlots: HTMLElement[] = [];
  hintPanel.append(el("span", "hint-caption", texts.hint));
  const slotBox = el("div", "hint-slots");
  hintPanel.append(slotBox);
  hintPanel.hidden = true;

  // Tiles are buttons named by their numbers; a pressed divisor is a pressed button.
  const board = el("div", "board", "", { role: "group", "aria-label": texts.instruction });
  const tiles: HTMLButtonElement[] = [];
  for (let row = 0; row < 10; ++row) {
    const line = el("div", "board-row");
    for (let column = 1; column <= 10; ++column) {
      const n = row * 10 + column;
      const tile = button("tile", String(n), () => press(n));
      tile.tabIndex = n === 1 ? 0 : -1;
      tiles[n] = tile;
      line.append(tile);
    }
    board.append(line);
  }
  const judge = button("judge", texts.judge, () => press(0));
  const area = el("div", "drill-area");
  area.append(board, judge);
  const cover = el("div", "run-cover", "", { role: "alert" });
  cover.hidden = true;
  root.append(status, targetLine, hintPanel, area, cover);

  // ---- The run ----
  const presses: Press[] = [];
  let problem = 0;
  let correct = 0;
  let wrong = 0;
  let hintPairsShown = 0;
  let pressed = new Set<number>();
  let lastTick = 0;
  let elapsed = 0;
  let ended = false;
  let timedOut = false;
  let cursor = 1;
  const startedAt = performance.now();
  const now = (): number => Math.floor(performance.now() - startedAt);

  function showProblem(): void {
    const p = run.problems[problem];
    targetNumber.textContent = String(p.target);
    pressed = new Set();
    hintPairsShown = 0;
    slotBox.replaceChildren(
      ...p.hints.map(() => {
        const slot = el("span", "hint-slot");
        slot.hidden = true;
        return slot;
      }),
    );
    hintSlots.length = 0;
    slotBox.querySelectorAll<HTMLElement>(".hint-slot").forEach((slot) => hintSlots.push(slot));
    hintPanel.hidden = true;
    openBoard();
    remaining.textContent = String(run.problemsPerRun - correct);
  }

  function openBoard(): void {
    for (let n = 1; n <= 100; ++n) {
      tiles[n].classList.remove("pressed");
      tiles[n].setAttribute("aria-pressed", "false");
    }
  }

  function tick(ms: number): void {
    while (!ended && lastTick + 1000 <= ms) {
      lastTick += 1000;
      elapsed = lastTick / 1000 + wrong * run.penaltySeconds;
      elapsedText.textContent = String(elapsed);
      elapsedBar.style.width = limit > 0 && elapsed < limit ? fraction(elapsed) : "100%";
      for (const s of squareSchedule.get(elapsed) ?? []) {
        squares.get(s)?.classList.add("gone");
      }
      if (limit > 0 && elapsed >= limit) {
        timedOut = true;
        end();
      }
    }
  }

  function press(tile: number): void {
    app.sounds.unlock();
    const ms = now();
    tick(ms);
    if (ended) {
      return;
    }
    const p = run.problems[problem];
    if (tile !== 0) {
      hintPanel.hidden = true;
      if (pressed.has(tile)) {
        return;
      }
      presses.push([ms, tile]);
      if (p.divisors.includes(tile)) {
        pressed.add(tile);
        tiles[tile].classList.add("pressed");
        tiles[tile].setAttribute("aria-pressed", "true");
      } else {
        wrongAnswer();
      }
      return;
    }
    presses.push([ms, 0]);
    if (pressed.size === p.divisors.length) {
      void app.sounds
        .playVariant(run.cues.correct)
        .then(() => app.sounds.playVariant(run.cues.correct));
      ++correct;
      remaining.textContent = String(run.problemsPerRun - correct);
      if (correct >= run.problemsPerRun) {
        end();
        return;
      }
      ++problem;
      showProblem();
    } else {
      wrongAnswer();
    }
  }

  function wrongAnswer(): void {
    const p = run.problems[problem];
    hintPanel.hidden = false;
    ++hintPairsShown;
    const reveal = p.reveals[hintPairsShown - 1];
    if (reveal !== undefined) {
      for (const slot of reveal) {
        const value = p.hints[slot - 1];
        const element = hintSlots[slot - 1];
        if (element !== undefined && value > 0) {
          element.textContent = String(value);
          element.hidden = false;
        }
      }
    }
    ++wrong;
    void app.sounds.playVariant(run.cues.wrong);
    pressed = new Set();
    openBoard();
  }

  function end(): void {
    ended = true;
    window.clearInterval(clock);
    app.keyHandler = null;
    cover.hidden = false;
    cover.textContent = timedOut ? texts.timeOut : texts.recording;
    cover.classList.toggle("time-out", timedOut);
    const pupil = app.pupil;
    const finished: FinishedRun = {
      runId: run.runId,
      pupil: pupil?.number ?? 0,
      level: run.level,
      presses,
      end: timedOut ? "timedOut" : "answered",
      seconds: elapsed,
      timedOut,
      savedAt: Date.now(),
    };
    void app.outbox.add(finished);
    window.setTimeout(() => showEvaluation(app, run, finished), kCoverMs);
  }

  // ---- Keyboard: the cursor on the board, Space and Enter press, J judges ----
  function moveCursor(move: CursorMove): void {
    cursor = app.start.cursor[move][cursor - 1] ?? cursor;
    tiles.forEach((t, n) => {
      t.tabIndex = n === cursor ? 0 : -1;
    });
    tiles[cursor].focus();
  }
  const keyMoves: Record<string, CursorMove> = {
    ArrowRight: "right",
    ArrowLeft: "left",
    ArrowDown: "down",
    ArrowUp: "up",
    Home: "rowStart",
    End: "rowEnd",
  };
  app.keyHandler = (event) => {
    if (ended || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const move = keyMoves[event.key];
    if (move !== undefined) {
      event.preventDefault();
      moveCursor(move);
    } else if ((event.key === "j" || event.key === "J") && !event.repeat) {
      event.preventDefault();
      press(0);
    }
  };
  board.addEventListener("focusin", (event) => {
    const index = tiles.indexOf(event.target as HTMLButtonElement);
    if (index > 0) {
      cursor = index;
    }
  });

  const clock = window.setInterval(() => tick(now()), 200);
  showProblem();
  tiles[1].focus();
}
