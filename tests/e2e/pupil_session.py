#!/usr/bin/python3
"""Plays the pupil's way (ways.py) on the real program through the accessibility bus (AT-SPI).

Started by scripts/pupil-session.sh inside a private D-Bus session under a virtual X server. Both
modes play the same way (a name, level 1, ten problems, the evaluation, the hub) on the driver of
atspi_driver.py and prove the keyboard and the accessibility interface on it: the hub's controls,
the hints after one wrong answer, the end-of-run cover, the focused メニューへ and the run counted
in today's figures (numora-data stats and the hub).

--mode keys (the default) plays with the keyboard alone, as switch access sends keys: Tab and Down
to a pupil's name and Enter; Tab to a score list and Page Down on the hub, 1 to start level 1;
arrow keys, Space and J on the board, one wrong tile among them; Enter on メニューへ. The bus only
reads the screens, follows the focus as a screen reader does, and synthesizes the keys.

--mode atspi presses the controls through their Action interface, as a screen reader does: the
name list's view options toggled and a pupil's line chosen, O.K.; on the hub the score lists
switched to the time view and back; level 1 started with two digit keys typed faster than the hub
repaints (one drill must open); a wrong tile double-clicked (one wrong answer must count); every
divisor tile pressed and then 判定, by its action or by Enter on the focused button; Enter on
メニューへ. Keys and the double-click are sent through the registry's device event synthesis.

Exits 0 only when every step worked.
"""

import re
import sys

import ways
from atspi_driver import (
    OK_CAPTION,
    AtspiWay,
    FocusTracker,
    SessionError,
    action_names,
    button,
    checked,
    children,
    choose_name,
    click,
    do_action,
    enabled,
    find_all,
    focused,
    has_selected,
    hold_still,
    label_texts,
    name,
    name_selection,
    ok,
    point_at,
    press_key,
    radio,
    role,
    run_program,
    screenshot,
    session_arguments,
    session_main,
    showing,
    step,
    wait_for,
    wait_for_chosen_name,
    walk,
)
from pupil_screens import (
    BEST_TIMES_TITLE,
    JUDGE_CAPTION,
    MENU_CAPTION,
    POINTS_TITLE,
    POINTS_VIEW_CAPTION,
    RETRY_CAPTION,
    TEACHER_CONTROLS,
    TIME_VIEW_CAPTION,
    divisors_of,
    drill_board,
    drill_windows,
    end_cover_shown,
    evaluation_window,
    first_pupil,
    level_figures,
    list_title,
    start_button,
    wait_for_hub,
)

# The actions that check a radio button or choose a list line.
TOGGLE_ACTIONS = ("Toggle", "toggle", "Press", "press", "click")
NAME_RUNS_VIEW = "回数(今日／今まで）"
NAME_POINTS_VIEW = "ポイント（今日／今まで）"
# Time enough for a second, queued start key or a second wrong answer to show on the screen,
# had the program taken it: these checks prove that something does NOT happen.
SECOND_KEY_SECONDS = 1.5
SECOND_WRONG_ANSWER_SECONDS = 1.0


# ---- The pupil's way on the accessibility bus, as both modes play it ----


