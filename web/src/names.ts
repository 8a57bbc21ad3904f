// The name selection: the pupils of the roster with two figures each (the view chosen), a grade
// filter, and "O.K." to go to the hub. A double tap on a name confirms it at once; "1", Enter and
// Space confirm from the keyboard.

import { getNames } from "./api.js";
import type { App } from "./app.js";
import { button, el, liveRegion, screen } from "./dom.js";
import { showHub } from "./hub.js";
import { waitingRunsLine } from "./waiting.js";
import type { NameRow, NamesData } from "./types.js";

export async function showNames(app: App, filter?: string, view?: number): Promise<void> {
  const texts = app.start.names;
  let chosenView = view ?? texts.defaultView;
  let chosenFilter = filter ?? app.start.allGrades;
  let rows: NameRow[] = [];
  let chosen = 0;

  const root = screen("names");
  const title = el("h1", "title", app.start.title);
  const list = el("ul", "name-list", "", {
    role: "listbox",
    tabindex: "0",
    "aria-label": texts.chooseName,
  });
  const label = liveRegion("chosen-name");
  label.textContent = texts.chooseName;
  const filterBox = el("select", "grade-filter", "", {
    title: texts.gradeTip,
    "aria-label": texts.gradeTip,
  });
  for (const f of app.start.gradeFilters) {
    filterBox.append(el("option", "", f, { value: f }));
  }
  filterBox.value = chosenFilter;
  const views = el("fieldset", "views");
  texts.views.forEach((caption, index) => {
    const input = el("input", "", "", { type: "radio", name: "view", value: String(index) });
    input.checked = index === chosenView;
    input.addEventListener("change", () => {
      chosenView = index;
      void load();
    });
    const item = el("label", "view-option");
    item.append(input, document.createTextNode(caption));
    views.append(item);
  });
  const ok = button("ok", texts.ok, () => confirm());
  const panel = el("div", "names-panel");
  panel.append(label, filterBox, views, ok, waitingRunsLine(app));
  const body = el("div", "names-body");
  body.append(list, panel);
  root.append(title, body);

  filterBox.addEventListener("change", () => {
    chosenFilter = filterBox.value;
    void load().then(() => list.focus());
  });

  function choose(index: number): void {
    chosen = Math.max(0, Math.min(index, rows.length - 1));
    list.querySelectorAll("li").forEach((item, i) => {
      item.setAttribute("aria-selected", i === chosen ? "true" : "false");
    });
    const item = list.children[chosen] as HTMLElement | undefined;
    if (item !== undefined) {
      list.setAttribute("aria-activedescendant", item.id);
      item.scrollIntoView({ block: "nearest" });
    }
    label.textContent = rows[chosen]?.name ?? texts.chooseName;
  }

  function confirm(): void {
    app.sounds.unlock();
    const row = rows[chosen];
    if (row === undefined || row.pupil === 0) {
      void app.sounds.playVariant(app.start.wrongCue);
      return;
    }
    app.pupil = { number: row.pupil, filter: chosenFilter, chosenAt: performance.now() };
    void showHub(app);
  }

  // The list the server sent with its captions serves the first screen.
  let firstList: NamesData | null =
    view === undefined && filter === undefined ? app.takeFirstNames() : null;

  async function load(): Promise<void> {
    let data = firstList;
    firstList = null;
    if (data === null) {
      const answer = await getNames(chosenView, chosenFilter);
      if (answer.kind !== "ok") {
        app.showNotice(app.start.connection.offline);
        return;
      }
      data = answer.value;
    }
    rows = data.rows;
    list.replaceChildren(
      ...rows.map((row, index) => {
        const item = el("li", row.pupil === 0 ? "dash" : "", row.text, {
          role: "option",
          id: `name-${index}`,
          "aria-selected": "false",
        });
        item.addEventListener("click", () => choose(index));
        item.addEventListener("dblclick", () => {
          choose(index);
          confirm();
        });
        return item;
      }),
    );
    choose(0);
  }

  list.addEventListener("keydown", (event) => {
    if (event.key === "ArrowDown") {
      choose(chosen + 1);
    } else if (event.key === "ArrowUp") {
      choose(chosen - 1);
    } else if (event.key === "Enter" || event.key === " ") {
      confirm();
    } else {
      return;
    }
    event.preventDefault();
  });
  app.keyHandler = (event) => {
    if (event.key === "1" && !event.repeat && !(event.target instanceof HTMLSelectElement)) {
      event.preventDefault();
      confirm();
    }
  };
  await load();
  list.focus();
  // The first screen is there: the benchmark of the page's start reads this mark.
  if (performance.getEntriesByName("numora-names-shown").length === 0) {
    performance.mark("numora-names-shown");
  }
}
