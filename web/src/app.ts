// What the screens share: the server's captions, the sounds, the outbox of finished runs, and the
// pupil who chose a name.

import { Outbox, type Outcome } from "./outbox.js";
import { Sounds } from "./sound.js";
import type { NamesData, StartData } from "./types.js";

export interface Pupil {
  number: number;
  // The grade filter chosen on the name selection; the hub starts with it.
  filter: string;
  // When the name was chosen (performance.now()), for the minutes since.
  chosenAt: number;
}

export class App {
  readonly sounds: Sounds;
  readonly outbox = new Outbox();
  // The outcome of each run sent, for the evaluation that shows it (it may come before).
  readonly outcomes = new Map<string, Outcome>();
  pupil: Pupil | null = null;
  // The keys of the screen shown: each screen sets its own.
  keyHandler: ((event: KeyboardEvent) => void) | null = null;
  private notice: HTMLElement | null = null;
  private firstNames: NamesData | null;

  constructor(readonly start: StartData) {
    this.firstNames = start.firstNames;
    this.sounds = new Sounds(() => this.showNotice(start.connection.soundLocked));
    this.outbox.listen((runId, outcome) => this.outcomes.set(runId, outcome));
  }

  // The name list that came with the captions, once: later showings ask for a fresh one.
  takeFirstNames(): NamesData | null {
    const names = this.firstNames;
    this.firstNames = null;
    return names;
  }

  secondsSinceChosen(): number {
    return this.pupil === null
      ? 0
      : Math.max(0, Math.floor((performance.now() - this.pupil.chosenAt) / 1000));
  }

  // A line over the screen that goes on the next tap.
  showNotice(text: string): void {
    this.hideNotice();
    const notice = document.createElement("div");
    notice.className = "notice";
    notice.setAttribute("role", "alert");
    notice.textContent = text;
    document.body.append(notice);
    this.notice = notice;
    window.setTimeout(() => this.hideNotice(), 6000);
  }

  hideNotice(): void {
    this.notice?.remove();
    this.notice = null;
  }
}
