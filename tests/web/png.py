"""Decoding PNG screenshots with zlib alone, and telling a drawn canvas from a blank one."""

import struct
import zlib
from collections import Counter

_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> samples per pixel (8-bit, no palette)


class PngError(ValueError):
    pass


def decode(data):
    """(width, height, channels, rows) of an 8-bit greyscale/RGB/RGBA PNG, not interlaced; rows are bytes."""
    if not data.startswith(_SIGNATURE):
        raise PngError("not a PNG")
    pos, header, idat = len(_SIGNATURE), None, []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if len(body) != length:
            raise PngError("truncated %s chunk" % kind.decode("latin-1"))
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise PngError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in _CHANNELS or interlace:
        raise PngError("unsupported PNG (depth %d, colour type %d, interlace %d)" % (depth, colour, interlace))
    channels = _CHANNELS[colour]
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError("bad image data: %s" % e) from None
    stride = width * channels
    if len(raw) < height * (stride + 1):
        raise PngError("image data too short")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        _unfilter(kind, line, previous, channels)
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def _unfilter(kind, line, previous, bpp):
    if kind == 0:
        return
    n = len(line)
    if kind == 1:
        for i in range(bpp, n):
            line[i] = (line[i] + line[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            line[i] = (line[i] + previous[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + predictor) & 0xFF
    else:
        raise PngError("unknown filter type %d" % kind)


def colour_stats(data, step=2):
    """(distinct colours, share of the most common colour) over every `step`-th pixel of every `step`-th row."""
    width, height, channels, rows = decode(data)
    counts = Counter()
    for y in range(0, height, step):
        row = rows[y]
        for x in range(0, width, step):
            counts[row[x * channels : x * channels + min(channels, 3)]] += 1
    total = sum(counts.values())
    if total == 0:
        return 0, 1.0
    return len(counts), counts.most_common(1)[0][1] / total


def blank_reason(data, min_colours=200, max_share=0.85):
    """Why a screenshot looks blank (one flat colour, a few colours, or an unreadable PNG); None when it shows
    a drawn scene."""
    try:
        colours, share = colour_stats(data)
    except PngError as e:
        return "the screenshot is not a readable PNG: %s" % e
    if colours < min_colours:
        return "only %d distinct colours (a drawn scene has hundreds)" % colours
    if share > max_share:
        return "one colour covers %.0f%% of the screen" % (share * 100)
    return None


def encode_rgb(width, height, pixel):
    """A PNG of `pixel(x, y) -> (r, g, b)`; for tests of the checks above."""
    raw = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
