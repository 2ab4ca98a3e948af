"""Roadside scenery: the plant pictures (with alpha, drawn from shapes and noise) on one
sheet with their one material, the plant billboard templates World/Plants/KIND.json, the
far forest band World/FarForest.json, the street light World/nstolb.json and the beacon
World/Migalka.json, and the verge layouts: World/Scenery/PolygonVerges.json for the
test ground and World/Scenery/Verge100.json for one 100 m road segment.

    python3 tools/scenery/make_scenery.py           writes the files
    python3 tools/scenery/make_scenery.py --check   writes nothing; fails if a file differs
"""
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RESOURCES = os.path.join(ROOT, "assets", "resources")
sys.path.insert(0, os.path.join(ROOT, "tools", "controls"))
sys.path.insert(0, os.path.join(ROOT, "tools", "sky"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import pictures  # noqa: E402  (its PNG writer)
import generated  # noqa: E402
from make_sky import Noise  # noqa: E402


def clamp(x, lo=0.0, hi=1.0):
    return max(lo, min(hi, x))


def picture(width, height, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1, x across 0..1, y up 0..1."""
    out = bytearray(width * height * 4)
    for row in range(height):
        y = (height - 1 - row + 0.5) / height
        for col in range(width):
            r, g, b, a = shade((col + 0.5) / width, y)
            i = (row * width + col) * 4
            out[i:i + 4] = bytes((int(clamp(r) * 255 + 0.5), int(clamp(g) * 255 + 0.5), int(clamp(b) * 255 + 0.5),
                                  int(clamp(a) * 255 + 0.5)))
    return bytes(out)


def coverage(d, soft=0.01):
    return clamp(0.5 - d / soft)


def leafy(noise, x, y, scale, base, light, dark):
    """A leaf colour with light and shade from noise."""
    n = noise.fbm(x * scale, y * scale)
    k = clamp((n - 0.3) * 1.6)
    return tuple(d + (l - d) * k for d, l in zip(dark, light)) if n > 0.2 else base


def birch(seed):
    noise = Noise(seed)
    rnd = random.Random(seed)
    marks = [(rnd.uniform(0.05, 0.6), rnd.uniform(0.004, 0.012)) for _ in range(14)]

    def shade(x, y):
        crown = math.hypot((x - 0.5) / 0.42, (y - 0.66) / 0.33) - 1 + (noise.fbm(x * 9, y * 9) - 0.5) * 0.7
        if crown < 0:
            c = leafy(noise, x + 3, y, 16, (0.36, 0.55, 0.2), (0.62, 0.78, 0.33), (0.22, 0.38, 0.12))
            return c + (coverage(crown, 0.05),)
        trunk = abs(x - 0.5 - 0.01 * math.sin(y * 9)) - 0.022 * (1.1 - y * 0.5)
        if trunk < 0.01 and y < 0.8:
            dark = any(abs(y - my) < h for my, h in marks)
            c = (0.12, 0.12, 0.1) if dark else (0.9, 0.9, 0.86)
            return c + (coverage(trunk, 0.01),)
        return (0.3, 0.45, 0.2, 0.0)
    return shade


def pine(seed):
    noise = Noise(seed)

    def shade(x, y):
        crown = math.hypot((x - 0.5) / 0.36, (y - 0.8) / 0.17) - 1 + (noise.fbm(x * 8, y * 8) - 0.5) * 0.8
        if crown < 0:
            c = leafy(noise, x, y, 14, (0.16, 0.33, 0.16), (0.3, 0.48, 0.22), (0.08, 0.2, 0.1))
            return c + (coverage(crown, 0.05),)
        trunk = abs(x - 0.5) - 0.018
        if trunk < 0.01 and y < 0.82:
            c = (0.55, 0.33, 0.2) if y > 0.3 else (0.35, 0.25, 0.18)
            return c + (coverage(trunk, 0.01),)
        return (0.2, 0.3, 0.15, 0.0)
    return shade


def spruce(seed):
    noise = Noise(seed)

    def shade(x, y):
        if y < 0.06:
            trunk = abs(x - 0.5) - 0.03
            return (0.25, 0.18, 0.12, coverage(trunk, 0.01))
        # Tiers of branches: the half width narrows with height and saws down at each tier.
        tier = (y * 7.0) % 1.0
        half = (1.0 - y) * 0.46 * (0.72 + 0.28 * tier) + (noise.fbm(x * 20, y * 20) - 0.5) * 0.05
        d = abs(x - 0.5) - half
        c = leafy(noise, x, y, 18, (0.1, 0.26, 0.14), (0.18, 0.36, 0.2), (0.05, 0.15, 0.08))
        return c + (coverage(d, 0.02),)
    return shade


def bush(seed):
    noise = Noise(seed)

    def shade(x, y):
        d = math.hypot((x - 0.5) / 0.47, (y - 0.42) / 0.42) - 1 + (noise.fbm(x * 7, y * 7) - 0.5) * 0.8
        d = max(d, -y + 0.02)
        c = leafy(noise, x, y, 14, (0.28, 0.45, 0.18), (0.45, 0.62, 0.25), (0.15, 0.28, 0.1))
        return c + (coverage(d, 0.05),)
    return shade


def grass(seed):
    rnd = random.Random(seed)
    blades = [(rnd.uniform(0.1, 0.9), rnd.uniform(-0.25, 0.25), rnd.uniform(0.4, 0.95), rnd.uniform(0.012, 0.025))
              for _ in range(26)]

    def shade(x, y):
        best = 1.0
        tone = 0.0
        for bx, lean, h, w in blades:
            if y > h:
                continue
            cx = bx + lean * (y / h) ** 2
            d = abs(x - cx) - w * (1 - y / h)
            if d < best:
                best, tone = d, y / h
        c = (0.3 + 0.25 * tone, 0.45 + 0.25 * tone, 0.15 + 0.05 * tone)
        return c + (coverage(best, 0.008),)
    return shade


def forest_band(seed):
    """A far tree line: a jagged silhouette of spruce tops and round crowns, darker low."""
    noise = Noise(seed)
    rnd = random.Random(seed)
    tops = [(rnd.random(), rnd.uniform(0.55, 0.95), rnd.uniform(0.015, 0.03), rnd.random() < 0.6) for _ in range(90)]

    def shade(x, y):
        edge = 0.45 + (noise.fbm(x * 40, 1.3) - 0.5) * 0.2
        for tx, th, tw, pointed in tops:
            dx = abs(x - tx)
            if dx < tw * 2:
                top = th - dx / tw * (0.2 if pointed else 0.05) * (1 if pointed else dx / tw)
                edge = max(edge, top)
        a = coverage(y - edge, 0.01)
        k = 0.55 + 0.45 * y + (noise.fbm(x * 60, y * 8) - 0.5) * 0.3
        return (0.12 * k, 0.24 * k, 0.13 * k, a)
    return shade


PLANTS = {
    # kind: (picture function, picture size, billboard width and height in metres)
    "Birch": (birch, (128, 256), (6.0, 12.0)),
    "Pine": (pine, (96, 256), (6.0, 16.0)),
    "Spruce": (spruce, (128, 256), (6.0, 12.0)),
    "Bush": (bush, (128, 96), (3.5, 2.6)),
    "Grass": (grass, (96, 64), (1.4, 0.9)),
}


# All the plants share one picture sheet and so one material: the renderer then draws every
# plant in view in one batch, strictly near to far, and a near plant's leaves hide the
# farther ones of any kind before their pixels are shaded. Each picture sits in a cell of
# its own 128 pixels apart, so the smaller mip levels do not blend neighbours into its edges.
SHEET_SIZE = (512, 256)
SHEET_CELLS = {"Birch": (0, 0), "Spruce": (128, 0), "Pine": (256, 0), "Bush": (384, 0), "Grass": (384, 128)}
SHEET_CELL = 128  # cell width and the smallest cell height


def sheet_rect(kind):
    """Where a kind's picture lies on the sheet: left and top pixel, width, height (in its
    cell, centred across and at the cell's top)."""
    _, (w, h), _ = PLANTS[kind]
    cx, cy = SHEET_CELLS[kind]
    return cx + (SHEET_CELL - w) // 2, cy, w, h


def plant_pictures():
    """Each kind's picture (RGBA rows, top row first), painted once."""
    return {kind: picture(w, h, shade(200 + i)) for i, (kind, (shade, (w, h), _)) in enumerate(PLANTS.items())}


def plant_sheet(pictures_by_kind):
    sw, sh = SHEET_SIZE
    out = bytearray(sw * sh * 4)
    for kind, pixels in pictures_by_kind.items():
        x0, y0, w, h = sheet_rect(kind)
        for row in range(h):
            at = ((y0 + row) * sw + x0) * 4
            out[at:at + w * 4] = pixels[row * w * 4:(row + 1) * w * 4]
    return pictures.png(sw, sh, bytes(out))


OUTLINE_MARGIN = 2  # pixels kept round what shows, for the blur of the smaller mip levels


def outline(pixels, w, h):
    """The narrowest four-cornered outline with a level foot and top round everything of
    the picture that is not see-through: (left, right) at the foot and at the top, in
    pixels from the picture's left edge. A card cut to it draws the same picture with
    fewer pixels to shade (a spruce's cone leaves most of its top corners empty)."""
    rows = []  # (height from the foot 0..1, leftmost, rightmost) of each row that shows
    for row in range(h):
        shown = [x for x in range(w) if pixels[(row * w + x) * 4 + 3] > 0]
        if shown:
            rows.append((1 - (row + 0.5) / h, max(shown[0] - OUTLINE_MARGIN, 0),
                         min(shown[-1] + 1 + OUTLINE_MARGIN, w)))

    # Each side is a straight edge x(t) = foot + (top - foot) t. The left one stays left of
    # every row's leftmost shown pixel (foot (1 - t) + top t <= a), and is pushed as far in
    # as that allows; the right one likewise from the right.
    best_left = best_right = None
    for foot in range(w + 1):
        top = min(min((a - foot * (1 - t)) / t for t, a, _ in rows), w)
        if top >= 0 and (best_left is None or foot + top > sum(best_left)):
            best_left = (foot, top)
        top = max(max((b - foot * (1 - t)) / t for t, _, b in rows), 0)
        if top <= w and (best_right is None or foot + top < sum(best_right)):
            best_right = (foot, top)
    return best_left, best_right


def billboard(kind, pixels):
    """A card standing on its origin, facing +z (the way KorVegetable turns it to the
    camera), drawn from both sides by its material (the mirror sees it from behind);
    normals up, so plants take the light by the sun's height whichever way they face.
    Cut to the outline of its picture, each corner taking the sheet where it lies on the
    card (v runs up from the sheet's foot), so the picture is the same as on the whole card."""
    _, _, (width, height) = PLANTS[kind]
    x0, y0, pw, ph = sheet_rect(kind)
    sw, sh = SHEET_SIZE
    (left_foot, left_top), (right_foot, right_top) = outline(pixels, pw, ph)
    corners = [(left_foot, 0), (right_foot, 0), (right_top, 1), (left_top, 1)]  # pixels across, 0 foot 1 top
    vertices = [[round((x / pw - 0.5) * width, 4), round(t * height, 4), 0] for x, t in corners]
    uvs = [[round((x0 + x) / sw, 6), round(1 - (y0 + ph) / sh + t * ph / sh, 6)] for x, t in corners]
    triangles = [0, 2, 1, 0, 3, 2]
    normals = [[0, 1, 0]] * 4
    return {"type": "MeshFilter", "vertices": vertices, "triangles": triangles, "normals": normals, "uvs": uvs}


def plant_template(kind, pixels):
    far = 120 if kind in ("Grass", "Bush") else 300
    return {"object": {"name": kind, "components": [
        billboard(kind, pixels),
        # A card turned to the camera would take a shadow as if it stood across the view,
        # and the lookups are a good share of its pixels' cost: plants neither cast nor take one.
        {"type": "MeshRenderer", "sharedMaterial": "World/Materials/Plants", "castShadows": False,
         "receiveShadows": False},
        {"type": "KorVegetable", "far": far},
    ]}}


# Plants and the far forest are cut out by their pictures' alpha (nearly all 0 or 1), not
# blended: they draw with the opaque surfaces, near to far, and hide what is behind them.
CUTOUT = 0.5
PLANT_MATERIAL = {"shader": "lit", "_Cutoff": CUTOUT, "_Cull": 0, "_MainTex": "World/Textures/plants"}


def place(kind, x, z, scale):
    return {"template": "World/Plants/" + kind, "position": [round(x, 2), 0, round(z, 2)],
            "scale": [round(scale, 2)] * 3}


def verge(rnd, z0, z1, near, far_x, count, kinds, clear=None):
    """Plants on both sides of a road along z, between near and far_x metres from its
    middle; `clear` (z from, z to, half width) keeps an open patch free of trees."""
    out = []
    while len(out) < count:
        side = rnd.choice((-1, 1))
        kind = rnd.choices([k for k, _ in kinds], [w for _, w in kinds])[0]
        x = side * rnd.uniform(near, far_x)
        if kind in ("Grass", "Bush"):
            x = side * rnd.uniform(near - 2, near + 8)
        z = rnd.uniform(z0, z1)
        if clear and clear[0] < z < clear[1] and abs(x) < clear[2] and kind not in ("Grass", "Bush"):
            continue
        out.append(place(kind, x, z, rnd.uniform(0.75, 1.3)))
    out.sort(key=lambda p: (p["position"][2], p["position"][0]))
    return out


TREE_MIX = [("Birch", 4), ("Pine", 3), ("Spruce", 3), ("Bush", 3), ("Grass", 4)]


def polygon_verges():
    rnd = random.Random(7)
    # The test ground's grass runs 80 m either side; the track is 14 m wide. The start
    # pad stays open, so the view from behind the car at the line is clear.
    return {"object": {"name": "Verges", "children": verge(rnd, -120, 2650, 14, 75, 420, TREE_MIX,
                                                           clear=(-120, 80, 45))}}


def segment_verge(near=12):
    """Plants beside a 100 m road segment; `near` clears a wider road (three lanes each way)."""
    rnd = random.Random(11)
    return {"object": {"name": "Verge", "children": verge(rnd, 0, 100, near, near + 48, 300, TREE_MIX)}}


def band(x0, z0, x1, z1, height, repeat):
    """A vertical strip from (x0, z0) to (x1, z1), facing the left of that line."""
    vertices = [[x0, 0, z0], [x1, 0, z1], [x1, height, z1], [x0, height, z0]]
    nx, nz = -(z1 - z0), (x1 - x0)
    n = math.hypot(nx, nz)
    normal = [round(nx / n, 4), 0, round(nz / n, 4)]
    return {"vertices": vertices, "uvs": [[0, 0], [repeat, 0], [repeat, 1], [0, 1]],
            "triangles": [0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3], "normals": [normal] * 4}


def far_forest():
    """A tree line across the road 700 m ahead of the backdrop's origin (850 m ahead of
    the car, just short of the fog's end), bending back a little at both ends; the
    verges' own plants line the sides."""
    strips = [band(-300, 700, -900, 520, 70, 6), band(300, 700, -300, 700, 70, 6), band(900, 520, 300, 700, 70, 6)]
    strips = [strips[1], strips[0], strips[2]]
    children = []
    for name, strip in zip(("Ahead", "Left", "Right"), strips):
        children.append({"name": name, "components": [
            dict({"type": "MeshFilter"}, **strip),
            {"type": "MeshRenderer", "sharedMaterial": "World/Materials/FarForest", "castShadows": False,
             "receiveShadows": False}]})
    return {"object": {"name": "FarForest", "components": [{"type": "far_forest_obtacle"}], "children": children}}


def street_light():
    """A concrete post with an arm over the road and a lamp that lights at night."""
    return {"object": {"name": "nstolb", "components": [{"type": "nstolb", "lights": ["Lamp"]}], "children": [
        {"name": "Post", "position": [0, 4.5, 0], "scale": [0.22, 4.5, 0.22], "components": [
            {"type": "MeshFilter", "mesh": "cylinder"},
            {"type": "MeshRenderer", "material": {"_Color": [0.62, 0.62, 0.6, 1]}}]},
        {"name": "Arm", "position": [1.3, 8.9, 0], "scale": [2.6, 0.12, 0.12], "components": [
            {"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "material": {"_Color": [0.5, 0.5, 0.5, 1]}}]},
        {"name": "Head", "position": [2.6, 8.8, 0], "scale": [0.8, 0.22, 0.4], "components": [
            {"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "sharedMaterial": "World/Materials/LampGlass", "castShadows": False},
            {"type": "Illumination", "NightValue": 2}]},
        {"name": "Lamp", "position": [2.6, 8.5, 0], "rotation": [90, 0, 0], "components": [
            {"type": "Light", "lightType": "spot", "color": [1.0, 0.82, 0.55], "intensity": 2.2, "range": 22,
             "spotAngle": 110}]},
    ]}}


def beacon():
    """An orange flashing beacon on a short stand: two lamps on a turning head, with a
    light that sweeps round with them."""
    lamp = {"type": "MeshRenderer", "material": {"shader": "unlit", "_Color": [1.0, 0.55, 0.08, 1]},
            "castShadows": False}
    return {"object": {"name": "Migalka", "children": [
        {"name": "Stand", "position": [0, 0.6, 0], "scale": [0.18, 0.6, 0.18], "components": [
            {"type": "MeshFilter", "mesh": "cylinder"},
            {"type": "MeshRenderer", "material": {"_Color": [0.2, 0.2, 0.22, 1]}}]},
        {"name": "Head", "position": [0, 1.35, 0], "components": [{"type": "Migalka"}], "children": [
            {"name": "LampA", "position": [0, 0, 0.14], "scale": [0.22, 0.18, 0.08],
             "components": [{"type": "MeshFilter", "mesh": "box"}, lamp]},
            {"name": "LampB", "position": [0, 0, -0.14], "scale": [0.22, 0.18, 0.08],
             "components": [{"type": "MeshFilter", "mesh": "box"}, lamp]},
            {"name": "Flash", "position": [0, 0, 0.2], "components": [
                {"type": "Light", "lightType": "spot", "color": [1.0, 0.55, 0.1], "intensity": 2.5, "range": 25,
                 "spotAngle": 50}]},
        ]},
    ]}}


def dumps(doc):
    return (json.dumps(doc, indent=1) + "\n").encode("utf-8")


def outputs():
    files = {}
    painted = plant_pictures()
    files[os.path.join(RESOURCES, "World", "Textures", "plants.png")] = plant_sheet(painted)
    files[os.path.join(RESOURCES, "World", "Materials", "Plants.json")] = dumps(PLANT_MATERIAL)
    for kind, pixels in painted.items():
        files[os.path.join(RESOURCES, "World", "Plants", kind + ".json")] = dumps(plant_template(kind, pixels))
    files[os.path.join(RESOURCES, "World", "Textures", "farforest.png")] = pictures.png(
        512, 64, picture(512, 64, forest_band(300)))
    files[os.path.join(RESOURCES, "World", "Materials", "FarForest.json")] = dumps(
        {"shader": "lit", "_Cutoff": CUTOUT, "_MainTex": "World/Textures/farforest"})
    files[os.path.join(RESOURCES, "World", "Materials", "LampGlass.json")] = dumps(
        {"shader": "lit", "_Color": [1.0, 0.9, 0.7, 1], "_EmissionLM": 0})
    files[os.path.join(RESOURCES, "World", "FarForest.json")] = dumps(far_forest())
    files[os.path.join(RESOURCES, "World", "nstolb.json")] = dumps(street_light())
    files[os.path.join(RESOURCES, "World", "Migalka.json")] = dumps(beacon())
    files[os.path.join(RESOURCES, "World", "Scenery", "PolygonVerges.json")] = dumps(polygon_verges())
    files[os.path.join(RESOURCES, "World", "Scenery", "Verge100.json")] = dumps(segment_verge())
    files[os.path.join(RESOURCES, "World", "Scenery", "Verge100Wide.json")] = dumps(segment_verge(16))
    return files


def main(argv):
    return generated.write_or_check(outputs(), "tools/scenery/make_scenery.py", argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
