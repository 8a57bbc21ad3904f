"""The pupil's way and the teacher's way through the program, described once for every driver.

A way is a tuple of steps: the screen the step starts on, what the user does there, and, where a
driver cannot do it, why (said once here, not by a copy of the flow). The Way class below plays
the steps with the few primitives a driver gives:

  expect(screen)       wait until the screen is shown (a window, a control, a panel's colour)
  press(control)       press a control named by its caption
  press_key(key)       one key, as the keyboard sends it
  choose_line(who)     choose a pupil's or a teacher's line of the name list
  read_target(previous) the drill's target number, once it differs from the previous problem's
  press_tile(n)        press tile n; true once it shows as pressed, false if the press was lost
  type_password(text)  type into the gate's password entry
  lists_run(record)    whether the results browser lists the run just played
  screenshot(label)    a picture of the screen

The drivers:
  atspi    the Qt program on Linux through the accessibility bus (AT-SPI): controls by their
           accessible roles and names, presses through their actions or the keyboard; its
           sessions (pupil_session.py, teacher_session.py) also prove the keyboard and the
           accessibility interface at every screen.
  wine     the Windows program under wine, which has no accessibility bus: windows by title
           (xdotool), screens by the colours of their panels, the target and the results
           browser's lines read with Tesseract (windows_session.py).
  browser  the school server's page in chromium through selenium (pupil_page.py); the page has
           the pupil's way only.

A driver that proves more at a step than the way asks (a wrong password first, a value typed into
the standards editor) overrides that step's method and calls the primitives itself.
"""

import re
from typing import NamedTuple

from session_log import SessionError, log, ok, step

# ---- Screens ----

NAME_SELECTION = "name selection"
HUB = "hub"
DRILL = "drill"
EVALUATION = "evaluation"
GATE = "data-change gate"
EDITOR = "standards editor"
RESULTS = "results browser"
OVERVIEW = "class overview"
CHART = "chart panel"

# ---- Controls, by their captions ----

OK_CAPTION = "O.K."
JUDGE_CAPTION = "判定"
MENU_CAPTION = "メニューへ"
BACK_CAPTION = "戻る"
DATA_CAPTION = "データ処理"
EDITOR_CAPTION = "合格タイムデータ変更"
RESULTS_CAPTION = "データ変更"
OVERVIEW_CAPTION = "学級の様子"
PERSONAL_VIEW = "個人ﾀｲﾑ"
CHART_CAPTION = "グラフ"

PROBLEMS = 10


class Step(NamedTuple):
    screen: str  # the screen the step starts on
    action: str  # the Way method that plays it
    arg: object  # what the method is given (None: nothing)
    what: str  # what the user does, for the log
    not_by: dict = {}  # driver name → why that driver does not play the step


PUPIL_WAY = (
    Step(NAME_SELECTION, "choose_name", "pupil", "choose a pupil's name and confirm with O.K."),
    Step(HUB, "start_level", 1, "start level 1"),
    Step(DRILL, "answer_problems", PROBLEMS,
         f"{PROBLEMS} problems: every divisor of the target pressed, then {JUDGE_CAPTION}"),
    Step(EVALUATION, "leave_evaluation", MENU_CAPTION, f"{MENU_CAPTION}: back to the hub"),
    Step(HUB, "check_run_counted", None, "the run just played is counted"),
)

TEACHER_WAY = (
    Step(NAME_SELECTION, "choose_name", "teacher", "choose a teacher's name and confirm"),
    Step(HUB, "pass_gate", EDITOR_CAPTION,
         f"{DATA_CAPTION}, the data-change password, {EDITOR_CAPTION}"),
    Step(EDITOR, "use_editor", None, f"the level standards editor, then {BACK_CAPTION}"),
    Step(HUB, "pass_gate", RESULTS_CAPTION,
         f"{DATA_CAPTION}, the data-change password, {RESULTS_CAPTION}"),
    Step(RESULTS, "use_results", None,
         f"the results browser lists the runs, the one just played among them; then "
         f"{BACK_CAPTION}"),
    Step(HUB, "pass_gate", OVERVIEW_CAPTION,
         f"{DATA_CAPTION}, the data-change password, {OVERVIEW_CAPTION}",
         not_by={"wine": "its table's rows could be read by OCR only; the accessibility "
                         "session checks them against numora-data report"}),
    Step(OVERVIEW, "use_overview", None, f"the class overview and a pupil's chart, then "
         f"{BACK_CAPTION}", not_by={"wine": "see the step before"}),
    Step(HUB, "open_chart", None,
         f"{PERSONAL_VIEW}, {CHART_CAPTION}: the chart panel, then {BACK_CAPTION}"),
)

