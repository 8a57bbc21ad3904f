#!/usr/bin/python3
"""Plays the teacher's way (ways.py) on the real program through the accessibility bus (AT-SPI).

Started by scripts/teacher-session.sh inside a private D-Bus session under a virtual X server; the
way's steps are played on the driver of atspi_driver.py, which proves the keyboard, the
accessibility interface and the files at each window. The session chooses a teacher on the name
selection screen, opens the hub's data-change gate, is refused with a wrong password and let in
with the right one (read from the settings file the session wrote) by Enter, Tab and Enter, moves
through the level standards grid with the arrow keys, types a new value into a cell in full-width
digits as an input method delivers them, saves it, checks that the standards file on disk holds it
in ASCII digits and goes back to a fresh hub that shows the new standard. Through the gate again it
opens the results browser, double-clicks a line with the mouse, changes the run's time and checks
it with numora-data, cancels a deletion and checks the file is unchanged, opens the next record
with Down and Enter, and goes back; through the gate once more it opens the class overview, checks
that its table lists the pupils numora-data report lists, opens the first pupil's chart with Enter
and goes back; last it opens the personal time chart from the hub. Controls are found by their
accessible names; buttons are pressed through the Action interface or, where a keyboard user would,
focused and pressed with Space or Enter; text is typed as key presses. Exits 0 only when every step
worked.
"""

import os
import re
import subprocess
import sys
import tempfile

import ways
from atspi_driver import (
    BACK_CAPTION,
    DATA_CAPTION,
    GATE_LABEL,
    OK_CAPTION,
    SAVE_CAPTION,
    AtspiWay,
    FocusTracker,
    SessionError,
    button,
    cell_text,
    children,
    choose_name,
    click,
    data_tool,
    do_action,
    enabled,
    find_all,
    find_one,
    focused,
    fresh_hub,
    gate_entry,
    grab_focus,
    has_selected,
    hold_still,
    installation_settings,
    label_texts,
    level_standards,
    log,
    message_window,
    name,
    name_selection,
    ok,
    press_focused,
    press_key,
    read_bytes,
    results_browser,
    retype_password,
    role,
    run_program,
    screenshot,
    session_arguments,
    session_main,
    showing,
    shown_message,
    standards_editor,
    step,
    text_length,
    text_of,
    type_text,
    wait_display_settled,
    wait_for,
    window_with,
    windows,
)

BROWSER_CAPTION = ways.RESULTS_CAPTION
EDITOR_CAPTION = ways.EDITOR_CAPTION
WRONG_PASSWORD_MESSAGE = "パスワードを入力して下さい"
EDITOR_TITLE = "成績の基準となるデータを変更できます"
RESTORE_CAPTION = "元に戻す"
SAVE_QUESTION = "データが変更されています。記録しますか？"
KEY_HELP = "スペース：セルクリア　　Shift + ↓：セルコピー"
# First line of the explanation shown for each standards column.
COLUMN_EXPLANATIONS = {
    1: "合格基準タイム",
    2: "合格最低ラインタイム",
    3: "目標ポイント",
    4: "目標回数",
    5: "ポイント倍率",
    6: "やりすぎ禁止回数",
    7: "やりすぎ禁止ポイント",
    8: "合格判定をする日数",
    9: "やりすぎ判定をする日数",
}
STANDARDS_FILE = "タイム回数データ.txt"
# Long steps (statistics rebuilt from the results file, a window built) on a loaded machine.
SCREEN_TIMEOUT = 60
# Time enough for what the program would show had it done more than it should: a password check
# or a window after Enter in the password entry, a deletion written after キャンセル. These checks
# prove that something does NOT happen.
ENTER_ONLY_MOVES_SECONDS = 1.0
CANCELLED_DELETION_SECONDS = 1.0


# ---- Installation files, as numora-data tells them ----


class Installation:
    """What the session needs of the installation: the data-change password, the standards and
    results files, and the standards as the editor shows them."""

    def __init__(self, args):
        self.args = args
        settings = installation_settings(args)
        self.password = settings["データ変更のパスワード"]
        self.standards_path = settings["基準のファイル"]
        self.results_path = settings["記録のファイル"]

    def standards(self):
        """The standards file: its bytes (to tell a change) and its rows (row 0 the heads)."""
        return read_bytes(self.standards_path), level_standards(self.args)


# ---- Screens ----


def teacher_name_of(line):
    """The name in a list line of a teacher: the blank-separated field holding 先生 or ★."""
    for token in re.split(r"[ 　]+", line):
        if "先生" in token or "★" in token:
            return token.replace("★", "")
    return None


# What the session saw that did not stop it: printed again at the end.
notices = []


def notice(message):
    notices.append(message)
    log(f"  NOTICE: {message}")


def press_with_enter(acc, what, effect, what_effect, timeout=SCREEN_TIMEOUT):
    """Focuses acc and presses Enter, as on the original system's buttons; when Enter does
    nothing within a few seconds, tells so and presses Space. Returns what effect() found."""
    press_focused(acc, "Return", what)
    try:
        return wait_for(what_effect, effect, timeout=5)
    except SessionError:
        pass
    notice(f"Enter on the focused button {what} did nothing; Space pressed it")
    press_key("space")
    return wait_for(what_effect, effect, timeout=timeout)


