"""Driving the game's page through its test probe: what it shows, where its buttons are, and the steps from
the lobby into a level, shared by the browser test and the frame-rate measurement.

The page exports `bexmoor_probe`, a JSON text of the game's state (frame, scene, state, coins, the screen
points of the Play button, the level buttons and the result's Continue button, the running level with a
route through its items, whether the player's data is written to IndexedDB, and the frame rate). Its
points are in the canvas's drawable pixels; `Game.to_css` turns them into the CSS pixels input events use.
"""

import json
import os
import re
import time

import cdp

PROBE_JS = (
    "(typeof Module !== 'undefined' && Module.calledRun && typeof Module.ccall === 'function')"
    " ? Module.ccall('bexmoor_probe', 'string', [], []) : null"
)
CANVAS_RECT_JS = (
    "(() => { const c = document.getElementById('canvas'); if (!c) return null;"
    " const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"
)

# Console lines that report a fault of the game: the browser's own errors, and the game's log lines at
# error level or worse ("[Error] [tag]: ...", written through Module.printErr as warnings).
_GAME_ERROR = re.compile(r"^\s*(\[(Error|Exception)\]|Unhandled error|Aborted\(|exception thrown|RuntimeError)")
# Errors a healthy run of the page still shows: no favicon on the test server.
EXPECTED_ERRORS = [re.compile(r"favicon\.ico")]


def error_lines(console, expected=EXPECTED_ERRORS):
    """The console lines (level, text) that are errors and not among `expected`."""
    found = []
    for level, text in console:
        if level in ("error", "assert") or _GAME_ERROR.search(text):
            if not any(pattern.search(text) for pattern in expected):
                found.append((level, text))
    return found


class GameError(AssertionError):
    pass


def cannot_run(site):
    """Why a browser test cannot run on `site` (no build there, no browser), or None."""
    if not os.path.isfile(os.path.join(site, "index.html")):
        return "no index.html in %s (build the browser version with ./build-web.sh)" % site
    if not cdp.find_chromium():
        return "no Chromium found (scripts/setup-web.sh installs it; BEXMOOR_CHROMIUM names another)"
    return None


class Game:
    """The game's page in one tab. `log` prints each step (a function taking a text)."""

    def __init__(self, page, log=print):
        self.page = page
        self.log = log
        self.last = None  # the probe's last answer

    def probe(self):
        text = self.page.evaluate(PROBE_JS, timeout=10)
        self.last = json.loads(text) if text else None
        return self.last

    def wait(self, check, what, timeout=30, interval=0.2):
        """Polls the probe until `check(state)` is true and returns that state; fails naming `what` and the
        last state seen, or the page's exception, whichever comes first."""
        deadline = time.monotonic() + timeout
        while True:
            self.fail_on_exception()
            state = self.probe()
            if state is not None and check(state):
                return state
            if time.monotonic() >= deadline:
                raise TimeoutError("timed out after %.0f s waiting for %s; the probe last said: %s" %
                                   (timeout, what, self.describe(state)))
            time.sleep(interval)

    def fail_on_exception(self):
        """Fails at once when the page threw or the WebAssembly runtime aborted: neither ever recovers."""
        if self.page.exceptions:
            raise GameError("the page threw: %s" % self.page.exceptions[0])
        for _, text in self.page.console:
            if text.startswith("Aborted("):
                raise GameError("the game aborted: %s" % text)

    def to_css(self, point, state=None):
        """A probe point (drawable pixels, origin top-left) in the page's CSS pixels."""
        state = state or self.last
        rect = self.page.evaluate(CANVAS_RECT_JS)
        if not rect:
            raise GameError("the page has no canvas#canvas")
        left, top, width, height = rect
        screen = state["screen"]
        if not screen.get("width") or not screen.get("height"):
            raise GameError("the probe reports an empty screen: %s" % screen)
        return (left + point[0] * width / screen["width"], top + point[1] * height / screen["height"])

    def tap(self, point, what):
        x, y = self.to_css(point)
        self.log("tap %s at (%.0f, %.0f)" % (what, x, y))
        self.page.tap(x, y)

    @staticmethod
    def describe(state):
        if state is None:
            return "no probe yet (the game has not started)"
        level = state.get("level")
        text = "frame %s, scene %s, state %s, coins %s, synced %s, fps %.1f" % (
            state.get("frame"), state.get("scene"), state.get("state"), state.get("coins"),
            state.get("storeSynced"), state.get("fps") or 0.0)
        if level:
            text += ", level %s %r (%s): %s/%s broken%s" % (level.get("index"), level.get("title"), level.get("mode"),
                                                              level.get("broken"), level.get("items"),
                                                              ", done" if level.get("done") else "")
        return text

    # -- the steps ----------------------------------------------------------------------------------------

    def wait_lobby(self, timeout=60):
        state = self.wait(lambda s: s["state"] == "lobby" and s.get("play"), "the lobby with its Play button",
                          timeout)
        self.log("lobby: " + self.describe(state))
        return state

    def open_first_level(self, timeout=30):
        """From the lobby: Play, the first level; returns the probe once the level runs in route mode."""
        state = self.open_level(0, timeout)
        if state["level"]["mode"] != "route":
            raise GameError("the first level is steered by %r, not drawn as a route" % state["level"]["mode"])
        return state

    def open_level(self, index, timeout=30):
        """From the lobby: Play, the level `index` of the list; returns the probe once the level runs (with its
        route planned, for a route level)."""
        self.tap(self.last["play"], "Play")
        state = self.wait(lambda s: s["state"] == "levels" and len(s.get("levels") or []) > index, "the level list",
                          timeout)
        self.log("level list: %d levels" % len(state["levels"]))
        self.tap(state["levels"][index], "level %d" % index)
        state = self.wait(lambda s: s["state"] == "level" and s.get("level") and
                          (s["level"].get("route") or s["level"].get("mode") != "route"), "level %d to run" % index,
                          timeout)
        self.log("level: " + self.describe(state))
        return state
