#!/usr/bin/python3
"""Plays the pupil's way and then the teacher's way (ways.py) on the Windows program under wine.

Started by scripts/windows-session.sh on a 1024 x 768 virtual display with the wine prefix set up.
Wine offers no accessibility bus, so this driver finds everything on the screen: the windows by
their titles (xdotool), the screens by the colours of their panels, a pressed tile by its colour,
and the target number and the results browser's last lines by reading them with Tesseract (digits
only; a target is checked against the level's targets, and a misread one only costs a penalty and
the problem is read again). Presses are mouse clicks and keys (xdotool). The pupil's way: a
pupil's name and O.K., level 1 with the key 1, ten problems, the evaluation and メニューへ, the
hub, the run found with numora-data browse. Then 戻る(0) to the name selection screen and the
teacher's way: the first teacher of the list (ordered by year of birth: the teachers are the
oldest), データ処理 and the data-change password (as numora-data settings tells it), the
standards editor left with 戻る unchanged, the results browser, whose last lines must show the run
just played (its record number, date and time), the personal time view and its chart panel, and
the name selection screen again. Waits are for what the screen shows: a window's title, a panel's
colour, or the screen settling (two grabs alike). A screenshot of every step goes to --shots.
Exits 0 only when every step worked.
"""

import argparse
import os
import re
import struct
import subprocess
import sys

import ways
from session_log import (
    SessionError,
    act_until,
    grab_display,
    log,
    ok,
    session_main,
    shot_path,
    step,
    wait_display_settled,
    wait_for,
)
from settings_file import settings_field
from ways import (
    BACK_CAPTION,
    CHART,
    CHART_CAPTION,
    DATA_CAPTION,
    DRILL,
    EDITOR,
    EDITOR_CAPTION,
    EVALUATION,
    GATE,
    HUB,
    JUDGE_CAPTION,
    MENU_CAPTION,
    NAME_SELECTION,
    OK_CAPTION,
    PERSONAL_VIEW,
    RESULTS,
    RESULTS_CAPTION,
)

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


# How many keys one name-list line is from the list's first line (a separator): the teachers,
# born first, come next, and the demo installation's first pupil is three lines down.
LINES_DOWN = {"teacher": 1, "pupil": 3}


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True).stdout


# ---- The screen ----


class Grab:
    """One picture of the whole screen as the X server holds it (xwd), for reading colours
    without a file: xwd's header, then the pixels row by row."""

    def __init__(self):
        self.data = grab_display()
        fields = struct.unpack(">25I", self.data[:100])
        header_size, self.byte_order = fields[0], fields[7]
        self.bits_per_pixel, self.bytes_per_line = fields[11], fields[12]
        self.masks = fields[14:17]
        colours = fields[19]
        self.pixels = header_size + colours * 12

    def colour(self, x, y):
        """The pixel's colour as RRGGBB."""
        size = self.bits_per_pixel // 8
        at = self.pixels + y * self.bytes_per_line + x * size
        value = int.from_bytes(self.data[at:at + size],
                               "little" if self.byte_order == 0 else "big")
        channels = []
        for mask in self.masks:
            shift = (mask & -mask).bit_length() - 1
            channels.append((value & mask) >> shift)
        return "".join(f"{c:02X}" for c in channels)


class Screen:
    """The virtual display: windows by title, twip coordinates of the fitted window, colours,
    clicks, keys, Tesseract readings and screenshots."""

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
        for line in run("xdotool", "getwindowgeometry", "--shell", window,
                        check=False).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        if not values:
            return 0, 0, 0, 0  # the window closed meanwhile
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def largest(self, found):
        if not found:
            return None
        return max(found, key=lambda w: self.geometry(w)[2] * self.geometry(w)[3])

    def titled_window(self, title):
        """The largest visible window with this title, or None."""
        return self.largest(self.windows(title))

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

    def colour(self, twips_x, twips_y, grab=None):
        return (grab or Grab()).colour(*self.px(twips_x, twips_y))

    def settled(self, what, timeout=20):
        wait_display_settled(what, timeout)

    def png(self, path):
        subprocess.run(["import", "-window", "root", path], check=True)
        return path

    def screenshot(self, label):
        path = self.png(shot_path(self.shots, label))
        ok(f"screenshot {path}")
        return path

    def click(self, twips_x, twips_y):
        x, y = self.px(twips_x, twips_y)
        # --sync: the pointer is there before the button goes down.
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def key(self, *keys):
        run("xdotool", "key", "--delay", "80", *keys)

    def type_text(self, text):
        run("xdotool", "type", "--delay", "80", text)

    def read_lines(self, rect, characters):
        """The lines Tesseract reads in rect (twips), keeping only the given characters; the
        lines of two ways of reading (black levels) together."""
        left, top, width, height = rect
        x0, y0 = self.px(left, top)
        x1, y1 = self.px(left + width, top + height)
        crop = f"{x1 - x0}x{y1 - y0}+{x0}+{y0}"
        source = self.png(self.grab_path)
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

    def read_numbers(self, rect):
        """The whole numbers Tesseract reads in rect (twips), one per way of reading it.

        A lone digit is easily missed by one way of reading (page segmentation mode and black
        level), so the label is read in several ways; the caller takes the reading most agree on.
        """
        left, top, width, height = rect
        x0, y0 = self.px(left, top)
        x1, y1 = self.px(left + width, top + height)
        margin = 4
        crop = f"{x1 - x0 - 2 * margin}x{y1 - y0 - 2 * margin}+{x0 + margin}+{y0 + margin}"
        source = self.png(self.grab_path)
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


