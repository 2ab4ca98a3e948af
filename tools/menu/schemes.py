"""Pictures of the six driving-panel schemes for the control settings page, drawn from
the panel's own tables in tools/controls/make_controls.py: every element at the place
and size the panel lays it out at on a 1280 x 720 screen, in the element's own picture,
over a small view of the road. Grey and white, so the page can tint the chosen one."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "controls"))

import make_controls  # noqa: E402
import pictures  # noqa: E402

WIDTH, HEIGHT = 384, 216
SCALE = WIDTH / make_controls.REFERENCE[0]
# Elements the panel hides when it lays out an offline scheme (the chat) or always (the key).
HIDDEN = {"ceChat", "ceIgnitionKey"}


def _elements():
    """Kind -> (designed size, picture name) from the panel's element table."""
    table = {kind: (size, pic) for _, kind, size, pic in make_controls.ELEMENTS}
    _, kind, size, pic = make_controls.KNOB
    table[kind] = (size, pic)
    return table


def layout(scheme_entries):
    """Screen rectangles (x, y, w, h in reference units, y up) of a scheme's elements, as
    the panel places them: the pivot at a share of the screen, or at a corner of the
    element it is anchored to plus that share."""
    table = _elements()
    placed = {}
    ref_w, ref_h = make_controls.REFERENCE
    names = {kind: name for name, kind, _, _ in make_controls.ELEMENTS}
    for entry in scheme_entries:
        kind = entry["type"]
        if kind in HIDDEN or kind == "ceGearBoxHandle":
            continue
        (w, h), _ = table[kind]
        pos = entry["position"]
        px, py = pos["width"], pos["height"]
        ox, oy = ref_w * pos["x"], ref_h * pos["y"]
        if "Anchor" in entry:
            ax, ay, aw, ah = placed[entry["Anchor"].split("/")[-1]]
            cx, cy = entry["AnchorPos"]
            ox, oy = ax + aw * cx + ox, ay + ah * cy + oy
        placed[names[kind]] = (ox - w * px, oy - h * py, w, h)
    return placed


def _blend(out, x, y, value, alpha):
    if x < 0 or y < 0 or x >= WIDTH or y >= HEIGHT or alpha <= 0:
        return
    i = ((HEIGHT - 1 - y) * WIDTH + x) * 4
    for k in range(3):
        out[i + k] = int(round(out[i + k] * (1 - alpha) + value * alpha))


def _background():
    """A screen over the road: sky above the horizon, the road narrowing towards it."""
    out = bytearray(WIDTH * HEIGHT * 4)
    horizon = HEIGHT * 0.58
    for y in range(HEIGHT):
        for x in range(WIDTH):
            i = ((HEIGHT - 1 - y) * WIDTH + x) * 4
            if y > horizon:
                v = 150 - int(40 * (y - horizon) / (HEIGHT - horizon))
            else:
                half = (WIDTH * 0.06) + (WIDTH * 0.42) * (horizon - y) / horizon
                v = 96 if abs(x - WIDTH / 2) < half else 62
                if abs(x - WIDTH / 2) < 2 and int(y / 9) % 2 == 0:
                    v = 180
            out[i:i + 4] = bytes((v, v, v, 255))
    return out


def _draw_shape(out, rect, picture):
    """An element's picture fitted into its rectangle (keeping the picture's shape), white."""
    w, h, shape = pictures.pictures()[picture]
    x, y, rw, rh = (v * SCALE for v in rect)
    fit = min(rw / w, rh / h)
    dw, dh = max(1, int(round(w * fit))), max(1, int(round(h * fit)))
    left, bottom = int(round(x + (rw - dw) / 2)), int(round(y + (rh - dh) / 2))
    alpha = pictures.render(dw, dh, shape)
    for row in range(dh):
        for col in range(dw):
            a = alpha[(row * dw + col) * 4 + 3] / 255.0
            _blend(out, left + col, bottom + dh - 1 - row, 255, a * 0.95)


def _draw_tilt(out):
    """Tilt steering: a phone held level, turned a little, with arrows either side."""
    cx, cy = WIDTH / 2, HEIGHT * 0.45
    ang = math.radians(-12)
    phone = pictures.box(0, 0, 0.2, 0.1, 0.03)
    screen = pictures.box(0, 0, 0.16, 0.07, 0.01)
    side = 100.0
    for y in range(int(cy - 40), int(cy + 40)):
        for x in range(int(cx - 60), int(cx + 60)):
            dx, dy = (x + 0.5 - cx) / side, (y + 0.5 - cy) / side
            rx, ry = dx * math.cos(ang) + dy * math.sin(ang), -dx * math.sin(ang) + dy * math.cos(ang)
            d = max(phone(rx, ry), -screen(rx, ry))
            _blend(out, x, y, 255, max(0.0, min(1.0, 0.5 - d * side)) * 0.9)
    for sign in (-1, 1):
        arrow = pictures.union(pictures.ring(0, 0, 0.34, 0.012))
        for y in range(int(cy - 40), int(cy + 40)):
            for x in range(int(cx - 50), int(cx + 50)):
                dx, dy = (x + 0.5 - cx) / side, (y + 0.5 - cy) / side
                if sign * dx < 0.24 or abs(dy) > 0.16:
                    continue
                _blend(out, x, y, 255, max(0.0, min(1.0, 0.5 - arrow(dx, dy) * side)) * 0.8)


def scheme_picture(index):
    name, entries, _, _ = make_controls.SCHEMES[index]
    entries = make_controls.PEDALS + entries + make_controls.TOP_ROW
    out = _background()
    table = _elements()
    rects = layout(entries)
    for element, rect in rects.items():
        kind = next(k for n, k, _, _ in make_controls.ELEMENTS if n == element)
        picture = table[kind][1]
        if picture:
            _draw_shape(out, rect, picture)
        if kind == "ceGearboxAll":  # the knob rests in neutral, in the middle of the gate
            kw, kh = table["ceGearBoxHandle"][0]
            x, y, w, h = rect
            _draw_shape(out, (x + (w - kw) / 2, y + (h - kh) / 2, kw, kh), "knob")
    if any(e["type"] == "ceTilt" for e in entries):
        _draw_tilt(out)
    # A thin frame, so the picture reads as a screen.
    for x in range(WIDTH):
        for y in (0, 1, HEIGHT - 2, HEIGHT - 1):
            _blend(out, x, y, 230, 1.0)
    for y in range(HEIGHT):
        for x in (0, 1, WIDTH - 2, WIDTH - 1):
            _blend(out, x, y, 230, 1.0)
    return pictures.png(WIDTH, HEIGHT, out)


def captions():
    """(English, Russian) caption of each scheme."""
    ru = ["Руль и рычаг", "Руль и кнопки передач", "Наклон и рычаг", "Наклон, автомат",
          "Кнопки и кнопки передач", "Кнопки, автомат"]
    return [(s[0], r) for s, r in zip(make_controls.SCHEMES, ru)]
