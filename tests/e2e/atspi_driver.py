"""The accessibility driver: the Qt program on Linux through the accessibility bus (AT-SPI).

Used by pupil_session.py (with pupil_screens.py) and teacher_session.py: walking and searching the
accessibility tree, waits that deliver the bus's events before each look, pressing controls
through their Action interface, typing keys through the registry (as an on-screen keyboard
would), pointing and clicking with the mouse, screenshots, starting and stopping the program
around a session, the screens every session meets (name selection, hub, data-change gate,
standards editor, results browser), what numora-data tells of the installation (the sessions read
no file format themselves), and AtspiWay, the primitives of the ways of ways.py on the bus.
"""

import argparse
import os
import subprocess

import pyatspi
from gi.repository import GLib

import session_log
import ways
from session_log import (  # noqa: F401 (handed on to the sessions)
    SessionError,
    hold_still,
    log,
    ok,
    shot_path,
    step,
    wait_display_settled,
)
from settings_file import settings_field


# ---- Accessibility tree ----


def role(acc):
    try:
        return acc.getRoleName()
    except Exception:  # an object gone while being walked
        return ""


def name(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def has_state(acc, state):
    try:
        return acc.getState().contains(state)
    except Exception:
        return False


def showing(acc):
    return has_state(acc, pyatspi.STATE_SHOWING)


def has_selected(acc):
    return has_state(acc, pyatspi.STATE_SELECTED)


def enabled(acc):
    return has_state(acc, pyatspi.STATE_ENABLED)


def focused(acc):
    return has_state(acc, pyatspi.STATE_FOCUSED)


def checked(acc):
    return has_state(acc, pyatspi.STATE_CHECKED)


def children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def walk(acc, skip_list_items=True):
    """Every descendant of acc, depth first; list items and cells only when asked for."""
    stack = [acc]
    while stack:
        a = stack.pop()
        if a is None:
            continue
        yield a
        if skip_list_items and role(a) in ("list", "list box", "table", "tree table"):
            continue
        stack.extend(reversed(children(a)))


def find_all(root, pred, skip_list_items=True):
    return [a for a in walk(root, skip_list_items) if pred(a)]


def find_one(root, pred, skip_list_items=True):
    for a in walk(root, skip_list_items):
        if pred(a):
            return a
    return None


def pump_events():
    """Delivers the accessibility events that arrived meanwhile to their listeners."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


class FocusTracker:
    """Follows the focus events of the bus, as a screen reader does: the object that last took
    the keyboard focus, also one that cannot be reached by walking the tree."""

    def __init__(self):
        self.last = None
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1:
            self.last = event.source

    def focused(self):
        pump_events()
        return self.last


def wait_for(what, fn, timeout=20.0, interval=session_log.POLL_SECONDS):
    """session_log.wait_for with the bus's events delivered before each look."""
    return session_log.wait_for(what, fn, timeout=timeout, interval=interval,
                                before_look=pump_events)


def action_names(acc):
    try:
        action = acc.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    except Exception:
        return []


def do_action(acc, wanted=("Press", "press", "click", "Toggle", "toggle")):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        raise SessionError(f"{role(acc)} '{name(acc)}' offers no Action interface")
    names = [action.getName(i) for i in range(action.nActions)]
    for w in wanted:
        if w in names:
            action.doAction(names.index(w))
            return w
    raise SessionError(f"{role(acc)} '{name(acc)}' has no press action (actions: {names})")


def button(root, caption):
    return find_one(
        root, lambda a: role(a) == "push button" and name(a) == caption and showing(a)
    )


def radio(root, caption):
    return find_one(
        root, lambda a: role(a) == "radio button" and name(a) == caption and showing(a)
    )


def windows(app):
    return [w for w in children(app) if showing(w)]


def window_with(app, pred):
    for w in windows(app):
        if find_one(w, pred):
            return w
    return None


def label_texts(win):
    return [name(a) for a in walk(win) if role(a) == "label" and showing(a) and name(a)]


def text_of(acc):
    """The whole text of an object with the Text interface (an entry, a label)."""
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None


def text_length(acc):
    """Number of characters of an object with the Text interface; a password entry tells its
    length without its text."""
    try:
        return acc.queryText().characterCount
    except Exception:
        return None


def value_of(acc):
    """The value a screen reader reads for an entry (a password entry's masked text)."""
    try:
        return acc.queryValue().currentValue
    except Exception:
        return None


def grab_focus(acc):
    try:
        return acc.queryComponent().grabFocus()
    except Exception:
        return False


def centre(acc):
    """The middle of acc on the desktop."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def point_at(acc):
    """Moves the mouse pointer to the middle of acc, without a click."""
    x, y = centre(acc)
    pyatspi.Registry.generateMouseEvent(x, y, "abs")


def click(acc, double=False):
    """A left click, or a double-click, of the mouse in the middle of a control, as a user makes
    it."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise SessionError(f"'{name(acc)}' has no place on the screen to click")
    x, y = centre(acc)
    pyatspi.Registry.generateMouseEvent(x, y, "b1d" if double else "b1c")


# ---- Keys, typed through the registry as an on-screen keyboard types them ----

KEYSYMS = {
    "Return": 0xFF0D,
    "Escape": 0xFF1B,
    "Tab": 0xFF09,
    "BackSpace": 0xFF08,
    "End": 0xFF57,
    "Left": 0xFF51,
    "Up": 0xFF52,
    "Right": 0xFF53,
    "Down": 0xFF54,
    "Page_Down": 0xFF56,
    "space": 0x20,
}


def press_key(key, times=1):
    """Key presses and releases, one after the other as the X server queues them: a keysym name
    of KEYSYMS or one character. The caller waits for what the keys show."""
    keysym = KEYSYMS[key] if key in KEYSYMS else ord(key)
    for _ in range(times):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def type_text(text):
    for ch in text:
        press_key("space" if ch == " " else ch)


# ---- Screenshots ----


def screenshot(out_dir, label):
    path = shot_path(out_dir, label)
    subprocess.run(["import", "-window", "root", path], check=True)
    ok(f"screenshot {path}")
    return path


# ---- The program around a session ----


def find_program(desktop, timeout=60):
    return wait_for(
        "the program on the accessibility bus",
        lambda: next((a for a in desktop if a is not None and name(a) == "numora"), None),
        timeout=timeout,
    )


def start_window_manager():
    """A small window manager on the virtual display, as on any desktop: it gives the keyboard
    focus back to a window when a message box over it closes (without one, keys typed after a
    message box reach no window)."""
    wm = subprocess.Popen(
        ["matchbox-window-manager", "-use_titlebar", "no"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )

    def managing():
        if wm.poll() is not None:
            raise SessionError(f"the window manager ended at once (exit code {wm.returncode})")
        # A window manager that took charge names its check window on the root window.
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                             capture_output=True, text=True).stdout
        return "window id" in out

    wait_for("the window manager to take charge of the display", managing, timeout=10)
    return wm


def registry_up(desktop):
    """Whether the accessibility registry answers on the bus: the desktop tells its children."""
    try:
        return desktop.childCount >= 0 and desktop.getRoleName() != ""
    except Exception:  # the bus or the registry not up yet
        return False


def stop(proc, what):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
            ok(f"{what} ended on SIGTERM (exit code {proc.returncode})")
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            ok(f"{what} did not end within 5 s of SIGTERM; killed")


def run_program(program, out_dir, play):
    """Starts program, calls play(app) with its accessible application and stops it again.

    A failure inside play leaves a screenshot failure.png in out_dir and is raised again; a
    program that ended by itself during the session is a failure too.
    """
    desktop = pyatspi.Registry.getDesktop(0)
    # The registry is up before the program asks for the bus.
    wait_for("the accessibility registry on the bus", lambda: registry_up(desktop), timeout=20)
    wm = start_window_manager()
    step(f"start the program {program}")
    proc = subprocess.Popen([program], cwd=os.path.dirname(program))
    failed = False
    try:
        play(find_program(desktop))
    except Exception:
        failed = True
        path = os.path.join(out_dir, "failure.png")
        subprocess.run(["import", "-window", "root", path], check=False)
        log(f"screenshot of the failure: {path}")
        raise
    finally:
        log("stopping the program")
        ended_before = proc.poll()
        stop(proc, "program")
        stop(wm, "window manager")
        if ended_before is not None and not failed:
            raise SessionError(f"the program had already ended (exit code {ended_before})")


def session_main(run, args, summary):
    """Runs run(args) and turns its outcome into the exit status: 0 only when it all worked."""
    return session_log.session_main(run, args, summary)


# ---- The name selection screen and the command line, as every session starts ----

OK_CAPTION = ways.OK_CAPTION


def name_selection(app, timeout):
    """Waits for the name selection screen and its name list; returns the screen and the list's
    lines."""
    sel = wait_for(
        "the name selection screen (a name list and an O.K. button)",
        lambda: window_with(app, lambda a: role(a) == "push button" and name(a) == OK_CAPTION),
        timeout=timeout,
    )

    def name_list():
        lists = [x for x in find_all(sel, lambda a: role(a) == "list" and showing(a))]
        lists = [x for x in lists if x.childCount > 1]
        return lists[0] if lists else None

    lst = wait_for("the name list with its lines", name_list)
    return sel, [c for c in children(lst) if role(c) == "list item"]


def choose_name(sel, item, shown, what):
    """Chooses a line of the name list through its action and waits for the label beside the
    list that shows `shown` (described as `what`)."""
    line = name(item)
    how = do_action(item, wanted=("Toggle", "toggle", "Press", "press", "click"))
    ok(f"'{line}' chosen with the action {how}")
    wait_for_chosen_name(sel, shown, what)


def wait_for_chosen_name(sel, shown, what):
    """Waits for the label beside the name list that shows `shown` (described as `what`)."""
    chosen = wait_for(
        f"the chosen name ({what}) shown beside the list",
        lambda: find_one(
            sel, lambda a: role(a) == "label" and shown and shown in name(a) and showing(a)
        ),
        timeout=10,
    )
    ok(f"chosen-name label reads '{name(chosen)}'")


def session_arguments(description, default_out, modes=None):
    """The command line every session takes: the installation's program, the data tool and the
    screenshot folder; program_folder is the program's folder. With modes, also --mode (the first
    of them by default)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the numora program of the installation")
    parser.add_argument("--data-tool", required=True, help="the numora-data tool")
    parser.add_argument("--out", default=default_out, help="folder for the screenshots")
    if modes:
        parser.add_argument("--mode", choices=modes, default=modes[0], help="how the session plays")
    args = parser.parse_args()
    args.program_folder = os.path.dirname(os.path.abspath(args.program))
    return args


# ---- What numora-data tells of the installation ----


def data_tool(args, *command):
    """The standard output of numora-data COMMAND --program-folder <the installation>."""
    return subprocess.run(
        [args.data_tool, *command, "--program-folder", args.program_folder],
        check=True,
        capture_output=True,
        text=True,
    ).stdout


def installation_settings(args):
    """The folders, files and common settings the program reads, by their label in numora-data
    settings; the data-change password (which numora-data never prints) from field 6 of the
    common settings file that numora-data demo wrote for the session."""
    settings = {}
    for line in data_tool(args, "settings").splitlines():
        label, _, value = line.partition("\t")
        settings[label] = value
    settings["データ変更のパスワード"] = settings_field(
        settings["データのフォルダ"] + "共通データ.txt", 6)
    return settings


def level_standards(args):
    """The level standards as the standards editor shows them: row 0 the column heads, then one
    row of cell texts per level."""
    return [line.split(",") for line in data_tool(args, "standards").splitlines()]


def read_bytes(path):
    """The bytes of a file, to tell whether it changed."""
    with open(path, "rb") as f:
        return f.read()


# ---- Hub, data-change gate, standards editor and results browser ----

DATA_CAPTION = ways.DATA_CAPTION
GATE_LABEL = "データ変更パスワード"
BACK_CAPTION = ways.BACK_CAPTION
SAVE_CAPTION = "更新記録"
BROWSER_INSTRUCTION = "ダブルクリックすると変更、消去できます"


def press_focused(acc, key, what, timeout=10):
    """Gives acc the keyboard focus and presses key (space or Return) on it."""
    if not grab_focus(acc):
        raise SessionError(f"{what} does not take the keyboard focus")
    wait_for(f"{what} to have the keyboard focus", lambda: focused(acc), timeout=timeout)
    press_key(key)
    ok(f"{what} focused and pressed with {key}")


def message_window(app, text):
    """A shown message box whose label carries text."""
    return window_with(app, lambda a: role(a) == "label" and text in name(a) and showing(a))


def shown_message(app, text, out_dir, label):
    """Waits for the message box that says text, logs what it says and takes its screenshot."""
    box = wait_for(f"the message '{text}'", lambda: message_window(app, text), timeout=20)
    ok(f"message box '{name(box)}': {label_texts(box)}")
    screenshot(out_dir, label)
    return box


def fresh_hub(app):
    """A hub that finished loading: "データ処理" shown, the gate panel closed, level 1 open."""

    def ready(w):
        data = button(w, DATA_CAPTION)
        gate = find_one(w, lambda a: role(a) == "label" and name(a) == GATE_LABEL and showing(a))
        starts = find_all(
            w, lambda a: role(a) == "push button" and name(a).startswith("ｽﾀｰﾄ") and showing(a)
        )
        return data is not None and gate is None and starts and enabled(starts[0])

    for w in windows(app):
        if ready(w):
            return w
    return None


def retype_password(entry, password):
    """Empties the gate's password entry and types the password, waiting for each to show."""
    press_key("BackSpace", times=text_length(entry) or 0)
    wait_for("an empty password entry", lambda: text_length(entry) == 0, timeout=10)
    type_text(password)
    wait_for(
        f"{len(password)} characters in the password entry",
        lambda: text_length(entry) == len(password),
        timeout=10,
    )


def gate_entry(hub):
    """The password entry of the hub's data-change gate, while the gate panel is open."""
    return find_one(
        hub,
        lambda a: role(a) in ("password text", "text", "entry")
        and name(a) == GATE_LABEL
        and showing(a),
    )


def standards_editor(app):
    """The level standards editor, known by its save button."""
    return window_with(app, lambda a: role(a) == "push button" and name(a) == SAVE_CAPTION)


def cell_text(table, level, column):
    """Text of a standards grid cell; row 0 of the table interface is level 1."""
    cell = table.queryTable().getAccessibleAt(level - 1, column)
    return name(cell) if cell is not None else None


def results_browser(app):
    """The results browser, known by its instruction line."""
    return window_with(
        app, lambda a: role(a) == "label" and name(a) == BROWSER_INSTRUCTION and showing(a)
    )


# ---- The ways' primitives on the accessibility bus ----


def shown_button(app, caption):
    """A shown push button with this caption in any window of the program."""
    for w in windows(app):
        found = button(w, caption)
        if found is not None:
            return found
    return None


class AtspiWay(ways.Way):
    """The primitives of the ways (ways.py) through AT-SPI: screens and controls found by their
    accessible roles and names, presses through the controls' actions or the keyboard. The
    sessions subclass it for the hub they expect and for the checks they make on the way."""

    name = "atspi"
    screen_timeout = 60

    def __init__(self, app, out):
        self.app = app
        self.out = out
        self.hub = None

    def screenshot(self, label):
        return screenshot(self.out, label)

    def press_key(self, key):
        press_key(key)

    def ready_hub(self):
        """The hub window once it finished loading, or None."""
        return fresh_hub(self.app)

    def expect(self, screen):
        if screen == ways.NAME_SELECTION:
            self.sel, self.items = name_selection(self.app, timeout=self.screen_timeout)
        elif screen == ways.HUB:
            self.hub = wait_for("a hub that finished loading", self.ready_hub,
                                timeout=self.screen_timeout)
        elif screen == ways.GATE:
            entry = wait_for("the password entry of the gate panel",
                             lambda: gate_entry(self.hub), timeout=10)
            wait_for("the password entry to have the keyboard focus", lambda: focused(entry),
                     timeout=10)
        elif screen == ways.EDITOR:
            self.editor = wait_for(f"the level standards editor (a {SAVE_CAPTION} button)",
                                   lambda: standards_editor(self.app), timeout=self.screen_timeout)
        elif screen == ways.RESULTS:
            self.results = wait_for("the results browser", lambda: results_browser(self.app),
                                    timeout=self.screen_timeout)
        else:
            raise SessionError(f"the accessibility driver knows no screen '{screen}'")

    def press(self, control):
        if control == DATA_CAPTION:
            # As a keyboard user opens the gate: the button focused, then Space.
            press_focused(button(self.hub, DATA_CAPTION), "space", DATA_CAPTION)
            return
        found = wait_for(f"the button {control}", lambda: shown_button(self.app, control),
                         timeout=10)
        how = do_action(found)
        ok(f"{control} pressed ({how})")

    def type_password(self, password):
        retype_password(gate_entry(self.hub), password)
