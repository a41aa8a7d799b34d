#!/usr/bin/env python3
"""Runs a test page in headless Chromium and reports what its console says.

    python3 tests/web/run_page.py URL [--timeout S]

Echoes the page's console as it arrives. Passes (exit 0) when a console line reads `TESTS DONE n/n` (as
many passed as ran) and no line starts with `FAIL`. Fails (exit 1) on `TESTS DONE m/n` with m < n, on a
`FAIL` line, or on an exception the page did not catch; exit 3 when no `TESTS DONE` line came within the
timeout (default 60 s), 2 when the browser cannot start. The page is served by the caller.
"""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cdp  # noqa: E402

DONE = re.compile(r"^TESTS DONE (\d+)/(\d+)\s*$")


class _Watch:
    """Reads the console lines as they come and remembers the verdict."""

    def __init__(self, page):
        self.page = page
        self.seen = 0
        self.failures = []
        self.done = None  # (passed, ran)

    def check(self):
        console = self.page.console
        while self.seen < len(console):
            level, text = console[self.seen]
            self.seen += 1
            print("[%s] %s" % (level, text), flush=True)
            for line in text.splitlines():
                if line.startswith("FAIL"):
                    self.failures.append(line)
                match = DONE.match(line)
                if match and self.done is None:
                    self.done = (int(match.group(1)), int(match.group(2)))
        return self.done is not None or bool(self.page.exceptions)


def run(url, timeout, chromium=None):
    """The exit code for the page at `url` (see the module's text)."""
    try:
        browser = cdp.Browser(chromium=chromium)
    except (cdp.CdpError, TimeoutError, OSError) as e:
        print("run_page: the browser did not start: %s" % e, file=sys.stderr)
        return 2
    with browser:
        page = browser.new_page()
        watch = _Watch(page)
        started = time.monotonic()
        try:
            page.navigate(url, timeout=timeout)
            page.wait_event(watch.check, max(1.0, timeout - (time.monotonic() - started)),
                            "a 'TESTS DONE n/n' line on %s" % url)
        except TimeoutError as e:
            watch.check()
            print("run_page: %s" % e, file=sys.stderr)
            return 3
        except cdp.CdpError as e:
            print("run_page: %s" % e, file=sys.stderr)
            print(browser.log_tail(20), file=sys.stderr)
            return 1
        watch.check()
        if page.exceptions:
            print("run_page: the page threw: %s" % page.exceptions[0], file=sys.stderr)
            return 1
        passed, ran = watch.done
        if watch.failures or passed != ran:
            print("run_page: %d of %d passed; %d FAIL line(s)" % (passed, ran, len(watch.failures)), file=sys.stderr)
            return 1
        print("run_page: %d/%d passed" % (passed, ran))
        return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description="Run a browser test page and judge it by its console.")
    parser.add_argument("url")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds to wait for 'TESTS DONE n/n'")
    args = parser.parse_args(argv)
    return run(args.url, args.timeout)


if __name__ == "__main__":
    sys.exit(main())
