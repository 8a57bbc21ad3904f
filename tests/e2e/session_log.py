"""What every scripted session shares, whatever drives the program: numbered steps logged with
their duration, the session's total, bounded waits for what the screen shows, retries of an action
the busy program did not take, and the exit status.

A session never sleeps to let the program catch up: it waits for a window, a control, a tile's
state or a screenshot's colour, with a bound and a message naming what did not come. The one
exception is hold_still, for a check that something does NOT happen (a second key press not
taken), where time passing is the thing under test.
"""

import os
import subprocess
import time


class SessionError(Exception):
    pass


_step_no = 0
_step_started = None
_session_started = time.monotonic()


def current_step():
    return _step_no


def log(message):
    print(f"[{time.strftime('%H:%M:%S')} +{time.monotonic() - _session_started:6.1f} s] "
          f"{message}", flush=True)


def _end_step():
    """Logs how long the step that is ending took, so that a slow screen shows in the log."""
    if _step_started is not None:
        log(f"  step {_step_no} took {time.monotonic() - _step_started:.1f} s")


def step(message):
    global _step_no, _step_started
    _end_step()
    _step_no += 1
    _step_started = time.monotonic()
    log(f"STEP {_step_no}: {message}")


def ok(message):
    log(f"  ok: {message}")


def shot_path(out_dir, label):
    """The file of a screenshot taken now: numbered by the step it belongs to."""
    return os.path.join(out_dir, f"{_step_no:02d}-{label}.png")


# The pause between two looks at the screen while waiting: short against any screen change.
POLL_SECONDS = 0.1


def wait_for(what, probe, timeout=20.0, interval=POLL_SECONDS, before_look=None):
    """Looks with probe until it gives something true, and returns that; SessionError naming
    `what` after timeout seconds. before_look runs before each look (an event pump)."""
    end = time.monotonic() + timeout
    while True:
        if before_look is not None:
            before_look()
        result = probe()
        if result:
            return result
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
            log(f"  not yet: {what} (attempt {attempt})")
            if on_retry:
                on_retry()
    raise SessionError(failure)


def hold_still(seconds, what_would_show):
    """Lets time pass for a check that something does NOT happen: what_would_show says what the
    screen would show by then had it happened. The only waiting on the clock a session does."""
    log(f"  holding still {seconds:.1f} s: {what_would_show}")
    time.sleep(seconds)


def session_main(run, args, summary, on_failure=None):
    """Runs run(args) and turns its outcome into the exit status: 0 only when it all worked.
    Logs the last step's duration and the session's total either way."""
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    started = time.monotonic()
    try:
        run(args)
        _end_step()
    except Exception as e:  # a failed check, an accessibility call that broke off, a tool
        _end_step()
        what = str(e) if isinstance(e, SessionError) else f"{type(e).__name__}: {e}"
        log(f"SESSION FAILED at step {_step_no} after {time.monotonic() - started:.1f} s: {what}")
        if on_failure is not None:
            on_failure()
        return 1
    log(f"SESSION OK in {time.monotonic() - started:.1f} s ({_step_no} steps): {summary}")
    return 0


# ---- The X display the program draws on (the accessibility and the wine sessions) ----


def grab_display():
    """The whole X display as xwd dumps it: equal bytes, equal pictures. A dump that fails
    while a window is being mapped or unmapped is taken again."""
    for _ in range(5):
        dump = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
        if dump.returncode == 0:
            return dump.stdout
    raise SessionError(f"xwd could not dump the display: {dump.stderr.decode(errors='replace')}")


def wait_display_settled(what, timeout=20):
    """Waits until two grabs of the display in a row are alike: the screen finished changing
    (a chart drawn, a list filled behind a cover, a window painted)."""
    last = [None]

    def same_as_before():
        now = grab_display()
        same = now == last[0]
        last[0] = now
        return same

    wait_for(f"the screen to settle ({what})", same_as_before, timeout=timeout, interval=0.15)
