# The traffic cars of the era, low-poly: a small hatchback, a saloon, an estate, a
# forward-control van, a bus, a lorry with a tilt body, a wheeled tractor and, rarely, a
# black limousine. Each is a velocity-driven body on the traffic layer with a horn (the
# tractor has none), lamp lenses that glow at night, night lights and turning wheels.
from common import TRAFFIC_LAYER, Parts, box_collider, lit, node, unlit
from meshes import section

LENS_FRONT = lit([0.92, 0.9, 0.78])
LENS_REAR = lit([0.65, 0.05, 0.04])
GLASS = lit([0.12, 0.16, 0.22], _ClearCoat=0.15, _Shininess=120)
TRIM = lit([0.06, 0.06, 0.06])
CHROME = lit([0.75, 0.77, 0.8], _ClearCoat=0.7, _Shininess=80)
PAINT = dict(_ClearCoat=0.05, _Shininess=50)  # the paint's varnish
TYRE = lit([0.07, 0.07, 0.07])
GLOW_FRONT = unlit([1.0, 0.95, 0.75, 0.95], transparent=True)
GLOW_REAR = unlit([1.0, 0.08, 0.05, 0.95], transparent=True)
BEAM = unlit([1.0, 0.93, 0.7, 0.22], transparent=True)


def lofted(m, stations):
    """A body through cross-sections (z, bottom, top, half_bottom, half_top) from the back."""
    m.loft([section(z, b, t, hb, ht, 0.12, 0.08) for z, b, t, hb, ht in stations])


def passenger_car(p, v, colour):
    L, W = v["length"], v["width"]
    hw = W / 2
    paint = p.mesh("Shell", lit(colour, **PAINT))
    belt = v["belt"]
    back, front = -L / 2, L / 2
    lofted(paint, [(back, 0.32, belt - 0.05, hw - 0.05, hw - 0.08), (back + 0.25, 0.28, belt, hw, hw - 0.03),
                   (front - 0.3, 0.28, belt - 0.02, hw, hw - 0.03), (front, 0.34, belt - 0.12, hw - 0.05, hw - 0.1)])
    c0, c1, roof = v["cabin"][0], v["cabin"][1], v["height"]
    rear_glass = v.get("rear_glass", 0.35)
    glass = p.mesh("Glass", GLASS)
    lofted(glass, [(c0, belt - 0.02, belt + 0.02, hw - 0.06, hw - 0.08), (c0 + rear_glass, belt, roof - 0.02,
                                                                            hw - 0.1, hw - 0.2),
                   (c1 - 0.55, belt, roof - 0.02, hw - 0.1, hw - 0.2), (c1, belt - 0.02, belt + 0.02, hw - 0.06,
                                                                        hw - 0.08)])
    paint.box(((c0 + rear_glass + c1 - 0.55) / 2, roof, 0.0 + (c0 + c1) * 0), (W - 0.42, 0.06, c1 - 0.55 - c0 - rear_glass))
    trim = p.mesh("Trim", TRIM)
    for z in (back + 0.05, front - 0.05):
        trim.box((0, 0.42, z), (W - 0.05, 0.14, 0.12))
    trim.box((0, belt - 0.25, front + 0.01), (W * 0.5, 0.18, 0.04))  # grille
    lamps(p, v, 0.62 if belt > 0.9 else 0.58, front, back, hw)


def lamps(p, v, y, front, back, hw, round_front=True):
    lens = p.mesh("Lamps", None)
    p.materials["Lamps"] = None
    glow = p.mesh("LightsFront", GLOW_FRONT), p.mesh("LightsRear", GLOW_REAR)
    x = hw - 0.28
    for side in (-1, 1):
        if round_front:
            lens.disc((side * x, y + 0.12, front + 0.01), "z", 0.1, 0.04, segments=10)
        else:
            lens.box((side * x, y + 0.12, front + 0.01), (0.28, 0.16, 0.04))
        lens.box((side * (x + 0.05), y + 0.05, back - 0.01), (0.22, 0.12, 0.04))
        glow[0].disc((side * x, y + 0.12, front + 0.035), "z", 0.16, 0.01, segments=10)
        glow[1].box((side * (x + 0.05), y + 0.05, back - 0.035), (0.3, 0.18, 0.01))
    # The beam's pool of light on the road ahead.
    beam = p.mesh("Beam", BEAM)
    beam.face([(-hw, 0.03, front + 1.0), (hw, 0.03, front + 1.0), (hw * 2.2, 0.03, front + 16),
               (-hw * 2.2, 0.03, front + 16)], (0.0, 1.0, 0.0))


