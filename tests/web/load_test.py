#!/usr/bin/env python3
"""How the browser build loads, in headless Chromium: over a slow link, when downloads fail, and offline.

    python3 tests/web/load_test.py --site build-web/game/site --slow-link
    python3 tests/web/load_test.py --site build-web/game/site --failures
    python3 tests/web/load_test.py --site build-web/game/site --offline

--slow-link: a first and a second visit over a link shaped to 1.6 Mbps down, 750 kbps up and 150 ms of
latency (Network.emulateNetworkConditions), as a typical mobile link. Prints the time until the lobby takes
presses and the bytes the server sent for each (figures, not checks: speed is not asserted). Checks that the
code and data went out compressed (Content-Encoding), the code as application/wasm, the content-named
files cached as immutable and the page as no-cache, that the page's progress bar moved, and that the second
visit downloaded almost nothing (under 5% of the first's bytes).

--failures: the .wasm cut off half-way by the server, the .data blocked, and a storage that never answers
(IndexedDB's open never calls back): each must show the player what failed with a "Try again" button, which
starts the game once the fault is gone.

--offline: after one visit (the service worker has kept the game), the server is stopped and the page
reloaded: the game must start and its lobby take presses.
Exit code 0 on success, 1 on a failure, 2 when the site or the browser is missing.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cdp  # noqa: E402
import serve  # noqa: E402
from game_probe import Game, GameError, cannot_run  # noqa: E402

START = time.monotonic()
# 1.6 Mbps down, 750 kbps up, 150 ms: the DevTools protocol takes bytes per second and milliseconds.
SLOW_LINK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}
NOTICE_JS = ("(() => { const n = document.getElementById('notice'); if (!n || getComputedStyle(n).display === 'none') return null;"
             " const b = document.getElementById('notice-button'); const r = b.getBoundingClientRect();"
             " return {text: document.getElementById('notice-text').textContent, button: getComputedStyle(b).display === 'none'"
             " ? null : b.textContent, at: [r.left + r.width / 2, r.top + r.height / 2]}; })()")
PROGRESS_JS = "document.getElementById('progress-bar').style.width"
# IndexedDB's open never answering, as a wedged browser storage does.
STORAGE_HANGS_JS = "IDBFactory.prototype.open = function () { return {}; };"


def say(text):
    print("[%5.1f s] %s" % (time.monotonic() - START, text), flush=True)


class Responses:
    """The headers of every response the page receives, by URL."""

    def __init__(self, page):
        self.headers = {}
        page.send("Network.enable")
        page.on("Network.responseReceived", self._received)

    def _received(self, params):
        response = params["response"]
        self.headers[response["url"]] = {k.lower(): v for k, v in response.get("headers", {}).items()}

    def of(self, suffix):
        found = [h for url, h in self.headers.items() if url.split("?")[0].endswith(suffix)]
        if not found:
            raise GameError("the page never received a file ending in %s (it got %s)" % (suffix, list(self.headers)))
        return found[-1]


def visit(page, game, url, what):
    """Opens the page and waits for a pressable lobby; returns the seconds it took."""
    started = time.monotonic()
    page.navigate(url, timeout=120)
    progress = set()
    while True:
        game.fail_on_exception()
        progress.add(page.evaluate(PROGRESS_JS))
        state = game.probe()
        if state and state["state"] == "lobby" and state.get("play"):
            break
        notice = page.evaluate(NOTICE_JS)
        if notice:
            raise GameError("the %s stopped at %r" % (what, notice["text"]))
        if time.monotonic() - started > 120:
            raise GameError("the %s reached no lobby in 120 s: %s" % (what, Game.describe(state)))
        time.sleep(0.05)
    seconds = time.monotonic() - started
    marks = page.evaluate("performance.getEntriesByType('mark').filter(m => m.name.indexOf('bexmoor:') === 0)"
                          ".map(m => m.name.slice(8) + ' ' + (m.startTime / 1000).toFixed(1) + ' s').join(', ')")
    say("%s: %s, the lobby %.1f s" % (what, marks, seconds))
    return seconds, progress


def slow_link(browser, server):
    page = browser.new_page()
    game = Game(page, log=say)
    responses = Responses(page)
    page.emulate_phone()
    page.send("Network.emulateNetworkConditions", SLOW_LINK)
    seconds, progress = visit(page, game, server.url, "first visit")
    first_bytes = server.bytes_sent()
    say("first visit over 1.6 Mbps / 150 ms: a pressable lobby after %.1f s, %.2f MB sent" % (seconds, first_bytes / 1e6))
    if len([p for p in progress if p not in ("", "0%", "0.0%")]) < 3:
        raise GameError("the progress bar hardly moved during the download: %s" % sorted(progress))
    for suffix in (".wasm", ".data", ".js"):
        headers = responses.of(suffix)
        if headers.get("content-encoding") not in ("br", "gzip"):
            raise GameError("the %s file went out uncompressed: %s" % (suffix, headers))
        if "immutable" not in headers.get("cache-control", ""):
            raise GameError("the %s file is not cached as immutable: %s" % (suffix, headers))
    if responses.of(".wasm").get("content-type") != "application/wasm":
        raise GameError("the code went out as %r, not application/wasm" % responses.of(".wasm").get("content-type"))
    if responses.of("/").get("cache-control") != "no-cache":
        raise GameError("the page is cached as %r, not no-cache" % responses.of("/").get("cache-control"))
    say("compressed (%s), application/wasm, content-named files immutable, the page no-cache" %
        responses.of(".wasm")["content-encoding"])

    page.navigate("about:blank")
    seconds, _ = visit(page, game, server.url, "second visit")
    second_bytes = server.bytes_sent() - first_bytes
    say("second visit over 1.6 Mbps / 150 ms: a pressable lobby after %.1f s, %.1f kB sent" % (seconds, second_bytes / 1e3))
    if second_bytes > first_bytes * 0.05:
        raise GameError("the second visit downloaded %d bytes again (the first %d)" % (second_bytes, first_bytes))


def expect_retry(page, game, what, must_say):
    """Waits for the page's failure notice (naming `must_say`) with its button; returns the notice."""
    deadline = time.monotonic() + 60
    while True:
        notice = page.evaluate(NOTICE_JS)
        if notice:
            break
        state = game.probe()
        if state and state["state"] == "lobby":
            raise GameError("the game started although %s" % what)
        if time.monotonic() > deadline:
            raise GameError("with %s the page showed nothing for 60 s (%s)" % (what, Game.describe(state)))
        time.sleep(0.1)
    if notice["button"] != "Try again" or must_say not in notice["text"]:
        raise GameError("with %s the page says %r with the button %r" % (what, notice["text"], notice["button"]))
    say("%s: %r, with %r" % (what, notice["text"], notice["button"]))
    return notice


