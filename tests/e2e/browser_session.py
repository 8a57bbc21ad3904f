#!/usr/bin/python3
"""Pupils' sessions on the school server's page in Debian's chromium, each on a fresh demo
installation with numora-server listening on 127.0.0.1 on a port it picks:

  touch     a whole run with touch events on a 1180 x 820 tablet screen (a wrong tile on the way),
            and the tiles' size on 1024 x 768 and 1366 x 768 screens
  keyboard  a whole run with the keyboard alone on 1366 x 768 (the arrows, Space, J, Enter and
            the hub's number key)
  offline   the network cut before the last 判定 while `numora-data append` stores runs beside it
            on the same data folder; the run waits in the browser, is sent when the network comes
            back and is stored once; the server restarted meanwhile loses nothing
  timeout   a level whose time runs out: 時間切れ, 記録なし and the time-out stored
  way       the pupil's way of ways.py, as the accessibility and the wine sessions play it, with
            touch on 1180 x 820; the run stored once

Screenshots of every screen go to the folder given with --shots. Exits 0 when every step worked.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pupil_page as page  # noqa: E402
import ways  # noqa: E402


class Session:
    def __init__(self, build_dir, shots, name):
        self.build_dir = build_dir
        self.shots = os.path.join(shots, name) if shots else ""
        self.folder = tempfile.mkdtemp(prefix=f"numora-browser-{name}-")
        out = page.numora_data(build_dir, "demo", os.path.join(self.folder, "demo"))
        self.program_folder = out.strip().splitlines()[-1]
        self.server = page.Server(build_dir, self.program_folder)
        self.browsers = []

    def browser(self, width, height, touch=False):
        b = page.Browser(width, height, touch)
        self.browsers.append(b)
        return b

    def runs(self):
        return page.browse_lines(self.build_dir, self.program_folder)

    def close(self):
        for b in self.browsers:
            b.close()
        status = self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        return status


def play_run(browser, shots="", wrong_tile=True):
    """Ten problems: a wrong tile first when asked (ten seconds and a hint), then every divisor
    and 判定. The last 判定 is left to the caller when it is False."""
    if wrong_tile:
        shown = page.target(browser)
        wrong = next(n for n in range(2, 101) if shown % n != 0)
        page.press_tile(browser, wrong)
        browser.wait(lambda: browser.shown(".hint-panel .hint-slot"), "the hint")
        browser.screenshot(shots, "3-drill-hint")
    for i in range(10):
        before = page.remaining(browser)
        page.solve_problem(browser)
        if i < 9:
            page.wait_for_next_problem(browser, before)
        if i == 4:
            browser.screenshot(shots, "4-drill-half")


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def scenario_touch(build_dir, shots):
    s = Session(build_dir, shots, "touch")
    try:
        b = s.browser(1180, 820, touch=True)
        b.open(s.server.url)
        page.wait_for_names(b)
        b.screenshot(s.shots, "1-names")
        before = len(s.runs())
        page.choose_name(b)
        b.screenshot(s.shots, "2-hub")
        page.start_level(b, 1)
        b.screenshot(s.shots, "3-drill")
        play_run(b, s.shots)
        b.wait(lambda: b.shown(".run-cover") or b.find_all(".evaluation"), "the end of the run")
        b.screenshot(s.shots, "5-recording")
        lines = page.read_evaluation(b)
        b.screenshot(s.shots, "6-evaluation")
        check(re.fullmatch(r"今の成績：\d+秒", lines["time-line"]), lines)
        check(lines["storing"] == "記録しました", lines)
        check(lines["points-line"].startswith("獲得ポイント："), lines)
        seconds = int(re.search(r"\d+", lines["time-line"]).group())
        check(seconds >= 10, "the wrong tile's ten seconds are in the time")
        runs = s.runs()
        check(len(runs) == before + 1, f"one run stored, not {len(runs) - before}")
        page.back_to_hub(b)
        b.screenshot(s.shots, "7-hub-again")
        today, _ = page.hub_figures(b, 1)
        check(today.startswith("1回/"), f"the hub counts the run: {today}")
        # The tiles stay large enough for a finger on the smaller screens.
        for width, height in ((1024, 768), (1366, 768)):
            b.cdp("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            page.start_level(b, 2)
            size = b.driver.execute_script(
                "const r = document.querySelector('.board .tile').getBoundingClientRect();"
                "const j = document.querySelector('.judge').getBoundingClientRect();"
                "return [r.width, r.height, j.right, j.bottom, innerWidth, innerHeight];")
            b.screenshot(s.shots, f"8-drill-{width}x{height}")
            check(size[0] >= 44 and size[1] >= 44, f"tiles {size[0]}x{size[1]} at {width}x{height}")
            check(size[2] <= size[4] and size[3] <= size[5],
                  f"the board fits the screen at {width}x{height}: {size}")
            b.open(s.server.url)
            page.choose_name(b)
    finally:
        s.close()


def scenario_keyboard(build_dir, shots):
    s = Session(build_dir, shots, "keyboard")
    try:
        b = s.browser(1366, 768)
        b.open(s.server.url)
        page.choose_name_by_keyboard(b)
        b.screenshot(s.shots, "1-hub")
        before = len(s.runs())
        page.start_level_by_key(b, 1)
        b.screenshot(s.shots, "2-drill")
        for i in range(10):
            remaining = page.remaining(b)
            page.solve_problem_by_keyboard(b)
            if i < 9:
                page.wait_for_next_problem(b, remaining)
            if i == 0:
                b.screenshot(s.shots, "3-drill-keyboard")
        lines = page.read_evaluation(b)
        b.screenshot(s.shots, "4-evaluation")
        check(lines["storing"] == "記録しました", lines)
        check(b.driver.switch_to.active_element.text == "メニューへ", "メニューへ has the focus")
        b.key(page.Keys.ENTER)
        page.wait_for_hub(b)
        b.screenshot(s.shots, "5-hub-again")
        check(len(s.runs()) == before + 1, "one run stored")
    finally:
        s.close()


def scenario_offline(build_dir, shots):
    s = Session(build_dir, shots, "offline")
    appended = []
    stop = threading.Event()

    def append_beside():
        # Another program copy on the same data folder, storing runs while the pupil drills.
        while not stop.is_set() and len(appended) < 40:
            page.numora_data(build_dir, "append", "--program-folder", s.program_folder,
                             "--pupil", "1", "--level", "3", "--seconds", "77")
            appended.append(1)

    beside = threading.Thread(target=append_beside)
    try:
        b = s.browser(1180, 820, touch=True)
        b.open(s.server.url)
        before = len(s.runs())
        beside.start()
        page.choose_name(b)
        page.start_level(b, 1)
        for i in range(10):
            remaining = page.remaining(b)
            if i < 9:
                page.solve_problem(b)
                page.wait_for_next_problem(b, remaining)
            else:
                page.solve_problem(b, judge_it=False)
        b.offline(True)
        page.judge(b)
        lines = page.read_evaluation(b, stored=False)
        b.screenshot(s.shots, "1-evaluation-sending")
        check(lines["storing"] == "送信中です。つながると記録されます。", lines)
        check(lines["time-line"].startswith("今の成績："), lines)
        # The server restarts while the run waits in the browser.
        port = s.server.port
        check(s.server.close() == 0, "the server stops cleanly on SIGTERM")
        s.server = page.Server(build_dir, s.program_folder, f"127.0.0.1:{port}")
        restarted = s.server
        b.offline(False)
        b.wait(lambda: b.find(".evaluation .storing").text == "記録しました",
               "the run stored once the network is back")
        b.wait(lambda: b.find(".evaluation .points-line").text != "", "the stored evaluation")
        b.screenshot(s.shots, "2-evaluation-stored")
        stop.set()
        beside.join()
        runs = s.runs()
        check(len(runs) == before + len(appended) + 1,
              f"{len(appended)} runs appended beside and the pupil's once: "
              f"{len(runs) - before} stored")
        check(restarted.log().count("記録 番号") <= 1, "stored once by the server")
        # The outbox is empty: a reload sends nothing again.
        b.open(s.server.url)
        page.wait_for_names(b)
        check(len(s.runs()) == len(runs), "nothing stored again after a reload")
    finally:
        stop.set()
        if beside.is_alive():
            beside.join()
        s.close()


def set_minimum_time(program_folder, level, seconds):
    """Gives a level of the installation's standards a minimum time (its time limit is five
    times that), as the teacher's standards editor writes it."""
    path = os.path.join(data_folder_of(program_folder), "タイム回数データ.txt")
    with open(path, "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    fields = lines[level].split(",")
    fields[1] = str(seconds)
    lines[level] = ",".join(fields)
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("cp932"))


