"""Writes the upgrade shop's part icons, assets/resources/GUI/Upgrades/<key>.png, one per
part of the catalogue: a tile in the colour of the part's family (engine, intake,
exhaust, boost, fuel, electronics, gearbox, chassis, lights, gauges, body, electric
drive) with a picture of what the part is, and a number badge where a family holds
several sizes of one thing (turbo1..turbo8, muffler1..muffler4).

    python3 tools/icons/make_icons.py           writes the icons
    python3 tools/icons/make_icons.py --check   writes nothing; fails if a file differs
"""
import math
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import generated  # noqa: E402
from shapes import bounded, box, circle, digits, minus, path, png, poly, render, ring, seg, union  # noqa: E402

SIZE = 96
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "resources", "GUI", "Upgrades")

FAMILIES = {
    "engine": (0.72, 0.2, 0.18), "intake": (0.16, 0.42, 0.78), "exhaust": (0.38, 0.38, 0.44),
    "boost": (0.88, 0.46, 0.08), "fuel": (0.78, 0.62, 0.06), "ecu": (0.14, 0.56, 0.3),
    "gearbox": (0.5, 0.3, 0.74), "chassis": (0.1, 0.52, 0.56), "lights": (0.62, 0.56, 0.16),
    "gauges": (0.2, 0.26, 0.42), "body": (0.66, 0.24, 0.52), "electric": (0.18, 0.62, 0.82),
}

# --- the pictures: shapes in picture units, white on the tile -------------------------


def turbo():
    """A turbocharger's snail: the housing's spiral, the wheel and the outlet."""
    return union(minus(circle(0.46, 0.46, 0.27), circle(0.46, 0.46, 0.12)), circle(0.46, 0.46, 0.05),
                 box(0.7, 0.66, 0.16, 0.07), box(0.8, 0.66, 0.03, 0.1))


def twin_turbo():
    return union(minus(circle(0.32, 0.5, 0.17), circle(0.32, 0.5, 0.07)),
                 minus(circle(0.68, 0.5, 0.17), circle(0.68, 0.5, 0.07)),
                 box(0.32, 0.73, 0.05, 0.08), box(0.68, 0.73, 0.05, 0.08))


def injector():
    """A fuel injector: connector, body, nozzle and its spray."""
    return union(box(0.5, 0.82, 0.09, 0.05, 0.02), box(0.5, 0.62, 0.11, 0.16, 0.03), box(0.5, 0.42, 0.05, 0.05),
                 poly([(0.44, 0.37), (0.56, 0.37), (0.5, 0.3)]),
                 seg(0.5, 0.26, 0.5, 0.12, 0.018), seg(0.47, 0.26, 0.36, 0.13, 0.018), seg(0.53, 0.26, 0.64, 0.13, 0.018))


def rim():
    """A wheel: tyre, rim and five spokes."""
    spokes = [seg(0.5, 0.5, 0.5 + 0.24 * math.cos(a), 0.5 + 0.24 * math.sin(a), 0.035)
              for a in (math.pi / 2 + k * 2 * math.pi / 5 for k in range(5))]
    return union(ring(0.5, 0.5, 0.34, 0.06), ring(0.5, 0.5, 0.25, 0.02), circle(0.5, 0.5, 0.07), *spokes)


def spring():
    """A coil spring between its seats."""
    pts = [(0.5, 0.2)]
    for k in range(6):
        pts.append((0.3 if k % 2 == 0 else 0.7, 0.26 + k * 0.09))
    pts.append((0.5, 0.8))
    return union(path(pts, 0.035), box(0.5, 0.17, 0.22, 0.03), box(0.5, 0.83, 0.22, 0.03))


def car(lower=0.28):
    """A saloon side-on: body, cabin and wheels."""
    return union(box(0.5, lower + 0.1, 0.4, 0.09, 0.04), poly([(0.3, lower + 0.18), (0.68, lower + 0.18), (0.6, lower + 0.34), (0.37, lower + 0.34)]),
                 circle(0.28, lower, 0.08), circle(0.72, lower, 0.08))


def spoiler():
    return union(car(0.24), box(0.2, 0.7, 0.14, 0.035, 0.01), seg(0.17, 0.67, 0.2, 0.46, 0.02))


