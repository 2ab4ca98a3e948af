"""The sky looks of the day clock: for each look a dome picture (Textures/Sky/NAME.png,
wrapped round the dome sphere), a reflection picture (Cubemaps/Sky/NAME.png, the
latitude-longitude form the lit shader reflects), and the look's colours and sun in
the sky template World/Sky.json that scenes place as their object "Sky". Pictures
are painted from one sky function per look: a zenith-to-horizon gradient, the sun's
disc and glow, clouds by day, stars and the moon by night.

    python3 tools/sky/make_sky.py           writes the files
    python3 tools/sky/make_sky.py --check   writes nothing; fails if a file differs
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
sys.path.insert(0, os.path.join(ROOT, "tools"))
import pictures  # noqa: E402  (its PNG writer)
import generated  # noqa: E402

DOME = (512, 256)
REFLECTION = (128, 64)
DAY_LENGTH = 600  # seconds: a ten-minute day


def look(name, part, sun_yaw, sun_pitch, zenith, horizon, sun, light, ambient, shadow, fog, fogginess,
         clouds=0.0, cloud_color=(1, 1, 1), stars=0.0, moon=False, glow=1.0):
    return dict(name=name, part=part, yaw=sun_yaw, pitch=sun_pitch, zenith=zenith, horizon=horizon, sun=sun,
                light=light, ambient=ambient, shadow=shadow, fog=fog, fogginess=fogginess, clouds=clouds,
                cloud_color=cloud_color, stars=stars, moon=moon, glow=glow)


# The sun (or the moon at night) is given by where the light comes from: yaw about the
# vertical from +z (ahead of a car leaving the start) and height above the horizon.
LOOKS = [
    look("night_clear", "night", -35, 55, (0.01, 0.015, 0.05), (0.04, 0.06, 0.12), (0.75, 0.8, 0.95),
         (0.12, 0.15, 0.26), (0.05, 0.06, 0.1), (0.6, 0.6, 0.65), (0.04, 0.05, 0.09), 0.15,
         clouds=0.15, cloud_color=(0.09, 0.1, 0.16), stars=1.0, moon=True, glow=0.3),
    look("night_cloudy", "night", 40, 45, (0.02, 0.02, 0.05), (0.06, 0.065, 0.1), (0.6, 0.65, 0.8),
         (0.08, 0.09, 0.15), (0.045, 0.05, 0.08), (0.65, 0.65, 0.7), (0.05, 0.055, 0.08), 0.3,
         clouds=0.55, cloud_color=(0.08, 0.085, 0.12), stars=0.5, moon=True, glow=0.2),
    look("dawn", "morning", -95, 4, (0.2, 0.25, 0.5), (0.98, 0.62, 0.42), (1.0, 0.55, 0.25),
         (1.0, 0.62, 0.4), (0.34, 0.3, 0.36), (0.45, 0.4, 0.45), (0.82, 0.62, 0.55), 0.35,
         clouds=0.35, cloud_color=(1.0, 0.62, 0.55), stars=0.1),
    look("morning", "morning", -110, 22, (0.26, 0.45, 0.78), (0.8, 0.82, 0.85), (1.0, 0.85, 0.62),
         (1.0, 0.9, 0.75), (0.38, 0.4, 0.46), (0.5, 0.5, 0.55), (0.74, 0.78, 0.84), 0.2,
         clouds=0.35, cloud_color=(1.0, 0.95, 0.9)),
    look("noon", "day", 25, 62, (0.16, 0.38, 0.8), (0.68, 0.8, 0.92), (1.0, 0.97, 0.9),
         (1.0, 0.97, 0.9), (0.42, 0.45, 0.5), (0.5, 0.52, 0.58), (0.68, 0.77, 0.87), 0.05,
         clouds=0.4, cloud_color=(1, 1, 1)),
    look("day_clouds", "day", 35, 50, (0.28, 0.44, 0.72), (0.76, 0.82, 0.88), (1.0, 0.96, 0.88),
         (0.92, 0.9, 0.86), (0.46, 0.48, 0.52), (0.56, 0.57, 0.6), (0.74, 0.79, 0.85), 0.15,
         clouds=0.65, cloud_color=(0.97, 0.97, 0.98)),
    look("evening", "evening", 55, 5, (0.17, 0.25, 0.5), (0.96, 0.62, 0.4), (1.0, 0.6, 0.3),
         (1.0, 0.62, 0.38), (0.28, 0.25, 0.28), (0.5, 0.46, 0.5), (0.78, 0.58, 0.5), 0.25,
         clouds=0.35, cloud_color=(1.0, 0.7, 0.55), glow=1.2),
    look("dusk", "evening", 65, -3, (0.06, 0.07, 0.2), (0.72, 0.34, 0.26), (1.0, 0.42, 0.22),
         (0.5, 0.28, 0.2), (0.15, 0.13, 0.18), (0.55, 0.5, 0.58), (0.36, 0.24, 0.27), 0.35,
         clouds=0.3, cloud_color=(0.55, 0.3, 0.32), stars=0.4, glow=1.1),
]

# The shade under things by day: the sun's shadows keep out all of the sun but what this
# colour lets through (the renderer's strength is 1 - its mean), so they read on the road;
# overcast and low suns cast softer ones. The night looks keep their faint moon shadows.
DAY_SHADOWS = {"dawn": (0.32, 0.29, 0.34), "morning": (0.24, 0.25, 0.3), "noon": (0.2, 0.22, 0.28),
               "day_clouds": (0.34, 0.35, 0.4), "evening": (0.26, 0.24, 0.28), "dusk": (0.4, 0.36, 0.42)}
for _look in LOOKS:
    _look["shadow"] = DAY_SHADOWS.get(_look["name"], _look["shadow"])


def towards_light(lk):
    y, p = math.radians(lk["yaw"]), math.radians(lk["pitch"])
    return (math.sin(y) * math.cos(p), math.sin(p), math.cos(y) * math.cos(p))


def light_rotation(lk):
    """The light shines along its +z: the quaternion (x, y, z, w) that turns +z away from
    where the light comes from (yaw about y, then pitch down about x)."""
    y, p = math.radians(lk["yaw"]), math.radians(lk["pitch"])
    qy = (0.0, math.sin(y / 2), 0.0, math.cos(y / 2))
    qx = (math.sin(p / 2), 0.0, 0.0, math.cos(p / 2))
    ax, ay, az, aw = qy
    bx, by, bz, bw = qx
    q = (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
         aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)
    return [round(c, 5) for c in q]


class Noise:
    """Tileable value noise on a lattice, summed over octaves."""

    def __init__(self, seed, size=64):
        rnd = random.Random(seed)
        self.size = size
        self.v = [rnd.random() for _ in range(size * size)]

    def value(self, x, y):
        n = self.size
        xi, yi = math.floor(x), math.floor(y)
        fx, fy = x - xi, y - yi
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        x0, y0 = xi % n, yi % n
        x1, y1 = (x0 + 1) % n, (y0 + 1) % n
        v = self.v
        a = v[y0 * n + x0] + (v[y0 * n + x1] - v[y0 * n + x0]) * fx
        b = v[y1 * n + x0] + (v[y1 * n + x1] - v[y1 * n + x0]) * fx
        return a + (b - a) * fy

    def fbm(self, x, y):
        return (self.value(x, y) * 0.5 + self.value(x * 2.03, y * 2.03) * 0.27 +
                self.value(x * 4.1, y * 4.1) * 0.15 + self.value(x * 8.3, y * 8.3) * 0.08)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sky_function(lk, seed):
    s = towards_light(lk)
    noise = Noise(seed)
    rnd = random.Random(seed + 1)
    stars = {}
    if lk["stars"] > 0:
        for _ in range(900):
            stars[(rnd.randrange(DOME[0]), rnd.randrange(DOME[1] // 2 + 4, DOME[1]))] = rnd.random() ** 3
    zenith, horizon, sun = lk["zenith"], lk["horizon"], lk["sun"]
    below = mix(lk["fog"], horizon, 0.3)
    cloud_color = lk["cloud_color"]
    coverage = lk["clouds"]

    def color(d, star_key=None):
        dx, dy, dz = d
        if dy < 0:
            c = mix(horizon, below, min(1.0, -dy * 6))
        else:
            c = mix(horizon, zenith, min(1.0, dy ** 0.55))
        g = max(0.0, dx * s[0] + dy * s[1] + dz * s[2])
        # The glow round the sun, wider and warmer low in the sky.
        halo = lk["glow"] * (0.3 * g ** 10 + 0.3 * g ** 60) + (0.3 * g ** 3 if s[1] < 0.3 else 0.0)
        if lk["moon"]:
            halo *= 0.35
        disc = 1.0 if g > (0.9997 if not lk["moon"] else 0.9996) else 0.0
        c = tuple(min(1.0, ch + sc * halo) for ch, sc in zip(c, sun))
        if dy > 0.0:
            if coverage > 0:
                # Clouds on a flat layer above, thinning towards the horizon.
                k = 1.0 / (dy + 0.12)
                n = noise.fbm(dx * k * 3.0 + 11.0, dz * k * 3.0 + 7.0)
                amount = max(0.0, min(1.0, (n - (1.0 - coverage) * 0.85) * 3.0)) * min(1.0, dy * 5)
                lit = 0.82 + 0.3 * g ** 4
                cc = tuple(min(1.0, ch * lit) for ch in cloud_color)
                c = mix(c, cc, amount * 0.85)
                disc *= 1.0 - amount
            if star_key is not None and star_key in stars:
                b = lk["stars"] * (0.35 + 0.65 * stars[star_key]) * min(1.0, dy * 4)
                c = tuple(min(1.0, ch + b) for ch in c)
        if disc:
            c = tuple(min(1.0, 0.45 * ch + 0.6) for ch in sun) if not lk["moon"] else (0.9, 0.92, 0.98)
        return c

    return color


def paint(width, height, direction, color, with_stars):
    out = bytearray(width * height * 4)
    for row in range(height):
        v = (height - 1 - row + 0.5) / height  # PNG rows run top to bottom; v = 1 is the zenith
        for col in range(width):
            u = (col + 0.5) / width
            c = color(direction(u, v), (col, height - 1 - row) if with_stars else None)
            i = (row * width + col) * 4
            out[i] = int(c[0] * 255 + 0.5)
            out[i + 1] = int(c[1] * 255 + 0.5)
            out[i + 2] = int(c[2] * 255 + 0.5)
            out[i + 3] = 255
    return bytes(out)


def dome_direction(u, v):
    """The dome sphere's uv: u round from +x towards +z, v from the nadir to the zenith."""
    a, e = 2 * math.pi * u, math.pi * (v - 0.5)
    return (math.cos(a) * math.cos(e), math.sin(e), math.sin(a) * math.cos(e))


