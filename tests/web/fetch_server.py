#!/usr/bin/env python3
"""The loopback server of the browser's web-request test (tests/web/fetch).

Serves a site folder statically and the test endpoints under /t/ on 127.0.0.1, on a free port
(or --port). Prints "PORT <n>" and then "URL <address of the fetch test page>" once it listens.
With --run, it runs the rest of the command line with that address appended instead, and exits
with the command's status once it ends (the ctest of the browser build's web requests):

    python3 tests/web/fetch_server.py build-web/game/site
    python3 tests/web/fetch_server.py build-web/game/site --run python3 tests/web/run_page.py

Endpoints: /t/hello, /t/missing (404), /t/echo (method, headers and body back), /t/redirect?code=&to=,
/t/hang (reads the request, never answers), /t/stall (headers, then silence), /t/big?bytes=&chunked=,
/t/drip?chunks=&delay=, /t/closed-port (a port nothing listens on), /t/sent?id= (how the /t/big body
or /t/drip of that id went: whether the client cut it off). Standard library only.
"""
import argparse
import functools
import http.server
import os
import select
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

HANG_SECONDS = 30  # how long /t/hang and /t/stall hold a connection the client keeps open
# /t/big?id= and /t/drip?id=: how each body went ("<bytes sent> running|finished|cut"), for /t/sent?id=.
BODIES = {}
BODIES_LOCK = threading.Lock()


def note_body(key, sent, state):
    if key:
        with BODIES_LOCK:
            BODIES[key] = f"{sent} {state}"


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, format, *args):  # quiet: the page's console is the test's output
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        if not self.route():
            super().do_GET()

    def do_HEAD(self):
        if not self.route():
            super().do_HEAD()

    def do_POST(self):
        if not self.route():
            self.answer(405, b"only the test endpoints take a POST")

    do_PUT = do_POST

    # ---- test endpoints ----
    def route(self):
        url = urllib.parse.urlsplit(self.path)
        if not url.path.startswith("/t/"):
            return False
        query = {k: v[-1] for k, v in urllib.parse.parse_qs(url.query).items()}
        body = self.read_body()
        name = url.path[3:]
        handler = getattr(self, "t_" + name.replace("-", "_"), None)
        if handler is None:
            self.answer(404, b"no such endpoint")
        else:
            handler(query, body)
        return True

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def answer(self, code, body, content_type="text/plain; charset=utf-8", headers=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def hold(self):
        """Keeps the connection open without a byte until the client goes or HANG_SECONDS pass."""
        deadline = time.monotonic() + HANG_SECONDS
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.1)
            if readable and not self.connection.recv(1, socket.MSG_PEEK):
                break  # the client closed it
        self.close_connection = True

    def t_hello(self, query, body):
        self.answer(200, b"hello from the loopback", headers=[("X-Bex-Test", "one"), ("X-Bex-Test", "two")])

    def t_missing(self, query, body):
        self.send_response(404, "Not Found")
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", "13")
        self.end_headers()
        self.wfile.write(b"no such thing")

    def t_echo(self, query, body):
        self.answer(200, body, content_type="application/octet-stream", headers=[
            ("X-Echo-Method", self.command),
            ("X-Echo-Content-Type", self.headers.get("Content-Type", "")),
            ("X-Echo-Record", self.headers.get("X-Bex-Record", ""))])

    def t_redirect(self, query, body):
        code = int(query.get("code", "302"))
        self.send_response(code)
        self.send_header("Location", query.get("to", "/t/hello"))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def t_hang(self, query, body):
        self.hold()

    def t_stall(self, query, body):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", "1000")
        self.end_headers()
        self.wfile.write(b"x" * 10)
        self.wfile.flush()
        self.hold()

    def t_big(self, query, body):
        size = int(query.get("bytes", "1000"))
        pattern = bytes(ord("a") + i % 26 for i in range(26 * 2520))  # a whole number of alphabets
        chunked = query.get("chunked") == "1"
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        sent, key = 0, query.get("id")
        try:
            while sent < size:
                note_body(key, sent, "running")
                piece = pattern[: min(len(pattern), size - sent)]
                if chunked:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                else:
                    self.wfile.write(piece)
                sent += len(piece)
                time.sleep(0.002)  # 30 MB in about a second: a fast server, yet one a limit can stop
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
            note_body(key, sent, "finished")
        except (BrokenPipeError, ConnectionResetError):
            note_body(key, sent, "cut")  # the client stopped it, as a body limit should
            self.close_connection = True

    def t_sent(self, query, body):
        with BODIES_LOCK:
            state = BODIES.get(query.get("id"), "unknown")
        self.answer(200, state.encode())

    def t_drip(self, query, body):
        chunks, delay = int(query.get("chunks", "10")), float(query.get("delay", "0.1"))
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        # Without it the browser holds back the first 512 bytes to sniff the type, and the drops
        # would arrive all at once.
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        sent, key = 0, query.get("id")
        try:
            for i in range(chunks):
                note_body(key, sent, "running")
                piece = b"drop %d\n" % i
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
                sent += len(piece)
                time.sleep(delay)
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
            note_body(key, sent, "finished")
        except (BrokenPipeError, ConnectionResetError):
            note_body(key, sent, "cut")
            self.close_connection = True

    def t_closed_port(self, query, body):
        self.answer(200, str(closed_port()).encode())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", help="the folder served at /")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--run", nargs=argparse.REMAINDER, help="a command to run with the page's address appended")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "fetch-test", "fetch-test.wasm")):
        print(f"fetch_server: no fetch test page in {args.site}/fetch-test: build the browser build first",
              file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=args.site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.daemon_threads = True
    port = server.server_address[1]
    url = f"http://127.0.0.1:{port}/fetch-test/"
    print(f"PORT {port}", flush=True)
    print(f"URL {url}", flush=True)
    if args.run:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
        try:
            return subprocess.call(args.run + [url])
        finally:
            server.shutdown()
            server.server_close()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