def lamp():
    """A headlamp with its beam."""
    rays = [seg(0.56, y, 0.88, y + (y - 0.5) * 0.5, 0.028) for y in (0.3, 0.43, 0.57, 0.7)]
    return union(minus(circle(0.36, 0.5, 0.24), box(0.1, 0.5, 0.14, 0.3)), *rays)


def glow():
    """LED underglow: the car over a glowing line."""
    return union(car(0.4), seg(0.14, 0.2, 0.86, 0.2, 0.03), seg(0.2, 0.12, 0.8, 0.12, 0.015))


def gauge(red=False, needle=-30):
    a = math.radians(needle + 90)
    ticks = [seg(0.5 + 0.25 * math.cos(t), 0.45 + 0.25 * math.sin(t), 0.5 + 0.31 * math.cos(t),
                 0.45 + 0.31 * math.sin(t), 0.018)
             for t in (math.radians(210 - k * 30) for k in range(9))]
    return union(ring(0.5, 0.45, 0.36, 0.04), circle(0.5, 0.45, 0.05),
                 seg(0.5, 0.45, 0.5 + 0.27 * math.cos(a), 0.45 + 0.27 * math.sin(a), 0.025), *ticks)


def digital():
    return union(minus(box(0.5, 0.5, 0.38, 0.22, 0.05), box(0.5, 0.5, 0.33, 0.17, 0.03)), digits("88", 0.5, 0.5, 0.22, 0.022))


def gear():
    """A cog: the shifter and the main gear pair."""
    teeth = [seg(0.5 + 0.22 * math.cos(a), 0.5 + 0.22 * math.sin(a), 0.5 + 0.36 * math.cos(a),
                 0.5 + 0.36 * math.sin(a), 0.05)
             for a in (k * math.pi / 4 for k in range(8))]
    return minus(union(circle(0.5, 0.5, 0.26), *teeth), circle(0.5, 0.5, 0.1))


def shifter():
    return union(circle(0.5, 0.76, 0.1), seg(0.5, 0.7, 0.5, 0.32, 0.035), box(0.5, 0.24, 0.2, 0.06, 0.03),
                 seg(0.26, 0.5, 0.36, 0.6, 0.02), seg(0.74, 0.5, 0.64, 0.6, 0.02))


def camshaft():
    lobes = [circle(x, 0.5 + (0.07 if k % 2 else -0.07), 0.09) for k, x in enumerate((0.28, 0.44, 0.6, 0.76))]
    return union(seg(0.12, 0.5, 0.88, 0.5, 0.035), *lobes)


def piston():
    """A piston and its connecting rod."""
    return union(box(0.5, 0.7, 0.18, 0.12, 0.03), seg(0.5, 0.62, 0.5, 0.32, 0.045), ring(0.5, 0.26, 0.1, 0.035))


def valve():
    return union(seg(0.5, 0.82, 0.5, 0.3, 0.03), poly([(0.3, 0.2), (0.7, 0.2), (0.56, 0.3), (0.44, 0.3)]),
                 path([(0.36, 0.7), (0.64, 0.64), (0.36, 0.58), (0.64, 0.52)], 0.018))


def block(cylinders=4):
    holes = [circle(0.2 + k * 0.6 / (cylinders - 1), 0.58, 0.07) for k in range(cylinders)]
    return minus(box(0.5, 0.5, 0.38, 0.26, 0.04), union(*holes, box(0.5, 0.33, 0.3, 0.03)))


def cone_filter():
    return union(poly([(0.2, 0.62), (0.2, 0.38), (0.76, 0.44), (0.76, 0.56)]), box(0.84, 0.5, 0.08, 0.05))


def cold_air():
    return union(path([(0.15, 0.7), (0.45, 0.7), (0.6, 0.45), (0.85, 0.45)], 0.07),
                 seg(0.12, 0.3, 0.36, 0.3, 0.02), seg(0.12, 0.2, 0.3, 0.2, 0.02))


def receiver(runners=4):
    pipes = [seg(0.24 + k * 0.52 / (runners - 1), 0.58, 0.24 + k * 0.52 / (runners - 1), 0.22, 0.04) for k in range(runners)]
    return union(box(0.5, 0.68, 0.36, 0.11, 0.05), *pipes)