def van(p, v, colour):
    L, W, H = v["length"], v["width"], v["height"]
    hw = W / 2
    paint = p.mesh("Shell", lit(colour, **PAINT))
    lofted(paint, [(-L / 2, 0.4, H - 0.1, hw, hw - 0.1), (L / 2 - 0.35, 0.4, H, hw, hw - 0.12),
                   (L / 2, 0.45, H - 0.35, hw - 0.05, hw - 0.25)])
    glass = p.mesh("Glass", GLASS)
    glass.box((0, H - 0.55, L / 2 - 0.12), (W - 0.4, 0.55, 0.2))
    for side in (-1, 1):
        for z in (-1.2, 0.0, 1.2):
            glass.box((side * (hw - 0.03), H - 0.6, z), (0.06, 0.5, 0.9))
    p.mesh("Trim", TRIM).box((0, 0.45, L / 2 + 0.02), (W, 0.16, 0.1))
    lamps(p, v, 0.7, L / 2, -L / 2, hw)


def bus(p, v, colour):
    L, W, H = v["length"], v["width"], v["height"]
    hw = W / 2
    paint = p.mesh("Shell", lit(colour, **PAINT))
    paint.box((0, (H + 0.5) / 2, 0), (W, H - 0.5, L))
    p.mesh("Stripe", lit(v["stripe"])).box((0, 1.15, 0), (W + 0.02, 0.25, L + 0.02))
    glass = p.mesh("Glass", GLASS)
    glass.box((0, H - 0.95, 0), (W + 0.03, 0.95, L - 1.6))
    glass.box((0, H - 1.1, L / 2 + 0.01), (W - 0.3, 1.3, 0.04))
    p.mesh("Trim", TRIM).box((0, 0.5, L / 2 + 0.03), (W, 0.25, 0.1))
    lamps(p, v, 0.7, L / 2, -L / 2, hw, round_front=False)


def lorry(p, v, colour):
    L, W, H = v["length"], v["width"], v["height"]
    hw = W / 2
    cab_len = 2.2
    front = L / 2
    cab = p.mesh("Shell", lit(colour, **PAINT))
    cab.box((0, 1.75, front - cab_len / 2), (W, 2.2, cab_len))
    glass = p.mesh("Glass", GLASS)
    glass.box((0, 2.3, front + 0.01), (W - 0.3, 0.8, 0.04))
    for side in (-1, 1):
        glass.box((side * (hw + 0.01), 2.3, front - 0.6), (0.04, 0.7, 0.9))
    p.mesh("Tilt", lit(v["tilt"])).box((0, (H + 1.2) / 2, front - cab_len - (L - cab_len - 0.2) / 2),
                                       (W, H - 1.2, L - cab_len - 0.2))
    frame = p.mesh("Trim", TRIM)
    frame.box((0, 0.75, 0), (W - 0.8, 0.3, L))
    frame.box((0, 0.55, front + 0.03), (W, 0.3, 0.12))
    lamps(p, v, 0.55, front, -L / 2, hw, round_front=False)


def tractor(p, v, colour):
    L, W, H = v["length"], v["width"], v["height"]
    paint = p.mesh("Shell", lit(colour, **PAINT))
    paint.box((0, 1.25, 0.8), (0.9, 0.9, 2.2))  # bonnet
    paint.box((0, 0.9, -0.6), (1.0, 0.4, 1.6))
    glass = p.mesh("Glass", GLASS)
    glass.box((0, 2.1, -0.8), (1.4, 1.2, 1.3))
    paint.box((0, 2.75, -0.8), (1.55, 0.1, 1.45))  # cab roof
    frame = p.mesh("Trim", TRIM)
    frame.box((0.3, 2.05, 1.6), (0.1, 0.9, 0.1))  # exhaust stack
    frame.box((0, 0.9, 1.95), (0.9, 0.6, 0.1))
    lamps(p, v, 1.4, 1.91, -1.45, 0.55, round_front=True)


HEAVY = 20

BUILD = {"car": passenger_car, "van": van, "bus": bus, "lorry": lorry, "tractor": tractor}

