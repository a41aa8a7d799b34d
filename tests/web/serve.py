"""Serves one folder over HTTP, for the browser build and its tests, with the headers a static host of
the game should send.

    python3 tests/web/serve.py --dir build-web/game/site --port 8080 [--host 0.0.0.0]

prints "Bexmoor is served at http://127.0.0.1:8080/" and serves until interrupted. --port 0 (the default)
takes a free port; it binds 127.0.0.1 unless --host names another address. From Python:

    with SiteServer("build-web/game/site") as server:
        open_page(server.url)

- A file with a precompressed copy beside it (`NAME.br`, `NAME.gz`) is sent as that copy with
  `Content-Encoding: br` or `gzip` when the browser accepts it (`Vary: Accept-Encoding`).
- Files whose names carry their content's hash (`bexmoor.0123abcd.wasm`) are cached for a year as
  immutable; everything else (the page, the service worker, the manifest) with `no-cache`, so a
  reload asks whether the page changed and a new build is picked up at once.
- .wasm goes out as application/wasm (streaming compilation), .data, .js, .webmanifest with their types.
- For tests, `SiteServer(..., cut={"bexmoor.*.wasm"})` sends the full length in the headers but only half
  of the body of matching files, then drops the connection, as a failing mobile link does.
"""

import argparse
import fnmatch
import functools
import http.server
import os
import re
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
}
# A content hash in the name: immutable.
HASHED = re.compile(r"\.[0-9a-f]{16}\.[a-z]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def _accepts(header, coding):
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if name.strip().lower() == coding:
            return params.replace(" ", "") not in ("q=0", "q=0.0")
    return False


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    quiet = False
    cut = ()

    def send_head(self):
        path = self.translate_path(self.path)
        name = os.path.basename(path)
        if os.path.isdir(path) or name.endswith((".br", ".gz")):
            return super().send_head()
        for coding, suffix in ENCODINGS:
            if os.path.isfile(path + suffix) and _accepts(self.headers.get("Accept-Encoding"), coding):
                try:
                    f = open(path + suffix, "rb")
                except OSError:
                    continue
                size = os.fstat(f.fileno()).st_size
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", coding)
                self.send_header("Content-Length", str(size))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return f
        return super().send_head()

    def copyfile(self, source, outputfile):
        name = os.path.basename(self.translate_path(self.path))
        data = source.read()
        cut = any(fnmatch.fnmatch(name, pattern) for pattern in self.cut)
        if cut:
            data = data[:len(data) // 2]
        with self.server.lock:
            self.server.sent.append((self.path, len(data)))
        outputfile.write(data)
        if cut:
            outputfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)

    def end_headers(self):
        name = os.path.basename(self.translate_path(self.path))
        if HASHED.search(name):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.lock = threading.Lock()
        self.sent = []  # (path, body bytes) of every answer with a body


class SiteServer:
    """A server of `folder` on `host`:`port` (0 = a free port) in a background thread; `cut`: name patterns
    of files whose body is cut off half-way."""

    def __init__(self, folder, port=0, quiet=True, host="127.0.0.1", cut=()):
        if not os.path.isdir(folder):
            raise FileNotFoundError("no folder to serve: %s" % folder)
        self.folder = os.path.abspath(folder)
        self._handler_class = type("Handler", (_Handler,), {"quiet": quiet, "cut": tuple(cut)})
        handler = functools.partial(self._handler_class, directory=self.folder)
        self._server = _Server((host, port), handler)
        self.port = self._server.server_address[1]
        self.url = "http://%s:%d/" % ("127.0.0.1" if host in ("0.0.0.0", "") else host, self.port)
        self._thread = None

    def bytes_sent(self):
        """The body bytes sent so far (compressed where a compressed copy went out)."""
        with self._server.lock:
            return sum(size for _, size in self._server.sent)

    def set_cut(self, patterns):
        """From now on, cut off the bodies of files matching `patterns` half-way."""
        self._handler_class.cut = tuple(patterns)

    def start(self):
        self._thread = threading.Thread(target=self._server.serve_forever, name="site-server", daemon=True)
        self._thread.start()
        return self

    def serve_forever(self):
        self._server.serve_forever()

    def stop(self):
        """Stops serving and closes the port; a second call does nothing."""
        if self._thread:  # shutdown() waits for a serve_forever() that has run; main() ends its own by itself
            self._server.shutdown()
            self._thread.join(timeout=5)
            self._thread = None
        self._server.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve a folder on 127.0.0.1 (the browser build of Bexmoor).")
    parser.add_argument("--dir", required=True, help="the folder to serve (e.g. build-web/game/site)")
    parser.add_argument("--port", type=int, default=0, help="the port (0 = a free one)")
    parser.add_argument("--host", default="127.0.0.1", help="the address to bind (default 127.0.0.1)")
    parser.add_argument("--quiet", action="store_true", help="do not log each request")
    args = parser.parse_args(argv)
    try:
        server = SiteServer(args.dir, args.port, quiet=args.quiet, host=args.host)
    except (FileNotFoundError, OSError) as e:
        print("serve.py: %s" % e, file=sys.stderr)
        return 2
    print("Bexmoor is served at %s" % server.url, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
