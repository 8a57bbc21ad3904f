"""The browser driver: the school server's page in Debian's chromium, driven through
chromium-driver (selenium). Each step of the pupil's way is one small function (choose a name,
start a level, press tiles, judge, read the evaluation, go back to the hub) for the scenarios of
browser_session.py, and BrowserWay gives them as the primitives of the pupil's way described in
ways.py, which play_one_run.py plays. The page has no teacher's way.

Presses are made by touch (touch events dispatched through the DevTools protocol, as a finger on
a tablet makes them), by the keyboard (the arrow keys, Space and J), or by mouse clicks.
"""

import os
import shutil
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import ways
from session_log import ok

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WAIT_SECONDS = 30


class Browser:
    """A headless chromium with a fresh profile, at the given screen size."""

    def __init__(self, width, height, touch=False):
        self.profile = tempfile.mkdtemp(prefix="numora-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", "--autoplay-policy=no-user-gesture-required",
                     f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                     "--lang=ja"):
            options.add_argument(flag)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_window_size(width, height)
        self.width, self.height = width, height
        self.touch = touch
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        if touch:
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url):
        self.driver.get(url)

    def wait(self, condition, what, seconds=WAIT_SECONDS):
        try:
            return WebDriverWait(self.driver, seconds, poll_frequency=0.05).until(
                lambda d: condition())
        except Exception as error:
            raise AssertionError(f"waited in vain for {what}") from error

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def find_all(self, css):
        return self.driver.find_elements(By.CSS_SELECTOR, css)

    def shown(self, css):
        return any(e.is_displayed() for e in self.find_all(css))

    def screenshot(self, folder, name):
        if folder:
            os.makedirs(folder, exist_ok=True)
            self.driver.save_screenshot(os.path.join(folder, f"{name}.png"))

    def offline(self, cut):
        self.cdp("Network.enable")
        self.cdp("Network.emulateNetworkConditions",
                 {"offline": cut, "latency": 0, "downloadThroughput": -1,
                  "uploadThroughput": -1})

    # ---- Pressing ----

    def tap(self, element):
        """A finger's tap at the middle of the element: touch start and end, one press."""
        rect = self.driver.execute_script(
            "const r = arguments[0].getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2];", element)
        point = {"x": rect[0], "y": rect[1]}
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def press(self, element):
        if self.touch:
            self.tap(element)
        else:
            element.click()

    def key(self, key):
        self.driver.switch_to.active_element.send_keys(key)


# ---- The pupil's way, step by step ----

def wait_for_names(browser):
    browser.wait(lambda: len(browser.find_all(".name-list li")) > 1, "the name list")


def choose_name(browser, pupil_text=None):
    """Chooses a line of the name list (the first pupil unless told) and confirms with O.K.;
    gives the chosen line's text."""
    wait_for_names(browser)
    lines = browser.find_all(".name-list li")
    line = lines[1]
    if pupil_text is not None:
        line = next(item for item in lines if pupil_text in item.text)
    chosen = line.text
    browser.press(line)
    browser.wait(lambda: browser.find(".chosen-name").text.strip() != "", "the chosen name")
    browser.press(browser.find("button.ok"))
    wait_for_hub(browser)
    return chosen


def choose_name_by_keyboard(browser):
    """Down to the first pupil in the list and Enter."""
    wait_for_names(browser)
    browser.find(".name-list").click()
    browser.key(Keys.ARROW_DOWN)
    browser.key(Keys.ENTER)
    wait_for_hub(browser)


def wait_for_hub(browser):
    browser.wait(lambda: len(browser.find_all(".level-column")) > 0 and
                 not browser.find_all(".hub.loading"), "the hub")


def start_level(browser, level):
    """Presses the level's ｽﾀｰﾄ and waits for the board."""
    button = browser.find_all(".level-column button.start")[level - 1]
    assert button.is_enabled(), f"level {level} cannot be started"
    browser.press(button)
    wait_for_problem(browser)


