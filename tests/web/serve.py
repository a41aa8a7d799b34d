"""Serves one folder over HTTP on 127.0.0.1, for the browser build and its tests.

    python3 tests/web/serve.py --dir build-web/game/site --port 8080

prints "Bexmoor is served at http://127.0.0.1:8080/" and serves until interrupted. --port 0 (the default)
takes a free port. From Python:

    with SiteServer("build-web/game/site") as server:
        open_page(server.url)

Every answer carries `Cache-Control: no-store`, so a reload always fetches the build that is on disk, and
.wasm, .data and .js go out with the types a browser needs to stream-compile and load them.
"""

import argparse
import functools
import http.server
import os
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
}


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    quiet = False

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class SiteServer:
    """A server of `folder` on 127.0.0.1:`port` (0 = a free port) in a background thread."""

    def __init__(self, folder, port=0, quiet=True):
        if not os.path.isdir(folder):
            raise FileNotFoundError("no folder to serve: %s" % folder)
        self.folder = os.path.abspath(folder)
        handler = functools.partial(type("Handler", (_Handler,), {"quiet": quiet}), directory=self.folder)
        self._server = _Server(("127.0.0.1", port), handler)
        self.port = self._server.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self._thread = None

    def start(self):
        self._thread = threading.Thread(target=self._server.serve_forever, name="site-server", daemon=True)
        self._thread.start()
        return self

    def serve_forever(self):
        self._server.serve_forever()

    def stop(self):
        if self._thread:  # shutdown() waits for a serve_forever() that has run; main() ends its own by itself
            self._server.shutdown()
            self._thread.join(timeout=5)
        self._server.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve a folder on 127.0.0.1 (the browser build of Bexmoor).")
    parser.add_argument("--dir", required=True, help="the folder to serve (e.g. build-web/game/site)")
    parser.add_argument("--port", type=int, default=0, help="the port (0 = a free one)")
    parser.add_argument("--quiet", action="store_true", help="do not log each request")
    args = parser.parse_args(argv)
    try:
        server = SiteServer(args.dir, args.port, quiet=args.quiet)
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
