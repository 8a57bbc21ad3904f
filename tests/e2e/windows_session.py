#!/usr/bin/python3
"""Plays one whole pupil run on the Windows program under wine, with mouse and keyboard events.

Started by scripts/windows-session.sh on a 1024 x 768 virtual display with the wine prefix set up.
Wine offers no accessibility bus, so everything is found on the screen: the windows by their
titles (xdotool), the screens by the colours of their panels, and the target number by reading
the target label with Tesseract (digits only, checked against the level's targets). The steps:
the name selection screen (a name chosen in the list with the keyboard, O.K. clicked), the hub
(level 1 started with the key 1), ten problems (every divisor tile clicked, each checked to have
turned from green, then 判定 clicked; a misread number only costs a penalty and the problem is
read again), the end-of-run cover, the evaluation window and メニューへ, and the hub again.
Then the teacher's way: 戻る(0) to the name selection screen, the first teacher of the list (the
list is ordered by year of birth, and the teachers are the oldest), the teacher's hub, データ処理
and the data-change password (as numora-data settings tells it), the level standards editor
left with 戻る without a change, the gate again and the results browser, which must list the run
just played (its record number, date and time read with Tesseract from the list's last lines and
checked against the line numora-data browse added), back to a fresh hub, the personal time view
and its chart panel, 戻る, and the name selection screen again.
A screenshot of every step goes to --shots. Exits 0 only when every step worked.
"""

import argparse
import os
import re
import subprocess
import sys
import time

from settings_file import settings_field

TWIPS_PER_PIXEL = 15.0
CANVAS_WIDTH_PX = 1024
# Layout of the windows in twips on their 15360 x 11520 canvas.
NAME_SELECTION_PANEL = (8640 + 60, 4200 + 60)  # the light-blue panel of the view options and O.K.
NAME_SELECTION_LIST_FIRST_LINE = (360 + 1500, 2280 + 200)
NAME_SELECTION_OK = (8640 + 300 + 2880, 4200 + 3000 + 600)
DRILL_TOP = 1620  # the status panel above the drill area
TARGET_LABEL = (1485 + 1005, DRILL_TOP + 100, 1800, 720)  # left, top, width, height
TILE_LEFT, TILE_TOP, TILE_WIDTH, TILE_HEIGHT = 1485, DRILL_TOP + 1575, 1005, 825
JUDGE = (1485 + 11 * 1005 + 250 + 1000, DRILL_TOP + 1575 + 5 * 825)
EVALUATION_MENU = (2500 + 2250, 9750 + 650)
EVALUATION_MENU_FACE = (2500 + 300, 9750 + 300)  # inside the button, away from its caption
EVALUATION_BACKGROUND = (2500 - 600, 9750 + 300)  # beside the button
PANEL_BLUE = "E0F0FF"  # &H00FFF0E0 as RGB
EVALUATION_CREAM = "FFF8E8"  # &H00E8F8FF as RGB
TARGET_YELLOW = "FFFFC0"  # &H00C0FFFF as RGB
TILE_GREEN = "00FF00"
LEVEL1_TARGETS = {4, 6, 8, 9, 10, 12, 14, 15, 16, 18, 20}
PROBLEMS = 10
TITLE = "ヌモラ"
EVALUATION_TITLE = "終了"
# The teacher's windows. The hub's data-change gate (a green panel) and its buttons, relative to
# the hub; the standards editor and the results browser, each a window of its own with its title.
HUB_BACK = (13100 + 950, 130 + 450)  # 戻る(0)
HUB_DATA = (11100 + 850, 130 + 280)  # データ処理, a teacher's only
HUB_BACKGROUND = (3950, 900)  # between the title and the pupil's name
GATE_PANEL = (4000 + 200, 2500 + 200)  # inside the gate panel, beside its label
GATE_PASSWORD = (4000 + 500 + 3000, 2500 + 950 + 250)
GATE_BROWSER = (4000 + 500 + 1450, 2500 + 1750 + 350)  # データ変更
GATE_EDITOR = (4000 + 3600 + 1450, 2500 + 1750 + 350)  # 合格タイムデータ変更
GATE_GREEN = "00C000"
EDITOR_TITLE = "合格タイムデータ変更"
EDITOR_PANEL = (10000, 400)  # the panel's background between the title and the lists
EDITOR_BLUE_GREY = "E0E8F0"  # &H00F0E8E0 as RGB
EDITOR_BACK = (11400 + 2580 + 590, 9800 + 400)  # 戻る
BROWSER_TITLE = "成績データの変更"
BROWSER_BACKGROUND = (13000, 300)  # the form above the (hidden) edit panel
BROWSER_BLUE = "F0F8FF"  # &H00FFF8F0 as RGB
BROWSER_LIST = (240, 660, 11160, 10080)  # left, top, width, height
BROWSER_BACK = (11760 + 1680, 10860 + 270)  # 戻る
PERSONAL_TIMES = (300 + 100 + 2 * 1560 + 750, 1150 + 60 + 200)  # the view option 個人ﾀｲﾑ
CHART_BUTTON = (8500 + 850, 1740 + 240)  # グラフ
CHART_PANEL = (120 + 12120, 1740 + 5000)  # the orange gap between the chart and the lists
CHART_ORANGE = "FF8000"  # &H000080FF as RGB
CHART_BACK = (120 + 12180 + 1440, 1740 + 8900 + 350)  # 戻る


