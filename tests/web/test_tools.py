#!/usr/bin/env python3
"""Tests of the browser tools themselves: the DevTools client, the static server, the PNG check, the console
judge of run_page.py and the game test's error filter. Needs Chromium; about 15 s.

    python3 tests/web/test_tools.py
"""

import gzip
import http.client
import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import threading
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cdp  # noqa: E402
import png  # noqa: E402
import serve  # noqa: E402
from game_probe import error_lines  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures")


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def wait_group_gone(pgid, seconds=10):
    deadline = time.monotonic() + seconds
    while group_alive(pgid) and time.monotonic() < deadline:
        time.sleep(0.1)
    return not group_alive(pgid)


class ServerTest(unittest.TestCase):
    def test_types_encodings_and_caching(self):
        hashed = "bexmoor.0123456789abcdef.wasm"
        with tempfile.TemporaryDirectory() as folder:
            for name in ("a.wasm", "a.data", "a.js", "index.html", hashed):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(b"x" * 100)
            with open(os.path.join(folder, hashed + ".gz"), "wb") as f:
                f.write(gzip.compress(b"x" * 100))
            with open(os.path.join(folder, hashed + ".br"), "wb") as f:
                f.write(b"not really brotli")
            with serve.SiteServer(folder) as server:
                self.assertTrue(server.url.startswith("http://127.0.0.1:"))
                for name, kind in (("a.wasm", "application/wasm"), ("a.data", "application/octet-stream"),
                                   ("a.js", "text/javascript"), ("", "text/html")):
                    with urllib.request.urlopen(server.url + name) as answer:
                        self.assertTrue(answer.headers["Content-Type"].startswith(kind), (name, answer.headers))
                        self.assertEqual(answer.headers["Cache-Control"], "no-cache")
                        self.assertIsNone(answer.headers["Content-Encoding"])
                # A content-named file: immutable, and its compressed copy for a browser that takes it.
                for accept, encoding, body in ((None, None, b"x" * 100), ("gzip, deflate", "gzip", None),
                                               ("gzip;q=0, br", "br", b"not really brotli")):
                    request = urllib.request.Request(server.url + hashed, headers={"Accept-Encoding": accept} if accept else {})
                    with urllib.request.urlopen(request) as answer:
                        self.assertEqual(answer.headers["Content-Encoding"], encoding, accept)
                        self.assertEqual(answer.headers["Content-Type"], "application/wasm")
                        self.assertEqual(answer.headers["Cache-Control"], "public, max-age=31536000, immutable")
                        data = answer.read()
                        self.assertEqual(gzip.decompress(data) if encoding == "gzip" else data, body or b"x" * 100)
                with self.assertRaises(urllib.error.HTTPError) as missing:
                    urllib.request.urlopen(server.url + "../../etc/passwd")
                self.assertEqual(missing.exception.code, 404)
                # A cut body: the full length announced, half of it sent.
                server.set_cut(["a.data"])
                with self.assertRaises(http.client.IncompleteRead):
                    with urllib.request.urlopen(server.url + "a.data") as answer:
                        answer.read()

    def test_command_line_prints_the_address(self):
        proc = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), "--dir", FIXTURES, "--quiet"],
                                stdout=subprocess.PIPE, text=True)
        try:
            line = proc.stdout.readline().strip()
            self.assertRegex(line, r"^Bexmoor is served at http://127\.0\.0\.1:\d+/$")
            with urllib.request.urlopen(line.split(" at ")[1] + "runner.html") as answer:
                self.assertIn(b"TESTS DONE", answer.read())
        finally:
            proc.terminate()
            proc.wait(10)
            proc.stdout.close()
        missing = subprocess.run([sys.executable, os.path.join(HERE, "serve.py"), "--dir", "/no/such/folder"],
                                 capture_output=True, text=True)
        self.assertEqual(missing.returncode, 2)
        self.assertIn("no folder to serve", missing.stderr)


class PngTest(unittest.TestCase):
    def test_flat_and_few_colours_are_blank_a_scene_is_not(self):
        cases = [
            ("flat", lambda x, y: (0, 0, 0), "distinct colours"),
            ("two colours", lambda x, y: (255, 0, 0) if x < 20 else (0, 0, 255), "distinct colours"),
            ("mostly one colour", lambda x, y: (x * 7 % 256, y * 5 % 256, 9) if x < 8 else (1, 2, 3), "covers"),
            ("gradient", lambda x, y: (x * 4 % 256, y * 4 % 256, (x + y) % 256), None),
        ]
        for name, pixel, why in cases:
            with self.subTest(name):
                reason = png.blank_reason(png.encode_rgb(128, 128, pixel))
                if why is None:
                    self.assertIsNone(reason)
                else:
                    self.assertIn(why, reason or "")

    def test_unreadable_data_is_reported_not_raised(self):
        self.assertIn("not a PNG", png.blank_reason(b"GIF89a"))
        good = png.encode_rgb(8, 8, lambda x, y: (x, y, 0))
        self.assertIn("not a readable PNG", png.blank_reason(good[:40]))


