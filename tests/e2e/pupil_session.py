#!/usr/bin/python3
"""Plays one whole pupil session on the real program through the accessibility bus (AT-SPI).

By default (--mode keys) the session is played with the keyboard alone, as switch access sends
keys: Tab and Down to a pupil's name and Enter; Tab to a score list and Page Down on the hub, 1 to
start level 1; arrow keys, Space and J on the board, one wrong tile among them; Enter on メニューへ.
The bus only reads the screens and synthesizes the keys. The mode atspi plays as follows.

Started by scripts/pupil-session.sh inside a private D-Bus session under a virtual X server:
chooses a pupil on the name selection screen; on the hub switches the score lists to the time
view and back through the radio buttons' toggle action; starts level 1 with two digit keys typed
faster than the hub repaints (one drill must open); double-clicks a wrong tile (one wrong answer
must count); answers ten problems by pressing every divisor tile and then 判定, by its action or
by Enter on the focused button; leaves the evaluation with Enter on メニューへ and checks that the
run is counted in today's figures. Controls are found by their accessible names and pressed
through the Action interface; keys and the double-click are sent through the registry's device
event synthesis. Both modes check the hub's controls, the hints after one wrong answer, the
end-of-run cover, the focused メニューへ and the figures alike. Exits 0 only when every step
worked.
"""

import re
import sys
import time

from atspi_driver import (
    OK_CAPTION,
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
    label_texts,
    name,
    name_selection,
    ok,
    point_at,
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
    PROBLEMS,
    RETRY_CAPTION,
    TARGET_CAPTION,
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
    press_key_now,
    pupil_key,
    start_button,
    wait_for_hub,
)

# The actions that check a radio button or choose a list line.
TOGGLE_ACTIONS = ("Toggle", "toggle", "Press", "press", "click")
NAME_RUNS_VIEW = "回数(今日／今まで）"
NAME_POINTS_VIEW = "ポイント（今日／今まで）"


# ---- How a pupil presses: the keyboard alone, or the controls' actions and the mouse ----


