#!/usr/bin/env python3
"""Draws the tank's skins into content/resources/skins: one tileable 64 x 64 paint texture per skin
(PNG) and looks.json, which names each skin's texture and the colours of its tracks and gun.

Every skin of content/resources/config.json gets a look; a recipe below names its pattern and
colours (an id without a recipe gets a plain look in the colours of its icon theme). The two
gift-only skins look special: a golden, sparkling finish and a glowing neon one (drawn unlit).
The textures wrap at their edges, so the paint tiles over the hull without seams.

Only the standard library is used; the canvas and PNG writer are make_sprites.py's.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sprites as sprites  # noqa: E402

ROOT = sprites.ROOT
OUT = os.path.join(ROOT, "content", "resources", "skins")
SIZE = 64


def hexc(v):
    return sprites.hexc(v)


def wrapped_circle(cx, cy, r):
    """A circle repeated across the texture's edges, so the pattern tiles."""
    shapes = [sprites.circle(cx + dx, cy + dy, r) for dx in (-SIZE, 0, SIZE) for dy in (-SIZE, 0, SIZE)]
    return sprites.union(*shapes)


def base(colour):
    c = sprites.Canvas(SIZE, SIZE)
    c.fill(lambda x, y: -1.0, colour)
    return c


def panel_lines(c, colour):
    # Thin plate seams, as on a welded hull.
    for y in (0, 32):
        c.fill(lambda x, yy, y=y: abs(yy - y - 0.5) - 0.5, colour)
    for x in (16, 48):
        c.fill(lambda xx, y, x=x: abs(xx - x - 0.5) - 0.5 if (y // 32) % 2 == 0 else 1.0, colour)


def camo(colours, seed, blobs=14, rmin=5, rmax=11):
    r = random.Random(seed)
    c = base(hexc(colours[0]))
    for i in range(blobs):
        col = hexc(colours[1 + i % (len(colours) - 1)])
        cx, cy, rad = r.uniform(0, SIZE), r.uniform(0, SIZE), r.uniform(rmin, rmax)
        c.fill(wrapped_circle(cx, cy, rad), col)
        c.fill(wrapped_circle(cx + rad * 0.6, cy + rad * 0.3, rad * 0.7), col)
    return c


def digital(colours, seed):
    r = random.Random(seed)
    c = base(hexc(colours[0]))
    for _ in range(70):
        col = hexc(colours[r.randrange(1, len(colours))])
        x, y = r.randrange(0, SIZE, 4), r.randrange(0, SIZE, 4)
        w, h = 4 * r.randint(1, 3), 4 * r.randint(1, 2)
        c.fill(lambda xx, yy, x=x, y=y, w=w, h=h: -1.0 if x <= xx < x + w and y <= yy < y + h else 1.0, col)
    return c


def stripes(colours, width, slope, wobble=0.0):
    a, b = hexc(colours[0]), hexc(colours[1])
    c = base(a)
    period = SIZE / round(SIZE / (2 * width))

    def d(x, y):
        t = (x + slope * y + wobble * math.sin(y * math.tau / SIZE * 2)) % period
        return abs(t - period / 2) - width / 2

    c.fill(d, b)
    return c


def cracks(colours, seed):
    r = random.Random(seed)
    c = base(hexc(colours[0]))
    glow, hot = hexc(colours[1]), hexc(colours[2])
    for _ in range(9):
        x, y = r.uniform(0, SIZE), r.uniform(0, SIZE)
        for _ in range(6):
            nx, ny = x + r.uniform(-12, 12), y + r.uniform(-12, 12)
            for dx in (-SIZE, 0, SIZE):
                for dy in (-SIZE, 0, SIZE):
                    c.fill(sprites.capsule(x + dx, y + dy, nx + dx, ny + dy, 1.6), glow)
                    c.fill(sprites.capsule(x + dx, y + dy, nx + dx, ny + dy, 0.6), hot)
            x, y = nx, ny
    return c


def bands(colours):
    # Brushed metal: soft horizontal bands.
    cols = [hexc(v) for v in colours]
    c = sprites.Canvas(SIZE, SIZE)

    def shade(x, y):
        t = 0.5 + 0.5 * math.sin(y / SIZE * math.tau * 2)
        a, b = cols[0], cols[1]
        return tuple(a[i] * t + b[i] * (1 - t) for i in range(3)) + (1.0,)

    c.fill(lambda x, y: -1.0, shade)
    return c


def starfield(colours, seed, count=26, sparkle=False):
    r = random.Random(seed)
    c = camo(colours[:2], seed, blobs=6, rmin=8, rmax=14) if not sparkle else bands(colours[:2])
    star = hexc(colours[2])
    for _ in range(count):
        x, y, s = r.uniform(2, SIZE - 2), r.uniform(2, SIZE - 2), r.uniform(0.6, 1.6)
        if sparkle and r.random() < 0.35:
            c.fill(sprites.polygon(sprites.star_points(x, y, s * 3.2, s * 1.1, 4)), star)
        else:
            c.fill(sprites.circle(x, y, s * 0.8), star)
    return c


def neon(colours):
    c = base(hexc(colours[0]))
    cyan, pink = hexc(colours[1]), hexc(colours[2])
    for y0, col in ((10, cyan), (42, pink)):
        c.fill(lambda x, y, y0=y0: abs(y - y0 - 3 * math.sin(x / SIZE * math.tau)) - 1.6, col)
    for x0, col in ((24, pink), (56, cyan)):
        c.fill(lambda x, y, x0=x0: abs(x - x0) - 1.0, col)
    return c


def plain(colours):
    c = base(hexc(colours[0]))
    panel_lines(c, sprites.shade(hexc(colours[0]), 0.75))
    return c


# id: (picture, tracks colour, gun colour, glow)
RECIPES = {
    "default": (lambda: plain([0x5E7C3B]), 0x2A2A28, 0x48602D, False),
    "desert": (lambda: camo([0xD7B377, 0xB08850, 0x8D6E3F], 11), 0x4A3E2C, 0x8D6E3F, False),
    "forest": (lambda: camo([0x558B2F, 0x33691E, 0x2E3B1F, 0x7C9A3A], 12), 0x262A20, 0x33691E, False),
    "arctic": (lambda: camo([0xEEF4F8, 0xB9D4E6, 0x90A8B8], 13), 0x5C6670, 0xB0C4D4, False),
    "urban": (lambda: digital([0x9E9E9E, 0x616161, 0x424242, 0xBDBDBD], 14), 0x303030, 0x424242, False),
    "tiger": (lambda: stripes([0xFF9800, 0x212121], 5, 0.35, 5), 0x212121, 0x212121, False),
    "candy": (lambda: stripes([0xF48FB1, 0x81D4FA], 8, 1.0), 0xFFFFFF, 0xF06292, False),
    "lava": (lambda: cracks([0x3E1A10, 0xD84315, 0xFFC107], 15), 0x1A0F0A, 0x3E1A10, False),
    "chrome": (lambda: bands([0xECEFF1, 0x78909C]), 0x455A64, 0xCFD8DC, False),
    "galaxy": (lambda: starfield([0x311B92, 0x4A148C, 0xE1BEE7], 16), 0x1A1040, 0xE040FB, False),
    "gift_golden": (lambda: starfield([0xFFE082, 0xFFA000, 0xFFFFFF], 17, 18, True), 0x7A4F00, 0xFFD54F, False),
    "gift_neon": (lambda: neon([0x0A0A14, 0x00E5FF, 0xF50057]), 0x00E5FF, 0xF50057, True),
}


def skin_ids():
    try:
        with open(sprites.CONFIG, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError) as e:
        print("make_skins: no configuration (%s); drawing every recipe" % e, file=sys.stderr)
        return list(RECIPES)

    def walk(node):
        if isinstance(node, str):
            try:
                return walk(json.loads(node))
            except ValueError:
                return []
        if isinstance(node, dict):
            found = [s["Id"] for s in node.get("Skins", []) if isinstance(s, dict) and "Id" in s]
            return found + [i for v in node.values() if not isinstance(v, list) or v is not node.get("Skins")
                            for i in walk(v)]
        if isinstance(node, list):
            return [i for v in node for i in walk(v)]
        return []

    ids = []
    for i in walk(document):
        if i not in ids:
            ids.append(i)
    return ids or list(RECIPES)


def colour_text(v):
    return "#%06X" % v


def main():
    os.makedirs(OUT, exist_ok=True)
    looks = {}
    for skin in skin_ids():
        if skin in RECIPES:
            draw, tracks, gun, glow = RECIPES[skin]
        else:
            theme = next((v for k, v in sprites.THEMES.items() if k in skin), (0x5E7C3B, 0x2A2A28))
            draw, tracks, gun, glow = (lambda t=theme: plain([t[0]])), theme[1], theme[1], False
            print("make_skins: no recipe for skin %r; a plain look in its icon's colours" % skin, file=sys.stderr)
        with open(os.path.join(OUT, skin + ".png"), "wb") as f:
            f.write(draw().png())
        looks[skin] = {"Texture": skin, "Tracks": colour_text(tracks), "Gun": colour_text(gun), "Glow": glow}
    with open(os.path.join(OUT, "looks.json"), "w", encoding="utf-8") as f:
        json.dump(looks, f, indent=1, sort_keys=True)
        f.write("\n")
    print("make_skins: %d looks in %s" % (len(looks), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
