#!/usr/bin/env python3
"""The frame rate a level of the browser build reaches in headless Chromium on the software renderer.

    python3 tests/web/measure_fps.py --site build-web/game/site [--seconds 10] [--scale 1]
        [--level N] [--size 390x844] [--shadows off|low|high]

Opens a level as the browser test does, draws its route with touch events and measures while the tank
drives it, for `--seconds` or until the level ends: the page's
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


def measure(page, seconds, log, level=0):
    """Counts frames once the route is drawn, while the tank drives, for `seconds` or until the result
    shows, whichever comes first."""
    game = Game(page, log=log)
    game.wait_lobby(timeout=60)
    game.open_level(level)
    planned = game.probe()
    if planned["level"]["route"]:
        # Every third point: the route is the same, and the drawing is quick, so the tank soon drives.
        drawing = time.monotonic()
        page.drag([game.to_css(p, planned) for p in planned["level"]["route"][::3]], pause=0.0)
        log("route drawn in %.1f s; measuring for %.0f s while the tank drives" %
            (time.monotonic() - drawing, seconds))
    first = game.probe()
    page.evaluate(COUNT_FRAMES_JS)
    started = time.monotonic()
    samples, frame_ms = [], []
    while time.monotonic() - started < seconds:
        state = game.probe()
        if state["state"] != "level":
            log("the level ended after %.1f s (%s)" % (time.monotonic() - started, state["state"]))
            break
        if state.get("fps"):
            samples.append(state["fps"])
        if state.get("frameMs"):
            frame_ms.append(state["frameMs"])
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
    if frame_ms:
        log("the game's own work per frame (main thread, GL calls queued, not the GPU process's drawing): "
            "%.1f ms on average of the one-second means" % (sum(frame_ms) / len(frame_ms)))
    log("the level at the end: " + game.describe(last))
    log("drawn with %s shadows, the scene at %s of the screen's resolution" %
        (last.get("shadows"), last.get("sceneScale")))
    return raf, engine, probe


def main(argv=None):
    parser = argparse.ArgumentParser(description="Measure a level's frame rate in headless Chromium.")
    parser.add_argument("--site", required=True, help="the folder with index.html")
    parser.add_argument("--seconds", type=float, default=10.0, help="how long to measure")
    parser.add_argument("--scale", type=float, default=1.0, help="device pixels per CSS pixel (a phone has 3)")
    parser.add_argument("--level", type=int, default=0, help="the level's place in the list (default 0)")
    parser.add_argument("--size", default="390x844", help="the viewport in CSS pixels, WxH (default 390x844)")
    parser.add_argument("--shadows", choices=("off", "low", "high"), help="the renderer's shadow quality")
    args = parser.parse_args(argv)
    width, height = (int(v) for v in args.size.lower().split("x"))
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print("measure_fps: no index.html in %s" % args.site)
        return 2

    def log(text):
        print(text, flush=True)

    with serve.SiteServer(args.site) as server, cdp.Browser() as browser:
        page = browser.new_page()
        page.emulate_phone(width=width, height=height, scale=args.scale)
        page.navigate(server.url + ("?shadows=" + args.shadows if args.shadows else ""))
        try:
            raf, _, _ = measure(page, args.seconds, log, args.level)
        except (GameError, TimeoutError, cdp.CdpError, cdp.JsError) as e:
            print("measure_fps: %s" % e)
            return 1
    log("viewport %dx%d CSS pixels at scale %g, shadows %s, %d CPU cores" %
        (width, height, args.scale, args.shadows or "default", len(os.sched_getaffinity(0))))
    print("browser fps: %.1f (software WebGL2, swiftshader)" % raf)
    return 0


if __name__ == "__main__":
    sys.exit(main())