def throttles():
    return union(*[ring(0.25 + k * 0.5 / 3, 0.5, 0.08, 0.03) for k in range(4)], box(0.5, 0.3, 0.38, 0.04))


def snorkel():
    return union(path([(0.3, 0.15), (0.3, 0.75), (0.45, 0.85), (0.7, 0.85)], 0.06), box(0.74, 0.85, 0.04, 0.08))


def muffler():
    return union(box(0.42, 0.5, 0.26, 0.14, 0.12), seg(0.66, 0.46, 0.88, 0.46, 0.04), seg(0.1, 0.56, 0.18, 0.56, 0.04))


def side_mufflers():
    return union(box(0.3, 0.5, 0.16, 0.1, 0.08), box(0.7, 0.5, 0.16, 0.1, 0.08), seg(0.1, 0.5, 0.9, 0.5, 0.025))


def manifold(split=False):
    tops = [(0.2, 0.85), (0.4, 0.85), (0.6, 0.85), (0.8, 0.85)]
    parts = [seg(x, y, 0.5, 0.4, 0.04) for x, y in tops] if not split else \
        [seg(0.2, 0.85, 0.35, 0.55, 0.04), seg(0.4, 0.85, 0.35, 0.55, 0.04), seg(0.6, 0.85, 0.65, 0.55, 0.04),
         seg(0.8, 0.85, 0.65, 0.55, 0.04), seg(0.35, 0.55, 0.5, 0.35, 0.045), seg(0.65, 0.55, 0.5, 0.35, 0.045)]
    return union(*parts, seg(0.5, 0.4, 0.5, 0.12, 0.05))


def catalyst_off():
    return union(box(0.5, 0.5, 0.22, 0.12, 0.06), seg(0.1, 0.5, 0.28, 0.5, 0.035), seg(0.72, 0.5, 0.9, 0.5, 0.035),
                 seg(0.26, 0.24, 0.74, 0.76, 0.035))


def chip():
    pins = [box(x, y, 0.02, 0.05) for x in (0.3, 0.43, 0.57, 0.7) for y in (0.16, 0.84)] + \
           [box(x, y, 0.05, 0.02) for y in (0.3, 0.43, 0.57, 0.7) for x in (0.16, 0.84)]
    return union(minus(box(0.5, 0.5, 0.27, 0.27, 0.04), box(0.5, 0.5, 0.15, 0.15, 0.02)), *pins)


def pin():
    return union(minus(circle(0.5, 0.62, 0.2), circle(0.5, 0.62, 0.08)), poly([(0.33, 0.52), (0.67, 0.52), (0.5, 0.14)]))


def steering():
    return union(ring(0.5, 0.5, 0.32, 0.05), circle(0.5, 0.5, 0.08), seg(0.5, 0.5, 0.2, 0.42, 0.04),
                 seg(0.5, 0.5, 0.8, 0.42, 0.04), seg(0.5, 0.5, 0.5, 0.18, 0.04))


def bolt():
    return union(poly([(0.55, 0.88), (0.3, 0.46), (0.5, 0.46)]), poly([(0.5, 0.54), (0.7, 0.54), (0.45, 0.12)]),
                 box(0.5, 0.5, 0.1, 0.04))


def battery():
    return union(minus(box(0.5, 0.46, 0.32, 0.22, 0.03), box(0.5, 0.46, 0.27, 0.17, 0.02)), box(0.32, 0.72, 0.06, 0.04),
                 box(0.68, 0.72, 0.06, 0.04), seg(0.38, 0.46, 0.62, 0.46, 0.03), seg(0.5, 0.34, 0.5, 0.58, 0.03))


def cables():
    return union(path([(0.12, 0.3), (0.4, 0.3), (0.6, 0.7), (0.88, 0.7)], 0.05),
                 path([(0.12, 0.5), (0.35, 0.5), (0.55, 0.86), (0.88, 0.86)], 0.03), bolt_small())


def bolt_small():
    return union(poly([(0.3, 0.26), (0.18, 0.06), (0.26, 0.06)]), poly([(0.26, 0.12), (0.34, 0.12), (0.22, -0.06)]))


def pump():
    return union(box(0.46, 0.5, 0.18, 0.28, 0.08), seg(0.64, 0.72, 0.86, 0.72, 0.03), seg(0.28, 0.3, 0.12, 0.3, 0.03),
                 circle(0.78, 0.34, 0.07), poly([(0.72, 0.37), (0.84, 0.37), (0.78, 0.5)]))