def reflection_direction(u, v):
    """The lit shader's reflection lookup: u = atan(x, z) / 2pi + 0.5, v = asin(y) / pi + 0.5."""
    a, e = 2 * math.pi * (u - 0.5), math.pi * (v - 0.5)
    return (math.sin(a) * math.cos(e), math.sin(e), math.cos(a) * math.cos(e))


def colour4(c):
    return [round(x, 3) for x in c] + [1]


def sample(lk):
    return {"TextureName": lk["name"], "Light": colour4(lk["light"]), "Ambient": colour4(lk["ambient"]),
            "Shadow": colour4(lk["shadow"]), "FogColor": colour4(lk["fog"]),
            "DownHorisontColor": colour4(mix(lk["fog"], lk["horizon"], 0.3)), "LightRotation": light_rotation(lk),
            "fogginess": lk["fogginess"]}


def below_horizon_bowl(segments=24):
    """A bowl under the horizon, drawn with the sky, in the horizon colour: what shows
    past the edge of a scene's ground."""
    vertices, triangles = [[0.0, -0.5, 0.0]], []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        vertices.append([round(0.5 * math.cos(a), 4), -0.01, round(0.5 * math.sin(a), 4)])
    for i in range(segments):
        triangles += [0, 1 + i, 1 + (i + 1) % segments]
    return vertices, triangles