class ErrorFilterTest(unittest.TestCase):
    def test_game_errors_count_and_expected_noise_does_not(self):
        console = [
            ("warning", "[Warning] Update configs failed reason:TEMP offline"),
            ("warning", "[Error] [Store]: the document could not be read"),
            ("warning", "[Exception] [Tasks]: bad_alloc"),
            ("error", "[network] Failed to load resource: 404 (http://127.0.0.1:1/favicon.ico)"),
            ("error", "[network] Failed to load resource: 404 (http://127.0.0.1:1/bexmoor.data)"),
            ("log", "Aborted(RuntimeError: unreachable)"),
            ("log", "[Info] [Level]: the tank broke an Error crate"),
        ]
        self.assertEqual([text for _, text in error_lines(console)], [
            "[Error] [Store]: the document could not be read",
            "[Exception] [Tasks]: bad_alloc",
            "[network] Failed to load resource: 404 (http://127.0.0.1:1/bexmoor.data)",
            "Aborted(RuntimeError: unreachable)",
        ])


@unittest.skipUnless(cdp.find_chromium(), "no Chromium")
class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve.SiteServer(FIXTURES).start()
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def open_fixture(self):
        page = self.browser.new_page()
        page.emulate_phone()
        page.navigate(self.server.url + "input.html")
        page.wait_event(lambda: page.exceptions, 10, "the fixture's uncaught error")
        return page

    def test_console_exceptions_and_evaluation(self):
        page = self.open_fixture()
        self.assertIn(("log", "fixture ready 390 844"), page.console)
        self.assertIn(("error", "a fixture error"), page.console)
        self.assertIn("the fixture's uncaught error", page.exceptions[0])
        self.assertEqual(page.evaluate("new Promise(r => setTimeout(() => r({a: [1, 2]}), 50))"), {"a": [1, 2]})
        with self.assertRaisesRegex(cdp.JsError, "no such thing"):
            page.evaluate("Promise.reject(new Error('no such thing'))")
        with self.assertRaisesRegex(cdp.JsError, "ReferenceError"):
            page.evaluate("notDefinedAnywhere + 1")
        with self.assertRaisesRegex(TimeoutError, "timed out after 1 s waiting for a thing that never happens"):
            page.wait_for("false", 0.6, "a thing that never happens")
        with self.assertRaisesRegex(cdp.CdpError, "Foo.bar"):
            page.send("Foo.bar")

    def test_subscribers_see_events_and_a_faulty_one_stops_nothing(self):
        page = self.open_fixture()
        seen = []
        page.on("Runtime.consoleAPICalled", lambda params: 1 / 0)
        stop = page.on("Runtime.consoleAPICalled", lambda params: seen.append(params["args"][0]["value"]))
        page.evaluate("console.log('one')")
        page.wait_event(lambda: seen, 5, "the subscriber to see the line")
        stop()
        page.evaluate("console.log('two')")
        self.assertEqual(page.evaluate("'still answering'"), "still answering")
        self.assertEqual(seen, ["one"])
        self.assertEqual(page.console[-1], ("log", "two"))

    def test_touch_and_mouse_reach_the_page_where_sent(self):
        page = self.open_fixture()
        page.drag([(10, 20), (30, 40), (50, 60)], pause=0)
        page.evaluate("window.touched = false")
        page.click(200, 300)
        self.assertEqual(page.evaluate("window.seen"), [
            ["touchstart", 10, 20], ["touchmove", 30, 40], ["touchmove", 50, 60], ["touchend", 50, 60],
            ["mousedown", 200, 300], ["mouseup", 200, 300]])

    def test_screenshot_decodes_to_the_painted_pixels(self):
        page = self.open_fixture()
        width, height, channels, rows = png.decode(page.screenshot())
        self.assertEqual((width, height), (390, 844))
        self.assertEqual(tuple(rows[10][40 * channels : 40 * channels + 3]), (255, 0, 0))
        self.assertNotEqual(tuple(rows[800][380 * channels : 380 * channels + 3]), (255, 0, 0))
        self.assertIsNone(png.blank_reason(page.screenshot(), min_colours=50))
        blank = self.browser.new_page()
        self.assertIsNotNone(png.blank_reason(blank.screenshot()))

    def test_pages_in_windows_of_their_own_all_keep_animating(self):
        count = "new Promise(r => { let n = 0; const f = () => ++n; const t = setInterval(() => " \
                "requestAnimationFrame(f), 16); setTimeout(() => { clearInterval(t); r(n); }, 600); })"
        pages = [self.browser.new_page(new_window=True) for _ in range(2)]
        for page in pages:
            page.navigate(self.server.url + "runner.html")
        self.assertTrue(all(page.evaluate(count) > 5 for page in pages))

    def test_reload_keeps_the_page_working(self):
        page = self.open_fixture()
        page.evaluate("localStorage.setItem('kept', 'yes')")
        page.reload()
        self.assertEqual(page.evaluate("localStorage.getItem('kept')"), "yes")
        self.assertEqual(page.evaluate("window.seen"), [])


