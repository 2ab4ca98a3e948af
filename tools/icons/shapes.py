"""Distance-function shapes and a layered colour renderer for the shop's icons. Shapes
take picture units (0..1 across the picture, y up) and are negative inside; pictures
are written as PNG by the control pictures' writer, whose basic shapes these share."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "controls"))
from pictures import box, circle, png, ring  # noqa: E402,F401  (re-exported for the icons)
from pictures import segment as seg  # noqa: E402,F401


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