# ---- numora-data.exe ----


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
    ok(f"numora-data browse lists the new run: {added[-1]}")
    return "".join(RECORD_LINE.match(added[-1]).groups())


# ---- The driver ----


class WineWay(ways.Way):
    """The ways' primitives on the screen of wine: xdotool, colours and Tesseract."""

    name = "wine"

    def __init__(self, screen, tool):
        self.screen = screen
        self.tool = tool
        self.password = tool.password()
        self.runs_before = tool.lines("browse")
        self.shown = None  # the screen expect() saw last
        self.last_tile = None

    def screenshot(self, label):
        self.screen.screenshot(label)

    # ---- Screens ----

    def main_window(self):
        # By its title; should the title not be readable through the window manager hints, by
        # the class wine gives every window of the program. The program's full-screen window is
        # the largest one.
        s = self.screen
        return s.largest(s.windows(TITLE) or s.windows(EVALUATION_TITLE) or s.program_windows())

    def fit_to_main(self, timeout=30):
        window = wait_for("the program's main window", self.main_window, timeout=timeout)
        self.screen.fit_to(window)
        return window

    def name_selection_shown(self, grab=None):
        return self.screen.colour(*NAME_SELECTION_PANEL, grab) == PANEL_BLUE

    def drill_shown(self):
        grab = Grab()
        return (self.screen.colour(TARGET_LABEL[0] + 60, TARGET_LABEL[1] + 60, grab)
                == TARGET_YELLOW and self.screen.colour(*tile_probe(1), grab) == TILE_GREEN)

    def hub_cover_gone(self):
        """The hub's loading cover, of the hub's background colour, is gone: the gate's place
        shows a level column instead."""
        grab = Grab()
        s = self.screen
        return s.colour(*GATE_PANEL, grab) != s.colour(*HUB_BACKGROUND, grab)

    def evaluation_window(self):
        titled = self.screen.windows(EVALUATION_TITLE)
        if titled:
            return titled[0]
        window = self.main_window()
        if window and self.screen.colour(*EVALUATION_BACKGROUND) == EVALUATION_CREAM:
            return window
        return None

    def titled(self, title, what, point, colour):
        """A window of its own with this title, fitted, once its colour shows at point."""
        window = wait_for(f"the window {title}", lambda: self.screen.titled_window(title),
                          timeout=30)
        self.screen.fit_to(window)
        wait_for(what, lambda: self.screen.colour(*point) == colour, timeout=30)

    def expect(self, screen):
        s = self.screen
        if screen == NAME_SELECTION:
            window = self.fit_to_main(timeout=90)
            wait_for("the name selection screen's light-blue panel", self.name_selection_shown,
                     timeout=60)
            s.settled("the name list filled behind its cover")
            ok(f"window {window}: origin {s.origin}, scale {s.scale:.3f}")
        elif screen == HUB:
            wait_for("the hub", lambda: s.titled_window(TITLE), timeout=30)
            self.fit_to_main()
            wait_for("the hub's loading cover to go", self.hub_cover_gone, timeout=60)
            s.settled("the hub painted")
            if s.colour(*GATE_PANEL) == GATE_GREEN:
                raise SessionError("the hub shows the gate panel")
            if self.drill_shown():
                raise SessionError("the drill is still shown")
        elif screen == DRILL:
            wait_for("the drill: its yellow target and green tiles", self.drill_shown, timeout=15)
            self.fit_to_main()
        elif screen == EVALUATION:
            s.fit_to(wait_for("the evaluation window", self.evaluation_window, timeout=30))
            # メニューへ appears once the result sounds have played: its face differs from the
            # window's background beside it.
            wait_for("the button メニューへ",
                     lambda: s.colour(*EVALUATION_MENU_FACE) != s.colour(*EVALUATION_BACKGROUND),
                     timeout=60)
            s.settled("the evaluation painted")
        elif screen == GATE:
            wait_for("the green data-change gate", lambda: s.colour(*GATE_PANEL) == GATE_GREEN,
                     timeout=15)
        elif screen == EDITOR:
            self.titled(EDITOR_TITLE, "the editor's blue-grey panel", EDITOR_PANEL,
                        EDITOR_BLUE_GREY)
            s.settled("the editor painted")
        elif screen == RESULTS:
            self.titled(BROWSER_TITLE, "the browser's light-blue form", BROWSER_BACKGROUND,
                        BROWSER_BLUE)
        elif screen == CHART:
            wait_for("the orange chart panel", lambda: s.colour(*CHART_PANEL) == CHART_ORANGE,
                     timeout=15)
            s.settled("the chart drawn")
        else:
            raise SessionError(f"the wine driver knows no screen '{screen}'")
        self.shown = screen

    # ---- Presses ----

    def press_key(self, key):
        window = self.main_window()
        if window:
            run("xdotool", "windowfocus", "--sync", window, check=False)
        self.screen.key(key)

    def press(self, control):
        s = self.screen
        if control == OK_CAPTION:
            # A message box that may have opened over the screen is closed with Enter.
            act_until("the name selection screen to make way for the hub",
                      lambda: s.click(*NAME_SELECTION_OK),
                      lambda: not self.name_selection_shown(), attempts=3, timeout=15,
                      failure="O.K. did not leave the name selection screen",
                      on_retry=lambda: s.key("Return"))
        elif control == JUDGE_CAPTION:
            s.click(*JUDGE)
        elif control == MENU_CAPTION:
            act_until("the evaluation window to close after メニューへ",
                      lambda: s.click(*EVALUATION_MENU),
                      lambda: s.colour(*EVALUATION_BACKGROUND) != EVALUATION_CREAM,
                      attempts=4, timeout=8, failure="メニューへ did not close the evaluation window")
        elif control == DATA_CAPTION:
            # A click the busy hub did not take is tried again; a pupil's hub has no such button.
            act_until("the green data-change gate after データ処理", lambda: s.click(*HUB_DATA),
                      lambda: s.colour(*GATE_PANEL) == GATE_GREEN, attempts=5, timeout=8,
                      failure="データ処理 opened no gate panel: is the hub a teacher's?",
                      on_retry=self.fit_to_main)
        elif control == EDITOR_CAPTION:
            s.click(*GATE_EDITOR)
        elif control == RESULTS_CAPTION:
            s.click(*GATE_BROWSER)
        elif control == PERSONAL_VIEW:
            s.click(*PERSONAL_TIMES)
            s.settled(f"the lists of {PERSONAL_VIEW}")
        elif control == CHART_CAPTION:
            act_until("the orange chart panel after グラフ", lambda: s.click(*CHART_BUTTON),
                      lambda: s.colour(*CHART_PANEL) == CHART_ORANGE, attempts=3, timeout=15,
                      failure=f"{PERSONAL_VIEW} and {CHART_CAPTION} opened no chart panel",
                      on_retry=lambda: self.press(PERSONAL_VIEW))
        elif control == BACK_CAPTION:
            self.press_back()
        else:
            raise SessionError(f"the wine driver knows no control '{control}'")

    def press_back(self):
        """戻る, wherever it is: the window it closes, the screen it leads to."""
        s = self.screen
        if self.shown == HUB:
            act_until("the name selection screen after 戻る(0)", lambda: s.click(*HUB_BACK),
                      self.name_selection_shown, attempts=4, timeout=15,
                      failure="戻る(0) did not lead to the name selection screen",
                      on_retry=self.fit_to_main)
        elif self.shown == CHART:
            s.click(*CHART_BACK)
            wait_for("the chart panel to close",
                     lambda: s.colour(*CHART_PANEL) != CHART_ORANGE, timeout=15)
            ok("chart panel closed with 戻る")
            self.shown = HUB
        elif self.shown in (EDITOR, RESULTS):
            title, back = ((EDITOR_TITLE, EDITOR_BACK) if self.shown == EDITOR
                           else (BROWSER_TITLE, BROWSER_BACK))
            act_until(f"the window {title} to close after 戻る", lambda: s.click(*back),
                      lambda: not s.windows(title), attempts=3, timeout=15,
                      failure=f"戻る did not close {title} (a question or a message may be open)")
        else:
            raise SessionError(f"the wine driver has no 戻る on the screen '{self.shown}'")

    def choose_line(self, who):
        # The list's first line is a separator; the teachers, born first, come next.
        self.screen.click(*NAME_SELECTION_LIST_FIRST_LINE)
        self.screen.key(*["Down"] * LINES_DOWN[who])
        self.screen.settled(f"the {who}'s line chosen")

    def start_level(self, level):
        self.screenshot("hub")
        act_until("the drill window", lambda: self.press_key(str(level)), self.drill_shown,
                  attempts=5, timeout=15, failure=f"the hub started no drill with the key {level}",
                  on_retry=self.fit_to_main)
        self.fit_to_main()
        self.screenshot("drill")

    def type_password(self, text):
        self.screen.click(*GATE_PASSWORD)
        self.screen.type_text(text)
        self.screen.settled("the password typed")

    # ---- The drill ----

    def read_target(self, previous):
        """The target number, read until it is one of level 1's targets and differs from the
        previous problem's: the reading most ways agree on."""

        def reading():
            readings = [n for n in self.screen.read_numbers(TARGET_LABEL)
                        if n in LEVEL1_TARGETS and n != previous]
            return max(set(readings), key=readings.count) if readings else None

        return wait_for("a readable target", reading, timeout=30)

    def press_tile(self, n):
        self.screen.click(*tile_centre(n))
        self.last_tile = n
        try:
            wait_for(f"tile {n} to change from green",
                     lambda: self.screen.colour(*tile_probe(n)) != TILE_GREEN, timeout=5)
            return True
        except SessionError:
            return False

    def after_lost_press(self):
        # A misread target made a press wrong (the board was cleared, a penalty counted) or a
        # click was lost: the board settles before the target is read again.
        self.screen.settled("the board after a press that did not count")

    def judge(self, k, last):
        self.press(JUDGE_CAPTION)
        if not last:
            # The next problem: the tiles are green again.
            wait_for("the next problem's green board",
                     lambda: self.screen.colour(*tile_probe(self.last_tile)) == TILE_GREEN,
                     timeout=15)

    def after_problems(self, lost):
        super().after_problems(lost)
        self.screenshot("drill-end")

    def check_run_counted(self):
        self.record = new_record(self.runs_before, self.tool.lines("browse"))

    # ---- The teacher's windows ----

    def lists_run(self, record):
        # The list opens at its end, where the newest run is: its number, date and time are read
        # from the left part of the list's last lines.
        left, top, width, height = BROWSER_LIST
        last_lines = (left, top + height - 2400, 4200, 2400)

        def run_listed():
            lines = self.screen.read_lines(last_lines, "0123456789/:")
            return any(record in "".join(c for c in line if c.isdigit()) for line in lines)

        wait_for("the new run in the browser's list", run_listed, timeout=30, interval=0.5)
        ok(f"the browser lists the new run ({record[:-14]}, {record[-14:-6]} {record[-6:]})")


