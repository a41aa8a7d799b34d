#!/usr/bin/env python3
"""The game's test in a real browser: headless Chromium on a phone-sized touch screen plays the first level.

    python3 tests/web/game_test.py --site build-web/game/site [--shots OUTDIR]

Serves the site on 127.0.0.1 to a phone with a notch (the browser's safe-area insets must become the game's
safe area), waits for the lobby (screenshot lobby.png, which must show a drawn scene),
taps Play and the first level (screenshot level.png), drags a route through the level's items with touch
events, waits for the result and checks that items broke and coins were paid, waits until the player's data
is written to IndexedDB, reloads the page in the same profile and checks that the coins were kept. Any
exception in the page, or an error on its console, fails the test. Exit code 0 on success, 1 on a failure,
2 when the site or the browser is missing.

--without-storage plays in a browser that has no IndexedDB (as some private windows): the game must still
start, play the level and pay the coins, and start again after a reload; only its log line about the
storage it cannot use is expected, and the coins need not survive.

--liveops BIN starts the live-ops service (the desktop build's bexmoor-liveops) on a free port with the
page's origin allowed, points the game at it through the page's setting= query values, and checks that
the configuration came from it (the lobby's refresh succeeded) and that the session's statistics events
(registration, session_start) reached its store. Without it nothing answers the game's requests: the browser's "connection refused"
lines are then expected.

The level is played by touch alone, and the page's sound must then run: browsers start audio only in a
gesture they count (a touch's end, not its start).

--full-disk plays the level with the site's storage quota set to one byte through the DevTools protocol
(Storage.overrideQuotaForOrigin), as on a full phone: Chromium then aborts each IndexedDB write when it
commits. The game must say so once in its log and to the player (the page's banner), keep the coins in
play and retry; once the quota is back the pending data is written without a new commit and is there after
a reload.

--two-pages opens the game in two windows of one browser: the second waits, saying "Bexmoor is open in
another tab", and its "Play here" button takes the game over (the first writes its data, stops and says
so; the second starts from the first's coins). A third page then waits, and takes over from the second's
saved coins when the second closes.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cdp  # noqa: E402
import png  # noqa: E402
import serve  # noqa: E402
from game_probe import EXPECTED_ERRORS, Game, GameError, cannot_run, error_lines  # noqa: E402

START = time.monotonic()


def say(text):
    print("[%5.1f s] %s" % (time.monotonic() - START, text), flush=True)


def check_screenshot(page, folder, name):
    data = page.screenshot()
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    why = png.blank_reason(data)
    if why:
        raise GameError("%s looks blank: %s (saved at %s)" % (name, why, path))
    colours, share = png.colour_stats(data)
    say("%s: %d colours, the commonest on %.0f%% of the screen (%s)" % (name, colours, share * 100, path))


# Without services the game's requests are refused, which the browser logs; the game goes on offline.
OFFLINE_ERRORS = [re.compile(r"net::ERR_CONNECTION_REFUSED \(https?://127\.0\.0\.1:")]


class LiveopsService:
    """bexmoor-liveops on a free loopback port with its own data folder, for the length of a `with`."""

    def __init__(self, binary, origin):
        self.folder = tempfile.mkdtemp(prefix="bexmoor-liveops-")
        self.process = subprocess.Popen([binary, "--data-dir", self.folder, "--port", "0", "--allow-origin", origin],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.token, self.base = None, None
        deadline = time.monotonic() + 30
        while self.base is None:
            line = self.process.stdout.readline()
            if not line or time.monotonic() > deadline:
                self.close()
                raise GameError("the live-ops service did not start (%s)" % (line.strip() or "it exited"))
            m = re.search(r"dashboard token \(.*\): ([0-9a-f]+)", line)
            if m:
                self.token = m.group(1)
            m = re.search(r"serving (http://127\.0\.0\.1:\d+)", line)
            if m:
                self.base = m.group(1)
        say("live-ops service at %s" % self.base)
        # Keep reading what it prints, so that a full pipe never stops it.
        threading.Thread(target=lambda: [None for _ in self.process.stdout], daemon=True).start()

    def settings_query(self):
        pairs = {"ConfigDevelopmentUrl": self.base + "/configapi/get/Bexmoor",
                 "ConfigProductionUrl": self.base + "/prodconfig/download/?projectIdent=Bexmoor",
                 "StatisticsUrl": self.base, "RemoteLogUrl": self.base}
        return "&".join("setting=" + urllib.parse.quote("%s=%s" % kv, safe="") for kv in pairs.items())

    def events_csv(self):
        request = urllib.request.Request(self.base + "/export/events.csv",
                                         headers={"Authorization": "Bearer %s" % self.token})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.read().decode("utf-8", "replace")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


NOTCH = (47, 34)  # CSS pixels of notch (top) and home bar (bottom), as on a 19.5:9 phone

FULL_DISK_ERRORS = [re.compile(r"could not be written to the browser's storage")]
# The page's own elements: the banner over the game, the notice that stops it, and its button.
# (What shows is what the style computes to: an element's own style may say nothing.)
BANNER_JS = "(() => { const b = document.getElementById('banner'); return b && getComputedStyle(b).display !== 'none' ? b.textContent : ''; })()"
NOTICE_JS = "(() => { const n = document.getElementById('notice'); return n && getComputedStyle(n).display !== 'none' ? document.getElementById('notice-text').textContent : ''; })()"
NOTICE_BUTTON_JS = ("(() => { const b = document.getElementById('notice-button'); if (!b || getComputedStyle(b).display === 'none' ||"
                    " getComputedStyle(document.getElementById('notice')).display === 'none') return null;"
                    " const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2, b.textContent]; })()")
AUDIO_STATE_JS = "(() => { const s = window.Module && Module.SDL2; return s && s.audioContext ? s.audioContext.state : 'none'; })()"
# Counts the page's input events by kind, to show that only touches were sent.
COUNT_INPUT_JS = """
window.__bexmoorInput = {};
["touchstart", "touchend", "mousedown", "mouseup", "click"].forEach(function (type) {
  window.addEventListener(type, function () { window.__bexmoorInput[type] = (window.__bexmoorInput[type] || 0) + 1; }, true);
});
"""

HIDE_STORAGE_JS = "Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: false});"
# What the game may log when the browser keeps nothing for it.
NO_STORAGE_ERRORS = [re.compile(r"^\[Error\] .*storage")]


def check_console(page, expected):
    errors = error_lines(page.console, expected)
    if errors:
        raise GameError("the page logged errors:\n  " + "\n  ".join("%s: %s" % e for e in errors))


def play(page, url, shots, scale, storage=True, service=None):
    game = Game(page, log=say)
    expected = EXPECTED_ERRORS if storage else EXPECTED_ERRORS + NO_STORAGE_ERRORS
    if service is None:
        expected = expected + OFFLINE_ERRORS
    else:
        url += "?" + service.settings_query()
    page.emulate_phone(scale=scale)
    # A phone with a notch and a home bar: the browser's env(safe-area-inset-*) become the game's safe area.
    page.send("Emulation.setSafeAreaInsetsOverride", {"insets": {"top": NOTCH[0], "bottom": NOTCH[1]}})
    if not storage:
        page.add_init_script(HIDE_STORAGE_JS)
        say("IndexedDB hidden from the page")
    page.add_init_script(COUNT_INPUT_JS)
    page.navigate(url)
    say("opened %s" % url)

    state = game.wait_lobby(timeout=60)
    width, height = state["screen"]["width"], state["screen"]["height"]
    want = [0, NOTCH[0] * scale, width, height - (NOTCH[0] + NOTCH[1]) * scale]
    if [round(v) for v in state.get("safeArea") or []] != [round(v) for v in want]:
        raise GameError("the game's safe area is %s, not %s (the page's insets %s CSS pixels at scale %g)" %
                        (state.get("safeArea"), want, NOTCH, scale))
    say("safe area from the browser's insets: %s" % state["safeArea"])
    check_screenshot(page, shots, "lobby.png")
    check_console(page, expected)

    if service is not None:
        game.wait(lambda s: s.get("lobbyRefresh") == "succeeded", "the lobby's configuration refresh from the "
                  "live-ops service", timeout=30)
        say("the configuration came from the live-ops service")
    want = "kept" if storage else "none"
    if game.last.get("storage") != want:
        raise GameError("the page says its storage is %r, not %r" % (game.last.get("storage"), want))
    coins_before, coins_after = play_first_level(game, page, shots)
    check_sound_runs(page)

    if storage:
        game.wait(lambda s: s.get("storeSynced") is True, "the player's data to reach IndexedDB", timeout=20)
        say("stored in IndexedDB")
    check_console(page, expected)
    if service is not None:
        deadline = time.monotonic() + 30
        while not all(",%s," % kind in service.events_csv() for kind in ("registration", "session_start")):
            if time.monotonic() > deadline:
                raise GameError("the session's statistics never reached the live-ops service; it holds:\n" +
                                service.events_csv()[:2000])
            time.sleep(0.5)
        say("the session's statistics (registration, session_start) reached the live-ops service's store")
        if '""env/pd32"":""Canvas""' not in service.events_csv():
            raise GameError("the browser's events do not say they come from a browser (env/pd32 \"Canvas\")")

    page.reload()
    say("reloaded")
    state = game.wait_lobby(timeout=60)
    check_console(page, expected)
    if not storage:
        say("the game started again without storage (coins %s)" % state["coins"])
        return
    if state["coins"] != coins_after:
        raise GameError("the coins were not kept across a reload: %s after the level, %s after reloading" %
                        (coins_after, state["coins"]))
    say("coins kept across the reload: %d" % state["coins"])
    open_licence(game, page)


def check_sound_runs(page):
    """After a level played by touch alone, the page's audio must run."""
    events = page.evaluate("window.__bexmoorInput")
    if events.get("mousedown") or events.get("click"):
        raise GameError("the level was meant to be played by touch alone, but the page saw %s" % events)
    deadline = time.monotonic() + 5
    while page.evaluate(AUDIO_STATE_JS) != "running":
        if time.monotonic() > deadline:
            raise GameError("after a level played by touch (%s) the page's sound is %r, not running" %
                            (events, page.evaluate(AUDIO_STATE_JS)))
        time.sleep(0.1)
    say("sound runs after touches alone (%s)" % events)


