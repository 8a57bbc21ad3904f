// The server's addresses. Every request has a time limit, so that a cut network is told to the
// pupil instead of leaving a screen waiting.

import type { EvaluationData, FinishedRun, HubData, NamesData, RunData, StartData } from "./types.js";

const kTimeoutMs = 15000;

// What a request came back with: the answer, a refusal by the server (a status and its text),
// or no answer at all (the network or the server is away).
export type Answer<T> =
  | { kind: "ok"; value: T }
  | { kind: "refused"; status: number; error: string }
  | { kind: "unreachable" };

async function request<T>(path: string, init?: RequestInit): Promise<Answer<T>> {
  const controller = new AbortController();
  const timer = window.setTimeout(() => controller.abort(), kTimeoutMs);
  try {
    const response = await fetch(path, {
      ...init,
      signal: controller.signal,
      cache: "no-store",
      credentials: "same-origin",
    });
    const body: unknown = await response.json().catch(() => null);
    if (response.ok) {
      return { kind: "ok", value: body as T };
    }
    if (response.status >= 500 || response.status === 429 || response.status === 408) {
      return { kind: "unreachable" };
    }
    const error =
      body !== null && typeof body === "object" && "error" in body
        ? String((body as { error: unknown }).error)
        : "";
    return { kind: "refused", status: response.status, error };
  } catch {
    return { kind: "unreachable" };
  } finally {
    window.clearTimeout(timer);
  }
}

function postJson<T>(path: string, body: unknown): Promise<Answer<T>> {
  return request<T>(path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
}

export function getStart(): Promise<Answer<StartData>> {
  return request<StartData>("/api/start");
}

export function getNames(view: number, filter: string): Promise<Answer<NamesData>> {
  const query = new URLSearchParams({ view: String(view), filter });
  return request<NamesData>(`/api/names?${query.toString()}`);
}

export function getHub(
  pupil: number,
  actions: string[],
  filter: string,
  sinceSeconds: number,
): Promise<Answer<HubData>> {
  const query = new URLSearchParams({
    pupil: String(pupil),
    actions: actions.join(","),
    filter,
    since: String(sinceSeconds),
  });
  return request<HubData>(`/api/hub?${query.toString()}`);
}

export function startRun(
  pupil: number,
  level: number,
  sinceSeconds: number,
): Promise<Answer<{ run: RunData }>> {
  return postJson<{ run: RunData }>("/api/runs", { pupil, level, since: sinceSeconds });
}

export interface StoredAnswer {
  stored: boolean;
  again: boolean;
  evaluation: EvaluationData;
}

export function sendRun(run: FinishedRun): Promise<Answer<StoredAnswer>> {
  return postJson<StoredAnswer>(`/api/runs/${encodeURIComponent(run.runId)}`, {
    presses: run.presses,
    end: run.end,
  });
}