def start_level_by_key(browser, level):
    browser.key(str(level))
    wait_for_problem(browser)


def wait_for_problem(browser):
    browser.wait(lambda: browser.find_all(".problem-line .target") and
                 browser.find(".problem-line .target").text.strip() != "", "a problem")


def target(browser):
    return int(browser.find(".problem-line .target").text)


def tile(browser, n):
    return browser.find_all(".board .tile")[n - 1]


def press_tile(browser, n):
    browser.press(tile(browser, n))


def judge(browser):
    browser.press(browser.find("button.judge"))


def divisors(n):
    return [d for d in range(1, n + 1) if n % d == 0]


def solve_problem(browser, judge_it=True):
    """Presses every divisor of the target shown, then 判定; gives the target."""
    shown = target(browser)
    for d in divisors(shown):
        press_tile(browser, d)
    if judge_it:
        judge(browser)
    return shown


def solve_problem_by_keyboard(browser):
    """The cursor over the board with the arrow keys, Space on each divisor, J to judge."""
    shown = target(browser)
    position = 1
    browser.find(".board .tile[tabindex='0']").send_keys(Keys.HOME)
    position = int(browser.driver.switch_to.active_element.text)
    for d in divisors(shown):
        while position != d:
            row, column = (position - 1) // 10, (position - 1) % 10
            goal_row, goal_column = (d - 1) // 10, (d - 1) % 10
            if row < goal_row:
                browser.key(Keys.ARROW_DOWN)
            elif row > goal_row:
                browser.key(Keys.ARROW_UP)
            elif column < goal_column:
                browser.key(Keys.ARROW_RIGHT)
            else:
                browser.key(Keys.ARROW_LEFT)
            position = int(browser.driver.switch_to.active_element.text)
        browser.key(Keys.SPACE)
    browser.key("j")
    return shown


def wait_for_next_problem(browser, previous_remaining):
    browser.wait(lambda: remaining(browser) != previous_remaining, "the next problem")


def remaining(browser):
    return browser.find(".status-panel .remaining").text


def wait_for_evaluation(browser):
    browser.wait(lambda: browser.find_all(".evaluation .time-line"), "the evaluation")


def read_evaluation(browser, stored=True):
    """Waits for the evaluation (stored by the server unless told otherwise) and its buttons;
    gives its lines."""
    wait_for_evaluation(browser)
    if stored:
        browser.wait(lambda: browser.find(".evaluation .points-line").text.strip() != "",
                     "the stored run's evaluation")
    browser.wait(lambda: browser.shown("button.menu"), "the evaluation's buttons")
    lines = {}
    for name in ("title", "total-runs", "level-line", "pupil-name", "time-line", "points-line",
                 "message", "clear-line", "storing"):
        found = browser.find_all(f".evaluation .{name}")
        lines[name] = found[0].text if found and found[0].is_displayed() else ""
    lines["again"] = browser.shown("button.again")
    return lines


def back_to_hub(browser):
    browser.press(browser.find("button.menu"))
    wait_for_hub(browser)


def hub_figures(browser, level):
    column = browser.find_all(".level-column")[level - 1]
    return (column.find_element(By.CSS_SELECTOR, ".today").text,
            column.find_element(By.CSS_SELECTOR, ".all-time").text)


# ---- The pupil's way of ways.py on the page ----


