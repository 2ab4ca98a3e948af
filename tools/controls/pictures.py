"""The control elements' pictures: white shapes on transparent pixels, drawn from
distance functions so the edges are smooth at any size, tinted by the panel at run
time. Written as PNG with nothing but zlib."""
import math
import struct
import zlib


def png(width, height, rgba):
    """PNG bytes of 8-bit RGBA rows (a bytes-like of width * height * 4), bottom row last."""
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


# --- distance functions in picture units (0..1 across the shorter side), negative inside ---

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half_width


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + radius, abs(y - cy) - hh + radius
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return d


def segment(ax, ay, bx, by, half_width):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - half_width
    return d


def triangle(points):
    """A filled convex triangle given counter-clockwise."""
    def d(x, y):
        best = -1e9
        for i in range(3):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % 3]
            ex, ey = bx - ax, by - ay
            n = math.hypot(ex, ey)
            best = max(best, ((x - ax) * ey - (y - ay) * ex) / n)
        return best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def render(width, height, shape):
    """Pixels of a shape, or of layers [(shape, opacity), ...] where the most opaque
    wins; picture coordinates run 0..width/side and 0..height/side, y up."""
    layers = shape if isinstance(shape, list) else [(shape, 1.0)]
    side = min(width, height)
    aa = 1.0 / side
    out = bytearray(width * height * 4)
    for row in range(height):
        y = (height - 1 - row + 0.5) / side  # PNG rows go top to bottom
        for col in range(width):
            x = (col + 0.5) / side
            a = max(max(0.0, min(1.0, 0.5 - s(x, y) / aa)) * o for s, o in layers)
            i = (row * width + col) * 4
            out[i:i + 4] = bytes((255, 255, 255, int(round(a * 255))))
    return out


def ribs(cx, cy, hw, hh, count):
    """Grip ribs of a pedal: short bars across its face."""
    step = 2 * hh / (count + 1)
    return [box(cx, cy - hh + step * (i + 1), hw * 0.7, step * 0.18, step * 0.1) for i in range(count)]


def pictures():
    """Name -> (width, height, shape)."""
    p = {}
    # Pedals: a rounded plate with a cut-out of ribs.
    p["accelerator"] = (96, 160, minus(box(0.5, 0.833, 0.46, 0.8, 0.12), union(*ribs(0.5, 0.833, 0.46, 0.8, 6))))
    p["brake"] = (144, 112, minus(box(0.643, 0.5, 0.62, 0.46, 0.12), union(*ribs(0.643, 0.5, 0.62, 0.46, 4))))
    p["handbrake"] = (112, 112, union(ring(0.5, 0.5, 0.42, 0.05),
                                      segment(0.38, 0.25, 0.38, 0.75, 0.06),
                                      minus(ring(0.5, 0.62, 0.12, 0.06), box(0.32, 0.62, 0.06, 0.2))))
    # The steering wheel: rim, hub and three spokes, the top marked.
    p["wheel"] = (256, 256, union(ring(0.5, 0.5, 0.43, 0.055), circle(0.5, 0.5, 0.1),
                                  segment(0.5, 0.5, 0.12, 0.42, 0.035), segment(0.5, 0.5, 0.88, 0.42, 0.035),
                                  segment(0.5, 0.5, 0.5, 0.07, 0.035), box(0.5, 0.93, 0.02, 0.04)))
    p["left"] = (128, 128, union(ring(0.5, 0.5, 0.44, 0.04), triangle([(0.22, 0.5), (0.66, 0.24), (0.66, 0.76)])))
    p["right"] = (128, 128, union(ring(0.5, 0.5, 0.44, 0.04), triangle([(0.78, 0.5), (0.34, 0.76), (0.34, 0.24)])))
    p["gear_up"] = (112, 104, minus(box(0.538, 0.5, 0.5, 0.46, 0.1),
                                    union(segment(0.538, 0.3, 0.538, 0.72, 0.05),
                                          segment(0.538, 0.74, 0.35, 0.56, 0.05),
                                          segment(0.538, 0.74, 0.726, 0.56, 0.05))))
    p["gear_down"] = (112, 104, minus(box(0.538, 0.5, 0.5, 0.46, 0.1),
                                      union(segment(0.538, 0.28, 0.538, 0.7, 0.05),
                                            segment(0.538, 0.26, 0.35, 0.44, 0.05),
                                            segment(0.538, 0.26, 0.726, 0.44, 0.05))))
    # The H-pattern gate: slots at 0.72 of the width apart and 0.775 of the height tall,
    # where the knob rests.
    w, h = 200, 256
    sx, sy = w / min(w, h), h / min(w, h)
    cx, cy = sx / 2, sy / 2
    hw, hh = 0.36 * sx, 0.3875 * sy
    plate = box(cx, cy, sx / 2 - 0.01, sy / 2 - 0.01, 0.12)
    slots = union(segment(cx - hw, cy - hh, cx - hw, cy + hh, 0.06), segment(cx, cy - hh, cx, cy + hh, 0.06),
                  segment(cx + hw, cy - hh, cx + hw, cy + hh, 0.06), segment(cx - hw, cy, cx + hw, cy, 0.06))
    rim = lambda x, y: abs(plate(x, y) + 0.02) - 0.02  # noqa: E731
    # A see-through plate with the slots cut out and a solid rim, so the knob shows on it.
    p["gate"] = (w, h, [(minus(plate, slots), 0.35), (rim, 1.0)])
    p["knob"] = (96, 96, union(circle(0.5, 0.5, 0.36), ring(0.5, 0.5, 0.44, 0.04)))
    p["camera"] = (112, 112, union(minus(box(0.5, 0.46, 0.4, 0.26, 0.06), circle(0.5, 0.46, 0.17)),
                                   circle(0.5, 0.46, 0.1), box(0.5, 0.76, 0.14, 0.06, 0.03)))
    p["light"] = (112, 112, union(minus(circle(0.36, 0.5, 0.26), box(0.1, 0.5, 0.16, 0.3)),
                                  segment(0.56, 0.3, 0.9, 0.3, 0.04), segment(0.56, 0.43, 0.9, 0.43, 0.04),
                                  segment(0.56, 0.57, 0.9, 0.57, 0.04), segment(0.56, 0.7, 0.9, 0.7, 0.04)))
    p["exit"] = (96, 96, union(ring(0.5, 0.5, 0.44, 0.045), segment(0.32, 0.32, 0.68, 0.68, 0.055),
                               segment(0.32, 0.68, 0.68, 0.32, 0.055)))
    # The tow truck: a hook hanging from its cable.
    p["evacuate"] = (112, 112, union(ring(0.5, 0.5, 0.44, 0.04), segment(0.5, 0.85, 0.5, 0.45, 0.045),
                                     minus(ring(0.42, 0.38, 0.1, 0.045), box(0.42, 0.5, 0.14, 0.06))))
    p["key"] = (112, 112, union(ring(0.3, 0.5, 0.16, 0.05), segment(0.46, 0.5, 0.88, 0.5, 0.045),
                                segment(0.76, 0.5, 0.76, 0.38, 0.04), segment(0.86, 0.5, 0.86, 0.4, 0.04)))
    p["bar"] = (256, 48, box(2.667, 0.5, 2.62, 0.42, 0.2))
    return p