def oil_pump():
    return union(gear_small(0.38, 0.42), circle(0.72, 0.36, 0.09), poly([(0.64, 0.4), (0.8, 0.4), (0.72, 0.6)]))


def gear_small(cx, cy):
    teeth = [seg(cx + 0.14 * math.cos(a), cy + 0.14 * math.sin(a), cx + 0.24 * math.cos(a), cy + 0.24 * math.sin(a), 0.035)
             for a in (k * math.pi / 4 for k in range(8))]
    return minus(union(circle(cx, cy, 0.17), *teeth), circle(cx, cy, 0.06))


def carburettor():
    return union(minus(box(0.5, 0.45, 0.24, 0.2, 0.03), circle(0.5, 0.45, 0.1)), poly([(0.3, 0.65), (0.7, 0.65), (0.78, 0.82), (0.22, 0.82)]))


def flywheel():
    holes = [circle(0.5 + 0.16 * math.cos(a), 0.5 + 0.16 * math.sin(a), 0.045) for a in (k * math.pi / 3 for k in range(6))]
    return minus(union(circle(0.5, 0.5, 0.34)), union(circle(0.5, 0.5, 0.07), ring(0.5, 0.5, 0.3, 0.012), *holes))


def intercooler():
    fins = [seg(0.2, 0.3 + k * 0.08, 0.8, 0.3 + k * 0.08, 0.014) for k in range(6)]
    return union(minus(box(0.5, 0.5, 0.34, 0.26, 0.03), box(0.5, 0.5, 0.3, 0.22)), *fins,
                 seg(0.06, 0.36, 0.16, 0.36, 0.04), seg(0.84, 0.64, 0.94, 0.64, 0.04))


def weight():
    return union(poly([(0.2, 0.18), (0.8, 0.18), (0.68, 0.6), (0.32, 0.6)]), ring(0.5, 0.7, 0.12, 0.04))


def body_part(key):
    c = car(0.28)
    if key == "kenguru1":
        return union(c, path([(0.93, 0.22), (0.96, 0.42), (0.9, 0.5)], 0.025), seg(0.9, 0.3, 0.97, 0.3, 0.02))
    if key in ("bagajnik", "bagajnik2"):
        bars = [seg(x, 0.63, x, 0.68, 0.015) for x in (0.4, 0.5, 0.6)]
        return union(c, seg(0.32, 0.7, 0.7, 0.7, 0.022), *bars) if key == "bagajnik" else \
            union(c, box(0.5, 0.73, 0.22, 0.05, 0.01), *bars)
    if key == "reshetka":
        return union(minus(box(0.5, 0.5, 0.3, 0.3, 0.04), box(0.5, 0.5, 0.25, 0.25)), *[seg(0.2 + k * 0.12, 0.22, 0.2 + k * 0.12, 0.78, 0.02) for k in range(6)])
    if key in ("charger", "gtgrid"):
        slats = [seg(0.2, 0.38 + k * 0.08, 0.8, 0.38 + k * 0.08, 0.02) for k in range(4)]
        return union(minus(box(0.5, 0.5, 0.36, 0.2, 0.06), box(0.5, 0.5, 0.32, 0.16, 0.04)), *slats) if key == "charger" else \
            union(minus(poly([(0.14, 0.66), (0.86, 0.66), (0.7, 0.3), (0.3, 0.3)]), poly([(0.2, 0.62), (0.8, 0.62), (0.66, 0.34), (0.34, 0.34)])),
                  *[seg(0.28 + k * 0.11, 0.36, 0.28 + k * 0.11, 0.6, 0.016) for k in range(5)])
    if key in ("m5hood", "kapot"):
        return union(box(0.5, 0.38, 0.4, 0.09, 0.04), poly([(0.1, 0.47), (0.9, 0.47), (0.8, 0.62), (0.2, 0.62)]),
                     *([seg(0.3, 0.54, 0.7, 0.54, 0.02)] if key == "m5hood" else []))
    if key == "nobumpers":
        return union(c, seg(0.02, 0.2, 0.1, 0.3, 0.02), seg(0.02, 0.3, 0.1, 0.2, 0.02))
    if key == "kamazoff":
        return union(box(0.32, 0.45, 0.2, 0.18, 0.03), circle(0.28, 0.22, 0.08), circle(0.72, 0.22, 0.08), seg(0.5, 0.3, 0.9, 0.3, 0.03),
                     minus(box(0.72, 0.6, 0.16, 0.1), box(0.72, 0.6, 0.12, 0.06)))
    if key == "logo":
        return union(ring(0.5, 0.5, 0.3, 0.05), poly([(0.5, 0.72), (0.68, 0.38), (0.32, 0.38)]))
    if key == "decal":
        return union(c, seg(0.14, 0.4, 0.86, 0.4, 0.018), seg(0.14, 0.34, 0.86, 0.34, 0.012))
    if key == "partcolor":
        return union(box(0.5, 0.5, 0.36, 0.14, 0.03), circle(0.26, 0.5, 0.07), circle(0.74, 0.5, 0.07))
    if key == "arki":
        return union(c, ring(0.28, 0.28, 0.13, 0.025), ring(0.72, 0.28, 0.13, 0.025))
    if key == "shortram":
        return union(seg(0.1, 0.4, 0.9, 0.4, 0.04), seg(0.1, 0.6, 0.9, 0.6, 0.04), seg(0.3, 0.4, 0.3, 0.6, 0.03),
                     seg(0.7, 0.4, 0.7, 0.6, 0.03), seg(0.5, 0.2, 0.5, 0.3, 0.02), seg(0.5, 0.7, 0.5, 0.8, 0.02))
    if key == "lightbody":
        return weight()
    return c