class KeyboardPupil:
    """Plays with the keyboard alone, as switch access sends keys: the bus only reads the
    screens and follows the focus, as a screen reader does."""

    shot_prefix = "keys-"
    wrong_answer = "one wrong tile"
    wrong_step = "Space on the wrong tile"
    presses = "arrows and Space on"

    def __init__(self):
        self.tracker = FocusTracker()
        self.cursor = 1  # the board's keyboard cursor starts on tile 1
        self.announced = []  # (tile, the focused object's name) after each move

    def move_to(self, n):
        # Sideways within the row first (never over a row's end), then down the column, which
        # wraps from the bottom row to the top one.
        dc = (n - 1) % 10 - (self.cursor - 1) % 10
        pupil_key("Right" if dc > 0 else "Left", abs(dc))
        pupil_key("Down", ((n - 1) // 10 - (self.cursor - 1) // 10) % 10)
        self.cursor = n
        time.sleep(0.05)
        f = self.tracker.focused()
        # What a screen reader reads: the focused object's name, and whether it says it is focused.
        self.announced.append((n, name(f) if f is not None else None, f is not None and focused(f)))

    def press_wrong_tile(self, out, board_tiles, n):
        self.move_to(n)
        screenshot(out, "keys-drill-cursor")
        pupil_key("space")

    def press_tile(self, board_tiles, n):
        self.move_to(n)
        pupil_key("space")

    def judge(self, k, board):
        pupil_key("j")
        ok(f"J pressed {JUDGE_CAPTION}")

    def after_problems(self):
        heard = [(n, said) for n, said, _ in self.announced if said == str(n)]
        ok(f"the focus named the tile under the cursor {len(heard)} of {len(self.announced)} times")
        if not heard:
            raise SessionError(f"no tile under the cursor was announced: {self.announced[:5]}")
        unfocused = [(n, said) for n, said, state in self.announced if said == str(n) and not state]
        if unfocused:
            raise SessionError(
                f"tiles named by the focus without the focused state: {unfocused[:5]}")
        ok("every tile the focus named reported the focused state")

    def leave_evaluation(self, menu):
        pupil_key("Return")


class ActionPupil:
    """Presses the controls through their accessibility actions, as a screen reader does, with a
    real double-click and Enter on focused buttons here and there."""

    shot_prefix = ""
    wrong_answer = "one double-click"
    wrong_step = "double-click the wrong tile"
    presses = "press"

    def __init__(self):
        self.enter_used = 0

    def press_wrong_tile(self, out, board_tiles, n):
        # A double-click on a wrong tile is one wrong answer: one hint pair.
        point_at(board_tiles[n])
        click(board_tiles[n], double=True)

    def press_tile(self, board_tiles, n):
        tile = board_tiles.get(n)
        if tile is None:
            raise SessionError(f"tile {n} not found on the board")
        do_action(tile)

    def judge(self, k, board):
        if k % 2 == 1:
            # The tile press gave 判定 the focus: Enter presses it.
            press_key_now("Return")
            ok(f"Enter pressed the focused {JUDGE_CAPTION}")
            self.enter_used += 1
        else:
            do_action(board.judge())
            ok(f"{JUDGE_CAPTION} pressed")

    def after_problems(self):
        ok(f"{JUDGE_CAPTION} pressed by Enter in {self.enter_used} of {PROBLEMS} problems")

    def leave_evaluation(self, menu):
        point_at(menu)
        time.sleep(0.3)  # the button takes the focus right after it appears
        press_key_now("Return")


# ---- Name selection ----


def choose_pupil_by_keys(out, app):
    """Tab to the name list, Down to the first pupil, Enter; returns the family name."""
    step("name selection: Tab to the name list")
    sel, items = name_selection(app, timeout=30)
    ok(f"name list exposes {len(items)} lines")
    index, item, family = first_pupil(items)

    def name_list_focused():
        lists = find_all(sel, lambda a: role(a) == "list" and showing(a) and a.childCount > 1)
        if lists and (focused(lists[0]) or any(focused(c) for c in children(lists[0]))):
            return lists[0]
        return None

    tab_to("the name list", name_list_focused)
    ok("the name list has the focus")
    step(f"Down {index} times to '{name(item)}'")
    pupil_key("Down", index)
    wait_for_chosen_name(sel, family, family)
    screenshot(out, "keys-name-selection-chosen")
    step("Enter in the name list confirms")
    pupil_key("Return")
    return family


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


def choose_pupil_by_action(out, app):
    """The first pupil's line chosen through its action, then O.K.; returns the family name."""
    step("name selection screen: the name list and O.K.")
    sel, items = name_selection(app, timeout=30)
    ok(f"name list exposes {len(items)} lines, first: {[name(i) for i in items[:3]]}")
    screenshot(out, "name-selection")
    # The runs view writes "回" after its counts; the points view has none.
    step(f"name selection: toggle {NAME_RUNS_VIEW} and {NAME_POINTS_VIEW} through their actions")
    toggle_name_view(sel, NAME_RUNS_VIEW, lambda line: "回" in line)
    toggle_name_view(sel, NAME_POINTS_VIEW, lambda line: "/" in line and "回" not in line)
    sel, items = name_selection(app, timeout=30)
    step("choose a pupil (not a teacher) in the list")
    _, item, family = first_pupil(items)
    choose_name(sel, item, family, f"{family}…")
    screenshot(out, "name-selection-chosen")
    step("press O.K.")
    do_action(button(sel, OK_CAPTION))
    return family


def tab_to(what, pred, limit=60):
    """Presses Tab until the object pred finds has the keyboard focus; returns it."""
    for _ in range(limit):
        found = pred()
        if found is not None:
            return found
        pupil_key("Tab")
        time.sleep(0.1)
    raise SessionError(f"Tab never reached {what}")


# ---- Hub ----


def pupil_hub(out, app, family, player):
    """The pupil's hub: level 1 open, the pupil shown, its controls as a pupil may use them."""
    step("hub: wait for the start button of level 1")
    hub = wait_for_hub(app, "the hub with its start buttons")
    start = start_button(hub, 1)
    try:
        wait_for("level 1 open", lambda: enabled(start_button(hub, 1)), timeout=15)
    except SessionError:
        raise SessionError("the start button of level 1 is disabled for this pupil") from None
    pupil_lines = [t for t in label_texts(hub) if family and family in t]
    ok(f"hub shows the pupil: {pupil_lines[:2]}")
    ok(f"start button '{name(start)}'")
    check_pupil_hub_controls(hub, start)
    screenshot(out, f"{player.shot_prefix}hub")
    return hub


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


def scroll_score_list_by_keys(out, player):
    """Tab to a score list and Page Down: the list keeps the focus."""
    step("hub: Tab to a score list and scroll it with Page Down")

    def score_list_focused():
        f = player.tracker.focused()
        return f if f is not None and role(f) == "list" and showing(f) else None

    score_list = tab_to("a score list", score_list_focused)
    pupil_key("Page_Down")
    time.sleep(0.3)
    if not focused(score_list):
        raise SessionError("the score list lost the focus on Page Down")
    ok(f"a score list of {score_list.childCount} lines took the focus and Page Down")
    screenshot(out, "keys-hub-list-focus")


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


def start_with_queued_keys(app, hub):
    """Two digit keys typed faster than the hub repaints start one drill, not two."""
    step("hub: type 1 twice at once (two queued start requests)")
    point_at(hub)
    press_key_now("1")
    press_key_now("1")
    step("drill: wait for the target line")
    board = drill_board(app)
    time.sleep(1.5)  # the second key, had it been taken, would have opened its drill by now
    if len(drill_windows(app)) != 1:
        raise SessionError(f"two queued keys opened {len(drill_windows(app))} drill windows")
    ok("one drill window for the two queued keys")
    return board


# ---- Drill ----


def answer_wrong_once(out, board, player, k, target, board_tiles):
    """One wrong tile is one wrong answer: the hints show one pair, 1 and the target. (A target
    with at least two pairs of divisors tells one wrong answer from two.)"""
    wrong = next(n for n in range(2, 101) if target % n != 0)
    step(f"problem {k}: {player.wrong_step} {wrong}")
    player.press_wrong_tile(out, board_tiles, wrong)
    wait_for("the hint panel", lambda: len(board.hints()) > 0, timeout=10)
    time.sleep(1.0)  # a second wrong answer would show its pair by now
    shown = board.hints()
    if sorted(int(h) for h in shown) != [1, target]:
        raise SessionError(f"{player.wrong_answer} showed the hints {shown}, not 1 and {target}")
    ok(f"one wrong answer: hints {shown}")
    screenshot(out, f"{player.shot_prefix}drill-wrong-answer")


def play_problems(out, app, board, player):
    """Ten problems: every divisor tile pressed, then 判定; one wrong answer on the way."""
    previous = None
    wrong_done = False
    for k in range(1, PROBLEMS + 1):
        target = board.next_target(k, previous)
        board_tiles = board.tiles()
        divisors = divisors_of(target)
        if not wrong_done and len(divisors) >= 4:
            answer_wrong_once(out, board, player, k, target, board_tiles)
            wrong_done = True
        step(f"problem {k}/{PROBLEMS}: {target}{TARGET_CAPTION} → {player.presses} {divisors}")
        for n in divisors:
            player.press_tile(board_tiles, n)
            board.wait_until_pressed(board_tiles[n], n)
        ok(f"tiles {divisors} marked as pressed")
        if k == 1:
            screenshot(out, f"{player.shot_prefix}drill-pressed")
        player.judge(k, board)
        previous = target
    # The end-of-run cover stays in view around the small wait window during the wait.
    wait_for("the end-of-run cover", lambda: end_cover_shown(app), timeout=10, interval=0.05)
    screenshot(out, f"{player.shot_prefix}drill-end-cover")
    if not wrong_done:
        raise SessionError("no target had two pairs of divisors for the wrong-answer check")
    player.after_problems()


# ---- Evaluation and the hub after it ----


def evaluation_and_back(out, app, player):
    """Enter on the focused メニューへ leaves the evaluation for the hub; returns the hub."""
    step(f"evaluation: wait for {MENU_CAPTION}")
    ev = wait_for(
        f"the evaluation window with {MENU_CAPTION}", lambda: evaluation_window(app), timeout=30
    )
    menu = button(ev, MENU_CAPTION)
    wait_for(f"{MENU_CAPTION} focused", lambda: focused(menu), timeout=5)
    ok(f"evaluation shows: {label_texts(ev)}")
    ok(f"{RETRY_CAPTION} {'shown' if button(ev, RETRY_CAPTION) else 'not shown'}")
    screenshot(out, f"{player.shot_prefix}evaluation")
    step(f"Enter on the focused {MENU_CAPTION}")
    player.leave_evaluation(menu)
    step("hub again: today's figures include the run")
    hub = wait_for_hub(app, "the hub after the evaluation", timeout=30)
    time.sleep(0.5)
    if drill_windows(app):
        raise SessionError("a drill window is still open behind the hub")
    ok("no drill window left open")
    screenshot(out, f"{player.shot_prefix}hub-after")
    return hub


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


def play_keys(args, app, before):
    """The whole session with the keyboard alone: the bus only reads the screens."""
    ok("program registered on the accessibility bus")
    player = KeyboardPupil()
    family = choose_pupil_by_keys(args.out, app)
    hub = pupil_hub(args.out, app, family, player)
    hub_labels_before = label_texts(hub)
    scroll_score_list_by_keys(args.out, player)
    step("hub: type 1 to start level 1")
    pupil_key("1")
    board = drill_board(app)
    ok("the keyboard cursor starts on tile 1")
    play_problems(args.out, app, board, player)
    hub = evaluation_and_back(args.out, app, player)
    check_run_counted(args, before, hub_labels_before, label_texts(hub))


def play_with_actions(args, app, before):
    """The whole session through the controls' actions, a double-click and Enter."""
    ok("program registered on the accessibility bus")
    player = ActionPupil()
    family = choose_pupil_by_action(args.out, app)
    hub = pupil_hub(args.out, app, family, player)
    toggle_views(args.out, hub)
    hub_labels_before = label_texts(hub)
    board = start_with_queued_keys(app, hub)
    screenshot(args.out, "drill")
    play_problems(args.out, app, board, player)
    hub = evaluation_and_back(args.out, app, player)
    check_run_counted(args, before, hub_labels_before, label_texts(hub))


def run(args):
    step("figures before the session (numora-data stats)")
    before = level_figures(args)
    ok(f"{len(before)} rows of level/pupil figures")
    player = play_keys if args.mode == "keys" else play_with_actions
    run_program(args.program, args.out, lambda app: player(args, app, before))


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