def data_folder_of(program_folder):
    # The demo layout: DIR/apps/numora/ and DIR/data/numora/.
    apps = os.path.dirname(os.path.normpath(program_folder))
    return os.path.join(os.path.dirname(apps), "data", "numora")


def scenario_timeout(build_dir, shots):
    s = Session(build_dir, shots, "timeout")
    try:
        set_minimum_time(s.program_folder, 2, 1)  # level 2: five seconds
        b = s.browser(1180, 820, touch=True)
        b.open(s.server.url)
        before = len(s.runs())
        page.choose_name(b)
        page.start_level(b, 2)
        b.wait(lambda: b.shown(".run-cover.time-out"), "時間切れ")
        b.screenshot(s.shots, "1-time-out")
        lines = page.read_evaluation(b)
        b.screenshot(s.shots, "2-evaluation")
        check(lines["time-line"] == "記録なし", lines)
        check(lines["message"] == "時間切れ", lines)
        runs = s.runs()
        check(len(runs) == before + 1 and "時間切れ" in runs[-1], f"the time-out stored: {runs[-1]}")
    finally:
        s.close()


def scenario_way(build_dir, shots):
    s = Session(build_dir, shots, "way")
    try:
        b = s.browser(1180, 820, touch=True)
        b.open(s.server.url)
        before = len(s.runs())
        ways.play(ways.PUPIL_WAY, page.BrowserWay(b, s.shots))
        runs = s.runs()
        check(len(runs) == before + 1, f"one run stored, not {len(runs) - before}")
    finally:
        s.close()


SCENARIOS = {
    "touch": scenario_touch,
    "keyboard": scenario_keyboard,
    "offline": scenario_offline,
    "timeout": scenario_timeout,
    "way": scenario_way,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--scenario", choices=sorted(SCENARIOS), action="append")
    parser.add_argument("--shots", default="/tmp/browser-session")
    args = parser.parse_args()
    failed = 0
    for name in args.scenario or sorted(SCENARIOS):
        try:
            SCENARIOS[name](os.path.abspath(args.build_dir), args.shots)
            print(f"{name}: passed")
        except Exception as error:  # noqa: BLE001 - every failure is reported
            failed += 1
            print(f"{name}: FAILED: {error}")
    print(f"{len(args.scenario or SCENARIOS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
