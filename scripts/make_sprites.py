#!/usr/bin/env python3
"""Draws the game's sprite set into content/resources/sprites as PNG files.

Every sprite is drawn from signed-distance shapes with analytic anti-aliasing, so the set is
reproducible byte for byte: run it again after changing a shape or a colour and commit the PNGs.
Nine-slice borders (texels: left, bottom, right, top) go into sprites.json next to the pictures.
Skin icons are named after the IconName of each skin in content/resources/config.json; without a
readable configuration the names are skin_01 ... skin_12.

Only the standard library is used (zlib and struct write the PNGs).
"""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "resources", "sprites")
CONFIG = os.path.join(ROOT, "content", "resources", "config.json")


# ---------------------------------------------------------------- canvas and PNG

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied RGBA

    def fill(self, sdf, color, bbox=None):
        """Composites `color` (a colour or a function of (x, y)) where sdf(x, y) < 0."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(x1) + 2), min(self.h, int(y1) + 2)
        for y in range(y0, y1):
            row = y * self.w
            for x in range(x0, x1):
                cx, cy = x + 0.5, y + 0.5
                cover = 0.5 - sdf(cx, cy)
                if cover <= 0.0:
                    continue
                cover = min(cover, 1.0)
                c = color(cx, cy) if callable(color) else color
                a = c[3] * cover
                p = self.px[row + x]
                k = 1.0 - a
                p[0] = c[0] * a + p[0] * k
                p[1] = c[1] * a + p[1] * k
                p[2] = c[2] * a + p[2] * k
                p[3] = a + p[3] * k

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0.0:
                    r, g, b = r / a, g / a, b / a
                raw.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


# ---------------------------------------------------------------- shapes

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def round_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return f


def capsule(ax, ay, bx, by, r):
    def f(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return f


def polygon(pts):
    n = len(pts)
    def f(x, y):
        d = float("inf")
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            d = min(d, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -d if inside else d
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(f, amount):
    return lambda x, y: f(x, y) - amount


def star_points(cx, cy, outer, inner, n=5):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def hexc(v, a=1.0):
    return ((v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0, (v & 255) / 255.0, a)


def vgrad(top, bottom, y0, y1):
    def c(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return c


def shade(c, k):
    return (min(1.0, c[0] * k), min(1.0, c[1] * k), min(1.0, c[2] * k), c[3])


# ---------------------------------------------------------------- sprites

SPRITES = {}   # name -> Canvas
BORDERS = {}   # name -> [left, bottom, right, top]


def button(name, base):
    c = Canvas(96, 96)
    c.fill(round_rect(2, 6, 94, 94, 22), shade(hexc(base), 0.55))          # bottom lip
    c.fill(round_rect(2, 2, 94, 88, 22), vgrad(shade(hexc(base), 1.25), hexc(base), 2, 88))
    c.fill(round_rect(10, 8, 86, 40, 14), (1, 1, 1, 0.18))                 # gloss
    SPRITES[name] = c
    BORDERS[name] = [32, 32, 32, 32]


def panel(name, fill, edge):
    c = Canvas(96, 96)
    c.fill(round_rect(0, 0, 96, 96, 28), edge)
    c.fill(round_rect(6, 6, 90, 90, 22), fill)
    SPRITES[name] = c
    BORDERS[name] = [36, 36, 36, 36]


def star(name, lit):
    c = Canvas(128, 128)
    outline = hexc(0xB86E00) if lit else hexc(0x3A3F4A)
    body = vgrad(hexc(0xFFE066), hexc(0xFFB300), 10, 120) if lit else vgrad(hexc(0x7A8190), hexc(0x545B68), 10, 120)
    c.fill(grow(polygon(star_points(64, 68, 60, 26)), 3), outline)
    c.fill(polygon(star_points(64, 68, 54, 23)), body)
    if lit:
        c.fill(polygon([(64, 26), (72, 52), (58, 56)]), (1, 1, 1, 0.45))
    SPRITES[name] = c


def coin():
    c = Canvas(128, 128)
    c.fill(circle(64, 64, 60), hexc(0xC78A00))
    c.fill(circle(64, 62, 56), vgrad(hexc(0xFFE680), hexc(0xF2A900), 6, 118))
    c.fill(circle(64, 62, 42), hexc(0xE09A00))
    c.fill(circle(64, 62, 38), vgrad(hexc(0xFFD84D), hexc(0xF5B800), 24, 100))
    c.fill(round_rect(56, 36, 72, 88, 6), hexc(0xC78A00))                  # the coin's mark
    c.fill(round_rect(20, 30, 52, 44, 7), (1, 1, 1, 0.35))
    SPRITES["coin"] = c


def key(name, present):
    c = Canvas(128, 128)
    col = vgrad(hexc(0xFFE066), hexc(0xE89B00), 10, 118) if present else (0.25, 0.28, 0.33, 0.55)
    edge = hexc(0xA86400) if present else (0.12, 0.13, 0.16, 0.7)
    bow = subtract(circle(40, 64, 30), circle(40, 64, 13))
    shaft = round_rect(62, 56, 120, 72, 5)
    bits = union(round_rect(92, 70, 102, 94, 3), round_rect(108, 70, 118, 86, 3))
    shape = union(bow, shaft, bits)
    c.fill(grow(shape, 3), edge)
    c.fill(shape, col)
    SPRITES[name] = c


def chest(name, content):
    c = Canvas(128, 128)
    wood, dark, metal = hexc(0xA0612B), hexc(0x6B3A16), hexc(0xF2C14E)
    if content == "closed":
        c.fill(round_rect(10, 30, 118, 116, 12), dark)
        c.fill(round_rect(14, 34, 114, 112, 9), vgrad(shade(wood, 1.2), wood, 34, 112))
        c.fill(round_rect(10, 60, 118, 70, 2), metal)                      # lid seam band
        c.fill(round_rect(52, 54, 76, 84, 5), metal)
        c.fill(circle(64, 70, 4), dark)                                    # keyhole
        c.fill(round_rect(26, 30, 36, 116, 2), shade(metal, 0.85))
        c.fill(round_rect(92, 30, 102, 116, 2), shade(metal, 0.85))
    else:
        c.fill(round_rect(10, 14, 118, 50, 10), dark)                      # open lid, tipped back
        c.fill(round_rect(14, 18, 114, 46, 8), shade(wood, 0.9))
        c.fill(round_rect(10, 62, 118, 116, 10), dark)
        if content == "coins":
            for i, (x, y) in enumerate([(36, 60), (58, 54), (80, 60), (47, 66), (70, 66), (92, 68)]):
                c.fill(circle(x, y, 13), hexc(0xC78A00))
                c.fill(circle(x, y - 1, 11), hexc(0xFFD84D if i % 2 else 0xFFC629))
        else:
            c.fill(polygon(star_points(64, 52, 30, 13)), (0.75, 0.95, 1.0, 0.95))
            c.fill(circle(64, 56, 34), (0.6, 0.9, 1.0, 0.25))
        c.fill(round_rect(14, 66, 114, 112, 8), vgrad(shade(wood, 1.2), wood, 66, 112))
        c.fill(round_rect(10, 66, 118, 74, 2), metal)
        c.fill(round_rect(52, 70, 76, 92, 5), metal)
    SPRITES[name] = c


def fuel(name, state):
    c = Canvas(48, 96)
    if state == "full":
        c.fill(round_rect(2, 2, 46, 94, 10), hexc(0x1E6B2A))
        c.fill(round_rect(6, 6, 42, 90, 7), vgrad(hexc(0x7CFF6B), hexc(0x2FBF3A), 6, 90))
        c.fill(round_rect(10, 10, 20, 60, 4), (1, 1, 1, 0.3))
    elif state == "preview":
        c.fill(round_rect(2, 2, 46, 94, 10), hexc(0x8A6A00))
        c.fill(round_rect(6, 6, 42, 90, 7), vgrad(hexc(0xFFE680), hexc(0xE8B400), 6, 90))
        c.fill(round_rect(10, 10, 20, 60, 4), (1, 1, 1, 0.25))
    else:
        c.fill(round_rect(2, 2, 46, 94, 10), (0.1, 0.11, 0.13, 0.8))
        c.fill(round_rect(6, 6, 42, 90, 7), (0.3, 0.32, 0.36, 0.6))
    SPRITES[name] = c
    BORDERS[name] = [12, 12, 12, 12]


def joystick():
    base = Canvas(256, 256)
    base.fill(circle(128, 128, 124), (1, 1, 1, 0.22))
    base.fill(subtract(circle(128, 128, 124), circle(128, 128, 114)), (1, 1, 1, 0.55))
    for a in range(4):
        ang = a * math.pi / 2
        cx, cy = 128 + 96 * math.cos(ang), 128 + 96 * math.sin(ang)
        tip = (cx + 10 * math.cos(ang), cy + 10 * math.sin(ang))
        left = (cx + 10 * math.cos(ang + 2.3), cy + 10 * math.sin(ang + 2.3))
        right = (cx + 10 * math.cos(ang - 2.3), cy + 10 * math.sin(ang - 2.3))
        base.fill(polygon([tip, left, right]), (1, 1, 1, 0.6))
    SPRITES["joystick_base"] = base
    knob = Canvas(128, 128)
    knob.fill(circle(64, 66, 60), (0, 0, 0, 0.3))
    knob.fill(circle(64, 62, 58), vgrad((0.98, 0.98, 1, 0.95), (0.72, 0.76, 0.84, 0.95), 4, 120))
    knob.fill(circle(64, 62, 40), (1, 1, 1, 0.25))
    SPRITES["joystick_knob"] = knob


def gift():
    c = Canvas(128, 128)
    red, ribbon = hexc(0xE53935), hexc(0xFFD54F)
    c.fill(round_rect(14, 54, 114, 120, 8), shade(red, 0.6))
    c.fill(round_rect(18, 56, 110, 116, 6), vgrad(shade(red, 1.15), red, 56, 116))
    c.fill(round_rect(8, 38, 120, 60, 6), shade(red, 1.25))                # lid
    c.fill(round_rect(56, 38, 72, 120, 2), ribbon)
    c.fill(round_rect(8, 46, 120, 54, 1), ribbon)
    bow = union(subtract(circle(46, 28, 16), circle(46, 28, 7)), subtract(circle(82, 28, 16), circle(82, 28, 7)))
    c.fill(bow, ribbon)
    c.fill(circle(64, 34, 8), shade(ribbon, 0.85))
    SPRITES["gift"] = c


def lock():
    c = Canvas(128, 128)
    c.fill(subtract(round_rect(34, 12, 94, 80, 30), round_rect(46, 24, 82, 80, 18)), hexc(0x9AA3B0))
    c.fill(round_rect(20, 54, 108, 120, 14), hexc(0x5D6673))
    c.fill(round_rect(24, 58, 104, 116, 11), vgrad(hexc(0xC9D1DC), hexc(0x8C96A4), 58, 116))
    c.fill(circle(64, 82, 9), hexc(0x3A404A))
    c.fill(round_rect(60, 84, 68, 104, 3), hexc(0x3A404A))
    SPRITES["lock"] = c


def hand():
    """A pointing hand for the first level's hint; the index finger's tip is at (44, 8)."""
    c = Canvas(128, 128)
    shape = union(capsule(44, 20, 44, 74, 12),                      # index finger
                  round_rect(30, 60, 104, 122, 20),                 # palm
                  circle(66, 64, 12), circle(82, 68, 11), circle(96, 74, 10),  # folded fingers
                  capsule(34, 92, 14, 70, 11))                      # thumb
    c.fill(grow(shape, 5), hexc(0x263238))
    c.fill(shape, vgrad((1, 1, 1, 1), (0.86, 0.88, 0.92, 1), 8, 122))
    c.fill(subtract(circle(44, 20, 7), circle(44, 26, 7)), (0.75, 0.78, 0.84, 1))  # the nail
    SPRITES["hand"] = c


def skin_unknown():
    """A skin not bought yet: a shadowed tank behind a question mark, on the skin icons' tile."""
    c = Canvas(128, 128)
    c.fill(round_rect(4, 4, 124, 124, 24), (0.13, 0.15, 0.2, 1))
    c.fill(round_rect(8, 8, 120, 120, 20), vgrad((0.36, 0.4, 0.5, 1), (0.24, 0.27, 0.35, 1), 8, 120))
    shadow = (0.17, 0.19, 0.25, 1)
    c.fill(round_rect(16, 74, 112, 102, 14), shadow)
    c.fill(round_rect(20, 54, 108, 80, 8), shadow)
    c.fill(capsule(72, 46, 114, 34, 5), shadow)
    c.fill(round_rect(40, 32, 84, 58, 12), shadow)
    gold = hexc(0xFFD54F)
    hook = subtract(subtract(circle(64, 44, 24), circle(64, 44, 12)), polygon([(64, 44), (20, 60), (20, 100), (64, 100)]))
    c.fill(hook, gold)
    c.fill(capsule(64, 66, 64, 78, 7), gold)
    c.fill(circle(64, 98, 8), gold)
    SPRITES["skin_unknown"] = c


