"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe.

The browser reads commands from its fd 3 and writes answers and events to its fd 4, each message one JSON
object followed by a NUL byte. One reader thread parses what the browser writes: answers complete the
command that waits for them, events go to the page's subscribers and to its console and exception logs.

    with Browser() as browser:            # a fresh profile in a temporary folder, removed at exit
        page = browser.new_page()
        page.emulate_phone()
        page.navigate("http://127.0.0.1:8080/")
        page.wait_for("document.readyState === 'complete'", 10, "the page to load")
        page.tap(100, 200)
        png = page.screenshot()

Every wait has a deadline and fails with a TimeoutError naming what it waited for. The browser and every
process it started are killed when the Browser closes, when the Python process exits, and on SIGTERM;
when this process is killed outright the browser sees its command pipe close and quits by itself.
"""

import atexit
import base64
import fcntl
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

CHROMIUM_FLAGS = [
    "--headless=new",
    "--no-sandbox",
    "--use-gl=angle",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--enable-logging=stderr",
    "--remote-debugging-pipe",
    # Quiet, repeatable runs: no first-run pages, no background downloads, no throttling of a page the
    # headless browser considers hidden.
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    "--mute-audio",
]

# Browsers that are still running, killed by the exit and SIGTERM handlers.
_live_browsers = set()
_live_lock = threading.Lock()


class CdpError(RuntimeError):
    """A command the browser answered with an error, or a browser that went away."""


class JsError(RuntimeError):
    """JavaScript that threw while a page evaluated it."""


def find_chromium():
    """The browser to run: $BEXMOOR_CHROMIUM, else chromium (or chromium-browser) on PATH; None when missing."""
    named = os.environ.get("BEXMOOR_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


def _move_fd_high(fd):
    """A close-on-exec copy of `fd` numbered 10 or above (the original is closed), so that the child's
    redirections onto 3 and 4 can never overwrite one another."""
    high = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return high


class Browser:
    """One headless Chromium, driven over its DevTools pipe.

    profile_dir: the --user-data-dir; None makes a temporary one that close() removes. Pass a folder of your
    own when a page's stored data (IndexedDB) must survive a restart of the browser.
    log_path: where the browser's own stderr goes; None puts it in a temporary file that `log_tail()` reads.
    """

    def __init__(self, profile_dir=None, chromium=None, extra_args=(), log_path=None, start_timeout=30):
        self.chromium = chromium or find_chromium()
        if not self.chromium:
            raise CdpError("no Chromium found (install the chromium package or set BEXMOOR_CHROMIUM)")
        self._owned_dirs = []
        if profile_dir is None:
            profile_dir = tempfile.mkdtemp(prefix="bexmoor-chromium-")
            self._owned_dirs.append(profile_dir)
        self.profile_dir = profile_dir
        if log_path is None:
            log_dir = tempfile.mkdtemp(prefix="bexmoor-chromium-log-")
            self._owned_dirs.append(log_dir)
            log_path = os.path.join(log_dir, "chromium.log")
        self.log_path = log_path
        self._next_id = 0
        self._pending = {}  # command id -> [threading.Event, message or None, session id]
        self._lock = threading.Lock()
        self._sessions = {}  # session id -> Page
        self._closed = False
        self._gone = None  # why the browser's pipe ended, once it has
        self._proc = None
        self._start(extra_args)
        try:
            self.send("Browser.getVersion", timeout=start_timeout)
        except (CdpError, TimeoutError) as e:
            tail = self.log_tail(10)
            self.close()
            raise CdpError("%s did not start: %s%s" % (self.chromium, e, "\n" + tail if tail else "")) from None
        except BaseException:
            self.close()
            raise

    # -- the process ------------------------------------------------------------------------------------------

    def _start(self, extra_args):
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        to_browser_r, to_browser_w = _move_fd_high(to_browser_r), _move_fd_high(to_browser_w)
        from_browser_r, from_browser_w = _move_fd_high(from_browser_r), _move_fd_high(from_browser_w)
        argv = [self.chromium, *CHROMIUM_FLAGS, "--user-data-dir=" + self.profile_dir, *extra_args, "about:blank"]
        # bash puts the pipe ends on 3 and 4 and closes the originals; pass_fds keeps them open up to there.
        script = 'exec "$@" 3<&%d 4>&%d %d<&- %d>&-' % (to_browser_r, from_browser_w, to_browser_r, from_browser_w)
        log = open(self.log_path, "ab")
        try:
            self._proc = subprocess.Popen(
                ["/bin/bash", "-c", script, "chromium", *argv],
                stdin=subprocess.DEVNULL,
                stdout=log,
                stderr=log,
                pass_fds=(to_browser_r, from_browser_w),
                start_new_session=True,  # its own process group: close() kills the renderers and GPU process too
            )
        finally:
            log.close()
            os.close(to_browser_r)
            os.close(from_browser_w)
        self._to_browser = to_browser_w
        self._from_browser = from_browser_r
        with _live_lock:
            _live_browsers.add(self)
        self._reader = threading.Thread(target=self._read_loop, name="cdp-reader", daemon=True)
        self._reader.start()

    def close(self):
        """Kills the browser and its children and removes the temporary folders; safe to call twice."""
        if self._closed:
            return
        self._closed = True
        with _live_lock:
            _live_browsers.discard(self)
        if self._proc is not None:
            try:
                os.close(self._to_browser)  # the browser quits when its command pipe closes
            except OSError:
                pass
            try:
                os.killpg(self._proc.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            try:
                self._proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
            self._reader.join(timeout=5)
            try:
                os.close(self._from_browser)
            except OSError:
                pass
        self._fail_pending("the browser was closed")
        for folder in self._owned_dirs:
            shutil.rmtree(folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    @property
    def pid(self):
        return self._proc.pid if self._proc else None

    def log_tail(self, lines=30):
        """The last lines the browser wrote to its stderr (for a failure message)."""
        try:
            with open(self.log_path, "rb") as f:
                text = f.read().decode("utf-8", "replace")
        except OSError:
            return ""
        return "\n".join(text.splitlines()[-lines:])

    # -- messages ---------------------------------------------------------------------------------------------

    def _read_loop(self):
        partial = bytearray()  # the message being received; a screenshot's spans many reads
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError as e:
                self._gone = "reading from the browser failed: %s" % e
                break
            if not chunk:
                self._gone = "the browser closed its DevTools pipe (it exited or crashed)"
                break
            start = 0
            while True:
                end = chunk.find(b"\0", start)
                if end < 0:
                    break
                partial += chunk[start:end]
                start = end + 1
                try:
                    message = json.loads(bytes(partial))
                except ValueError:
                    message = None
                partial.clear()
                if message is not None:
                    self._dispatch(message)
            partial += chunk[start:]
        self._fail_pending(self._gone)
        for page in list(self._sessions.values()):
            page._browser_gone(self._gone)

    def _dispatch(self, message):
        if "id" in message:
            with self._lock:
                waiter = self._pending.pop(message["id"], None)
            if waiter is not None:
                waiter[1] = message
                waiter[0].set()
            return
        method = message.get("method", "")
        page = self._sessions.get(message.get("sessionId"))
        if page is not None:
            page._event(method, message.get("params", {}))
            if page._gone:  # a crashed page answers nothing more
                self._fail_pending(page._gone, session=page.session_id)
        elif method == "Target.detachedFromTarget":
            gone = self._sessions.get(message.get("params", {}).get("sessionId"))
            if gone is not None:
                gone._browser_gone("the page's target was detached")

    def _fail_pending(self, why, session=None):
        """Ends the commands that wait for an answer (those sent to `session` only, when given)."""
        with self._lock:
            ids = [i for i, w in self._pending.items() if session is None or w[2] == session]
            waiters = [self._pending.pop(i) for i in ids]
        for waiter in waiters:
            waiter[1] = {"error": {"message": why or "the browser went away"}}
            waiter[0].set()

    def send(self, method, params=None, session=None, timeout=30):
        """Sends one command and returns its result; raises CdpError on an error answer and TimeoutError when
        none arrives within `timeout` seconds."""
        if self._closed or self._gone:
            raise CdpError("%s: %s" % (method, self._gone or "the browser was closed"))
        page = self._sessions.get(session)
        if page is not None and page._gone:
            raise CdpError("%s: %s" % (method, page._gone))
        with self._lock:
            self._next_id += 1
            command_id = self._next_id
            waiter = [threading.Event(), None, session]
            self._pending[command_id] = waiter
        message = {"id": command_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        try:
            while data:
                written = os.write(self._to_browser, data)
                data = data[written:]
        except OSError as e:
            with self._lock:
                self._pending.pop(command_id, None)
            raise CdpError("%s: writing to the browser failed: %s" % (method, e)) from None
        if not waiter[0].wait(timeout):
            with self._lock:
                self._pending.pop(command_id, None)
            raise TimeoutError("the browser did not answer %s within %.0f s" % (method, timeout))
        answer = waiter[1]
        if "error" in answer:
            error = answer["error"]
            raise CdpError("%s failed: %s %s" % (method, error.get("message", ""), error.get("data", "")))
        return answer.get("result", {})

    def new_page(self, url="about:blank", new_window=False):
        """Opens a new tab and attaches to it. A tab in a window of its own (`new_window`) keeps running its
        animation frames while another page is in front; tabs sharing a window pause but the front one."""
        target = self.send("Target.createTarget", {"url": "about:blank", "newWindow": new_window})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        self._sessions[session] = page
        page._enable()
        if url != "about:blank":
            page.navigate(url)
        return page


class Page:
    """One tab: commands, console and exception logs, input, screenshots."""

    def __init__(self, browser, target_id, session_id):
        self.browser = browser
        self.target_id = target_id
        self.session_id = session_id
        self.console = []  # (level, text) in arrival order: console calls and browser log entries
        self.exceptions = []  # the text of every uncaught exception
        self._listeners = []  # (method, callback)
        self._cond = threading.Condition()
        self._load_count = 0
        self._gone = None

    def close(self, timeout=10):
        """Closes the tab (its page gets pagehide, as when a player closes it)."""
        self.browser.send("Target.closeTarget", {"targetId": self.target_id}, timeout=timeout)

    def _enable(self):
        for domain in ("Page", "Runtime", "Log", "Inspector"):
            self.send(domain + ".enable")

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session_id, timeout=timeout)

    # -- events -----------------------------------------------------------------------------------------------

    def on(self, method, callback):
        """Calls `callback(params)` on the reader thread for every event named `method` (e.g.
        "Runtime.consoleAPICalled"); returns a function that unsubscribes."""
        entry = (method, callback)
        self._listeners.append(entry)
        return lambda: self._listeners.remove(entry) if entry in self._listeners else None

    def _event(self, method, params):
        with self._cond:
            if method == "Runtime.consoleAPICalled":
                text = " ".join(_remote_object_text(arg) for arg in params.get("args", []))
                self.console.append((params.get("type", "log"), text))
            elif method == "Log.entryAdded":
                entry = params.get("entry", {})
                text = "[%s] %s" % (entry.get("source", ""), entry.get("text", ""))
                if entry.get("url"):
                    text += " (%s)" % entry["url"]
                self.console.append((entry.get("level", "info"), text))
            elif method == "Runtime.exceptionThrown":
                self.exceptions.append(_exception_text(params.get("exceptionDetails", {})))
            elif method == "Page.loadEventFired":
                self._load_count += 1
            elif method == "Inspector.targetCrashed":
                self._gone = "the page crashed"
            self._cond.notify_all()
        for listened, callback in list(self._listeners):
            if listened == method:
                try:
                    callback(params)
                except Exception:  # a faulty subscriber must not stop the messages of everyone else
                    traceback.print_exc()

    def _browser_gone(self, why):
        with self._cond:
            self._gone = why
            self._cond.notify_all()

    def wait_event(self, check, timeout, what):
        """Waits until `check()` (called under the page's lock, after each event) is true."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while not check():
                if self._gone:
                    raise CdpError("gave up waiting for %s: %s" % (what, self._gone))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("timed out after %.0f s waiting for %s" % (timeout, what))
                self._cond.wait(min(left, 0.5))

    # -- navigation and JavaScript ----------------------------------------------------------------------------

    def navigate(self, url, timeout=30):
        """Opens `url` and waits for its load event."""
        loads = self._load_count
        result = self.send("Page.navigate", {"url": url}, timeout=timeout)
        if result.get("errorText"):
            raise CdpError("could not open %s: %s" % (url, result["errorText"]))
        self.wait_event(lambda: self._load_count > loads, timeout, "%s to load" % url)

    def add_init_script(self, source):
        """Runs `source` in every document this page opens from now on, before the document's own scripts."""
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def reload(self, timeout=30):
        """Reloads the page (the same profile, so its stored data stays) and waits for its load event."""
        loads = self._load_count
        self.send("Page.reload", {"ignoreCache": True}, timeout=timeout)
        self.wait_event(lambda: self._load_count > loads, timeout, "the page to load again")

    def evaluate(self, expression, await_promise=True, timeout=30):
        """The value of a JavaScript expression (JSON-serialisable results only); raises JsError when it
        throws or its promise rejects."""
        result = self.send(
            "Runtime.evaluate",
            {"expression": expression, "awaitPromise": await_promise, "returnByValue": True,
             "timeout": int(timeout * 1000)},
            timeout=timeout + 5,
        )
        if "exceptionDetails" in result:
            raise JsError(_exception_text(result["exceptionDetails"]))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout, what, interval=0.1):
        """Evaluates `expression` until it gives a truthy value and returns that value."""
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            if self._gone:
                raise CdpError("gave up waiting for %s: %s" % (what, self._gone))
            try:
                value = self.evaluate(expression, timeout=max(1.0, min(10.0, deadline - time.monotonic())))
                if value:
                    return value
                last_error = None
            except JsError as e:
                last_error = e
            if time.monotonic() >= deadline:
                detail = " (last error: %s)" % last_error if last_error else ""
                raise TimeoutError("timed out after %.0f s waiting for %s%s" % (timeout, what, detail))
            time.sleep(interval)

    # -- the screen and input ---------------------------------------------------------------------------------

    def emulate_phone(self, width=390, height=844, scale=1.0):
        """A portrait phone: `width` x `height` CSS pixels, mobile, touch events on."""
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True,
                   "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"}, timeout=60)["data"])

    def touch(self, kind, x, y, touch_id=0):
        """One touch event: kind is "touchStart", "touchMove" or "touchEnd"; x, y in CSS pixels."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": touch_id}]
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, x, y, hold=0.08):
        """A finger down and up at one point."""
        self.touch("touchStart", x, y)
        time.sleep(hold)
        self.touch("touchEnd", x, y)

    def drag(self, points, pause=0.03):
        """A finger put down at the first point, moved through every point with `pause` seconds between, and
        lifted at the last."""
        if not points:
            raise ValueError("a drag needs at least one point")
        self.touch("touchStart", *points[0])
        for x, y in points[1:]:
            time.sleep(pause)
            self.touch("touchMove", x, y)
        time.sleep(pause)
        self.touch("touchEnd", *points[-1])

    def mouse(self, kind, x, y, button="left"):
        """One mouse event: kind is "mousePressed", "mouseReleased" or "mouseMoved"; x, y in CSS pixels."""
        params = {"type": kind, "x": x, "y": y, "button": button if kind != "mouseMoved" else "none"}
        if kind != "mouseMoved":
            params["clickCount"] = 1
        self.send("Input.dispatchMouseEvent", params)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)


def _remote_object_text(obj):
    if "value" in obj:
        value = obj["value"]
        return value if isinstance(value, str) else json.dumps(value)
    return obj.get("description") or obj.get("unserializableValue") or obj.get("type", "")


def _exception_text(details):
    exception = details.get("exception") or {}
    text = exception.get("description") or details.get("text", "exception")
    where = details.get("url", "")
    if where:
        text += " (at %s:%s)" % (where, details.get("lineNumber", "?"))
    return text


def _kill_all():
    with _live_lock:
        browsers = list(_live_browsers)
    for browser in browsers:
        browser.close()


def _on_sigterm(signum, frame):
    _kill_all()
    sys.exit(128 + signum)


atexit.register(_kill_all)
if threading.current_thread() is threading.main_thread() and signal.getsignal(signal.SIGTERM) in (
    signal.SIG_DFL,
    None,
):
    signal.signal(signal.SIGTERM, _on_sigterm)