def template():
    parts = {p: [sample(lk) for lk in LOOKS if lk["part"] == p] for p in ("morning", "day", "evening", "night")}
    vertices, triangles = below_horizon_bowl()
    sky = {"type": "Sky", "DayLength": DAY_LENGTH, "light": "Sun", "l": "Sun", "down": "World/Sky/Horizon",
           "samples_morning": parts["morning"], "samples_day": parts["day"], "samples_evening": parts["evening"],
           "samples_night": parts["night"]}
    return {"object": {
        "name": "Sky",
        "scale": [1, 1, 1],
        "components": [
            {"type": "MeshFilter", "mesh": "sphere"},
            {"type": "MeshRenderer", "castShadows": False, "receiveShadows": False,
             "material": {"shader": "sky"}},
            sky,
        ],
        "children": [
            {"name": "Down", "components": [
                {"type": "MeshFilter", "vertices": vertices, "triangles": triangles},
                {"type": "MeshRenderer", "sharedMaterial": "World/Sky/Horizon", "castShadows": False,
                 "receiveShadows": False}]},
            {"name": "Sun", "components": [
                {"type": "Light", "lightType": "directional", "intensity": 1.0, "shadows": "soft"}]},
        ],
    }}


def dumps(doc):
    return (json.dumps(doc, indent=1) + "\n").encode("utf-8")


def outputs():
    files = {
        os.path.join(RESOURCES, "World", "Sky.json"): dumps(template()),
        os.path.join(RESOURCES, "World", "Sky", "Horizon.json"): dumps({"shader": "sky"}),
    }
    for i, lk in enumerate(LOOKS):
        color = sky_function(lk, 1000 + i)
        files[os.path.join(RESOURCES, "Textures", "Sky", lk["name"] + ".png")] = pictures.png(
            DOME[0], DOME[1], paint(DOME[0], DOME[1], dome_direction, color, True))
        files[os.path.join(RESOURCES, "Cubemaps", "Sky", lk["name"] + ".png")] = pictures.png(
            REFLECTION[0], REFLECTION[1], paint(REFLECTION[0], REFLECTION[1], reflection_direction, color, False))
    return files


def main(argv):
    return generated.write_or_check(outputs(), "tools/sky/make_sky.py", argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