@unittest.skipUnless(cdp.find_chromium(), "no Chromium")
class LifetimeTest(unittest.TestCase):
    """The browser never outlives the process that started it."""

    CHILD = textwrap.dedent("""
        import os, sys, time
        sys.path.insert(0, %r)
        import cdp
        given = sys.argv[2] if len(sys.argv) > 2 else None  # a profile folder inside a folder of the test's
        browser = cdp.Browser(profile_dir=given,
                              log_path=os.path.join(os.path.dirname(given), "chromium.log") if given else None)
        print(browser.pid, browser.profile_dir, flush=True)
        if sys.argv[1] == "store":
            page = browser.new_page()
            page.navigate("http://127.0.0.1:%%s/runner.html" %% sys.argv[3])
            print(page.evaluate(sys.argv[4]), flush=True)
            browser.close()
        elif sys.argv[1] == "raise":
            raise RuntimeError("a test script that fails")
        else:
            time.sleep(60)
    """) % HERE

    def start(self, *args):
        return subprocess.Popen([sys.executable, "-c", self.CHILD, *args], stdout=subprocess.PIPE, text=True,
                                stderr=subprocess.DEVNULL)

    def test_killed_exiting_or_terminated_parent_takes_the_browser_along(self):
        for how in ("SIGKILL", "SIGTERM", "raise"):
            with self.subTest(how), tempfile.TemporaryDirectory() as kept:
                # Only an orderly exit can remove a temporary profile: the killed one gets a folder of ours.
                given = [os.path.join(kept, "profile")] if how == "SIGKILL" else []
                child = self.start("raise" if how == "raise" else "sleep", *given)
                pid, profile = child.stdout.readline().split()
                pid = int(pid)
                self.assertTrue(os.path.isdir(profile))
                if how != "raise":
                    child.send_signal(getattr(signal, how))
                child.wait(20)
                child.stdout.close()
                self.assertTrue(wait_group_gone(pid), "the browser outlived its parent (%s)" % how)
                if not given:
                    self.assertFalse(os.path.exists(profile))

    def test_a_browser_that_cannot_start_is_reported(self):
        with self.assertRaisesRegex(cdp.CdpError, "/bin/false did not start: .*closed its DevTools pipe"):
            cdp.Browser(chromium="/bin/false", start_timeout=10)

    def test_a_crashed_page_ends_the_waits_on_it(self):
        with cdp.Browser() as browser:
            page = browser.new_page()
            waiting = []
            late = threading.Thread(target=lambda: waiting.append(self.catch(page.evaluate, "new Promise(() => {})")))
            late.start()
            time.sleep(0.3)
            with self.assertRaisesRegex(cdp.CdpError, "the page crashed"):
                page.send("Page.crash", timeout=20)  # the renderer dies without answering
            late.join(20)
            self.assertRegex(str(waiting[0]), "the page crashed")  # a command in flight ends with it
            with self.assertRaisesRegex(cdp.CdpError, "the page crashed"):
                page.wait_for("false", 20, "an answer from a crashed page")
            self.assertEqual(browser.new_page().evaluate("6 * 7"), 42)  # the browser itself goes on

    @staticmethod
    def catch(call, *args):
        try:
            return call(*args)
        except Exception as e:
            return e

    def test_a_given_profile_keeps_indexeddb_across_a_restart(self):
        put = ("new Promise((ok, no) => { const r = indexedDB.open('t', 1);"
               " r.onupgradeneeded = () => r.result.createObjectStore('s');"
               " r.onsuccess = () => { const t = r.result.transaction('s', 'readwrite');"
               " t.objectStore('s').put(41, 'coins'); t.oncomplete = () => ok('stored'); t.onerror = no; }; })")
        get = ("new Promise((ok, no) => { const r = indexedDB.open('t', 1);"
               " r.onupgradeneeded = () => r.result.createObjectStore('s');"
               " r.onsuccess = () => { const q = r.result.transaction('s').objectStore('s').get('coins');"
               " q.onsuccess = () => ok(q.result === undefined ? 'nothing' : q.result); }; })")
        with tempfile.TemporaryDirectory() as profile, serve.SiteServer(FIXTURES) as server:
            for script, expected in ((put, "stored"), (get, "41")):
                child = self.start("store", os.path.join(profile, "profile"), str(server.port), script)
                out, _ = child.communicate(timeout=60)
                self.assertEqual(child.returncode, 0)
                self.assertEqual(out.split("\n")[1], expected)
            self.assertTrue(os.path.isdir(profile))


@unittest.skipUnless(cdp.find_chromium(), "no Chromium")
class RunPageTest(unittest.TestCase):
    def test_exit_codes(self):
        with serve.SiteServer(FIXTURES) as server:
            for case, code, timeout in (("pass", 0, 20), ("fail", 1, 20), ("short", 1, 20), ("throw", 1, 20),
                                        ("silent", 3, 2)):
                with self.subTest(case):
                    run = subprocess.run([sys.executable, os.path.join(HERE, "run_page.py"),
                                          server.url + "runner.html?case=" + case, "--timeout", str(timeout)],
                                         capture_output=True, text=True, timeout=60)
                    self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                    if case == "pass":
                        self.assertIn("[log] ok one", run.stdout)
                        self.assertIn("2/2 passed", run.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