def tap_button(game, name, timeout=30):
    """Waits for the button `name` to take presses and taps it."""
    state = game.wait(lambda s: name in (s.get("buttons") or {}), "the button %s" % name, timeout)
    game.tap(state["buttons"][name], name)


def open_licence(game, page):
    """Lobby, settings, licence: the licence page opens in a tab of its own."""
    tabs = lambda: [t for t in page.browser.send("Target.getTargets")["targetInfos"] if t["type"] == "page"]
    before = {t["targetId"] for t in tabs()}
    for name in ("SettingsButton", "Eula"):
        tap_button(game, name)
    deadline = time.monotonic() + 15
    while True:
        opened = [t for t in tabs() if t["targetId"] not in before]
        if opened:
            break
        if time.monotonic() > deadline:
            raise GameError("pressing the licence button opened no tab")
        time.sleep(0.2)
    if "eula" not in opened[0]["url"] and "eula" not in opened[0].get("title", ""):
        raise GameError("the new tab shows %r, not the licence" % opened[0]["url"])
    say("the licence opened in a tab of its own: %s" % opened[0]["url"])


def play_first_level(game, page, shots=None):
    """From the lobby: the first level, a route through its items, its result; returns the coins before and
    after, having checked that items broke and coins were paid."""
    state = game.open_first_level()
    if shots:
        check_screenshot(page, shots, "level.png")
    coins_before = state["coins"]
    items = state["level"]["items"]

    state = game.probe()  # the route as the camera shows it now
    route = [game.to_css(p, state) for p in state["level"]["route"]]
    say("drawing a route of %d points from (%.0f, %.0f) to (%.0f, %.0f)" % (len(route), *route[0], *route[-1]))
    page.drag(route, pause=0.01)

    state = game.wait(lambda s: s["state"] == "result", "the level's result", timeout=100)
    say("result: " + game.describe(state))
    level = state["level"] or {}
    if not level.get("broken", 0) > 0:
        raise GameError("the route broke nothing (%s of %s items)" % (level.get("broken"), items))
    coins_after = state["coins"]
    if not coins_after > coins_before:
        raise GameError("no coins were paid: %s before the level, %s after" % (coins_before, coins_after))
    say("broke %d of %d items; coins %d -> %d" % (level["broken"], items, coins_before, coins_after))
    return coins_before, coins_after