class AtspiPupil(AtspiWay):
    """The pupil's way through AT-SPI: the hub known by its start buttons, the drill board read
    from the bus, one wrong answer on the way, the run checked in numora-data's figures."""

    shot_prefix = ""

    def __init__(self, app, args, before):
        super().__init__(app, args.out)
        self.args = args
        self.before = before
        self.wrong_done = False
        self.board = None
        self.tiles = {}

    def screenshot(self, label):
        if not label.startswith(self.shot_prefix):
            label = self.shot_prefix + label
        return super().screenshot(label)

    def ready_hub(self):
        return wait_for_hub(self.app, "the hub with its start buttons")

    def expect(self, screen):
        if screen == ways.DRILL:
            self.board = drill_board(self.app)
        elif screen == ways.EVALUATION:
            self.evaluation = wait_for(f"the evaluation window with {MENU_CAPTION}",
                                       lambda: evaluation_window(self.app), timeout=30)
        else:
            super().expect(screen)

    def start_level(self, level):
        """The pupil's hub checked (level 1 open, the pupil shown, no teacher control), then the
        mode's way to start the level."""
        hub = self.hub
        start = start_button(hub, level)
        try:
            wait_for(f"level {level} open", lambda: enabled(start_button(hub, level)), timeout=15)
        except SessionError:
            raise SessionError(f"the start button of level {level} is disabled for this pupil") \
                from None
        pupil_lines = [t for t in label_texts(hub) if self.family and self.family in t]
        ok(f"hub shows the pupil: {pupil_lines[:2]}")
        ok(f"start button '{name(start)}'")
        check_pupil_hub_controls(hub, start)
        self.screenshot("hub")
        self.start_drill(level)

    # ---- The drill ----

    def read_target(self, previous):
        return self.board.next_target(previous)

    def before_problem(self, k, target):
        self.tiles = self.board.tiles()
        if not self.wrong_done and len(divisors_of(target)) >= 4:
            self.answer_wrong_once(k, target)
            self.wrong_done = True

    def answer_wrong_once(self, k, target):
        """One wrong tile is one wrong answer: the hints show one pair, 1 and the target. (A
        target with at least two pairs of divisors tells one wrong answer from two.)"""
        board = self.board
        wrong = next(n for n in range(2, 101) if target % n != 0)
        step(f"problem {k}: {self.wrong_step} {wrong}")
        self.press_wrong_tile(wrong)
        wait_for("the hint panel", lambda: len(board.hints()) > 0, timeout=10)
        hold_still(SECOND_WRONG_ANSWER_SECONDS, "a second wrong answer would show its pair")
        shown = board.hints()
        if sorted(int(h) for h in shown) != [1, target]:
            raise SessionError(
                f"{self.wrong_answer} showed the hints {shown}, not 1 and {target}")
        ok(f"one wrong answer: hints {shown}")
        self.screenshot("drill-wrong-answer")

    def press_tile(self, n):
        tile = self.tiles.get(n)
        if tile is None:
            raise SessionError(f"tile {n} not found on the board")
        self.press_one_tile(tile, n)
        # A pressed divisor tile is turned white and disabled.
        self.board.wait_until_pressed(tile, n)
        return True

    def after_problems(self, lost):
        # The end-of-run cover stays in view around the small wait window during the wait.
        wait_for("the end-of-run cover", lambda: end_cover_shown(self.app), timeout=10,
                 interval=0.05)
        self.screenshot("drill-end-cover")
        if not self.wrong_done:
            raise SessionError("no target had two pairs of divisors for the wrong-answer check")
        self.check_problems()

    # ---- The evaluation and the hub after it ----

    def leave_evaluation(self, control):
        """Enter on the focused メニューへ leaves the evaluation for the hub."""
        ev = self.evaluation
        menu = button(ev, MENU_CAPTION)
        wait_for(f"{MENU_CAPTION} focused", lambda: focused(menu), timeout=5)
        ok(f"evaluation shows: {label_texts(ev)}")
        ok(f"{RETRY_CAPTION} {'shown' if button(ev, RETRY_CAPTION) else 'not shown'}")
        self.screenshot("evaluation")
        step(f"Enter on the focused {control}")
        self.leave_with_enter(menu)
        step("hub again: today's figures include the run")
        self.hub = wait_for_hub(self.app, "the hub after the evaluation", timeout=30)
        wait_for("the drill window to close behind the hub", lambda: not drill_windows(self.app),
                 timeout=10)
        ok("no drill window left open")
        self.screenshot("hub-after")

    def check_run_counted(self):
        check_run_counted(self.args, self.before, self.hub_labels_before, label_texts(self.hub))


# ---- How a pupil presses: the keyboard alone, or the controls' actions and the mouse ----


