#!/usr/bin/env python3
"""Makes the browser build's site folder from what the link wrote, ready for any static host.

    make_site.py --linked DIR --page-dir apps/bexmoor/web --site DIR

- bexmoor.js, bexmoor.wasm and bexmoor.data are copied as bexmoor.<hash>.js ... (the first 16 hex digits
  of their SHA-256), so a host can cache them for ever and a new build never meets an old cached file;
  index.html learns their names, sizes and hashes, the service worker (sw.js) the list to keep offline.
- Every text and code file also gets a brotli (.br, when the `brotli` program is installed) and a gzip
  (.gz) copy beside it, for hosts that send precompressed files with Content-Encoding.
- manifest.webmanifest and the icons (drawn here: a coin on the game's green) make the page installable.
Files of earlier builds (other hashes) are removed; anything else in the folder (a test page) is left.
"""

import argparse
import gzip
import hashlib
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

PARTS = (("js", "bexmoor.js"), ("wasm", "bexmoor.wasm"), ("data", "bexmoor.data"))
OLD = re.compile(r"^bexmoor(\.[0-9a-f]{16})?\.(js|wasm|data)(\.br|\.gz)?$")
COMPRESSED = (".js", ".wasm", ".data", ".html", ".webmanifest")


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except OSError:
        pass
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    return True


def compress(path, data, brotli):
    """Writes path.gz and path.br (when there is a brotli program), unless they are already up to date."""
    gz = path + ".gz"
    if not os.path.exists(gz) or os.path.getmtime(gz) < os.path.getmtime(path):
        write_if_changed(gz, gzip.compress(data, compresslevel=9, mtime=0))
    br = path + ".br"
    if brotli and (not os.path.exists(br) or os.path.getmtime(br) < os.path.getmtime(path)):
        subprocess.run([brotli, "--force", "--best", "--output=" + br + ".part", path], check=True)
        os.replace(br + ".part", br)


def png(width, height, pixel):
    """A PNG of RGBA pixels from pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icon(size):
    """The game's icon: a gold coin with a darker rim on the floor's green, filling the square (so a
    launcher may cut it to any mask)."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / size
        if d < 0.27:
            shade = 1.0 - 0.35 * max(0.0, (x - y) / size)
            return (int(240 * shade), int(180 * shade), int(41 * shade), 255)
        if d < 0.32:
            return (176, 120, 20, 255)
        return (29, 59, 42, 255)

    return png(size, size, pixel)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linked", required=True, help="the folder the link wrote bexmoor.js/.wasm/.data to")
    parser.add_argument("--page-dir", required=True, help="the folder with index.html, sw.js, manifest.webmanifest")
    parser.add_argument("--site", required=True, help="the site folder to make")
    args = parser.parse_args(argv)
    os.makedirs(args.site, exist_ok=True)
    brotli = shutil.which("brotli")
    if not brotli:
        print("make_site: no brotli program (apt-get install brotli): only gzip copies are made", file=sys.stderr)

    files, keep = {}, set()
    for key, name in PARTS:
        with open(os.path.join(args.linked, name), "rb") as f:
            data = f.read()
        digest = hashlib.sha256(data).hexdigest()
        stem, ext = os.path.splitext(name)
        hashed = "%s.%s%s" % (stem, digest[:16], ext)
        path = os.path.join(args.site, hashed)
        write_if_changed(path, data)
        compress(path, data, brotli)
        files[key] = {"name": hashed, "size": len(data), "sha256": digest}
        keep.update({hashed, hashed + ".gz", hashed + ".br"})
    for name in os.listdir(args.site):
        if OLD.match(name) and name not in keep:
            os.remove(os.path.join(args.site, name))

    def page_file(name):
        with open(os.path.join(args.page_dir, name), encoding="utf-8") as f:
            return f.read()

    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    icons = {"icon-192.png": icon(192), "icon-512.png": icon(512)}
    outputs = {
        "index.html": page_file("index.html").replace('"@BEXMOOR_FILES@"', json.dumps(files)),
        "manifest.webmanifest": page_file("manifest.webmanifest"),
    }
    offline = ["./", "manifest.webmanifest", *icons, *(f["name"] for f in files.values())]
    outputs["sw.js"] = (page_file("sw.js").replace("@BEXMOOR_CACHE@", "bexmoor-" + build)
                        .replace('"@BEXMOOR_FILES@"', json.dumps(offline)))
    for name, text in outputs.items():
        data = text.encode("utf-8")
        path = os.path.join(args.site, name)
        write_if_changed(path, data)
        if name.endswith(COMPRESSED):
            compress(path, data, brotli)
    for name, data in icons.items():
        write_if_changed(os.path.join(args.site, name), data)
    sizes = ", ".join("%s %.2f MB" % (f["name"], f["size"] / 1e6) for f in files.values())
    print("make_site: %s (build %s)" % (sizes, build))
    return 0


if __name__ == "__main__":
    sys.exit(main())