def editor_explanation(editor):
    """The first line of the column explanation the editor shows, if any."""
    for text in label_texts(editor):
        first = text.split("\n")[0]
        if first in COLUMN_EXPLANATIONS.values():
            return first
    return None


def editor_at_column(editor, column):
    """Waits until the editor explains the given column (its current cell is in it)."""
    return wait_for(
        f"the explanation of column {column} ({COLUMN_EXPLANATIONS[column]})",
        lambda: editor_explanation(editor) == COLUMN_EXPLANATIONS[column],
        timeout=15,
    )


def editor_shows_level(editor, level):
    """Whether the editor's distribution lists are those of the level."""
    return any(
        name(children(x)[0]).startswith(f"レベル{level} 今まで")
        for x in find_all(editor, lambda a: role(a) == "list" and showing(a))
        if x.childCount
    )


# ---- Name selection, hub and gate ----


def choose_teacher(args, app):
    """Chooses the first teacher of the name list and confirms with Space; returns the name."""
    step("name selection screen: choose a teacher")
    sel, items = name_selection(app, timeout=SCREEN_TIMEOUT)
    teachers = [i for i in items if teacher_name_of(name(i))]
    if not teachers:
        raise SessionError(f"no teacher (先生 or ★) among {len(items)} list lines")
    item = teachers[0]
    teacher = teacher_name_of(name(item))
    ok(f"teachers in the list: {[name(i) for i in teachers]}")
    choose_name(sel, item, teacher, teacher)
    screenshot(args.out, "name-selection-teacher")

    step("O.K. with the Space key")
    press_focused(button(sel, OK_CAPTION), "space", OK_CAPTION)
    return teacher


def teachers_hub(args, app, teacher):
    """The teacher's hub with "データ処理"; returns it and its target lines."""
    step(f"hub of the teacher: {DATA_CAPTION} shown")
    hub = wait_for(f"the hub with {DATA_CAPTION}", lambda: fresh_hub(app), timeout=SCREEN_TIMEOUT)
    labels = label_texts(hub)
    if not any(teacher in t for t in labels):
        raise SessionError(f"the hub does not show the teacher {teacher}: {labels[:8]}")
    targets = [t for t in labels if t.startswith("目標=")]
    ok(f"hub shows the teacher; target lines {targets}")
    screenshot(args.out, "hub-teacher")
    return hub, targets


def open_gate_panel(hub):
    """"データ処理" with Enter: the gate panel with its entry (focused) and three buttons."""
    step(f"{DATA_CAPTION} with the Enter key: the gate panel opens")
    entry = press_with_enter(
        button(hub, DATA_CAPTION),
        DATA_CAPTION,
        lambda: gate_entry(hub),
        "the password entry of the gate panel",
    )
    for caption in (BROWSER_CAPTION, EDITOR_CAPTION, BACK_CAPTION):
        if button(hub, caption) is None:
            raise SessionError(f"the gate panel has no {caption} button")
    ok(f"gate panel: entry '{name(entry)}' ({role(entry)}), buttons {BROWSER_CAPTION}, "
       f"{EDITOR_CAPTION}, {BACK_CAPTION}")
    wait_for("the password entry to have the keyboard focus", lambda: focused(entry), timeout=10)
    ok("the password entry has the keyboard focus")
    return entry


def refuse_wrong_password(args, app, hub, entry, password):
    """A wrong password is refused with a message; the panel and the typed text stay."""
    wrong = "0000" if password != "0000" else "9999"
    step(f"type a wrong password ({len(wrong)} characters) and press {EDITOR_CAPTION}")
    type_text(wrong)
    wait_for(
        f"{len(wrong)} characters in the password entry",
        lambda: text_length(entry) == len(wrong),
        timeout=10,
    )
    if wrong in (text_of(entry) or "") or wrong in name(entry):
        raise SessionError("the password entry gives the typed password away")
    ok(f"the entry holds {text_length(entry)} characters; its text reads '{text_of(entry)}'")
    screenshot(args.out, "gate-wrong-password")
    do_action(button(hub, EDITOR_CAPTION))
    box = shown_message(app, WRONG_PASSWORD_MESSAGE, args.out, "gate-wrong-message")

    step("close the message with Enter on its focused button")
    box_button = find_one(box, lambda a: role(a) == "push button" and showing(a))
    if box_button is None:
        raise SessionError("the message box has no button")
    wait_for("the message box's button to have the focus", lambda: focused(box_button), timeout=10)
    press_key("Return")
    wait_for(
        "the message box to close",
        lambda: message_window(app, WRONG_PASSWORD_MESSAGE) is None,
        timeout=10,
    )
    if gate_entry(hub) is None:
        raise SessionError("the gate panel closed after the wrong password")
    if text_length(entry) != len(wrong):
        raise SessionError("the typed text did not stay in the entry after the message")
    ok("message closed; the panel and the typed text stayed")