def close_icon():
    c = Canvas(96, 96)
    c.fill(circle(48, 48, 46), hexc(0xC62828))
    c.fill(circle(48, 46, 42), hexc(0xEF5350))
    c.fill(union(capsule(30, 28, 66, 64, 7), capsule(66, 28, 30, 64, 7)), (1, 1, 1, 1))
    SPRITES["icon_close"] = c


SKIN_COLOURS = [
    (0x4CAF50, 0x2E7D32), (0x2196F3, 0x1565C0), (0xF44336, 0xB71C1C), (0xFFC107, 0xFF8F00),
    (0x9C27B0, 0x6A1B9A), (0x00BCD4, 0x00838F), (0xFF5722, 0xBF360C), (0x795548, 0x4E342E),
    (0x607D8B, 0x37474F), (0xE91E63, 0xAD1457), (0xCDDC39, 0x827717), (0x212121, 0xFFD600),
]


THEMES = {
    "default": (0x4CAF50, 0x2E7D32), "desert": (0xD7B377, 0x8D6E3F), "forest": (0x558B2F, 0x33691E),
    "arctic": (0xE3F2FD, 0x90CAF9), "urban": (0x9E9E9E, 0x424242), "tiger": (0xFF9800, 0x212121),
    "candy": (0xF48FB1, 0x81D4FA), "lava": (0xD84315, 0xFFC107), "chrome": (0xCFD8DC, 0x78909C),
    "galaxy": (0x311B92, 0xE040FB), "golden": (0xFFD54F, 0xFF8F00), "neon": (0x00E5FF, 0xF50057),
}


