"""The screens of a pupil's session, as the accessibility bus shows them.

Used by pupil_session.py beside the shared helpers of atspi_driver.py: the pupil lines
of the name list, the hub's start buttons, the drill board (target, tiles, hints, 判定), the
end-of-run cover, the evaluation window, and the level figures numora-data tells.
"""

from atspi_driver import (
    SessionError,
    button,
    children,
    data_tool,
    enabled,
    find_one,
    name,
    ok,
    role,
    showing,
    wait_for,
    window_with,
    windows,
)
from ways import (  # noqa: F401 (handed on to the session)
    JUDGE_CAPTION,
    MENU_CAPTION,
    PROBLEMS,
    divisors_of,
    family_name,
    is_pupil_line,
)

TARGET_CAPTION = "の約数を押しなさい"
RETRY_CAPTION = "もう一度"
TIME_VIEW_CAPTION = "ﾀｲﾑ表示"
POINTS_VIEW_CAPTION = "ﾎﾟｲﾝﾄ表示"
BEST_TIMES_TITLE = "ベスト成績"
POINTS_TITLE = "獲得ポイント（今まで順位）"
HINT_CAPTION = "ヒント"
BOARD_NAME = "数のばん"
RECORDING_CAPTION = "成績記録中"
# Controls of a teacher's hub; a pupil's hub holds none of them, shown or hidden.
TEACHER_CONTROLS = ("データ処理", "データ変更", "合格タイムデータ変更", "データ変更パスワード")

# ---- Name selection ----


def first_pupil(items):
    """The first pupil's line of the name list: its index, the item and the family name."""
    index = next((k for k, item in enumerate(items) if is_pupil_line(name(item))), None)
    if index is None:
        raise SessionError("no pupil line in the name list")
    return index, items[index], family_name(name(items[index]))


# ---- Hub ----


def start_button(win, level):
    return find_one(
        win,
        lambda a: role(a) == "push button"
        and name(a).startswith("ｽﾀｰﾄ")
        and name(a).endswith(f"({level})")
        and showing(a),
    )


def wait_for_hub(app, what, timeout=20):
    """A hub window with the start button of level 1."""
    return wait_for(what, lambda: window_with(app, lambda a: start_button(a, 1)), timeout=timeout)


def list_title(hub, title):
    """The title label above the hub's score lists, when it reads title."""
    return find_one(hub, lambda a: role(a) == "label" and name(a) == title and showing(a))


# ---- Drill ----


def target_caption_in(win):
    return find_one(
        win, lambda a: role(a) == "label" and name(a) == TARGET_CAPTION and showing(a)
    )


def drill_windows(app):
    """The shown windows with a drill board."""
    return [w for w in windows(app) if target_caption_in(w)]


def end_cover_shown(app):
    """Whether the cover that hides the board while a finished run is recorded is shown."""
    return any(
        find_one(w, lambda a: role(a) == "label" and name(a) == RECORDING_CAPTION and showing(a))
        for w in windows(app)
    )


class DrillBoard:
    """The drill screen's board: the target number, the hundred tiles, the hints and 判定."""

    def __init__(self, panel):
        self.panel = panel

    # Each name is read once: the screen may change between two readings of the bus.
    def target(self):
        for a in children(self.panel):
            text = name(a)
            if role(a) == "label" and showing(a) and text.isdigit():
                return int(text)
        return None

    def tiles(self):
        named = ((name(a), a) for a in children(self.panel))
        return {
            int(text): a
            for text, a in named
            if role(a) == "push button" and showing(a) and text.isdigit()
        }

    def hints(self):
        """The numbers the hint panel shows, as texts; none while it is hidden."""
        hint = find_one(self.panel, lambda a: role(a) == "label" and name(a) == HINT_CAPTION)
        if hint is None or not showing(hint):
            return []
        named = ((name(a), a) for a in children(hint.parent))
        return [text for text, a in named if role(a) == "label" and showing(a) and text.isdigit()]

    def judge(self):
        return button(self.panel, JUDGE_CAPTION)

    def next_target(self, previous):
        """The target of the next problem, once it differs from the previous problem's."""
        if previous is not None:
            wait_for(
                "the next problem (a new target)",
                lambda: self.target() is not None and self.target() != previous,
            )
        return wait_for("the target number", self.target)

    def wait_until_pressed(self, tile, n):
        # A pressed divisor tile is turned white and disabled; the press action clicks the button
        # after its short press animation, so wait for that.
        wait_for(f"tile {n} to be marked as pressed", lambda: not enabled(tile), timeout=5,
                 interval=0.05)


def drill_board(app):
    """Waits for the drill screen: the target line, the hundred tiles and 判定."""
    caption = wait_for(
        f"the line ending in {TARGET_CAPTION}",
        lambda: next((t for t in map(target_caption_in, windows(app)) if t), None),
    )
    board = DrillBoard(caption.parent)
    wait_for("the number tiles", lambda: len(board.tiles()) == 100)
    if board.judge() is None:
        raise SessionError(f"no {JUDGE_CAPTION} button on the drill screen")
    if name(board.panel) != BOARD_NAME:
        raise SessionError(f"the board is named '{name(board.panel)}', not '{BOARD_NAME}'")
    ok(f"board '{BOARD_NAME}' with 100 tiles and the {JUDGE_CAPTION} button")
    return board


# ---- Evaluation ----


def evaluation_window(app):
    return window_with(
        app, lambda a: role(a) == "push button" and name(a) == MENU_CAPTION and showing(a)
    )


# ---- Figures from numora-data ----


def level_figures(args):
    """numora-data stats as a table: (level, pupil) → the row by its column heads."""
    lines = [x.split("\t") for x in data_tool(args, "stats").splitlines() if x.strip()]
    head, rows = lines[0], lines[1:]
    return {(r[0], r[1]): dict(zip(head, r)) for r in rows}
