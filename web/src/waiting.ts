// The line that tells the pupil that finished runs are still waiting to be sent.

import type { App } from "./app.js";
import { el } from "./dom.js";

export function waitingRunsLine(app: App): HTMLElement {
  const line = el("p", "waiting-runs", "", { role: "status" });
  const update = (): void => {
    void app.outbox.waiting().then((runs) => {
      line.textContent = runs.length > 0 ? app.start.connection.waitingRuns : "";
    });
  };
  const stop = app.outbox.listen(() => {
    if (!line.isConnected) {
      stop();
      return;
    }
    update();
  });
  update();
  return line;
}