def skin_icon(name, index):
    theme = next((v for k, v in THEMES.items() if k in name), SKIN_COLOURS[index % len(SKIN_COLOURS)])
    main, accent = (hexc(v) for v in theme)
    c = Canvas(128, 128)
    c.fill(round_rect(4, 4, 124, 124, 24), (0.13, 0.15, 0.2, 1))
    c.fill(round_rect(8, 8, 120, 120, 20), vgrad((0.28, 0.32, 0.42, 1), (0.18, 0.2, 0.27, 1), 8, 120))
    c.fill(round_rect(16, 74, 112, 102, 14), (0.1, 0.1, 0.12, 1))          # tracks
    for i in range(6):
        c.fill(circle(28 + i * 14.4, 88, 6), (0.35, 0.35, 0.38, 1))
    c.fill(round_rect(20, 54, 108, 80, 8), vgrad(shade(main, 1.2), main, 54, 80))   # hull
    c.fill(capsule(72, 46, 114, 34, 5), shade(accent, 0.9))                # barrel
    c.fill(round_rect(40, 32, 84, 58, 12), vgrad(shade(accent, 1.25), accent, 32, 58))  # turret
    pattern = index // len(SKIN_COLOURS)
    if index % 3 == 1:
        c.fill(round_rect(26, 62, 102, 68, 3), (1, 1, 1, 0.35))            # stripe
    elif index % 3 == 2:
        c.fill(polygon(star_points(62, 45, 9, 4)), (1, 1, 1, 0.8))         # star badge
    if pattern:
        c.fill(circle(100, 24, 10), (1, 1, 1, 0.7))
    SPRITES[name] = c