# key -> (family, picture, badge text)
def catalogue():
    p = {}
    for k, badge in (("turbo1", "1"), ("turbo2", "2"), ("turbo3", "3"), ("turbo4", "4"), ("turbo5", "5"),
                     ("turbo6", "6"), ("turbo8", "8")):
        p[k] = ("boost", turbo(), badge)
    p["twinturbo"] = ("boost", twin_turbo(), "")
    p["intercooler"] = ("boost", intercooler(), "")
    for k, badge in (("injector", ""), ("750nozzles", "750"), ("nozzles8", "550"), ("nozzles3", "329"),
                     ("nozzles84", "550"), ("nozzles1000", "1000")):
        p[k] = ("fuel", injector(), badge)
    p["bosch044"] = ("fuel", pump(), "")
    for k, badge in (("carb1", "1"), ("carb2", "2"), ("carb3", "3")):
        p[k] = ("fuel", carburettor(), badge)
    p["cone_air_filter"] = ("intake", cone_filter(), "")
    p["cold_air_intake"] = ("intake", cold_air(), "")
    p["receiver"] = ("intake", receiver(), "")
    p["rrc"] = ("intake", receiver(), "20")
    p["receiver18"] = ("intake", receiver(), "18")
    p["hks-rck"] = ("intake", receiver(), "")
    p["dudki"] = ("intake", throttles(), "")
    p["snorkel"] = ("intake", snorkel(), "")
    p["downpipe"] = ("exhaust", catalyst_off(), "")
    for k, badge in (("muffler1", "1"), ("muffler2", "2"), ("muffler3", "3")):
        p[k] = ("exhaust", muffler(), badge)
    p["muffler4"] = ("exhaust", side_mufflers(), "")
    p["pauk"] = ("exhaust", manifold(), "")
    p["pauk2"] = ("exhaust", manifold(True), "")
    for k, badge in (("camshaft1", "1"), ("camshaft2", "2"), ("camshaft3", "3"), ("camshaft4", "4"), ("camshaft5", "5")):
        p[k] = ("engine", camshaft(), badge)
    for k in ("valves_super", "dsprings"):
        p[k] = ("engine", valve(), "")
    p["gbc"] = ("engine", minus(box(0.5, 0.5, 0.38, 0.18, 0.03), union(*[circle(0.2 + i * 0.2, 0.5, 0.06) for i in range(4)])), "")
    p["k20top"] = ("engine", minus(box(0.5, 0.5, 0.38, 0.18, 0.03), union(*[circle(0.2 + i * 0.2, 0.5, 0.06) for i in range(4)])), "20")
    for k, badge in (("block18", "18"), ("block182", "18"), ("block19", "19"), ("block20", "20")):
        p[k] = ("engine", block(), badge)
    p["x5m"] = ("engine", block(4), "8")
    for k in ("4340_rods", "wrods", "wrods2"):
        p[k] = ("engine", piston(), "")
    p["lpack"] = ("engine", flywheel(), "")
    p["flywheel"] = ("engine", flywheel(), "")
    p["k20pump"] = ("engine", oil_pump(), "")
    p["tomei_oilpump"] = ("engine", oil_pump(), "")
    for k in ("reflash", "race_ecu", "uzremap"):
        p[k] = ("ecu", chip(), "")
    p["navi"] = ("ecu", pin(), "")
    p["shifter"] = ("gearbox", shifter(), "")
    p["shortgear"] = ("gearbox", gear(), "")
    for k, badge in (("suspension1", "1"), ("suspension2", "2"), ("suspension3", "3"), ("suspension4", "4")):
        p[k] = ("chassis", spring(), badge)
    for k, badge in (("wheel2", "2"), ("wheel4", "4")):
        p[k] = ("chassis", rim(), badge)
    for k, badge in (("xenon1", ""), ("xenon2", "8")):
        p[k] = ("lights", lamp(), badge)
    p["m5optic"] = ("lights", lamp(), "")
    p["neon"] = ("lights", glow(), "")
    p["neon2"] = ("lights", glow(), "2")
    p["tacho10000"] = ("gauges", gauge(needle=-70), "10")
    p["tacho5000"] = ("gauges", gauge(needle=40), "5")
    p["speedo"] = ("gauges", digital(), "")
    p["boost_gauge"] = ("gauges", gauge(needle=10), "")
    p["wd2107"] = ("gauges", gauge(), "")
    p["momo_rule"] = ("body", steering(), "")
    p["momo_rule2"] = ("body", steering(), "")
    p["spoiler"] = ("body", spoiler(), "")
    for k in ("kenguru1", "bagajnik", "bagajnik2", "reshetka", "charger", "gtgrid", "m5hood", "kapot", "nobumpers",
              "kamazoff", "logo", "decal", "partcolor", "arki", "lightbody"):
        p[k] = ("body", body_part(k), "")
    p["shortram"] = ("chassis", body_part("shortram"), "")
    p["field_weakening"] = ("electric", bolt(), "")
    p["battery_temp"] = ("electric", battery(), "")
    p["thick_wires"] = ("electric", cables(), "")
    return p


