// The pupil's hub: the levels side by side with their figures, start buttons and score lists,
// the view and list buttons, the grade filter and the period of the all-runs lists. What the
// pupil does on the hub is kept as a list of actions that the server replays, so that the
// captions and lists are exactly the desktop hub's.

import { getHub, startRun } from "./api.js";
import type { App } from "./app.js";
import { button, el, screen } from "./dom.js";
import { showDrill } from "./drill.js";
import { showNames } from "./names.js";
import type { HubData, HubLevel } from "./types.js";
import { waitingRunsLine } from "./waiting.js";

export async function showHub(app: App): Promise<void> {
  const pupil = app.pupil;
  if (pupil === null) {
    return;
  }
  const texts = app.start.hub;
  const actions: string[] = [];
  let filter = pupil.filter;
  let hub: HubData | null = null;
  let starting = false;
  // Each list keeps its colour until the colour rule gives it another.
  const colours = new Map<number, string>();

  const root = screen("hub");
  const header = el("header", "hub-header");
  const title = el("h1", "title", app.start.title);
  const pupilLine = el("p", "pupil-line");
  const schoolLine = el("p", "school-line");
  const minutesLine = el("p", "minutes-line");
  const todayRunsLine = el("p", "today-runs-line");
  header.append(title, pupilLine, schoolLine, minutesLine, todayRunsLine);

  const selectors = el("div", "hub-selectors");
  const viewButtons = texts.views.map((caption, index) =>
    button("view-button", caption, () => act(`v${index}`)),
  );
  const listButtons = [1, 2, 3].map((n) => button("list-button", "", () => act(`l${n}`)));
  const filterBox = el("select", "grade-filter", "", {
    title: texts.gradeTip,
    "aria-label": texts.gradeTip,
  });
  for (const f of app.start.gradeFilters) {
    filterBox.append(el("option", "", f, { value: f }));
  }
  filterBox.value = filter;
  filterBox.addEventListener("change", () => {
    filter = filterBox.value;
    act("f");
  });
  const periodBox = el("select", "period", "", { "aria-label": app.start.periods[2] ?? "" });
  app.start.periods.forEach((text, index) => {
    periodBox.append(el("option", "", text, { value: String(index + 1) }));
  });
  periodBox.addEventListener("change", () => act(`p${periodBox.value}`));
  const back = button("back", texts.back, () => leave());
  const viewGroup = el("div", "view-buttons", "", { role: "group" });
  viewGroup.append(...viewButtons);
  const listGroup = el("div", "list-buttons", "", { role: "group" });
  listGroup.append(...listButtons);
  const listTitle = el("p", "list-title");
  selectors.append(viewGroup, listGroup, filterBox, periodBox, listTitle, back);

  const columns = el("div", "hub-columns");
  root.append(header, selectors, columns, waitingRunsLine(app));

  function act(action: string): void {
    if (hub === null) {
      return;
    }
    actions.push(action);
    void load();
  }

  function leave(): void {
    if (starting) {
      return;
    }
    starting = true;
    void showNames(app);
  }

  async function start(level: HubLevel): Promise<void> {
    if (starting || !level.enabled || pupil === null) {
      return;
    }
    starting = true;
    app.sounds.unlock();
    const answer = await startRun(pupil.number, level.number, app.secondsSinceChosen());
    if (answer.kind !== "ok") {
      starting = false;
      app.showNotice(answer.kind === "refused" ? answer.error : app.start.connection.offline);
      return;
    }
    showDrill(app, answer.value.run);
  }

  function column(level: HubLevel): HTMLElement {
    const c = el("section", "level-column", "", { "aria-label": level.name });
    const head = el("h2", "level-head");
    head.append(el("span", "level-number", String(level.number)), el("span", "level-name", level.name));
    const startButton = button("start", level.start, () => void start(level));
    startButton.title = texts.startTip;
    startButton.disabled = !level.enabled;
    const startBox = el("div", "start-box");
    startBox.append(startButton);
    if (level.overPractised) {
      startBox.append(el("span", "over-practice", texts.overPractice));
      startButton.setAttribute("aria-description", texts.overPractice);
    }
    const heads = el("div", "figure-heads");
    heads.append(el("span", "", texts.heads[0]), el("span", "", texts.heads[1]));
    const figures = el("div", "figures");
    figures.append(el("span", "today", level.today), el("span", "all-time", level.allTime));
    const list = el("ul", "score-list", "", { "aria-label": `${level.name} ${hub?.listTitle ?? ""}` });
    const rows = level.list?.rows ?? [];
    const own = new Set(level.list?.own ?? []);
    rows.forEach((text, index) => {
      list.append(el("li", own.has(index) ? "own" : "", text));
    });
    const colour = level.list?.colour ?? null;
    if (colour !== null) {
      colours.set(level.number, colour);
    }
    list.style.backgroundColor = colours.get(level.number) ?? app.start.listTemplateColour;
    c.append(
      head,
      startBox,
      heads,
      figures,
      el("p", "recent-line", level.recent),
      list,
      el("p", "target-line", level.target),
    );
    const scrollTo = level.list?.scrollTo ?? -1;
    if (scrollTo >= 0) {
      window.requestAnimationFrame(() => {
        const item = list.children[scrollTo] as HTMLElement | undefined;
        if (item !== undefined) {
          list.scrollTop = item.offsetTop - list.offsetTop;
        }
      });
    }
    return c;
  }

  function render(data: HubData): void {
    hub = data;
    pupilLine.textContent = data.pupilLine;
    schoolLine.textContent = data.schoolLine;
    minutesLine.textContent = data.minutesLine;
    todayRunsLine.textContent = data.todayRunsLine;
    viewButtons.forEach((b, index) => b.setAttribute("aria-pressed", String(index === data.view)));
    listButtons.forEach((b, index) => {
      b.textContent = data.listCaptions[index] ?? "";
      b.setAttribute("aria-pressed", String(index + 1 === data.listButton));
    });
    periodBox.hidden = !data.periodShown;
    periodBox.value = String(data.period);
    listTitle.textContent = data.listTitle;
    columns.replaceChildren(...data.levels.map(column));
  }

  async function load(): Promise<void> {
    if (pupil === null) {
      return;
    }
    root.classList.add("loading");
    const answer = await getHub(pupil.number, actions, filter, app.secondsSinceChosen());
    root.classList.remove("loading");
    if (answer.kind === "ok") {
      render(answer.value);
    } else if (answer.kind === "refused" && answer.status === 404) {
      app.showNotice(answer.error);
      void showNames(app);
    } else {
      app.showNotice(app.start.connection.offline);
    }
  }

  app.keyHandler = (event) => {
    if (event.repeat || event.altKey || event.ctrlKey || event.metaKey || hub === null) {
      return;
    }
    if (event.target instanceof HTMLSelectElement) {
      return;
    }
    const level = app.start.shortcuts[event.key];
    if (level === undefined) {
      return;
    }
    event.preventDefault();
    if (level === -1) {
      leave();
      return;
    }
    const target = hub.levels.find((l) => l.number === level);
    if (target !== undefined) {
      void start(target);
    }
  };

  await load();
  const firstStart = columns.querySelector<HTMLButtonElement>("button.start:not(:disabled)");
  (firstStart ?? back).focus();
}