def enter_editor_by_keys(app, hub, entry, password):
    """The right password, then Enter, Tab and Enter: the standards editor, without the mouse."""
    step(f"type the right password and press {EDITOR_CAPTION} with Enter")
    if not grab_focus(entry):
        raise SessionError("the password entry does not take the keyboard focus")
    wait_for("the password entry to have the keyboard focus", lambda: focused(entry), timeout=10)
    retype_password(entry, password)
    ok(f"{len(password)} characters typed")
    # Enter in the password entry moves on to the first window button; Tab to the second, and
    # Enter presses it: the gate is passed without the mouse.
    press_key("Return")
    wait_for(
        f"Enter to move the focus to {BROWSER_CAPTION}",
        lambda: focused(button(hub, BROWSER_CAPTION)),
        timeout=10,
    )
    hold_still(ENTER_ONLY_MOVES_SECONDS, "a password check or a window opened by Enter would show")
    gate_open = find_one(hub, lambda a: role(a) == "label" and name(a) == GATE_LABEL and showing(a))
    other_window = window_with(
        app,
        lambda a: role(a) == "push button" and name(a) in (SAVE_CAPTION, "次を検索"),
    )
    if message_window(app, WRONG_PASSWORD_MESSAGE) or gate_open is None or other_window:
        raise SessionError("Enter in the password entry did more than move the focus")
    ok(f"Enter in the password entry moved the focus to {BROWSER_CAPTION}")
    press_key("Tab")
    wait_for(
        f"Tab to move the focus to {EDITOR_CAPTION}",
        lambda: focused(button(hub, EDITOR_CAPTION)),
        timeout=10,
    )
    press_key("Return")
    editor = wait_for(
        f"the level standards editor (a {SAVE_CAPTION} button)",
        lambda: standards_editor(app),
        timeout=SCREEN_TIMEOUT,
    )
    ok(f"Tab and Enter pressed {EDITOR_CAPTION}")
    return editor


# ---- Level standards editor ----


def check_editor(args, app, editor, inst, focus):
    """The editor's texts, buttons and grid equal the standards; the cell editor has the focus.
    Returns the grid, the cell editor and the standards as they were."""
    step("level standards editor: grid, explanation and buttons")
    if message_window(app, WRONG_PASSWORD_MESSAGE):
        raise SessionError("the right password was refused")
    wait_for("the hub to be unloaded", lambda: fresh_hub(app) is None and not any(
        button(w, DATA_CAPTION) for w in windows(app)), timeout=20)
    ok("the hub is gone; the editor took its place")
    editor_labels = label_texts(editor)
    for caption in (EDITOR_TITLE, "列の説明", KEY_HELP, "現在までの成績度数分布", "全成績", "最高タイム"):
        if caption not in editor_labels:
            raise SessionError(f"the editor does not show '{caption}' (labels {editor_labels})")
    for caption in (RESTORE_CAPTION, SAVE_CAPTION, BACK_CAPTION):
        if button(editor, caption) is None:
            raise SessionError(f"the editor has no {caption} button")
    table = wait_for(
        "the standards grid",
        lambda: find_one(editor, lambda a: role(a) in ("table", "tree table") and showing(a)),
    )
    t = table.queryTable()
    heads = [t.getColumnDescription(c) for c in range(t.nColumns)]
    ok(f"grid of {t.nRows} level rows and {t.nColumns} columns; heads {heads[:10]}")
    if heads[:10] != ["レベル", "目標Time", "最低Time", "ｸﾘｱﾎﾟｲﾝﾄ", "ｸﾘｱ回数", "ﾎﾟｲﾝﾄ倍率",
                      "禁回", "禁点", "判期間", "禁期間"]:
        raise SessionError(f"unexpected column heads {heads}")
    raw_before, rows_before = inst.standards()
    levels = len(rows_before) - 1
    if t.nRows != levels:
        raise SessionError(f"the grid shows {t.nRows} rows, numora-data standards {levels} levels")
    for lv in range(1, levels + 1):
        for c in range(1, 10):
            if cell_text(table, lv, c) != rows_before[lv][c - 1]:
                raise SessionError(
                    f"cell level {lv} column {c} shows '{cell_text(table, lv, c)}', "
                    f"numora-data standards '{rows_before[lv][c - 1]}'"
                )
    ok("every shown cell equals numora-data standards")

    editor_at_column(editor, 1)
    overlay = wait_for(
        "the cell editor over the grid with the keyboard focus",
        lambda: (lambda a: a if a is not None and role(a) in ("text", "entry") else None)(
            focus.focused()
        ),
        timeout=15,
    )
    if find_one(editor, lambda a: a == overlay, skip_list_items=False) is None:
        notice(
            "the cell editor over the standards grid is reached only through its focus event, "
            "not by walking the window's accessible tree"
        )
    ok(f"the cell editor has the focus: {role(overlay)} '{name(overlay)}' "
       f"holding '{text_of(overlay)}'")
    if not name(overlay):
        notice("the cell editor over the standards grid has no accessible name")
    if text_of(overlay) != cell_text(table, 1, 1):
        raise SessionError(
            f"the cell editor holds '{text_of(overlay)}', the cell '{cell_text(table, 1, 1)}'"
        )
    lists = find_all(editor, lambda a: role(a) == "list" and showing(a))
    heads_of_lists = [name(children(x)[0]) if x.childCount else "" for x in lists]
    ok(f"column 1 explained; distribution lists start with {heads_of_lists}")
    if not any(h.startswith("レベル1 今まで") for h in heads_of_lists):
        raise SessionError(f"the all-runs distribution of level 1 is not shown ({heads_of_lists})")
    screenshot(args.out, "editor")
    return table, overlay, raw_before, rows_before


