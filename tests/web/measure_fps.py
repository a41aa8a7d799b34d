#!/usr/bin/env python3
"""The frame rate a level of the browser build reaches in headless Chromium on the software renderer.

    python3 tests/web/measure_fps.py --site build-web/game/site [--seconds 10] [--scale 1]

Opens the first level as the browser test does and measures from its start, while the route is drawn with
touch events and the tank drives it, for `--seconds` or until the level ends: the page's
requestAnimationFrame callbacks per second, the engine's frames per second (the probe's frame count over the
same time) and the probe's own one-second figure (averaged over samples). Ends with one line:
`browser fps: N (software WebGL2, swiftshader)`, N being the requestAnimationFrame rate.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cdp  # noqa: E402
import serve  # noqa: E402
from game_probe import Game, GameError  # noqa: E402

COUNT_FRAMES_JS = """(() => {
  const counter = {frames: 0, start: performance.now(), stop: false};
  window.__bexmoorFrameCounter = counter;
  const tick = () => { counter.frames++; if (!counter.stop) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  return true;
})()"""
READ_FRAMES_JS = """(() => {
  const c = window.__bexmoorFrameCounter; c.stop = true;
  return [c.frames, performance.now() - c.start];
})()"""


def measure(page, seconds, log):
    """Counts frames from the level's first frame on, while the route is drawn and the tank drives, for
    `seconds` or until the result shows, whichever comes first."""
    game = Game(page, log=log)
    game.wait_lobby(timeout=60)
    state = game.open_first_level()
    first = game.probe()
    page.evaluate(COUNT_FRAMES_JS)
    started = time.monotonic()
    page.drag([game.to_css(p, first) for p in first["level"]["route"]], pause=0.0)
    log("route drawn in %.1f s; measuring up to %.0f s in all" % (time.monotonic() - started, seconds))
    samples = []
    while time.monotonic() - started < seconds:
        state = game.probe()
        if state["state"] != "level":
            log("the level ended after %.1f s (%s)" % (time.monotonic() - started, state["state"]))
            break
        if state.get("fps"):
            samples.append(state["fps"])
        time.sleep(0.5)
    frames, elapsed_ms = page.evaluate(READ_FRAMES_JS)
    last = game.probe()
    elapsed = time.monotonic() - started
    game.fail_on_exception()
    raf = frames * 1000.0 / elapsed_ms
    engine = (last["frame"] - first["frame"]) / elapsed
    probe = sum(samples) / len(samples) if samples else 0.0
    log("requestAnimationFrame: %d frames in %.1f s = %.1f/s" % (frames, elapsed_ms / 1000.0, raf))
    log("engine frames: %d in %.1f s = %.1f/s; the probe's fps averaged %.1f over %d samples (%.1f to %.1f)" %
        (last["frame"] - first["frame"], elapsed, engine, probe, len(samples), min(samples or [0]),
         max(samples or [0])))
    log("the level at the end: " + game.describe(last))
    return raf, engine, probe


def main(argv=None):
    parser = argparse.ArgumentParser(description="Measure a level's frame rate in headless Chromium.")
    parser.add_argument("--site", required=True, help="the folder with index.html")
    parser.add_argument("--seconds", type=float, default=10.0, help="how long to measure")
    parser.add_argument("--scale", type=float, default=1.0, help="device pixels per CSS pixel (a phone has 3)")
    args = parser.parse_args(argv)
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print("measure_fps: no index.html in %s" % args.site)
        return 2

    def log(text):
        print(text, flush=True)

    with serve.SiteServer(args.site) as server, cdp.Browser() as browser:
        page = browser.new_page()
        page.emulate_phone(scale=args.scale)
        page.navigate(server.url)
        try:
            raf, _, _ = measure(page, args.seconds, log)
        except (GameError, TimeoutError, cdp.CdpError, cdp.JsError) as e:
            print("measure_fps: %s" % e)
            return 1
    log("viewport 390x844 CSS pixels at scale %g, %d CPU cores" % (args.scale, len(os.sched_getaffinity(0))))
    print("browser fps: %.1f (software WebGL2, swiftshader)" % raf)
    return 0


if __name__ == "__main__":
    sys.exit(main())