def play(args):
    screen = Screen(args.shots)
    tool = DataTool(args.data_tool, args.program.rpartition("\\")[0])
    step("the data-change password and the stored runs, as numora-data.exe tells them")
    # Before the program starts: wine's helper processes, started by the first wine process,
    # would otherwise hold the data tool's output pipes open as long as the program runs.
    driver = WineWay(screen, tool)
    ok(f"password of {len(driver.password)} characters; {len(driver.runs_before)} lines of runs")
    step(f"start {args.program}")
    program = subprocess.Popen(["wine", args.program], stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(args.shots, "program.log"), "w"))
    try:
        ways.play(ways.PUPIL_WAY, driver)
        step(f"hub: {BACK_CAPTION}(0) to the name selection screen")
        driver.press(BACK_CAPTION)
        ways.play(ways.TEACHER_WAY, driver)
        step(f"hub: {BACK_CAPTION}(0) to the name selection screen again")
        driver.expect(HUB)
        driver.press(BACK_CAPTION)
        driver.expect(NAME_SELECTION)
        driver.screenshot("name-selection-end")
    except Exception:
        screen.png(os.path.join(args.shots, "failure.png"))
        raise
    finally:
        # The program ends with the session; the run is stored by then.
        for window in screen.windows(TITLE):
            run("xdotool", "windowclose", window, check=False)
        try:
            wait_for("the program's windows to close", lambda: not screen.windows(TITLE),
                     timeout=10)
        except SessionError as e:
            log(f"  {e}")
        if program.poll() is None:
            program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the program's Windows path")
    parser.add_argument("--shots", required=True, help="folder for the screenshots")
    parser.add_argument("--data-tool", required=True, help="numora-data.exe's Windows path")
    args = parser.parse_args()
    args.out = args.shots
    return session_main(
        play, args,
        "the pupil's way (a name, level 1, ten problems, the evaluation, the hub) and the "
        "teacher's way (the gate, the editor unchanged, the results browser listing the run just "
        "played, the chart) under wine")


if __name__ == "__main__":
    sys.exit(main())