VEHICLES = [
    {"name": "Hatch", "style": "car", "colour": [0.42, 0.62, 0.78], "length": 3.7, "width": 1.55, "height": 1.38,
     "belt": 0.88, "cabin": (-1.55, 0.85), "rear_glass": 0.25, "wheels": [(-1.15, 0.28), (1.2, 0.28)],
     "kmh": (70, 95), "mass": 900, "horn_pitch": 1.3,
     "engine": (4, 125, 0.12, 0.9)},
    {"name": "Saloon", "style": "car", "colour": [0.86, 0.82, 0.7], "length": 4.1, "width": 1.62, "height": 1.42,
     "belt": 0.9, "cabin": (-1.2, 1.0), "wheels": [(-1.2, 0.3), (1.25, 0.3)], "kmh": (75, 105), "mass": 1050,
     "horn_pitch": 1.15,
     "engine": (4, 115, 0.12, 0.9)},
    {"name": "Estate", "style": "car", "colour": [0.62, 0.1, 0.08], "length": 4.1, "width": 1.62, "height": 1.46,
     "belt": 0.9, "cabin": (-1.95, 1.0), "rear_glass": 0.12, "wheels": [(-1.2, 0.3), (1.25, 0.3)],
     "kmh": (70, 100), "mass": 1100, "horn_pitch": 1.1,
     "engine": (4, 120, 0.12, 0.9)},
    {"name": "Van", "style": "van", "colour": [0.5, 0.52, 0.34], "length": 4.4, "width": 1.95, "height": 2.05,
     "wheels": [(-1.15, 0.36), (1.15, 0.36)], "kmh": (60, 85), "mass": 1700, "horn_pitch": 0.95,
     "engine": (4, 100, 0.14, 0.95)},
    {"name": "Bus", "style": "bus", "colour": [0.88, 0.72, 0.2], "stripe": [0.85, 0.85, 0.82], "length": 9.5,
     "width": 2.5, "height": 3.0, "wheels": [(-2.6, 0.48), (3.0, 0.48)], "kmh": (55, 75), "mass": 8000,
     "horn_pitch": 0.75,
     "engine": (6, 70, 0.08, 1.0)},
    {"name": "Lorry", "style": "lorry", "colour": [0.85, 0.4, 0.1], "tilt": [0.28, 0.36, 0.22], "length": 7.6,
     "width": 2.5, "height": 3.4, "wheels": [(-2.9, 0.52), (-1.6, 0.52), (2.6, 0.52)], "kmh": (55, 80),
     "mass": 9000, "horn_pitch": 0.65,
     "engine": (6, 62, 0.1, 1.0)},
    {"name": "Tractor", "style": "tractor", "colour": [0.2, 0.35, 0.65], "length": 3.9, "width": 1.9,
     "height": 2.8, "wheels": [(-0.9, 0.75), (1.35, 0.45)], "kmh": (20, 32), "mass": 3500, "horn_pitch": None,
     "engine": (3, 50, 0.3, 0.85)},
    {"name": "Limousine", "style": "car", "colour": [0.04, 0.04, 0.05], "length": 6.1, "width": 2.0,
     "height": 1.5, "belt": 0.95, "cabin": (-2.0, 1.6), "wheels": [(-1.9, 0.35), (2.0, 0.35)], "kmh": (90, 120),
     "mass": 2800, "horn_pitch": 0.9,
     "engine": (8, 85, 0.2, 0.8)},
]


def template(v):
    p = Parts()
    BUILD[v["style"]](p, v, v["colour"])
    p.materials["Lamps"] = {"shader": "lit", "_Color": [0.9, 0.85, 0.7, 1]}
    hw = v["width"] / 2
    wheels, wheel_nodes = [], []
    for i, (z, r) in enumerate(v["wheels"]):
        width = 0.22 if r < 0.4 else 0.4
        for side, tag in ((-1, "L"), (1, "R")):
            name = "Wheel%d%s" % (i, tag)
            wheels.append(name)
            wheel_nodes.append(node(name, position=(side * (hw - width / 2 - 0.02), r, z),
                                    scale=(width / 0.3, 2 * r, 2 * r),
                                    components=[{"type": "MeshFilter", "mesh": "wheel"},
                                                {"type": "MeshRenderer", "material": TYRE}],
                                    layer=TRAFFIC_LAYER))
    looks = []
    lights = []
    for n in p.nodes(layer=TRAFFIC_LAYER):
        if n["name"] in ("LightsFront", "LightsRear", "Beam"):
            n["components"][1]["castShadows"] = False
            lights.append(n)
        else:
            looks.append(n)
    L, H = v["length"], v["height"]
    components = [
        # Many times its real mass: the car holds its lane and speed whatever knocks it,
        # so a knock from the player's car does not push it across the road.
        {"type": "Rigidbody", "mass": v["mass"] * HEAVY, "useGravity": False, "angularDrag": 5},
        box_collider((0, (H + 0.3) / 2, 0), (v["width"], H - 0.3, L)),
    ]
    if v["horn_pitch"]:
        components.append({"type": "AudioSource", "clip": "Sounds/Horn", "pitch": v["horn_pitch"], "volume": 0.8,
                           "spatial": True, "minDistance": 6, "maxDistance": 250})
    # Heard as it passes: cylinders, the pipe's note, how uneven the firings are, level.
    cylinders, pipe, uneven, volume = v["engine"]
    components.append({"type": "EngineSound", "cylinders": cylinders, "pipeHz": pipe, "unevenness": uneven,
                       "volume": volume, "spatial": True, "minDistance": 4, "maxDistance": 250, "doppler": 1})
    components.append({"type": "Vehicle", "min_speed": v["kmh"][0], "max_speed": v["kmh"][1],
                       "signal": bool(v["horn_pitch"]), "lights": ["Lights"], "wheels": wheels})
    children = looks + [node("Lights", active=False, children=lights, layer=TRAFFIC_LAYER)] + wheel_nodes
    return {"object": node(v["name"], components=components, children=children, layer=TRAFFIC_LAYER,
                           tag="traffic")}


def name(v):
    return "Traffic/" + v["name"]