# Ways a driver cannot play at all.
WAYS_NOT_BY = {("browser", "teacher"): "the school server's page has the pupil's way only"}


# ---- The name list's lines, as every front end shows them ----


def is_pupil_line(line):
    # Teachers are listed with the grade "大+"; the first line is the separator.
    if not line.strip() or line.startswith("－") or line.startswith("大"):
        return False
    return re.match(r"^\S+\s+\S", line) is not None


def family_name(line):
    # The name is the line's second field: family and given name joined by a full-width blank.
    m = re.match(r"^\S+\s+(\S+　?\S*)", line)
    return re.split("[　 ]", m.group(1))[0] if m else ""


def divisors_of(target):
    return [n for n in range(1, target + 1) if target % n == 0]


def play(way, driver):
    """Plays the steps of way with driver: each step a numbered, timed step of the log."""
    who = "pupil" if way is PUPIL_WAY else "teacher"
    if (driver.name, who) in WAYS_NOT_BY:
        raise SessionError(f"the {driver.name} driver has no {who}'s way: "
                           f"{WAYS_NOT_BY[(driver.name, who)]}")
    for s in way:
        reason = s.not_by.get(driver.name)
        if reason:
            log(f"  not played by the {driver.name} driver: {s.what} ({reason})")
            continue
        step(f"{s.screen}: {s.what}")
        driver.expect(s.screen)
        method = getattr(driver, s.action)
        if s.arg is None:
            method()
        else:
            method(s.arg)


class Way:
    """The steps of both ways on a driver's primitives. A driver subclasses it, gives the
    primitives and overrides a step only to prove more there."""

    name = ""
    password = ""
    record = None  # the run just played, as the results browser shows it

    # ---- The pupil's way ----

    def choose_name(self, who):
        self.choose_line(who)
        self.screenshot(f"name-selection-{who}")
        self.press(OK_CAPTION)
        self.expect(HUB)
        ok(f"{OK_CAPTION} led to the {who}'s hub")

    def start_level(self, level):
        self.screenshot("hub")
        self.press_key(str(level))
        self.expect(DRILL)
        ok(f"the key {level} started the drill")

    def answer_problems(self, problems):
        """Each problem: the target read, every divisor pressed and seen pressed, then 判定. A
        press that did not take (a misread target on a driver that reads the screen) only costs
        a penalty: the problem is read and answered again."""
        previous, solved, lost = None, 0, 0
        while solved < problems:
            target = self.read_target(previous)
            divisors = divisors_of(target)
            self.before_problem(solved + 1, target)
            step(f"problem {solved + 1}/{problems}: {target} → tiles {divisors}")
            missed = next((n for n in divisors if not self.press_tile(n)), None)
            if missed is not None:
                lost += 1
                log(f"  tile {missed} did not show as pressed: the target is read again")
                if lost > problems:
                    raise SessionError("too many presses that did not count")
                self.after_lost_press()
                continue
            ok(f"tiles {divisors} shown as pressed")
            if solved == 0:
                self.screenshot("drill-pressed")
            self.judge(solved + 1, last=solved + 1 == problems)
            solved += 1
            previous = target
        self.after_problems(lost)

    def before_problem(self, k, target):
        pass

    def after_lost_press(self):
        pass

    def judge(self, k, last):
        self.press(JUDGE_CAPTION)

    def after_problems(self, lost):
        ok(f"{PROBLEMS} problems answered ({lost} read again)")

    def leave_evaluation(self, control):
        self.screenshot("evaluation")
        self.press(control)
        self.expect(HUB)
        self.screenshot("hub-after")

    def check_run_counted(self):
        pass

    # ---- The teacher's way ----

    def pass_gate(self, window_caption):
        self.press(DATA_CAPTION)
        self.expect(GATE)
        self.type_password(self.password)
        self.screenshot("gate")
        ok(f"gate open, the password typed ({len(self.password)} characters)")
        self.press(window_caption)

    def use_editor(self):
        self.screenshot("editor")
        self.press(BACK_CAPTION)
        self.expect(HUB)
        ok("the standards editor left unchanged with 戻る; a hub again")
        self.screenshot("hub-after-editor")

    def use_results(self):
        self.lists_run(self.record)
        self.screenshot("results")
        self.press(BACK_CAPTION)
        self.expect(HUB)
        self.screenshot("hub-after-results")

    def use_overview(self):
        self.screenshot("overview")
        self.press(BACK_CAPTION)
        self.expect(HUB)

    def open_chart(self):
        self.press(PERSONAL_VIEW)
        self.press(CHART_CAPTION)
        self.expect(CHART)
        self.screenshot("chart")
        self.close_chart()
        self.screenshot("hub-after-chart")

    def close_chart(self):
        self.press(BACK_CAPTION)