def retry_starts(page, game, notice, what):
    page.tap(*notice["at"])
    game.wait_lobby(timeout=60)
    say("Try again after %s: the lobby" % what)


def failures(server):
    """Each fault in a browser of its own, so that no service worker of an earlier start serves the files."""
    with cdp.Browser() as browser:
        page = browser.new_page()
        game = Game(page, log=say)
        page.emulate_phone()
        server.set_cut(["bexmoor.*.wasm"])
        page.navigate(server.url)
        notice = expect_retry(page, game, "the code cut off half-way", ".wasm")
        server.set_cut([])
        retry_starts(page, game, notice, "a cut .wasm")

    with cdp.Browser() as browser:
        page = browser.new_page()
        game = Game(page, log=say)
        page.emulate_phone()
        page.send("Network.enable")
        page.send("Network.setBlockedURLs", {"urls": ["*.data"]})
        page.navigate(server.url)
        notice = expect_retry(page, game, "the data blocked", ".data")
        page.send("Network.setBlockedURLs", {"urls": []})
        retry_starts(page, game, notice, "a blocked .data")

    with cdp.Browser() as browser:
        page = browser.new_page()
        game = Game(page, log=say)
        page.emulate_phone()
        page.add_init_script(STORAGE_HANGS_JS)
        page.navigate(server.url)
        expect_retry(page, game, "a storage that never answers", "did not answer")


def offline(browser, server):
    page = browser.new_page()
    game = Game(page, log=say)
    page.emulate_phone()
    page.navigate(server.url)
    game.wait_lobby(timeout=60)
    page.wait_for("Module.offlineReady === true", 60, "the service worker to keep the game")
    say("the service worker keeps the game")
    server.stop()
    page.send("Network.enable")
    page.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                   "uploadThroughput": -1})
    say("the server is stopped and the page offline")
    page.reload()
    state = game.wait_lobby(timeout=60)
    game.tap(state["play"], "Play")
    game.wait(lambda s: s["state"] == "levels", "the level list", timeout=30)
    say("started offline: the lobby took a press")


def main(argv=None):
    parser = argparse.ArgumentParser(description="How the browser build of Bexmoor loads.")
    parser.add_argument("--site", required=True)
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--slow-link", action="store_true")
    group.add_argument("--failures", action="store_true")
    group.add_argument("--offline", action="store_true")
    args = parser.parse_args(argv)
    why = cannot_run(args.site)
    if why:
        print("load_test: " + why)
        return 2
    server = serve.SiteServer(args.site).start()
    try:
        if args.failures:
            failures(server)
        else:
            with cdp.Browser() as browser:
                (slow_link if args.slow_link else offline)(browser, server)
    except (GameError, TimeoutError, cdp.CdpError, cdp.JsError) as e:
        say("FAIL: %s" % e)
        return 1
    finally:
        server.stop()
    say("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
