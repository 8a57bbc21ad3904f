// The JSON the server sends. Every text in it is made by the server, as the desktop program's
// screens show it; the page only places it.

export interface LevelInfo {
  number: number;
  name: string;
  start: string;
}

export interface StartData {
  title: string;
  levels: LevelInfo[];
  gradeFilters: string[];
  allGrades: string;
  periods: string[];
  defaultPeriod: number;
  listTemplateColour: string;
  seasonColour: string;
  shortcuts: Record<string, number>;
  // The name list in the first view with every grade, for the first screen.
  firstNames: NamesData;
  // The wrong answer's cue, also heard when "O.K." finds no name chosen.
  wrongCue: string[];
  cursor: Record<CursorMove, number[]>;
  names: {
    dashLine: string;
    chooseName: string;
    views: string[];
    defaultView: number;
    gradeTip: string;
    ok: string;
  };
  hub: {
    views: string[];
    back: string;
    gradeTip: string;
    startTip: string;
    overPractice: string;
    heads: string[];
  };
  drill: {
    instruction: string;
    hint: string;
    judge: string;
    remaining: string;
    problems: string;
    elapsed: string;
    status: string[];
    squares: string[];
    recording: string;
    timeOut: string;
  };
  evaluation: {
    title: string;
    menu: string;
    again: string;
    timePrefix: string;
    timeUnit: string;
    noRecord: string;
    stored: string;
    sending: string;
    notStored: string;
    cleared: string;
    goal: string;
  };
  connection: {
    waitingRuns: string;
    offline: string;
    retry: string;
    soundLocked: string;
  };
}

export type CursorMove = "right" | "left" | "down" | "up" | "rowStart" | "rowEnd";

export interface NameRow {
  pupil: number;
  text: string;
  name: string;
}

export interface NamesData {
  rows: NameRow[];
}

export interface HubLevel {
  number: number;
  name: string;
  start: string;
  enabled: boolean;
  overPractised: boolean;
  today: string;
  allTime: string;
  recent: string;
  target: string;
  // The list's lines, the positions of the pupil's own lines, the line to bring into view and
  // the list's colour (none: it keeps the one it has).
  list: { rows: string[]; own: number[]; scrollTo: number; colour: string | null } | null;
}

export interface HubData {
  pupil: number;
  title: string;
  titleFontSize: number;
  pupilLine: string;
  schoolLine: string;
  minutesLine: string;
  todayRunsLine: string;
  view: number;
  listButton: number;
  listCaptions: string[];
  listTitle: string;
  periodShown: boolean;
  period: number;
  filter: string;
  levels: HubLevel[];
}

export interface Problem {
  target: number;
  divisors: number[];
  hints: number[];
  reveals: [number, number][];
}

export interface RunData {
  runId: string;
  level: number;
  levelName: string;
  title: string;
  pupilName: string;
  schoolName: string;
  minutes: number;
  runToday: string;
  runTodayOnLevel: string;
  problemsPerRun: number;
  penaltySeconds: number;
  timeLimit: number;
  targetTime: number;
  minimumTime: number;
  squares: [number, number[]][];
  problems: Problem[];
  cues: { correct: string[]; wrong: string[] };
}

export interface EvaluationData {
  runId: string;
  seconds: number;
  title: string;
  totalRunsLine: string;
  levelName: string;
  levelRunsLine: string;
  pupilName: string;
  timeLine: string;
  pointsLine: string;
  message: string;
  cleared: boolean;
  goalPanel: boolean;
  sounds: string[];
  retry: boolean;
  hideClearLine: boolean;
  clearLineText: string;
}

// A press of the run: milliseconds since its clock started, and the tile (1 to 100) or 0 for
// "判定".
export type Press = [number, number];

export interface FinishedRun {
  runId: string;
  pupil: number;
  level: number;
  presses: Press[];
  end: "answered" | "timedOut";
  // The time the page measured, shown until the server's evaluation arrives.
  seconds: number;
  timedOut: boolean;
  savedAt: number;
}