class BrowserWay(ways.Way):
    """The primitives of the pupil's way on the page: CSS selectors for the screens and the
    controls, presses by touch, mouse or keyboard as the browser was opened."""

    name = "browser"
    CONTROLS = {ways.OK_CAPTION: "button.ok", ways.JUDGE_CAPTION: "button.judge",
                ways.MENU_CAPTION: "button.menu"}

    def __init__(self, browser, shots="", prefix=""):
        self.browser = browser
        self.shots = shots
        self.prefix = prefix
        self.shot_no = 0
        self.evaluation = None

    def screenshot(self, label):
        self.shot_no += 1
        self.browser.screenshot(self.shots, f"{self.prefix}{self.shot_no}-{label}")

    def expect(self, screen):
        if screen == ways.NAME_SELECTION:
            wait_for_names(self.browser)
        elif screen == ways.HUB:
            wait_for_hub(self.browser)
        elif screen == ways.DRILL:
            wait_for_problem(self.browser)
        elif screen == ways.EVALUATION:
            self.evaluation = read_evaluation(self.browser)
        else:
            raise AssertionError(f"the page has no screen '{screen}'")

    def press(self, control):
        self.browser.press(self.browser.find(self.CONTROLS[control]))

    def press_key(self, key):
        self.browser.key(key)

    def choose_line(self, who):
        if who != "pupil":
            raise AssertionError("the page's name list has the pupils only")
        wait_for_names(self.browser)
        line = next((li for li in self.browser.find_all(".name-list li")
                     if ways.is_pupil_line(li.text)), None)
        if line is None:
            raise AssertionError("no pupil's line in the name list")
        ok(f"the first pupil's line: '{line.text}'")
        self.browser.press(line)
        self.browser.wait(lambda: self.browser.find(".chosen-name").text.strip() != "",
                          "the chosen name")

    def start_level(self, level):
        self.screenshot("hub")
        start_level(self.browser, level)
        self.screenshot("drill")

    def read_target(self, previous):
        return target(self.browser)

    def press_tile(self, n):
        press_tile(self.browser, n)
        self.browser.wait(lambda: tile(self.browser, n).get_attribute("aria-pressed") == "true",
                          f"tile {n} shown as pressed", seconds=5)
        return True

    def judge(self, k, last):
        before = remaining(self.browser)
        super().judge(k, last)
        if not last:
            wait_for_next_problem(self.browser, before)

    def leave_evaluation(self, control):
        for line, text in self.evaluation.items():
            ok(f"evaluation {line}: {text}")
        super().leave_evaluation(control)

    def check_run_counted(self):
        if self.evaluation["storing"] != "記録しました":
            raise AssertionError(f"the run was not stored: {self.evaluation['storing']}")
        ok("the evaluation says the run was stored")


# ---- The server and numora-data ----

class Server:
    """numora-server on 127.0.0.1 and a port it picks (or the one given, for a restart);
    stopped with SIGTERM when closed."""

    def __init__(self, build_dir, program_folder, listen="127.0.0.1:0"):
        self.process = subprocess.Popen(
            [os.path.join(build_dir, "numora-server"), "--program-folder", program_folder,
             "--listen", listen],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, encoding="utf-8")
        self.lines = []
        self.port = None
        deadline = time.monotonic() + WAIT_SECONDS
        while self.port is None and time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if not line:
                break
            self.lines.append(line)
            if line.startswith("待ち受けアドレス:"):
                self.port = int(line.rsplit(":", 1)[1])
        if self.port is None:
            self.close()
            raise AssertionError("numora-server did not start:\n" + "".join(self.lines))
        self.url = f"http://127.0.0.1:{self.port}/"

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                rest, _ = self.process.communicate(timeout=WAIT_SECONDS)
                self.lines.append(rest)
            except subprocess.TimeoutExpired:
                self.process.kill()
                raise AssertionError("numora-server did not stop on SIGTERM")
        return self.process.returncode

    def log(self):
        return "".join(self.lines)


def numora_data(build_dir, *args):
    result = subprocess.run([os.path.join(build_dir, "numora-data"), *args],
                            capture_output=True, text=True, encoding="utf-8", check=False)
    if result.returncode != 0:
        raise AssertionError(f"numora-data {' '.join(args)} failed:\n{result.stderr}")
    return result.stdout


def browse_lines(build_dir, program_folder):
    """The stored runs as numora-data browse lists them."""
    out = numora_data(build_dir, "browse", "--program-folder", program_folder)
    return [line for line in out.splitlines() if line.strip()]


def driver_error_types():
    return (WebDriverException,)
