#!/usr/bin/python3
"""The pupil page's first screen on a slow device: Debian's chromium with its CPU slowed four
times through the DevTools protocol (Emulation.setCPUThrottlingRate), an empty cache and a fresh
profile, loading the page from numora-server on 127.0.0.1 until the name list is shown (the
page's mark "numora-names-shown", in milliseconds since the navigation started). Prints each load
and the median.

Use: bench/page_first_screen.py BUILD_DIR [LOADS]
"""

import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import pupil_page as page  # noqa: E402


def main():
    build_dir = os.path.abspath(sys.argv[1])
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    folder = tempfile.mkdtemp(prefix="numora-first-screen-")
    server = None
    browser = None
    try:
        out = page.numora_data(build_dir, "demo", os.path.join(folder, "demo"))
        server = page.Server(build_dir, out.strip().splitlines()[-1])
        browser = page.Browser(1024, 768)
        browser.cdp("Network.enable")
        times = []
        for _ in range(loads):
            browser.cdp("Network.clearBrowserCache")
            browser.cdp("Emulation.setCPUThrottlingRate", {"rate": 4})
            browser.open("about:blank")
            browser.open(server.url)
            browser.wait(lambda: browser.driver.execute_script(
                "return performance.getEntriesByName('numora-names-shown').length > 0"),
                "the name list")
            shown = browser.driver.execute_script(
                "return performance.getEntriesByName('numora-names-shown')[0].startTime")
            browser.cdp("Emulation.setCPUThrottlingRate", {"rate": 1})
            times.append(shown)
            print(f"first screen: {shown:.0f} ms")
        print(f"median of {loads} loads at 4x CPU throttling: {statistics.median(times):.0f} ms")
    finally:
        if browser is not None:
            browser.close()
        if server is not None:
            server.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