class KeyboardPupil(AtspiPupil):
    """Plays with the keyboard alone, as switch access sends keys: the bus only reads the
    screens and follows the focus, as a screen reader does."""

    shot_prefix = "keys-"
    wrong_answer = "one wrong tile"
    wrong_step = "Space on the wrong tile"

    def __init__(self, app, args, before):
        super().__init__(app, args, before)
        self.tracker = FocusTracker()
        self.cursor = 1  # the board's keyboard cursor starts on tile 1
        self.announced = []  # (tile, the focused object's name) after each move

    def choose_name(self, who):
        """Tab to the name list, Down to the first pupil, Enter."""
        sel, items = self.sel, self.items
        ok(f"name list exposes {len(items)} lines")
        index, item, self.family = first_pupil(items)

        def name_list_focused():
            lists = find_all(sel, lambda a: role(a) == "list" and showing(a) and a.childCount > 1)
            if lists and (focused(lists[0]) or any(focused(c) for c in children(lists[0]))):
                return lists[0]
            return None

        tab_to("the name list", name_list_focused, self.tracker)
        ok("the name list has the focus")
        step(f"Down {index} times to '{name(item)}'")
        press_key("Down", index)
        wait_for_chosen_name(sel, self.family, self.family)
        self.screenshot("name-selection-chosen")
        step("Enter in the name list confirms")
        press_key("Return")

    def start_drill(self, level):
        self.hub_labels_before = label_texts(self.hub)
        scroll_score_list_by_keys(self, self.tracker)
        step(f"hub: type {level} to start level {level}")
        press_key(str(level))
        self.expect(ways.DRILL)
        ok("the keyboard cursor starts on tile 1")

    def move_to(self, n):
        # Sideways within the row first (never over a row's end), then down the column, which
        # wraps from the bottom row to the top one.
        dc = (n - 1) % 10 - (self.cursor - 1) % 10
        down = ((n - 1) // 10 - (self.cursor - 1) // 10) % 10
        press_key("Right" if dc > 0 else "Left", abs(dc))
        press_key("Down", down)
        moved = dc != 0 or down != 0
        self.cursor = n

        def on_tile():
            f = self.tracker.focused()
            return f if f is not None and name(f) == str(n) else None

        # What a screen reader reads: the focused object's name, and whether it says it is
        # focused. A move whose focus never names the tile is recorded as what was heard.
        f = None
        if moved:
            try:
                f = wait_for(f"the focus to name tile {n}", on_tile, timeout=3)
            except SessionError:
                pass
        f = f or self.tracker.focused()
        self.announced.append((n, name(f) if f is not None else None, f is not None and focused(f)))

    def press_wrong_tile(self, n):
        self.move_to(n)
        self.screenshot("drill-cursor")
        press_key("space")

    def press_one_tile(self, tile, n):
        self.move_to(n)
        press_key("space")

    def judge(self, k, last):
        press_key("j")
        ok(f"J pressed {JUDGE_CAPTION}")

    def check_problems(self):
        heard = [(n, said) for n, said, _ in self.announced if said == str(n)]
        ok(f"the focus named the tile under the cursor {len(heard)} of {len(self.announced)} times")
        if not heard:
            raise SessionError(f"no tile under the cursor was announced: {self.announced[:5]}")
        unfocused = [(n, said) for n, said, state in self.announced if said == str(n) and not state]
        if unfocused:
            raise SessionError(
                f"tiles named by the focus without the focused state: {unfocused[:5]}")
        ok("every tile the focus named reported the focused state")

    def leave_with_enter(self, menu):
        press_key("Return")


class ActionPupil(AtspiPupil):
    """Presses the controls through their accessibility actions, as a screen reader does, with a
    real double-click and Enter on focused buttons here and there."""

    wrong_answer = "one double-click"
    wrong_step = "double-click the wrong tile"

    def __init__(self, app, args, before):
        super().__init__(app, args, before)
        self.enter_used = 0

    def choose_name(self, who):
        """The view options toggled, then the first pupil's line chosen through its action and
        O.K."""
        sel, items = self.sel, self.items
        ok(f"name list exposes {len(items)} lines, first: {[name(i) for i in items[:3]]}")
        self.screenshot("name-selection")
        # The runs view writes "回" after its counts; the points view has none.
        step(f"name selection: toggle {NAME_RUNS_VIEW} and {NAME_POINTS_VIEW} through their "
             "actions")
        toggle_name_view(sel, NAME_RUNS_VIEW, lambda line: "回" in line)
        toggle_name_view(sel, NAME_POINTS_VIEW, lambda line: "/" in line and "回" not in line)
        sel, items = name_selection(self.app, timeout=30)
        step("choose a pupil (not a teacher) in the list")
        _, item, self.family = first_pupil(items)
        choose_name(sel, item, self.family, f"{self.family}…")
        self.screenshot("name-selection-chosen")
        step("press O.K.")
        do_action(button(sel, OK_CAPTION))

    def start_drill(self, level):
        toggle_views(self.out, self.hub)
        self.hub_labels_before = label_texts(self.hub)
        self.start_with_queued_keys(level)
        self.screenshot("drill")

    def start_with_queued_keys(self, level):
        """Two digit keys typed faster than the hub repaints start one drill, not two."""
        step(f"hub: type {level} twice at once (two queued start requests)")
        point_at(self.hub)
        press_key(str(level), times=2)
        step("drill: wait for the target line")
        self.expect(ways.DRILL)
        hold_still(SECOND_KEY_SECONDS, "the second key, had it been taken, would have opened "
                   "its drill")
        if len(drill_windows(self.app)) != 1:
            raise SessionError(f"two queued keys opened {len(drill_windows(self.app))} drill "
                               "windows")
        ok("one drill window for the two queued keys")

    def press_wrong_tile(self, n):
        # A double-click on a wrong tile is one wrong answer: one hint pair.
        tile = self.board.tiles()[n]
        point_at(tile)
        click(tile, double=True)

    def press_one_tile(self, tile, n):
        do_action(tile)

    def judge(self, k, last):
        if k % 2 == 1:
            # The tile press gave 判定 the focus: Enter presses it.
            press_key("Return")
            ok(f"Enter pressed the focused {JUDGE_CAPTION}")
            self.enter_used += 1
        else:
            do_action(self.board.judge())
            ok(f"{JUDGE_CAPTION} pressed")

    def check_problems(self):
        ok(f"{JUDGE_CAPTION} pressed by Enter in {self.enter_used} of {ways.PROBLEMS} problems")

    def leave_with_enter(self, menu):
        point_at(menu)
        wait_for(f"{MENU_CAPTION} to keep the focus under the pointer", lambda: focused(menu),
                 timeout=5)
        press_key("Return")


# ---- Keyboard moves and checks on the way ----


def tab_to(what, pred, tracker, limit=60):
    """Presses Tab until the object pred finds has the keyboard focus; returns it. After each
    Tab the focus event of the next control is awaited."""
    for _ in range(limit):
        found = pred()
        if found is not None:
            return found
        before = tracker.focused()
        press_key("Tab")
        try:
            wait_for("the focus to move on Tab", lambda: tracker.focused() is not before,
                     timeout=3)
        except SessionError:
            pass  # a control that takes no focus event: pred looks at the states
    raise SessionError(f"Tab never reached {what}")


def scroll_score_list_by_keys(player, tracker):
    """Tab to a score list and Page Down: the list keeps the focus."""
    step("hub: Tab to a score list and scroll it with Page Down")

    def score_list_focused():
        f = tracker.focused()
        return f if f is not None and role(f) == "list" and showing(f) else None

    score_list = tab_to("a score list", score_list_focused, tracker)

    def view():
        # The current line and the first line in view: Page Down moves one or the other.
        lines = children(score_list)
        return (next((i for i, c in enumerate(lines) if has_selected(c)), None),
                next((i for i, c in enumerate(lines) if showing(c)), None))

    view_before, focus_before = view(), tracker.focused()
    press_key("Page_Down")
    wait_for("Page Down to move in the score list",
             lambda: view() != view_before or tracker.focused() is not focus_before, timeout=5)
    if not focused(score_list):
        raise SessionError("the score list lost the focus on Page Down")
    ok(f"a score list of {score_list.childCount} lines took the focus and Page Down")
    player.screenshot("hub-list-focus")


def toggle_name_view(sel, caption, shown):
    """A view option of the name screen checked through its action rebuilds the list: a line
    then shows what `shown` finds."""
    view = radio(sel, caption)
    if view is None:
        raise SessionError(f"no view option '{caption}' on the name selection screen")
    how = do_action(view, wanted=TOGGLE_ACTIONS)
    wait_for(f"{caption} checked", lambda: checked(view), timeout=5)

    def rebuilt():
        lists = find_all(sel, lambda a: role(a) == "list" and showing(a) and a.childCount > 1)
        return lists and any(shown(name(c)) for c in children(lists[0]))

    wait_for(f"the name list rebuilt in the view '{caption}'", rebuilt, timeout=15)
    ok(f"{caption} ({how}): the name list shows that view")


def check_pupil_hub_controls(hub, start):
    """Level names and start buttons offer a press action; no teacher control is in the tree."""
    # The level names start a drill too; they must be pressable without a mouse.
    level_names = [
        name(a)
        for a in walk(hub)
        if role(a) == "label" and showing(a) and "Press" in action_names(a)
    ]
    if not level_names:
        raise SessionError("the hub's level names offer no press action")
    ok(f"level names offer a press action: {level_names}")
    # A pupil's hub holds no teacher control at all, shown or hidden, for a tool to press.
    teacher_controls = [name(a) for a in walk(hub) if name(a) in TEACHER_CONTROLS]
    if teacher_controls:
        raise SessionError(f"a pupil's hub holds teacher controls: {teacher_controls}")
    ok("no teacher control in the pupil's hub's accessible tree")
    if "Press" not in action_names(start) and "press" not in action_names(start):
        raise SessionError("the start button of level 1 offers no press action")


def toggle_view(out, hub, caption, title, shot=None):
    """Checks a view radio button through its action; the lists are rebuilt under title."""
    view = radio(hub, caption)
    if view is None:
        raise SessionError(f"no radio button {caption} on the hub")
    how = do_action(view, wanted=TOGGLE_ACTIONS)
    wait_for(f"{caption} checked", lambda: checked(view), timeout=5)
    wait_for(
        f"the lists rebuilt as '{title}'",
        lambda: list_title(hub, title) and enabled(start_button(hub, 1)),
        timeout=15,
    )
    ok(f"{caption} ({how}): the lists show '{title}'")
    if shot:
        screenshot(out, shot)


def toggle_views(out, hub):
    # The view buttons react to being checked, whatever checks them: the toggle action of an
    # assistive tool rebuilds the lists under a new title.
    step(f"hub: toggle {TIME_VIEW_CAPTION} through the accessibility interface")
    if not list_title(hub, POINTS_TITLE):
        raise SessionError(f"the hub does not open with the list '{POINTS_TITLE}'")
    toggle_view(out, hub, TIME_VIEW_CAPTION, BEST_TIMES_TITLE, "hub-time-view")
    step(f"hub: toggle {POINTS_VIEW_CAPTION} back")
    toggle_view(out, hub, POINTS_VIEW_CAPTION, POINTS_TITLE)


def check_run_counted(args, before, hub_labels_before, hub_labels_after):
    """One run more on level 1 for one pupil in numora-data's figures and on the hub."""
    changed = [t for t in hub_labels_after if t not in hub_labels_before]
    ok(f"hub labels that changed: {changed}")
    grown = grown_level1_figures(before, level_figures(args))
    if len(grown) != 1:
        raise SessionError(f"expected one pupil's level-1 figures to grow, got {grown}")
    (level, pupil), t0, t1, a0, a1 = grown[0]
    if t1 != t0 + 1 or a1 != a0 + 1:
        raise SessionError(f"pupil {pupil}: today {t0}→{t1}, total {a0}→{a1} (expected +1 each)")
    ok(f"numora-data stats: pupil {pupil} level {level}: "
       f"today's runs {t0}→{t1}, all runs {a0}→{a1}")
    # The level's column shows today's runs and points as "N回/P点" above the all-time figures.
    today_figure = [t for t in changed if re.fullmatch(rf"{t1}回/\d+点", t)]
    if not today_figure:
        raise SessionError(f"the hub shows no new figure '{t1}回/…点' for today's runs")
    ok(f"hub shows today's figure of level 1: '{today_figure[0]}'")


def grown_level1_figures(before, after):
    """The level-1 rows whose run counts changed, as (key, today before, today after, all runs
    before, all runs after); a change on another level is a failure."""
    grown = []
    for key, row in after.items():
        old = before.get(key)
        if key[0] != "1":
            if old != row:
                raise SessionError(f"figures of another level changed: {key}")
            continue
        old_today = int(old["todayRuns"]) if old else 0
        old_total = int(old["totalRuns"]) if old else 0
        if int(row["todayRuns"]) != old_today or int(row["totalRuns"]) != old_total:
            grown.append((key, old_today, int(row["todayRuns"]), old_total, int(row["totalRuns"])))
    return grown


# ---- The session ----


def run(args):
    step("figures before the session (numora-data stats)")
    before = level_figures(args)
    ok(f"{len(before)} rows of level/pupil figures")
    pupil = KeyboardPupil if args.mode == "keys" else ActionPupil

    def play(app):
        ok("program registered on the accessibility bus")
        ways.play(ways.PUPIL_WAY, pupil(app, args, before))

    run_program(args.program, args.out, play)


def main():
    args = session_arguments(__doc__, "/tmp/pupil-session", modes=["keys", "atspi"])
    if args.mode == "keys":
        what = (
            "keyboard only: name selection (Tab, Down, Enter) → hub (Tab to a score list, "
            "Page Down, 1) → ten problems (arrows, Space, J; one wrong tile) → evaluation "
            "(Enter) → hub"
        )
    else:
        what = (
            "name selection → hub (views toggled, two queued keys: one drill) → ten problems "
            "(a double-click counted once, Enter on 判定) → evaluation (Enter) → hub"
        )
    return session_main(run, args, what)


if __name__ == "__main__":
    sys.exit(main())