def move_with_arrows(editor):
    """Left at column 1 stays; Right, Down and Left move the cell to level 2, column 1."""
    step("arrow keys: Left at column 1 stays, Right, Down, Left move the cell")
    press_key("Left")
    editor_at_column(editor, 1)
    press_key("Right")
    editor_at_column(editor, 2)
    press_key("Down")
    wait_for("the distribution of level 2", lambda: editor_shows_level(editor, 2), timeout=15)
    press_key("Left")
    editor_at_column(editor, 1)
    ok("now on level 2, column 1 (目標Time); the distribution follows the row")


def type_and_save(args, editor, table, overlay, inst, raw_before, rows_before, level, column):
    """Clears the cell, types a new value in full-width digits, saves, and checks that the file
    changed in that one field only. Returns the old and new value and the saved file's bytes."""
    old = rows_before[level][column - 1]
    new = str(int(old) + 7) if old.isdigit() else "45"
    # The digits as a Japanese input method delivers them: the full-width characters themselves.
    wide = "".join(chr(ord(c) + 0xFEE0) for c in new)
    step(f"Space clears the cell of level {level} 目標Time ('{old}'); '{wide}' in full-width "
         "digits, as an input method types them, fills it with ASCII digits")
    press_key("space")
    wait_for("the cell to be cleared", lambda: cell_text(table, level, column) == "", timeout=10)
    ok("Space cleared the cell")
    subprocess.run(["xdotool", "type", "--delay", "150", wide], check=True)
    wait_for(
        f"the cell to read '{new}'", lambda: cell_text(table, level, column) == new, timeout=10
    )
    ok(f"'{wide}' typed; the cell reads '{new}'")
    press_key("Return")
    wait_for(
        f"the cell editor to hold '{new}' after Enter", lambda: text_of(overlay) == new, timeout=10
    )
    ok("Enter kept the value in the cell editor")
    screenshot(args.out, "editor-typed")
    press_key("Right")
    editor_at_column(editor, 2)
    if cell_text(table, level, column) != new:
        raise SessionError("moving on lost the typed value")
    ok("moved on to column 2: the changed cell keeps its value (and its mark)")
    screenshot(args.out, "editor-marked")

    step(f"press {SAVE_CAPTION}: the standards file changes")
    do_action(button(editor, SAVE_CAPTION))

    def file_changed():
        try:
            raw, rows = inst.standards()
        except (OSError, subprocess.CalledProcessError):
            return None  # being replaced right now
        return (raw, rows) if raw != raw_before else None

    raw_after, rows_after = wait_for(f"{STANDARDS_FILE} to change", file_changed, timeout=20)
    if len(rows_after) != len(rows_before):
        raise SessionError(f"the file has {len(rows_after)} lines, before {len(rows_before)}")
    differences = [
        (r, c, rows_before[r][c], rows_after[r][c])
        for r in range(len(rows_before))
        for c in range(max(len(rows_before[r]), len(rows_after[r])))
        if c >= len(rows_before[r]) or c >= len(rows_after[r])
        or rows_before[r][c] != rows_after[r][c]
    ]
    if [(r, c) for r, c, _, _ in differences] != [(level, column - 1)] or (
        rows_after[level][column - 1] != new
    ):
        raise SessionError(f"unexpected changes in the file: {differences}")
    if not raw_after.endswith(b"\r\n"):
        raise SessionError("the saved file does not end with CR LF")
    ok(f"{inst.standards_path}: level {level} field {column} '{old}' → '{new}' in ASCII digits, "
       "nothing else changed (CR LF)")
    status = wait_for(
        "the status line telling the save",
        lambda: [t for t in label_texts(editor) if t.endswith("に記録しました。")],
        timeout=10,
    )
    ok(f"status line: {status[0]}")
    wait_display_settled("the editor repainted after the save")
    screenshot(args.out, "editor-saved")
    return old, new, raw_after


def leave_unsaved(args, app, editor, table):
    """A change typed on level 3 and not saved: leaving asks, and いいえ drops it."""
    level, column = 3, 2
    old = cell_text(table, level, column)
    new = "99" if old != "99" else "98"
    step(f"Down to level {level}, type '{new}' over '{old}' and leave with {BACK_CAPTION} unsaved")
    press_key("Down")
    wait_for(f"the distribution of level {level}", lambda: editor_shows_level(editor, level),
             timeout=15)
    editor_at_column(editor, column)
    press_key("space")
    type_text(new)
    wait_for(
        f"the cell to read '{new}'", lambda: cell_text(table, level, column) == new, timeout=10
    )
    ok(f"level {level} column {column} reads '{new}' (not saved)")
    press_focused(button(editor, BACK_CAPTION), "space", f"the editor's {BACK_CAPTION}")
    box = shown_message(app, SAVE_QUESTION, args.out, "editor-save-question")
    no = button(box, "いいえ")
    if no is None or button(box, "はい") is None:
        raise SessionError(
            f"the question does not offer はい and いいえ "
            f"({[name(b) for b in find_all(box, lambda a: role(a) == 'push button')]})"
        )
    do_action(no)
    ok("いいえ pressed")


