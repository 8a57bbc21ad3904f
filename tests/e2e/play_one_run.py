#!/usr/bin/python3
"""One pupil's whole run on a school server that is already running (for the Windows session,
where numora-server.exe runs under wine): the page in Debian's chromium on a 1180 x 820 tablet
screen with touch, a name, level 1, ten problems, the evaluation stored by the server. Prints the
evaluation's lines; exits 0 when the run was stored.

Use: play_one_run.py --url http://127.0.0.1:PORT/ [--shots FOLDER]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pupil_page as page  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True)
    parser.add_argument("--shots", default="")
    args = parser.parse_args()
    browser = page.Browser(1180, 820, touch=True)
    try:
        browser.open(args.url)
        page.wait_for_names(browser)
        browser.screenshot(args.shots, "server-1-names")
        page.choose_name(browser)
        browser.screenshot(args.shots, "server-2-hub")
        page.start_level(browser, 1)
        browser.screenshot(args.shots, "server-3-drill")
        for i in range(10):
            before = page.remaining(browser)
            page.solve_problem(browser)
            if i < 9:
                page.wait_for_next_problem(browser, before)
        lines = page.read_evaluation(browser)
        browser.screenshot(args.shots, "server-4-evaluation")
        page.back_to_hub(browser)
        browser.screenshot(args.shots, "server-5-hub")
    finally:
        browser.close()
    for name, text in lines.items():
        print(f"{name}: {text}")
    if lines["storing"] != "記録しました":
        print("the run was not stored")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
