// Finished runs wait in the browser (IndexedDB) until the server says it has stored them, and are
// sent again under the same run id when the network or the server comes back: the server stores
// each id once. A run the server refuses is dropped, and the screen that waits for it is told.

import { sendRun, type StoredAnswer } from "./api.js";
import type { FinishedRun } from "./types.js";

export type Outcome =
  | { kind: "stored"; answer: StoredAnswer }
  | { kind: "refused"; error: string }
  | { kind: "waiting" };

type Listener = (runId: string, outcome: Outcome) => void;

const kDatabase = "numora";
const kStore = "outbox";
const kFirstRetryMs = 2000;
const kLongestRetryMs = 30000;

function open(): Promise<IDBDatabase | null> {
  return new Promise((resolve) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(kDatabase, 1);
    } catch {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => {
      request.result.createObjectStore(kStore, { keyPath: "runId" });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
    request.onblocked = () => resolve(null);
  });
}

function done(transaction: IDBTransaction): Promise<boolean> {
  return new Promise((resolve) => {
    transaction.oncomplete = () => resolve(true);
    transaction.onerror = () => resolve(false);
    transaction.onabort = () => resolve(false);
  });
}

export class Outbox {
  private database: Promise<IDBDatabase | null> = open();
  // Runs kept in memory where the browser offers no database (or it failed).
  private readonly memory = new Map<string, FinishedRun>();
  private readonly listeners = new Set<Listener>();
  private sending = false;
  private retryMs = kFirstRetryMs;
  private retryTimer = 0;

  constructor() {
    window.addEventListener("online", () => this.sendAll());
  }

  listen(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // Keeps the run until the server has it, and sends it.
  async add(run: FinishedRun): Promise<void> {
    this.memory.set(run.runId, run);
    const db = await this.database;
    if (db !== null) {
      const transaction = db.transaction(kStore, "readwrite");
      transaction.objectStore(kStore).put(run);
      if (await done(transaction)) {
        this.memory.delete(run.runId);
      }
    }
    await this.sendAll();
  }

  async waiting(): Promise<FinishedRun[]> {
    const runs = new Map(this.memory);
    const db = await this.database;
    if (db !== null) {
      const transaction = db.transaction(kStore, "readonly");
      const request = transaction.objectStore(kStore).getAll();
      if (await done(transaction)) {
        for (const run of request.result as FinishedRun[]) {
          runs.set(run.runId, run);
        }
      }
    }
    return [...runs.values()].sort((a, b) => a.savedAt - b.savedAt);
  }

  // Sends every waiting run, oldest first; tries again later while the server cannot be reached.
  async sendAll(): Promise<void> {
    if (this.sending) {
      return;
    }
    this.sending = true;
    window.clearTimeout(this.retryTimer);
    let unreachable = false;
    try {
      for (const run of await this.waiting()) {
        const answer = await sendRun(run);
        if (answer.kind === "ok") {
          await this.remove(run.runId);
          this.tell(run.runId, { kind: "stored", answer: answer.value });
        } else if (answer.kind === "refused") {
          await this.remove(run.runId);
          this.tell(run.runId, { kind: "refused", error: answer.error });
        } else {
          unreachable = true;
          this.tell(run.runId, { kind: "waiting" });
          break;
        }
      }
    } finally {
      this.sending = false;
    }
    if (unreachable) {
      this.retryTimer = window.setTimeout(() => void this.sendAll(), this.retryMs);
      this.retryMs = Math.min(kLongestRetryMs, this.retryMs * 2);
    } else {
      this.retryMs = kFirstRetryMs;
    }
  }

  private async remove(runId: string): Promise<void> {
    this.memory.delete(runId);
    const db = await this.database;
    if (db !== null) {
      const transaction = db.transaction(kStore, "readwrite");
      transaction.objectStore(kStore).delete(runId);
      await done(transaction);
    }
  }

  private tell(runId: string, outcome: Outcome): void {
    for (const listener of this.listeners) {
      listener(runId, outcome);
    }
  }
}