def hub_after_editor(args, app, inst, raw_saved, targets_before, level, old, new):
    """A fresh hub shows the saved standard; the file is as saved."""
    step("a fresh hub shows the saved standard; the unsaved change was not written")
    hub = wait_for("a fresh hub", lambda: fresh_hub(app), timeout=SCREEN_TIMEOUT)
    if read_bytes(inst.standards_path) != raw_saved:
        raise SessionError(f"{STANDARDS_FILE} changed although いいえ was answered")
    ok(f"{STANDARDS_FILE} is as saved before, byte for byte")
    wait_for("the editor to close", lambda: standards_editor(app) is None, timeout=20)
    # The target lines are listed level by level; only the edited level's line changes.
    expected = list(targets_before)
    if len(expected) >= level:
        expected[level - 1] = expected[level - 1].replace(f"目標={old}秒", f"目標={new}秒", 1)

    def targets():
        return [t for t in label_texts(hub) if t.startswith("目標=")]

    try:
        wait_for("the hub's target lines to show the saved standard",
                 lambda: targets() == expected, timeout=10)
    except SessionError:
        raise SessionError(f"the fresh hub shows {targets()}, expected {expected}") from None
    ok(f"target lines now {targets()}")
    ok("the fresh hub shows the new target time; the gate panel is closed")
    screenshot(args.out, "hub-after-editor")
    return hub


# ---- Results browser ----

BROWSER_LIST = "成績の一覧"
CHANGE_CAPTION = "変更して記録"
DELETE_CAPTION = "消去"
DELETE_QUESTION = "本当に消去しますか"
CANCEL_CAPTION = "キャンセル"
TIME_ENTRY = "時間（秒）"
# A list line: record number, date, time of day, level, seconds (or 時間切れ for a time-out), pupil
# number, name, grade, school.
BROWSER_LINE = re.compile(r"^\s*(\d+) .*ﾚﾍﾞﾙ(\d+)　(?:\s*(\d+)秒 |時間切れ)　\s*(\d+) ")
TIME_OUT_SECONDS = 99999


def line_seconds_of(fields):
    """The seconds a list line shows; a time-out's stored 99999."""
    return int(fields.group(3)) if fields.group(3) is not None else TIME_OUT_SECONDS


def browse(args):
    """The list lines of numora-data browse, by record number."""
    lines = {}
    for line in data_tool(args, "browse").splitlines():
        m = BROWSER_LINE.match(line)
        if m:
            lines[int(m.group(1))] = line
    return lines


def time_entry_shown(browser):
    """The edit panel's time entry, while the panel is open."""
    return find_one(browser, lambda a: role(a) == "text" and name(a) == TIME_ENTRY and showing(a))


def open_record(browser, item):
    """Double-clicks a list line; returns the edit panel's time entry."""
    click(item, double=True)
    return wait_for(
        "the edit panel with the record's time", lambda: time_entry_shown(browser), timeout=20
    )


class BrowsedRecord:
    """The results browser's window and list, the line the session works on (its index in the
    list and what it reads) and the records numora-data browse listed."""

    def __init__(self, browser, lst, index, line, listed):
        self.browser = browser
        self.lst = lst
        self.index = index
        self.fields = BROWSER_LINE.match(line)
        self.record = int(self.fields.group(1))
        self.seconds = line_seconds_of(self.fields)
        self.listed = listed

    def item(self, offset=0):
        return self.lst.getChildAtIndex(self.index + offset)


def results_list(app, browser):
    """The results browser's record list, once it holds its lines."""
    if message_window(app, WRONG_PASSWORD_MESSAGE):
        raise SessionError("the right password was refused")
    return wait_for(
        f"the list '{BROWSER_LIST}' with its lines",
        lambda: find_one(
            browser,
            lambda a: role(a) == "list" and name(a) == BROWSER_LIST and showing(a) and a.childCount,
        ),
        timeout=SCREEN_TIMEOUT,
    )


def check_browser_list(args, browser, lst):
    """The list equals numora-data browse and opens at the newest runs; returns the third line
    from the end, the one the session changes."""
    before = browse(args)
    ok(f"the list shows {lst.childCount} lines; numora-data browse lists {len(before)} records")
    if lst.childCount != len(before):
        raise SessionError("the window and numora-data browse list different numbers of records")
    # The list opens at its end, on the newest runs: the third line from the end is in view.
    index = lst.childCount - 3
    newest = lst.getChildAtIndex(lst.childCount - 1)
    if not showing(newest):
        raise SessionError(f"the newest run '{name(newest)}' is not in view when the list opens")
    ok(f"the list opens at the newest runs: '{name(newest)}' is in view")
    line = name(lst.getChildAtIndex(index))
    if not BROWSER_LINE.match(line):
        raise SessionError(f"line {index + 1} does not read as a record: '{line}'")
    browsed = BrowsedRecord(browser, lst, index, line, before)
    record, seconds = browsed.record, browsed.seconds
    if before.get(record) != line:
        raise SessionError(
            f"window line '{line}' differs from numora-data browse '{before.get(record)}'"
        )
    ok(f"line {index + 1}: '{line}' (record {record}, {seconds} s) equals numora-data browse")
    screenshot(args.out, "browser")
    # Before a record is opened the edit panel is hidden, and so are its buttons; where a reader
    # still sees the button, it must not be usable yet.
    change = button(browser, CHANGE_CAPTION)
    if change is not None and enabled(change):
        raise SessionError(f"{CHANGE_CAPTION} is enabled before a record is opened")
    return browsed