class SessionError(Exception):
    pass


_shot_no = 0
_started = time.monotonic()


def log(text):
    print(f"[{time.monotonic() - _started:6.1f} s] {text}", flush=True)


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True).stdout


def wait_for(what, probe, timeout=30.0, interval=0.3):
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise SessionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def act_until(what, act, probe, attempts, timeout, failure, on_retry=None):
    """Does act, then waits up to timeout for probe; again up to attempts times (a click the busy
    program did not take), with on_retry between attempts. SessionError(failure) if none worked."""
    for attempt in range(1, attempts + 1):
        act()
        try:
            return wait_for(what, probe, timeout=timeout)
        except SessionError:
            log(f"not yet: {what} (attempt {attempt})")
            if on_retry:
                on_retry()
    raise SessionError(failure)


# ---- The screen ----


class Screen:
    def __init__(self, shots):
        self.shots = shots
        self.origin = (0, 0)
        self.scale = 1.0
        self.grab_path = os.path.join(shots, "current.png")

    def windows(self, title):
        """Visible top-level windows with exactly this title."""
        out = run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False)
        return [w for w in out.split() if w]

    def program_windows(self):
        out = run("xdotool", "search", "--onlyvisible", "--class", "numora", check=False)
        return [w for w in out.split() if w]

    def geometry(self, window):
        values = {}
        for line in run("xdotool", "getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def fit_to(self, window):
        """Takes the window's origin and scale for the twip coordinates that follow."""
        x, y, width, height = self.geometry(window)
        self.origin = (x, y)
        self.scale = width / CANVAS_WIDTH_PX
        return width, height

    def px(self, twips_x, twips_y):
        return (
            int(round(self.origin[0] + twips_x / TWIPS_PER_PIXEL * self.scale)),
            int(round(self.origin[1] + twips_y / TWIPS_PER_PIXEL * self.scale)),
        )

    def grab(self):
        subprocess.run(["import", "-window", "root", self.grab_path], check=True)
        return self.grab_path

    def colour(self, twips_x, twips_y, image=None):
        x, y = self.px(twips_x, twips_y)
        return run(
            "convert", image or self.grab(), "-format", f"%[hex:u.p{{{x},{y}}}]", "info:"
        ).strip()[:6].upper()

    def screenshot(self, label):
        global _shot_no
        _shot_no += 1
        path = os.path.join(self.shots, f"{_shot_no:02d}-{label}.png")
        subprocess.run(["import", "-window", "root", path], check=True)
        log(f"screenshot {path}")
        return path

    def click(self, twips_x, twips_y):
        x, y = self.px(twips_x, twips_y)
        run("xdotool", "mousemove", "--sync", str(x), str(y))
        time.sleep(0.05)
        run("xdotool", "click", "1")

    def key(self, *keys):
        run("xdotool", "key", "--delay", "80", *keys)

    def type_text(self, text):
        run("xdotool", "type", "--delay", "80", text)

    def titled_window(self, title):
        """The largest visible window with this title, or None."""
        found = self.windows(title)
        if not found:
            return None
        return max(found, key=lambda w: self.geometry(w)[2] * self.geometry(w)[3])

    def read_lines(self, rect, characters):
        """The lines Tesseract reads in rect (twips), keeping only the given characters; the
        lines of two ways of reading (black levels) together."""
        left, top, width, height = rect
        x0, y0 = self.px(left, top)
        x1, y1 = self.px(left + width, top + height)
        crop = f"{x1 - x0}x{y1 - y0}+{x0}+{y0}"
        source = self.grab()
        lines = []
        for threshold in (55, 70):
            ocr = self.ocr_image(source, crop, threshold)
            text = run("tesseract", ocr, "-", "--psm", "6", "-c",
                       f"tessedit_char_whitelist={characters}", check=False)
            lines += [line for line in text.splitlines() if line.strip()]
        return lines

    def ocr_image(self, source, crop, threshold):
        """The crop of source made ready for Tesseract: grey, three times the size, black and
        white at the threshold (percent), with a white border. Returns the image's path."""
        ocr = os.path.join(self.shots, "ocr.png")
        subprocess.run(
            ["convert", source, "-crop", crop, "+repage", "-colorspace", "Gray", "-resize",
             "300%", "-threshold", f"{threshold}%", "-bordercolor", "white", "-border", "20", ocr],
            check=True,
        )
        return ocr

    def read_numbers(self, rect, image=None):
        """The whole numbers Tesseract reads in rect (twips), one per way of reading it.

        A lone digit is easily missed by one way of reading (page segmentation mode and black
        level), so the label is read in several ways; the caller takes the reading most agree on.
        """
        left, top, width, height = rect
        x0, y0 = self.px(left, top)
        x1, y1 = self.px(left + width, top + height)
        margin = 4
        crop = f"{x1 - x0 - 2 * margin}x{y1 - y0 - 2 * margin}+{x0 + margin}+{y0 + margin}"
        source = image or self.grab()
        readings = []
        for threshold in (55, 40, 70):
            ocr = self.ocr_image(source, crop, threshold)
            for psm in ("7", "8", "10", "13"):
                text = run("tesseract", ocr, "-", "--psm", psm, "-c",
                           "tessedit_char_whitelist=0123456789", check=False)
                digits = "".join(c for c in text if c.isdigit())
                if digits:
                    readings.append(int(digits))
        return readings


# ---- The run ----


def tile_centre(n):
    column = (n - 1) % 10 + 1
    row = (n - 1) // 10
    return (TILE_LEFT + column * TILE_WIDTH + TILE_WIDTH // 2,
            TILE_TOP + row * TILE_HEIGHT + TILE_HEIGHT // 2)


def tile_probe(n):
    """A point inside tile n away from its digits: its colour is the tile's colour."""
    column = (n - 1) % 10 + 1
    row = (n - 1) // 10
    return TILE_LEFT + column * TILE_WIDTH + 90, TILE_TOP + row * TILE_HEIGHT + 90


def main_window(screen):
    # By its title; should the title not be readable through the window manager hints, by the
    # class wine gives every window of the program.
    found = screen.windows(TITLE) or screen.windows(EVALUATION_TITLE) or screen.program_windows()
    if not found:
        return None
    # The program's full-screen window is the largest one with its title.
    return max(found, key=lambda w: screen.geometry(w)[2] * screen.geometry(w)[3])


def name_selection(screen):
    log("name selection: wait for the screen")
    window = wait_for("the name selection screen", lambda: main_window(screen), timeout=90)
    screen.fit_to(window)
    wait_for(
        "the name selection screen's light-blue panel",
        lambda: screen.colour(*NAME_SELECTION_PANEL) == PANEL_BLUE,
        timeout=60,
    )
    time.sleep(1.0)  # the list is filled behind a cover
    log(f"window {window}: origin {screen.origin}, scale {screen.scale:.3f}")
    screen.screenshot("name-selection")

    # Click the list's first line (a separator line, then the teachers), go down to the first
    # pupil and on line by line until O.K. leads to the hub.
    screen.click(*NAME_SELECTION_LIST_FIRST_LINE)
    screen.key("Down", "Down")
    for attempt in range(1, 9):
        screen.key("Down")
        time.sleep(0.4)
        if attempt == 1:
            screen.screenshot("name-selection-chosen")
        screen.click(*NAME_SELECTION_OK)
        try:
            wait_for("the selection screen to make way for the hub",
                     lambda: screen.colour(*NAME_SELECTION_PANEL) != PANEL_BLUE, timeout=8)
            log(f"O.K. accepted the line chosen with {attempt} × Down")
            return
        except SessionError:
            log(f"O.K. did not leave the selection screen (line {attempt}); the next line")
            # A message box may have opened: close it with Enter.
            screen.key("Return")
            time.sleep(0.5)
            screen.click(*NAME_SELECTION_LIST_FIRST_LINE)
            for _ in range(attempt + 2):
                screen.key("Down")
    raise SessionError("no line of the name list led to the hub")


def drill_shown(screen):
    image = screen.grab()
    return (screen.colour(TARGET_LABEL[0] + 60, TARGET_LABEL[1] + 60, image) == TARGET_YELLOW
            and screen.colour(*tile_probe(1), image) == TILE_GREEN)


def hub_and_start(screen):
    log("hub: wait for it, then start level 1 with the key 1")
    time.sleep(2.0)
    window = wait_for("the hub", lambda: main_window(screen), timeout=30)
    screen.fit_to(window)
    screen.screenshot("hub")
    for attempt in range(1, 6):
        run("xdotool", "windowfocus", "--sync", window, check=False)
        screen.key("1")
        try:
            wait_for("the drill window", lambda: drill_shown(screen), timeout=15)
            break
        except SessionError:
            log(f"the key 1 started no drill (attempt {attempt})")
            window = main_window(screen) or window
    else:
        raise SessionError("the hub started no drill with the key 1")
    screen.fit_to(main_window(screen))
    log("drill window shown")


def read_target(screen, previous):
    """The target number, read until it is one of level 1's targets and differs from previous."""
    for _ in range(10):
        readings = [n for n in screen.read_numbers(TARGET_LABEL)
                    if n in LEVEL1_TARGETS and n != previous]
        if readings:
            return max(set(readings), key=readings.count)
        time.sleep(0.3)
    return None


def play_problems(screen):
    previous = None
    solved = 0
    wrong_presses = 0
    while solved < PROBLEMS:
        target = wait_for(f"a readable target for problem {solved + 1}",
                          lambda: read_target(screen, previous), timeout=30, interval=0.1)
        divisors = [n for n in range(1, 101) if target % n == 0]
        log(f"problem {solved + 1}/{PROBLEMS}: target {target} → tiles {divisors}")
        missed = []
        for n in divisors:
            screen.click(*tile_centre(n))
            try:
                wait_for(f"tile {n} to change from green",
                         lambda: screen.colour(*tile_probe(n)) != TILE_GREEN, timeout=5,
                         interval=0.1)
            except SessionError:
                missed.append(n)
                break
        if missed:
            # A misread target made a press wrong (the board was cleared, a penalty counted) or a
            # click was lost: read the target again and answer anew.
            wrong_presses += 1
            log(f"tile {missed[0]} did not turn: reading the target again")
            if wrong_presses > 10:
                raise SessionError("too many presses that did not count")
            time.sleep(1.0)
            continue
        if solved == 0:
            screen.screenshot("drill-pressed")
        screen.click(*JUDGE)
        solved += 1
        previous = target
        if solved < PROBLEMS:
            # The next problem: the tiles are green again.
            wait_for("the next problem's green board",
                     lambda: screen.colour(*tile_probe(divisors[-1])) == TILE_GREEN, timeout=15,
                     interval=0.1)
    log(f"ten problems answered ({wrong_presses} answers read again)")


def evaluation_and_back(screen):
    screen.screenshot("drill-end")

    def evaluation_window():
        titled = screen.windows(EVALUATION_TITLE)
        if titled:
            return titled[0]
        window = main_window(screen)
        if window and screen.colour(*EVALUATION_BACKGROUND) == EVALUATION_CREAM:
            return window
        return None

    window = wait_for("the evaluation window", evaluation_window, timeout=30)
    screen.fit_to(window)
    # メニューへ appears once the result sounds have played: its face differs from the window's
    # background beside it.
    wait_for(
        "the button メニューへ",
        lambda: screen.colour(*EVALUATION_MENU_FACE) != screen.colour(*EVALUATION_BACKGROUND),
        timeout=60,
    )
    time.sleep(0.5)
    screen.screenshot("evaluation")
    act_until("the evaluation window to close after メニューへ",
              lambda: screen.click(*EVALUATION_MENU),
              lambda: screen.colour(*EVALUATION_BACKGROUND) != EVALUATION_CREAM,
              attempts=4, timeout=8, failure="メニューへ did not close the evaluation window")
    window = wait_for("the hub again", lambda: main_window(screen), timeout=30)
    screen.fit_to(window)
    time.sleep(2.0)
    if drill_shown(screen):
        raise SessionError("the drill is still shown after メニューへ")
    screen.screenshot("hub-after")


# ---- The teacher's way ----


class DataTool:
    """numora-data.exe of the installation, under the same wine prefix as the program."""

    def __init__(self, tool, program_folder):
        self.tool = tool
        self.program_folder = program_folder

    def lines(self, *command):
        out = subprocess.run(["wine", self.tool, *command, "--program-folder",
                              self.program_folder], check=True, capture_output=True).stdout
        return out.decode("utf-8", errors="replace").replace("\r", "").splitlines()

    def password(self):
        # numora-data never prints the password: it is field 6 of the common settings file that
        # numora-data demo wrote, found through the data folder that settings names.
        for line in self.lines("settings"):
            label, _, value = line.partition("\t")
            if label == "データのフォルダ":
                unix = subprocess.run(["winepath", "-u", value + "共通データ.txt"], check=True,
                                      capture_output=True, text=True).stdout.strip()
                return settings_field(unix, 6)
        return ""


RECORD_LINE = re.compile(r"^\s*(\d+) (\d{4})/(\d\d)/(\d\d)\D+(\d\d):(\d\d):(\d\d)")


def new_record(before, after):
    """The line browse lists after the run and not before it, as its digits up to the time of
    day: record number, date and time."""
    old = set(before)
    added = [line for line in after if line not in old and RECORD_LINE.match(line)]
    if not added:
        raise SessionError("numora-data browse lists no new run")
    log(f"numora-data browse lists the new run: {added[-1]}")
    return "".join(RECORD_LINE.match(added[-1]).groups())


def fit_to_hub(screen):
    window = wait_for("the hub", lambda: screen.titled_window(TITLE), timeout=30)
    screen.fit_to(window)
    return window


def back_to_name_selection(screen, attempts, on_retry=None):
    """戻る(0) on the hub until the name selection screen's light-blue panel shows."""
    act_until("the name selection screen after 戻る(0)", lambda: screen.click(*HUB_BACK),
              lambda: screen.colour(*NAME_SELECTION_PANEL) == PANEL_BLUE, attempts=attempts,
              timeout=15, failure="戻る(0) did not lead to the name selection screen",
              on_retry=on_retry)


def choose_teacher(screen):
    log("hub: 戻る(0) to the name selection screen")
    back_to_name_selection(screen, attempts=4, on_retry=lambda: fit_to_hub(screen))
    screen.fit_to(main_window(screen))
    time.sleep(1.0)  # the list is filled behind a cover
    # The list's first line is a separator; the teachers, born first, come next.
    screen.click(*NAME_SELECTION_LIST_FIRST_LINE)
    screen.key("Down")
    time.sleep(0.4)
    screen.screenshot("name-selection-teacher")
    screen.click(*NAME_SELECTION_OK)
    wait_for("the selection screen to make way for the teacher's hub",
             lambda: screen.colour(*NAME_SELECTION_PANEL) != PANEL_BLUE, timeout=15)
    log("O.K. accepted the first teacher")


def hub_loaded(screen):
    """Waits for the hub's loading cover, of the hub's background colour, to go: the gate's place
    then shows a level column's start button instead."""
    fit_to_hub(screen)

    def cover_gone():
        image = screen.grab()
        return screen.colour(*GATE_PANEL, image) != screen.colour(*HUB_BACKGROUND, image)

    wait_for("the hub's loading cover to go", cover_gone, timeout=60)


def open_gate(screen, password, label):
    """データ処理 on a teacher's hub: the green gate panel; the password typed into it."""
    hub_loaded(screen)
    # A click the busy hub did not take is tried again; a pupil's hub has no such button.
    act_until("the green data-change gate after データ処理", lambda: screen.click(*HUB_DATA),
              lambda: screen.colour(*GATE_PANEL) == GATE_GREEN, attempts=5, timeout=8,
              failure="データ処理 opened no gate panel: is the hub a teacher's?",
              on_retry=lambda: fit_to_hub(screen))
    screen.click(*GATE_PASSWORD)
    screen.type_text(password)
    time.sleep(0.3)
    screen.screenshot(label)
    log(f"gate open, the password typed ({len(password)} characters)")


def leave_window(screen, title, back):
    """戻る in a teacher's window: the window closes and a hub is shown again."""
    act_until(f"the window {title} to close after 戻る", lambda: screen.click(*back),
              lambda: not screen.windows(title), attempts=3, timeout=15,
              failure=f"戻る did not close {title} (a question or a message may be open)")
    fit_to_hub(screen)


def hub_ready(screen):
    """The hub after its loading cover: the gate's place shows neither the cover nor the gate."""
    hub_loaded(screen)
    time.sleep(0.5)
    if screen.colour(*GATE_PANEL) == GATE_GREEN:
        raise SessionError("the new hub shows the gate panel")


def open_teacher_window(screen, password, gate_shot, button, title, what, point, colour):
    """Through the gate with the password, a button of the gate: the window with that title,
    fitted, once its colour shows at point."""
    open_gate(screen, password, gate_shot)
    screen.click(*button)
    window = wait_for(f"the window {title}", lambda: screen.titled_window(title), timeout=30)
    screen.fit_to(window)
    wait_for(what, lambda: screen.colour(*point) == colour, timeout=30)


def standards_editor(screen, password):
    log("teacher's hub: データ処理, the password, 合格タイムデータ変更")
    open_teacher_window(screen, password, "gate", GATE_EDITOR, EDITOR_TITLE,
                        "the editor's blue-grey panel", EDITOR_PANEL, EDITOR_BLUE_GREY)
    time.sleep(1.0)
    screen.screenshot("editor")
    log("standards editor shown; 戻る without a change")
    leave_window(screen, EDITOR_TITLE, EDITOR_BACK)
    hub_ready(screen)
    screen.screenshot("hub-after-editor")


def results_browser(screen, password, record):
    log("teacher's hub: データ処理, the password, データ変更")
    open_teacher_window(screen, password, "gate-again", GATE_BROWSER, BROWSER_TITLE,
                        "the browser's light-blue form", BROWSER_BACKGROUND, BROWSER_BLUE)
    # The list opens at its end, where the newest run is: its number, date and time are read
    # from the left part of the list's last lines.
    left, top, width, height = BROWSER_LIST
    last_lines = (left, top + height - 2400, 4200, 2400)

    def run_listed():
        lines = screen.read_lines(last_lines, "0123456789/:")
        return any(record in "".join(c for c in line if c.isdigit()) for line in lines)

    try:
        wait_for("the new run in the browser's list", run_listed, timeout=30, interval=0.5)
    finally:
        screen.screenshot("browser")
    log(f"the browser lists the new run ({record[:-14]}, {record[-14:-6]} {record[-6:]})")
    leave_window(screen, BROWSER_TITLE, BROWSER_BACK)
    hub_ready(screen)
    screen.screenshot("hub-after-browser")


def chart_panel(screen):
    log("teacher's hub: 個人ﾀｲﾑ, グラフ")

    def personal_times_then_chart():
        screen.click(*PERSONAL_TIMES)
        time.sleep(1.0)
        screen.click(*CHART_BUTTON)

    act_until("the orange chart panel after 個人ﾀｲﾑ and グラフ", personal_times_then_chart,
              lambda: screen.colour(*CHART_PANEL) == CHART_ORANGE, attempts=3, timeout=15,
              failure="個人ﾀｲﾑ and グラフ opened no chart panel")
    time.sleep(0.5)
    screen.screenshot("chart")
    screen.click(*CHART_BACK)
    wait_for("the chart panel to close",
             lambda: screen.colour(*CHART_PANEL) != CHART_ORANGE, timeout=15)
    screen.screenshot("hub-after-chart")
    log("chart panel closed with 戻る")
    back_to_name_selection(screen, attempts=3)
    time.sleep(1.0)
    screen.screenshot("name-selection-end")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the program's Windows path")
    parser.add_argument("--shots", required=True, help="folder for the screenshots")
    parser.add_argument("--data-tool", required=True, help="numora-data.exe's Windows path")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    screen = Screen(args.shots)
    tool = DataTool(args.data_tool, args.program.rpartition("\\")[0])
    password = tool.password()
    before = tool.lines("browse")
    log(f"start {args.program}")
    program = subprocess.Popen(["wine", args.program], stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(args.shots, "program.log"), "w"))
    try:
        name_selection(screen)
        hub_and_start(screen)
        screen.screenshot("drill")
        play_problems(screen)
        evaluation_and_back(screen)
        log("whole run played: name, hub, ten problems, evaluation, hub")
        record = new_record(before, tool.lines("browse"))
        choose_teacher(screen)
        standards_editor(screen, password)
        results_browser(screen, password, record)
        chart_panel(screen)
        log("teacher's way: gate, editor, browser with the new run, chart, name selection")
        return 0
    except SessionError as e:
        log(f"FAILED: {e}")
        screen.screenshot("failure")
        return 1
    finally:
        # The program ends with the session; the run is stored by then.
        for window in screen.windows(TITLE):
            run("xdotool", "windowclose", window, check=False)
        time.sleep(1.0)
        if program.poll() is None:
            program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()


if __name__ == "__main__":
    sys.exit(main())
