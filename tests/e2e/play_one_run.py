#!/usr/bin/python3
"""One pupil's whole run on a school server that is already running (for the Windows session,
where numora-server.exe runs under wine): the page in Debian's chromium on a 1180 x 820 tablet
screen with touch, playing the pupil's way of ways.py: a name, level 1, ten problems, the
evaluation stored by the server, the hub. Logs each step with its duration and the evaluation's
lines; exits 0 when the run was stored.

Use: play_one_run.py --url http://127.0.0.1:PORT/ [--shots FOLDER]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pupil_page as page  # noqa: E402
import ways  # noqa: E402
from session_log import session_main  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True)
    parser.add_argument("--shots", default="")
    args = parser.parse_args()
    args.out = args.shots
    browser = page.Browser(1180, 820, touch=True)
    driver = page.BrowserWay(browser, args.shots, "server-")

    def run(_):
        browser.open(args.url)
        ways.play(ways.PUPIL_WAY, driver)

    try:
        status = session_main(run, args, "the pupil's way on the school server's page")
    finally:
        browser.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