def open_browsed_record(args, browsed):
    """A double-click on the line opens the edit panel with the record's time and number."""
    browser, record = browsed.browser, browsed.record
    step(f"open record {record}: double-click its line")
    time_entry = open_record(browser, browsed.item())
    wait_for(
        f"{CHANGE_CAPTION} enabled", lambda: enabled(button(browser, CHANGE_CAPTION)), timeout=10
    )
    shown = text_of(time_entry)
    panel_labels = label_texts(browser)
    ok(f"edit panel: time '{shown}', labels {panel_labels[:8]}")
    if shown != str(browsed.seconds):
        raise SessionError(f"the edit panel shows the time '{shown}', the record {browsed.seconds}")
    if str(record) not in panel_labels:
        raise SessionError(f"the edit panel does not show the record number {record}")
    screenshot(args.out, "browser-record")
    return time_entry


def change_time(args, browsed, time_entry):
    """A new time typed into the panel and stored; returns numora-data browse afterwards."""
    browser, record, seconds = browsed.browser, browsed.record, browsed.seconds
    new_seconds = seconds + 3 if seconds < 5990 else 45
    step(f"change the time to {new_seconds} s and press {CHANGE_CAPTION}")
    if not grab_focus(time_entry):
        raise SessionError("the time entry does not take the keyboard focus")
    wait_for("the time entry to have the focus", lambda: focused(time_entry), timeout=10)
    press_key("End")
    for _ in range(text_length(time_entry) or 0):
        press_key("BackSpace")
    wait_for("an empty time entry", lambda: text_length(time_entry) == 0, timeout=10)
    type_text(str(new_seconds))
    wait_for(
        f"the time entry to read {new_seconds}",
        lambda: text_of(time_entry) == str(new_seconds),
        timeout=10,
    )
    do_action(button(browser, CHANGE_CAPTION))
    after = check_time_changed(args, browsed, new_seconds)
    stored = f"記録番号 {record} を変更して記録しました。"
    wait_for(f"the status line '{stored}'", lambda: stored in label_texts(browser), timeout=10)
    ok(f"status line: {stored}")
    screenshot(args.out, "browser-changed")
    return after


def check_time_changed(args, browsed, new_seconds):
    """numora-data browse and the window's line show the new time of the record alone."""
    record, before, m = browsed.record, browsed.listed, browsed.fields

    def changed():
        now = browse(args)
        return now if now.get(record) != before.get(record) else None

    after = wait_for(f"record {record} to change in numora-data browse", changed, timeout=20)
    m2 = BROWSER_LINE.match(after[record])
    if line_seconds_of(m2) != new_seconds or m2.group(4) != m.group(4) or m2.group(2) != m.group(2):
        raise SessionError(f"record {record} now reads '{after[record]}'")
    others = [n for n in before if n != record and before[n] != after.get(n)]
    if others or len(after) != len(before):
        raise SessionError(f"other records changed too: {others[:5]}")
    ok(f"numora-data browse: '{after[record]}'; no other record changed")

    def line_seconds():
        line_fields = BROWSER_LINE.match(name(browsed.item()) or "")
        return line_seconds_of(line_fields) if line_fields else None

    wait_for(
        "the list line to show the new time", lambda: line_seconds() == new_seconds, timeout=20
    )
    ok("the window's line shows the new time")
    return after


def cancel_deletion(args, app, browsed, inst, after):
    """消去 on the record, then Enter on the question's focused キャンセル: nothing changes."""
    browser, record = browsed.browser, browsed.record
    step(f"open record {record} again, press {DELETE_CAPTION} and cancel the question")
    raw_before = read_bytes(inst.results_path)
    open_record(browser, browsed.item())
    wait_for(
        f"{DELETE_CAPTION} enabled", lambda: enabled(button(browser, DELETE_CAPTION)), timeout=10
    )
    do_action(button(browser, DELETE_CAPTION))
    box = shown_message(app, DELETE_QUESTION, args.out, "browser-delete-question")
    cancel = button(box, CANCEL_CAPTION)
    if cancel is None:
        raise SessionError(
            f"the question has no {CANCEL_CAPTION} button "
            f"({[name(b) for b in find_all(box, lambda a: role(a) == 'push button')]})"
        )
    wait_for(f"{CANCEL_CAPTION} to have the focus", lambda: focused(cancel), timeout=10)
    press_key("Return")
    ok(f"Enter on the focused {CANCEL_CAPTION}")
    wait_for(
        "the question to close", lambda: message_window(app, DELETE_QUESTION) is None, timeout=10
    )
    hold_still(CANCELLED_DELETION_SECONDS,
               "a deletion, had it been made, would be in the results file")
    if read_bytes(inst.results_path) != raw_before:
        raise SessionError("the results file changed although the deletion was cancelled")
    if browse(args) != after:
        raise SessionError("numora-data browse changed although the deletion was cancelled")
    if os.path.exists(os.path.join(os.path.dirname(inst.results_path), "成績累積データtemp.dat")):
        raise SessionError("a temporary copy of the results file was left behind")
    ok("the results file is unchanged, byte for byte")
    screenshot(args.out, "browser-cancelled")


def next_record_by_keys(args, browsed):
    """A click on the line closes the panel; Down and Enter open the next record."""
    browser, lst, record = browsed.browser, browsed.lst, browsed.record
    step("keyboard: a click on the line closes the panel, Down and Enter open the next record")
    click(browsed.item())
    wait_for("the edit panel to close", lambda: time_entry_shown(browser) is None, timeout=10)
    wait_for("the record list to have the focus", lambda: focused(lst), timeout=10)
    press_key("Down")
    wait_for("the next line to be selected", lambda: has_selected(browsed.item(1)), timeout=10)
    press_key("Return")
    wait_for(
        f"the edit panel of record {record + 1}",
        lambda: str(record + 1) in label_texts(browser) and time_entry_shown(browser),
        timeout=10,
    )
    ok(f"Down and Enter opened record {record + 1}")
    screenshot(args.out, "browser-keyboard")