# What the second page may log: that another page keeps the data.
SECOND_PAGE_ERRORS = [re.compile(r"another tab or window")]


def open_game(browser, url, scale, name, storage):
    """A page of its own window on the game; waits for the lobby and checks what it says of its storage."""
    page = browser.new_page(new_window=True)
    game = Game(page, log=lambda t: say("%s: %s" % (name, t)))
    page.emulate_phone(scale=scale)
    page.navigate(url)
    state = game.wait_lobby(timeout=60)
    if state.get("storage") != storage:
        raise GameError("the %s page says its storage is %r, not %r" % (name, state.get("storage"), storage))
    return page, game, state


def set_quota(page, origin, size):
    """The storage quota of `origin` in bytes; None gives back the browser's own."""
    params = {"origin": origin}
    if size is not None:
        params["quotaSize"] = size
    page.send("Storage.overrideQuotaForOrigin", params)


UNSAVED_JS = "Object.keys(localStorage).filter(k => k.indexOf('bexmoor-unsaved:') === 0).length"


def full_disk(page, url, scale):
    """The site's quota is one byte from the first start on, so Chromium aborts every IndexedDB write as it
    commits: through a level and a reload the player is told and nothing earned is lost, and once the quota
    is back it is all written."""
    game = Game(page, log=say)
    origin = url.rstrip("/")
    page.emulate_phone(scale=scale)
    # Chromium reads the quota when the site's database is first opened, so it is set before that.
    set_quota(page, origin, 1)
    say("the site's storage quota is one byte")
    page.navigate(url)
    game.wait_lobby(timeout=60)
    _, coins = play_first_level(game, page)
    time.sleep(4)  # a write and a retry fail meanwhile
    state = game.probe()
    if state.get("storeSynced"):
        raise GameError("the page says its data is written while the quota is used up")
    warnings = [t for _, t in page.console if FULL_DISK_ERRORS[0].search(t)]
    if len(warnings) != 1:
        raise GameError("the failing writes were logged %d times, not once" % len(warnings))
    failures = [t for _, t in page.console if "writing the saved data to IndexedDB failed" in t]
    if len(failures) < 2 or not all("Quota" in t for t in failures):
        raise GameError("the writes should have been tried again and failed on the quota; the page said: %s" % failures)
    banner = page.evaluate(BANNER_JS)
    if "not being saved" not in banner or "full" not in banner:
        raise GameError("the player is not told that progress is not kept (the banner says %r)" % banner)
    if state["coins"] != coins:
        raise GameError("the coins in play changed while saving failed: %s, not %s" % (state["coins"], coins))
    say("writes abort on the quota: tried %d times, logged once, the player sees %r; %d coins still in play" %
        (len(failures), banner, coins))

    page.reload()
    state = game.wait_lobby(timeout=60)
    if state["coins"] != coins:
        raise GameError("a reload while the quota is used up shows %s coins, not %s" % (state["coins"], coins))
    say("reloaded with the quota still used up: the %d coins are back (kept aside)" % coins)
    set_quota(page, origin, None)
    say("the quota is back")
    game.wait(lambda s: s.get("storeSynced") is True, "the pending data to be written once the storage takes "
              "writes again", timeout=45)
    if page.evaluate(BANNER_JS):
        raise GameError("the banner still says %r once the data is written" % page.evaluate(BANNER_JS))
    if page.evaluate(UNSAVED_JS):
        raise GameError("the data kept aside is still there once the storage took it")
    check_console(page, EXPECTED_ERRORS + OFFLINE_ERRORS + FULL_DISK_ERRORS)
    page.reload()
    state = game.wait_lobby(timeout=60)
    if state["coins"] != coins:
        raise GameError("after the quota came back and a reload, the coins are %s, not %s" % (state["coins"], coins))
    say("the quota came back: the %d coins were written and kept across a reload" % coins)


