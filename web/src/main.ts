// The pupil's page of the school server: name selection, hub, drill and evaluation, in the
// browser of the pupil's own device.

import { getStart } from "./api.js";
import { App } from "./app.js";
import { preventLongPressMenus } from "./dom.js";
import { showNames } from "./names.js";

async function main(): Promise<void> {
  preventLongPressMenus();
  const status = document.getElementById("status");
  const answer = await getStart();
  if (answer.kind !== "ok") {
    if (status !== null) {
      status.hidden = false;
    }
    return;
  }
  status?.remove();
  const app = new App(answer.value);
  document.title = app.start.title;
  document.documentElement.style.setProperty("--season", app.start.seasonColour);
  document.addEventListener("pointerdown", () => app.sounds.unlock(), { passive: true });
  document.addEventListener("keydown", (event) => {
    app.sounds.unlock();
    app.hideNotice();
    app.keyHandler?.(event);
  });
  document.addEventListener("pointerdown", () => app.hideNotice());
  void app.outbox.sendAll();
  await showNames(app);
}

void main();