def leave_browser(args, app, browser):
    """戻る with Space: back on a fresh hub, which is returned."""
    step(f"{BACK_CAPTION} with Space: a fresh hub")
    backs = find_all(
        browser,
        lambda a: role(a) == "push button" and name(a) == BACK_CAPTION and showing(a),
    )
    if not backs:
        raise SessionError(f"the browser has no {BACK_CAPTION} button")
    press_focused(backs[-1], "space", f"the browser's {BACK_CAPTION}")
    hub = wait_for("a fresh hub", lambda: fresh_hub(app), timeout=SCREEN_TIMEOUT)
    wait_for("the browser to close", lambda: results_browser(app) is None, timeout=20)
    ok("back on a fresh hub")
    screenshot(args.out, "hub-after-browser")
    return hub


# ---- Personal time chart ----

PERSONAL_VIEW = ways.PERSONAL_VIEW
PERSONAL_TITLE = "個人別ﾀｲﾑ"
CHART_CAPTION = ways.CHART_CAPTION
OTHER_PUPILS_CAPTION = "他の人のデータを見る"


def chart_stage(args, app, hub):
    out = args.out
    step(f"choose the view {PERSONAL_VIEW}")
    option = find_one(
        hub, lambda a: role(a) == "radio button" and name(a) == PERSONAL_VIEW and showing(a)
    )
    if option is None or not enabled(option):
        raise SessionError(f"no enabled option {PERSONAL_VIEW} on the hub")
    do_action(option, wanted=("Press", "press", "click", "Toggle", "toggle"))
    chart_button = wait_for(f"the {CHART_CAPTION} button", lambda: button(hub, CHART_CAPTION),
                            timeout=SCREEN_TIMEOUT)
    wait_for(f"the list title {PERSONAL_TITLE}", lambda: PERSONAL_TITLE in label_texts(hub),
             timeout=20)
    ok(f"{PERSONAL_VIEW} chosen: title {PERSONAL_TITLE}, {CHART_CAPTION} shown")
    screenshot(out, "hub-personal-times")

    step(f"press {CHART_CAPTION} with Space: the chart panel")
    press_focused(chart_button, "space", CHART_CAPTION)

    def surface():
        return find_one(
            hub, lambda a: role(a) != "push button" and name(a) == CHART_CAPTION and showing(a)
        )

    chart = wait_for("the chart surface", surface, timeout=SCREEN_TIMEOUT)
    if button(hub, OTHER_PUPILS_CAPTION) is None:
        raise SessionError(f"the chart panel has no {OTHER_PUPILS_CAPTION} button")
    description = ""
    try:
        description = chart.description or ""
    except Exception:
        pass
    ok(f"chart surface ({role(chart)}); its description: {description[:160]!r}")
    wait_display_settled("the chart drawn")
    screenshot(out, "chart")

    step(f"the chart panel's {BACK_CAPTION}: the panel closes")
    backs = [
        b for b in find_all(hub, lambda a: role(a) == "push button" and name(a) == BACK_CAPTION
                            and showing(a))
    ]
    if not backs:
        raise SessionError(f"the chart panel has no {BACK_CAPTION} button")
    do_action(backs[0])
    wait_for("the chart panel to close", lambda: surface() is None, timeout=20)
    ok("chart panel closed")
    screenshot(out, "hub-after-chart")


# ---- Class overview ----

OVERVIEW_TABLE = "学級の様子の一覧"
OVERVIEW_BACK = "戻る"
OVERVIEW_CHART_BACK = "グラフから戻る"