def part_keys():
    """The catalogue's keys, read from the part table so no part goes without an icon."""
    text = open(os.path.join(ROOT, "catalogue", "UpgradeTable.cpp"), encoding="utf-8").read()
    return re.findall(r'^\s*\{"([^"]+)", "', text, re.M)


def icon(family, picture, badge):
    r, g, b = FAMILIES[family]
    tile = box(0.5, 0.5, 0.47, 0.47, 0.12)
    rim_ = lambda x, y: abs(tile(x, y) + 0.015) - 0.015  # noqa: E731
    shade = lambda x, y: (min(1, r * (0.7 + 0.5 * y)), min(1, g * (0.7 + 0.5 * y)), min(1, b * (0.7 + 0.5 * y)), 1.0)  # noqa: E731
    layers = [(tile, shade), (rim_, (min(1, r + 0.25), min(1, g + 0.25), min(1, b + 0.25), 1.0)),
              (lambda x, y: max(picture(x, y), tile(x, y) + 0.04), (0.97, 0.97, 0.95, 1.0))]
    if badge:
        w = 0.09 + 0.055 * len(badge)
        plate = box(0.94 - w, 0.14, w, 0.09, 0.08)
        layers += [(plate, (0.08, 0.08, 0.1, 0.92)),
                   (bounded(digits(badge, 0.94 - w, 0.14, 0.1, 0.014), 0.94 - w, 0.14, w + 0.05), (1.0, 0.86, 0.3, 1.0))]
    return png(SIZE, SIZE, render(SIZE, layers))


def main(argv):
    pictures = catalogue()
    keys = part_keys()
    missing = [k for k in keys if k not in pictures]
    if missing:
        print("no picture for: " + ", ".join(missing))
        return 1
    files = {os.path.join(OUT, k + ".png"): icon(*pictures[k]) for k in keys}
    return generated.write_or_check(files, "tools/icons/make_icons.py", argv)

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