def find_skins(node):
    """IconNames of every skins record below `node` (records may carry their documents as JSON text)."""
    if isinstance(node, str):
        try:
            node = json.loads(node)
        except ValueError:
            return []
    if isinstance(node, dict):
        if isinstance(node.get("Skins"), list):
            return [s["IconName"] for s in node["Skins"] if isinstance(s, dict) and s.get("IconName")]
        return [n for value in node.values() for n in find_skins(value)]
    if isinstance(node, list):
        return [n for value in node for n in find_skins(value)]
    return []


def skin_icon_names():
    """IconName of every skin of the shipped configuration, in order."""
    try:
        with open(CONFIG, encoding="utf-8") as f:
            names = find_skins(json.load(f))
        if names:
            return list(dict.fromkeys(names)), "config.json"
        print("make_sprites: config.json names no skins", file=sys.stderr)
    except (OSError, ValueError) as e:
        print("make_sprites: no skins read from config.json (%s)" % e, file=sys.stderr)
    return ["skin_%02d" % (i + 1) for i in range(12)], "default names"


def main():
    button("button_green", 0x43A047)
    button("button_blue", 0x1E88E5)
    button("button_orange", 0xFB8C00)
    button("button_grey", 0x78909C)
    panel("panel", hexc(0xF5F1E8), hexc(0x6D4C41))
    panel("panel_dark", (0.08, 0.1, 0.14, 0.85), (0.35, 0.4, 0.5, 0.9))
    star("star_lit", True)
    star("star_dark", False)
    coin()
    key("key", True)
    key("key_empty", False)
    chest("chest_closed", "closed")
    chest("chest_coins", "coins")
    chest("chest_skin", "skin")
    fuel("fuel_full", "full")
    fuel("fuel_preview", "preview")
    fuel("fuel_used", "used")
    joystick()
    gift()
    lock()
    hand()
    skin_unknown()
    close_icon()
    names, source = skin_icon_names()
    for i, name in enumerate(names):
        skin_icon(name, i)

    os.makedirs(OUT, exist_ok=True)
    for stale in os.listdir(OUT):  # pictures of sprites no longer drawn (e.g. renamed skins)
        if stale.endswith(".png") and stale[:-4] not in SPRITES:
            os.remove(os.path.join(OUT, stale))
    for name, canvas in sorted(SPRITES.items()):
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(canvas.png())
    manifest = {name: {"border": BORDERS[name]} for name in sorted(BORDERS)}
    with open(os.path.join(OUT, "sprites.json"), "w", encoding="utf-8") as f:
        json.dump({"borders": manifest, "skins": names}, f, indent=2, sort_keys=True)
        f.write("\n")
    print("make_sprites: %d sprites in %s (skin icons from %s)" % (len(SPRITES), OUT, source))


if __name__ == "__main__":
    main()