def report_lines(args):
    """The pupils' lines of numora-data report for the seven days ending today (every grade)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "overview.csv")
        data_tool(args, "report", "--output", path)
        with open(path, encoding="utf-8-sig") as f:
            return [line for line in f.read().splitlines()[1:] if line]


def overview_table(window):
    return find_one(
        window, lambda a: role(a) == "table" and name(a) == OVERVIEW_TABLE and showing(a)
    )


def check_overview(args, app, overview):
    """The class overview lists what numora-data report lists, a line's chart opens with Enter,
    and 戻る with Space goes back to a fresh hub, which is returned."""
    table_of = overview_table
    table = table_of(overview)
    lines = report_lines(args)
    try:
        table.queryTable()
    except NotImplementedError:
        raise SessionError(f"the table '{OVERVIEW_TABLE}' offers no Table interface")
    wait_for(f"{len(lines)} lines in the table", lambda: table.queryTable().nRows == len(lines),
             timeout=SCREEN_TIMEOUT)
    rows = table.queryTable().nRows
    ok(f"the table lists {rows} pupils; numora-data report lists {len(lines)}")
    first = table.queryTable().getAccessibleAt(0, 1)
    report_name = lines[0].split(",")[1]
    if name(first) != report_name:
        raise SessionError(f"the first line's name '{name(first)}' is not '{report_name}'")
    ok(f"the first line is {name(first)}, as in numora-data report")
    wait_display_settled("the class overview drawn")
    screenshot(args.out, "overview")

    step("Enter on the first line: that pupil's chart over the table")
    grab_focus(table)
    press_key("Return")
    wait_for("the chart of the first pupil",
             lambda: find_one(overview, lambda a: name(a) == "グラフ" and showing(a)),
             timeout=SCREEN_TIMEOUT)
    wait_display_settled("the pupil's chart drawn")
    screenshot(args.out, "overview-chart")
    chart_back = find_one(
        overview,
        lambda a: role(a) == "push button" and name(a) == OVERVIEW_CHART_BACK and showing(a),
    )
    if chart_back is None:
        raise SessionError(f"the chart shows no button '{OVERVIEW_CHART_BACK}'")
    do_action(chart_back)
    wait_for("the chart to close",
             lambda: find_one(overview, lambda a: name(a) == "グラフ" and showing(a)) is None,
             timeout=20)
    if table_of(overview) is None:
        raise SessionError("the chart closed but the overview's table is not showing")
    ok("the chart closed; the table is back")

    step(f"{OVERVIEW_BACK} with Space: a fresh hub")
    back = find_one(
        overview, lambda a: role(a) == "push button" and name(a) == OVERVIEW_BACK and showing(a)
    )
    if back is None:
        raise SessionError(f"the overview shows no button '{OVERVIEW_BACK}'")
    press_focused(back, "space", f"the overview's {OVERVIEW_BACK}")
    hub = wait_for("a fresh hub", lambda: fresh_hub(app), timeout=SCREEN_TIMEOUT)
    ok("back on a fresh hub")
    return hub


# ---- The teacher's way on the accessibility bus ----


class AtspiTeacher(AtspiWay):
    """The teacher's way (ways.py) through AT-SPI, proving the keyboard and the files at each
    window: a wrong password before the right one, a value typed and saved in the standards
    editor, a run's time changed and a deletion cancelled in the results browser, the class
    overview against numora-data report."""

    def __init__(self, app, args, inst, focus):
        super().__init__(app, args.out)
        self.args = args
        self.inst = inst
        self.focus = focus
        self.password = inst.password
        self.gate_passed = False

    def expect(self, screen):
        if screen == ways.OVERVIEW:
            self.overview = wait_for("the class overview with its table",
                                     lambda: window_with(self.app, overview_table),
                                     timeout=SCREEN_TIMEOUT)
        else:
            super().expect(screen)

    def choose_name(self, who):
        teacher = choose_teacher(self.args, self.app)
        self.hub, self.targets_before = teachers_hub(self.args, self.app, teacher)

    def pass_gate(self, window_caption):
        """The first time with the keyboard and a wrong password first; then as the way says."""
        if self.gate_passed:
            super().pass_gate(window_caption)
            return
        entry = open_gate_panel(self.hub)
        refuse_wrong_password(self.args, self.app, self.hub, entry, self.password)
        if window_caption != EDITOR_CAPTION:
            raise SessionError(f"the keyboard's way through the gate leads to {EDITOR_CAPTION}")
        self.editor = enter_editor_by_keys(self.app, self.hub, entry, self.password)
        self.gate_passed = True

    def use_editor(self):
        """Keys, a typed value saved, an unsaved change dropped; then a fresh hub."""
        args, app, inst = self.args, self.app, self.inst
        table, overlay, raw_before, rows_before = check_editor(args, app, self.editor, inst,
                                                               self.focus)
        move_with_arrows(self.editor)
        level, column = 2, 1
        old, new, raw_saved = type_and_save(
            args, self.editor, table, overlay, inst, raw_before, rows_before, level, column
        )
        leave_unsaved(args, app, self.editor, table)
        self.hub = hub_after_editor(args, app, inst, raw_saved, self.targets_before, level, old,
                                    new)

    def use_results(self):
        """A record's time changed (mouse), a deletion cancelled, the next record opened by
        keys; then a fresh hub."""
        args, app, browser = self.args, self.app, self.results
        browsed = check_browser_list(args, browser, results_list(app, browser))
        time_entry = open_browsed_record(args, browsed)
        after = change_time(args, browsed, time_entry)
        cancel_deletion(args, app, browsed, self.inst, after)
        next_record_by_keys(args, browsed)
        self.hub = leave_browser(args, app, browser)

    def use_overview(self):
        self.hub = check_overview(self.args, self.app, self.overview)

    def open_chart(self):
        chart_stage(self.args, self.app, self.hub)


def run(args):
    step("installation: the data-change password and the standards, as numora-data tells them")
    inst = Installation(args)
    _, rows = inst.standards()
    ok(f"password of {len(inst.password)} characters; {len(rows) - 1} levels in "
       f"{inst.standards_path}")
    focus = FocusTracker()

    def session(app):
        ok("program registered on the accessibility bus")
        ways.play(ways.TEACHER_WAY, AtspiTeacher(app, args, inst, focus))

    run_program(args.program, args.out, session)


def main():
    args = session_arguments(__doc__, "/tmp/teacher-session")
    status = session_main(
        run,
        args,
        "teacher name → hub → data-change gate (wrong and right password) → standards editor "
        "(keys, typed value, saved to the file) → fresh hub → results browser (a change, a "
        "cancelled deletion, mouse and keyboard) → fresh hub → class overview (the lines of "
        "numora-data report, a pupil's chart) → fresh hub → personal time chart",
    )
    for message in notices:
        log(f"NOTICE: {message}")
    return status


if __name__ == "__main__":
    sys.exit(main())