def wait_notice(page, text, name, timeout=30):
    """Waits until the page's notice shows `text`; returns its button's centre and label (None without one)."""
    page.wait_for("(%s).indexOf(%r) >= 0" % (NOTICE_JS, text), timeout, "the %s page to say %r" % (name, text))
    return page.evaluate(NOTICE_BUTTON_JS)


def open_waiting(browser, url, scale, name):
    """A page of its own window while another owns the data: it must wait, saying so, with its button."""
    page = browser.new_page(new_window=True)
    page.emulate_phone(scale=scale)
    page.navigate(url)
    button = wait_notice(page, "Bexmoor is open in another tab", name)
    if not button or button[2] != "Play here":
        raise GameError("the %s page offers no \"Play here\" button (%s)" % (name, button))
    state = Game(page).probe()
    if state is not None and state.get("state") != "loading":
        raise GameError("the %s page plays while another owns the data: %s" % (name, Game.describe(state)))
    say("%s page waits: \"Bexmoor is open in another tab\", with \"Play here\"" % name)
    return page, button


def took_over(page, name, coins):
    """The waiting page `name` must start, keeping the data, with `coins`; returns its Game."""
    game = Game(page, log=lambda t: say("%s: %s" % (name, t)))
    state = game.wait_lobby(timeout=60)
    if state.get("storage") != "kept" or state["coins"] != coins:
        raise GameError("the %s page took over with storage %r and %s coins, not 'kept' and %s" %
                        (name, state.get("storage"), state["coins"], coins))
    return game


