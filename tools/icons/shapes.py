"""Distance-function shapes and a layered colour renderer for the shop's icons. Shapes
take picture units (0..1 across the picture, y up) and are negative inside; pictures
are written as PNG with nothing but zlib."""
import math
import struct
import zlib


def png(width, height, rgba):
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(
        b"IEND", b"")


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, hw):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - hw


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + radius, abs(y - cy) - hh + radius
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return d


def seg(ax, ay, bx, by, hw):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - hw
    return d


def poly(points):
    """A filled convex polygon, points counter-clockwise."""
    def d(x, y):
        best = -1e9
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            best = max(best, ((x - ax) * ey - (y - ay) * ex) / math.hypot(ex, ey))
        return best
    return d


def path(points, hw):
    return union(*[seg(*points[i], *points[i + 1], hw) for i in range(len(points) - 1)])


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def bounded(shape, cx, cy, r):
    """The shape, skipped (reported far away) outside a circle that holds it: keeps
    the renderer quick for small details."""
    def d(x, y):
        o = math.hypot(x - cx, y - cy) - r
        return o if o > 0.02 else shape(x, y)
    return d


# Seven-segment digits for variant badges: segments a..g as unit strokes.
_SEGMENTS = {"a": ((0, 1), (1, 1)), "b": ((1, 1), (1, 0.5)), "c": ((1, 0.5), (1, 0)), "d": ((0, 0), (1, 0)),
             "e": ((0, 0.5), (0, 0)), "f": ((0, 1), (0, 0.5)), "g": ((0, 0.5), (1, 0.5))}
_DIGITS = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc",
           "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def digits(text, cx, cy, h, hw):
    """Digits in seven-segment strokes, centred on cx, cy, h tall."""
    w = h * 0.55
    gap = w * 0.45
    total = len(text) * w + (len(text) - 1) * gap
    x0 = cx - total / 2
    parts = []
    for i, ch in enumerate(text):
        ox = x0 + i * (w + gap)
        for s in _DIGITS[ch]:
            (ax, ay), (bx, by) = _SEGMENTS[s]
            parts.append(seg(ox + ax * w, cy - h / 2 + ay * h, ox + bx * w, cy - h / 2 + by * h, hw))
    return union(*parts)


def render(size, layers):
    """RGBA pixels of colour layers [(shape, (r, g, b, a)) or (shape, fn(x, y) -> colour)],
    painted in order over transparent pixels, edges smoothed over one pixel."""
    aa = 1.0 / size
    out = bytearray(size * size * 4)
    for row in range(size):
        y = (size - 1 - row + 0.5) / size
        for col in range(size):
            x = (col + 0.5) / size
            r = g = b = a = 0.0
            for shape, colour in layers:
                cover = max(0.0, min(1.0, 0.5 - shape(x, y) / aa))
                if cover <= 0.0:
                    continue
                cr, cg, cb, ca = colour(x, y) if callable(colour) else colour
                k = cover * ca
                # "over" compositing, straight alpha
                na = k + a * (1 - k)
                if na > 0:
                    r = (cr * k + r * a * (1 - k)) / na
                    g = (cg * k + g * a * (1 - k)) / na
                    b = (cb * k + b * a * (1 - k)) / na
                a = na
            i = (row * size + col) * 4
            out[i:i + 4] = bytes((int(round(r * 255)), int(round(g * 255)), int(round(b * 255)), int(round(a * 255))))
    return out
