// The evaluation after a run: time, points, messages and sounds as the server's core worked them
// out once it stored the run, then "メニューへ" and (unless the pupil should move on) "もう一度".
// Until the server has the run the screen says so honestly: the run is being sent, is stored,
// or could not be stored; the time shown meanwhile is the page's own measure.

import { startRun } from "./api.js";
import type { App } from "./app.js";
import { button, el, liveRegion, screen } from "./dom.js";
import { showDrill } from "./drill.js";
import { showHub } from "./hub.js";
import type { Outcome } from "./outbox.js";
import type { EvaluationData, FinishedRun, RunData } from "./types.js";

// The buttons come this long after the last sound, as on the desktop.
const kButtonsDelayMs = 500;
// Without an answer from the server the pupil may go on after this long.
const kWaitForServerMs = 3000;

export function showEvaluation(app: App, run: RunData, finished: FinishedRun): void {
  const texts = app.start.evaluation;
  const root = screen("evaluation");
  document.title = texts.title;
  const title = el("h1", "title", run.title);
  const totalRuns = el("p", "total-runs");
  const levelLine = el("p", "level-line");
  const levelName = el("span", "level-name", run.levelName);
  const levelRuns = el("span", "level-runs");
  levelLine.append(levelName, levelRuns);
  const pupilName = el("p", "pupil-name", run.pupilName);
  const timeLine = liveRegion("time-line");
  timeLine.textContent = finished.timedOut
    ? texts.noRecord
    : `${texts.timePrefix}${finished.seconds}${texts.timeUnit}`;
  const pointsLine = el("p", "points-line");
  const message = el("p", "message");
  message.hidden = true;
  const clearLine = el("p", "clear-line", texts.cleared);
  clearLine.hidden = true;
  const goal = el("div", "goal-panel", texts.goal);
  goal.hidden = true;
  const storing = liveRegion("storing");
  storing.textContent = texts.sending;
  const buttons = el("div", "buttons");
  let leaving = false;
  const menu = button("menu", texts.menu, () => {
    if (leaving) {
      return;
    }
    leaving = true;
    void showHub(app);
  });
  const again = button("again", texts.again, () => void runAgain());
  menu.hidden = true;
  again.hidden = true;
  buttons.append(menu, again);
  root.append(title, totalRuns, levelLine, pupilName, timeLine, pointsLine, message, clearLine,
    goal, storing, buttons);

  let evaluated = false;
  let offered = false;

  async function runAgain(): Promise<void> {
    const pupil = app.pupil;
    if (leaving || pupil === null) {
      return;
    }
    leaving = true;
    menu.disabled = true;
    again.disabled = true;
    const answer = await startRun(pupil.number, run.level, app.secondsSinceChosen());
    if (answer.kind !== "ok") {
      leaving = false;
      menu.disabled = false;
      again.disabled = false;
      app.showNotice(answer.kind === "refused" ? answer.error : app.start.connection.offline);
      return;
    }
    showDrill(app, answer.value.run);
  }

  function offerButtons(retry: boolean, data?: EvaluationData): void {
    offered = true;
    goal.hidden = true;
    menu.hidden = false;
    again.hidden = !retry;
    if (data !== undefined) {
      if (data.hideClearLine) {
        clearLine.textContent = "";
        clearLine.hidden = true;
      }
      if (data.clearLineText !== "") {
        clearLine.textContent = data.clearLineText;
      }
    }
    menu.focus();
  }

  async function evaluate(data: EvaluationData): Promise<void> {
    evaluated = true;
    totalRuns.textContent = data.totalRunsLine;
    levelRuns.textContent = data.levelRunsLine;
    pupilName.textContent = data.pupilName;
    timeLine.textContent = data.timeLine;
    pointsLine.textContent = data.pointsLine;
    message.textContent = data.message;
    message.hidden = data.message === "";
    clearLine.hidden = !data.cleared;
    goal.hidden = !data.goalPanel;
    storing.textContent = texts.stored;
    if (offered) {
      // The pupil already has the buttons: only what they offer may change.
      offerButtons(data.retry, data);
      return;
    }
    for (const sound of data.sounds) {
      await app.sounds.play(sound);
    }
    window.setTimeout(() => offerButtons(data.retry, data), kButtonsDelayMs);
  }

  function take(outcome: Outcome): void {
    if (evaluated) {
      return;
    }
    if (outcome.kind === "stored") {
      void evaluate(outcome.answer.evaluation);
    } else if (outcome.kind === "refused") {
      evaluated = true;
      storing.textContent = `${texts.notStored} ${outcome.error}`;
      offerButtons(true);
    } else {
      storing.textContent = texts.sending;
    }
  }

  const stop = app.outbox.listen((runId, outcome) => {
    if (!root.isConnected || !root.classList.contains("evaluation")) {
      stop();
      return;
    }
    if (runId === run.runId) {
      take(outcome);
    }
  });
  const known = app.outcomes.get(run.runId);
  if (known !== undefined) {
    take(known);
  }
  window.setTimeout(() => {
    if (!offered && !evaluated) {
      offerButtons(true);
    }
  }, kWaitForServerMs);
  app.keyHandler = null;
}