def two_pages(browser, url, scale):
    """One tab plays: a second waits and takes over by its button, a third takes over when the owner closes."""
    first_page, first, state = open_game(browser, url, scale, "first", "kept")
    # Not waiting for the level's coins to be written: stepping down must write them.
    _, coins = play_first_level(first, first_page)

    second_page, button = open_waiting(browser, url, scale, "second")
    second_page.tap(button[0], button[1])
    say("second page: Play here")
    second = took_over(second_page, "second", coins)
    wait_notice(first_page, "Bexmoor is now playing in another tab", "first")
    if first.probe().get("storage") != "stepped-down":
        raise GameError("the first page did not step down: %s" % first.last.get("storage"))
    say("the first page stepped down and says so; the second plays with its %d coins" % coins)

    _, coins = play_first_level(second, second_page)
    second.wait(lambda s: s.get("storeSynced") is True, "the second page's data to reach IndexedDB", timeout=20)
    third_page, _ = open_waiting(browser, url, scale, "third")
    second_page.close()
    say("second page closed")
    took_over(third_page, "third", coins)
    for page in (first_page, third_page):
        check_console(page, EXPECTED_ERRORS + OFFLINE_ERRORS)
    say("the waiting page took over from the saved data: %d coins" % coins)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Play the browser build of Bexmoor in headless Chromium.")
    parser.add_argument("--site", required=True, help="the folder with index.html, bexmoor.js, .wasm and .data")
    parser.add_argument("--shots", help="where lobby.png and level.png go (default: a temporary folder, kept only "
                        "when the test fails)")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="device pixels per CSS pixel (default 1; a phone has 2 to 3, slower in software)")
    parser.add_argument("--without-storage", action="store_true", help="play in a browser without IndexedDB")
    parser.add_argument("--liveops", metavar="BIN", help="play against this bexmoor-liveops, started on a free port")
    parser.add_argument("--full-disk", action="store_true", help="the browser's storage refuses writes for a while")
    parser.add_argument("--two-pages", action="store_true", help="pages of one browser: one plays, the others wait "
                        "and take over")
    args = parser.parse_args(argv)

    why = cannot_run(args.site)
    if why:
        print("game_test: " + why)
        return 2
    shots = args.shots or tempfile.mkdtemp(prefix="bexmoor-shots-")
    os.makedirs(shots, exist_ok=True)

    with serve.SiteServer(args.site) as server, cdp.Browser() as browser:
        page = None if args.two_pages else browser.new_page()
        try:
            if args.two_pages:
                two_pages(browser, server.url, args.scale)
            elif args.full_disk:
                full_disk(page, server.url, args.scale)
            elif args.liveops:
                with LiveopsService(args.liveops, server.url.rstrip("/")) as service:
                    play(page, server.url, shots, args.scale, storage=not args.without_storage, service=service)
            else:
                play(page, server.url, shots, args.scale, storage=not args.without_storage)
        except (GameError, TimeoutError, cdp.CdpError, cdp.JsError) as e:
            say("FAIL: %s" % e)
            if page is not None:
                try:
                    with open(os.path.join(shots, "failure.png"), "wb") as f:
                        f.write(page.screenshot())
                    say("the screen at the failure: %s" % os.path.join(shots, "failure.png"))
                except (TimeoutError, cdp.CdpError):
                    pass
                print("--- the page's console (last 40 lines) ---")
                for level, text in page.console[-40:]:
                    print("%s: %s" % (level, text))
                for text in page.exceptions:
                    print("exception: %s" % text)
            print("--- the browser's log (last 20 lines) ---")
            print(browser.log_tail(20))
            return 1
    if args.two_pages:
        say("PASS: one tab plays; the data passed to the tab that asked and to the one that waited")
    elif args.full_disk:
        say("PASS: writes refused for a while; nothing earned was lost")
    else:
        say("PASS: lobby, level, route, coins paid" + (" and kept across a reload" if not args.without_storage else
                                                        ", and a restart without storage"))
    if not args.shots:  # a folder of our own is only kept to show a failure
        shutil.rmtree(shots, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
