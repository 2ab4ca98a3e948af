# The cars' looks: body, glass, lamps, interior, the visible tuning parts, the camera
# and mirror anchors and the flat shadow, all built from a handful of shape figures per
# car (SHAPES) on top of the dimensions in cars.py. make_cars.py calls extend() for
# every car and wheel_looks() for every wheel model.
#
# Nothing here touches the physics: no object carries a collider or a rigid body, and
# every object is on the car's own layer, which the wheels' rays and the shadow's rays
# leave out.
#
# The paths below are what the other car modules and the game reach these objects by
# (paths from the car's root object).
import math

import tree
from meshes import Mesh, section
from tree import r3

# --- published paths --------------------------------------------------------------

# The body, always drawn (paint, black trim, brightwork).
BODY = "Body"
BODY_TRIM = "Body/Trim"
BODY_CHROME = "Body/Chrome"

# Shown only while the camera is outside the car (the glass would hide the road from
# the driver's seat) and inside only: seats, dashboard, steering wheel, mirror.
EXTERIOR = "Exterior"
INTERIOR = "Interior"
EXTERIOR_OBJECTS = [EXTERIOR]
INTERIOR_OBJECTS = [INTERIOR]
GLASS = "Exterior/Glass"
SIDE_MIRRORS = "Body/Mirrors"

# Lamps. The lamp lenses carry the lamp materials: "_EmissionLM" is 0 while the lamps
# are off. HEAD_LAMPS and TAIL_LAMPS are one mesh each (all the car's head lamps, all
# its tail lamps).
LIGHTS = "Lights"
FRONT_LIGHTS = ["Lights/Front"]  # head lamp lenses and what shines with them, outside views only
BACK_LIGHTS = ["Lights/Back"]  # tail lamp lenses, outside views only
HEAD_LAMPS = "Lights/Front/Lamps"  # material of the head lamps: the lamp glow's first material list
TAIL_LAMPS = "Lights/Back/Lamps"  # material of the tail lamps: the second list
LAMP_GLOW = ["Lights/Glow"]  # halos in front of the lit lamps, inactive until the lamps are on
HEAD_NEAR = "Lights/HeadNear"  # near beam spot light, inactive
HEAD_FAR = "Lights/HeadFar"  # far beam spot light, inactive
LAMP_EMISSION = 1.0  # "_EmissionLM" of a lit lamp

# Cameras: the driver's eyes, the orbit pivot and its camera anchor, the two outside
# anchors (CAM_P1 begins and ends the flights to and from the seat, CAM_P2 is the fixed
# outside view), and the rear-view mirror's camera anchor looking back.
CAR_CAM = "Cameras/CarCam"
CAM_PIVOT = "CamPivot"
CAM_ROTATOR = "CamPivot/CamRotator"
CAM_P1 = "Cameras/CamP1"
CAM_P2 = "Cameras/CamP2"
MIRROR_CAM_POS = "MirrorCamPos"
MIRROR = "Interior/Mirror"
MIRROR_SURFACE = "Interior/Mirror/Glass"  # the surface a mirror camera's picture goes on
MIRROR_PICTURE_MIDDLE = 0.45  # the rear window's height in that picture (0 its foot, 1 its top)
STEERING_WHEEL = "Interior/SteeringWheel"  # turns about its own Z axis

# Dashboard needles. Each turns about its own Z axis; at angle 0 it points straight up
# and a growing angle turns it clockwise as the driver sees it. The extra gauges sit in
# pods that are hidden until a part shows them.
DASH = "Interior/Dash"
SPEEDO_NEEDLE = "Interior/Dash/SpeedoNeedle"
TACHO_NEEDLE = "Interior/Dash/TachoNeedle"
TACHO2_POD = "Interior/Dash/Tacho2"
TACHO2_NEEDLE = "Interior/Dash/Tacho2/Needle"
BOOST_POD = "Interior/Dash/BoostGauge"
BOOST_NEEDLE = "Interior/Dash/BoostGauge/Needle"
# Empty anchors in the dials' lower halves for the digital speed and gear read-outs,
# facing the driver.
SPEEDO_TEXT = "Interior/Dash/SpeedoText"
GEAR_TEXT = "Interior/Dash/GearText"
# Where the dial faces put their scales: the needle angle at the scale's start, the
# sweep to its end, and the value printed at the end.
DIALS = {
    "speedo": {"needle": SPEEDO_NEEDLE, "start_angle": -135, "sweep": 270, "full_scale": 200},  # km/h
    "tacho": {"needle": TACHO_NEEDLE, "start_angle": -135, "sweep": 270, "full_scale": 8000},  # rpm
    "tacho2": {"needle": TACHO2_NEEDLE, "start_angle": -120, "sweep": 240, "full_scale": 10000},  # rpm
    "boost": {"needle": BOOST_NEEDLE, "start_angle": -90, "sweep": 180, "full_scale": 1.5},  # bar
}

SHADOW = "Shadow"  # flat dark quad under the car, 3 cm over the ground

# Body parts of the tuning catalogue: part key -> the objects the part shows (all
# hidden on the stock car). A car has the objects of the keys among its parts.
PARTS_DIR = "Exterior/Parts"
VISIBLE_PARTS = {
    "spoiler": ["Exterior/Parts/Spoiler"],
    "kenguru1": ["Exterior/Parts/BullBar"],
    "bagajnik": ["Exterior/Parts/RoofRack"],
    "bagajnik2": ["Exterior/Parts/ExpeditionRack"],
    "snorkel": ["Exterior/Parts/Snorkel"],
    "m5hood": ["Exterior/Parts/HoodScoop"],
}
# Gauges the catalogue sells: part key -> the pods the part shows.
GAUGE_PODS = {
    "boost_gauge": [BOOST_POD],
    "tacho10000": [TACHO2_POD],
    "tacho5000": [TACHO2_POD],
}

CAR_LAYER = 8  # the car template's layer

# --- the cars' shapes ---------------------------------------------------------------

# Each car's paint, as the factories offered them.
BODY_COLOURS = {
    "Niva": [0.85, 0.85, 0.8], "Oka": [0.9, 0.75, 0.1], "Patriot": [0.2, 0.35, 0.2], "Priora": [0.55, 0.55, 0.6],
    "Samara2": [0.1, 0.25, 0.55], "Vaz2101": [0.9, 0.9, 0.85], "Gelik": [0.13, 0.13, 0.14],
    "Vaz2106": [0.8, 0.68, 0.45], "Vaz2107": [0.75, 0.1, 0.1], "Volga": [0.1, 0.1, 0.12],
}

# One row per car, lengths in metres (length, width, height, clearance and the wheels
# come from cars.py):
#   nose    height of the front end's top edge
#   belt    height of the bonnet at the windscreen and of the waist line
#   deck    height of the boot lid at the tail (the tailgate's top on hatches)
#   hood    front end to the windscreen's foot
#   screen  how far back the windscreen leans (its run along the car)
#   back    the rear window's run; trunk: rear window's foot to the tail
#   tumble  roof width over waist width
#   round   radius of the body's upper edges; plan: how much the corners draw in
#   lamps   head lamp shape: round, round2 (paired), rect, swept; lamp: its size (w, h)
#   tail    tail lamp size (w, h); grille: bars, slats, mesh, slot
#   bumper  chrome, plastic, steel or body; doors: 2 or 4 side doors
#   spare   spare wheel on the tailgate; flares: black wheel-arch flares
SHAPES = {
    "Niva": dict(nose=0.86, belt=0.98, deck=0.98, hood=1.2, screen=0.36, back=0.12, trunk=0.0, tumble=0.86,
                 round=0.09, plan=0.06, lamps="round", lamp=(0.17, 0.17), tail=(0.12, 0.24), grille="slats",
                 bumper="steel", doors=2, spare=False, flares=True),
    "Oka": dict(nose=0.66, belt=0.84, deck=0.84, hood=0.78, screen=0.55, back=0.22, trunk=0.0, tumble=0.8,
                round=0.13, plan=0.08, lamps="rect", lamp=(0.24, 0.12), tail=(0.14, 0.13), grille="slot",
                bumper="plastic", doors=2, spare=False),
    "Patriot": dict(nose=1.06, belt=1.16, deck=1.16, hood=1.38, screen=0.42, back=0.1, trunk=0.0, tumble=0.9,
                    round=0.1, plan=0.07, lamps="rect", lamp=(0.33, 0.18), tail=(0.1, 0.36), grille="slats",
                    bumper="plastic", doors=4, spare=True, flares=True),
    "Priora": dict(nose=0.7, belt=0.92, deck=0.98, hood=1.05, screen=0.78, back=0.55, trunk=0.72, tumble=0.8,
                   round=0.14, plan=0.1, lamps="swept", lamp=(0.36, 0.14), tail=(0.36, 0.14), grille="slot",
                   bumper="body", doors=4, spare=False),
    "Samara2": dict(nose=0.68, belt=0.9, deck=0.92, hood=1.05, screen=0.74, back=0.6, trunk=0.28, tumble=0.8,
                    round=0.12, plan=0.08, lamps="rect", lamp=(0.34, 0.12), tail=(0.4, 0.14), grille="slot",
                    bumper="plastic", doors=4, spare=False),
    "Vaz2101": dict(nose=0.8, belt=0.88, deck=0.88, hood=1.12, screen=0.5, back=0.42, trunk=0.9, tumble=0.84,
                    round=0.08, plan=0.05, lamps="round", lamp=(0.18, 0.18), tail=(0.2, 0.14), grille="bars",
                    bumper="chrome", doors=4, spare=False),
    "Gelik": dict(nose=1.06, belt=1.2, deck=1.2, hood=1.34, screen=0.26, back=0.04, trunk=0.0, tumble=0.95,
                  round=0.03, plan=0.02, lamps="round", lamp=(0.19, 0.19), tail=(0.11, 0.26), grille="slats",
                  bumper="plastic", doors=4, spare=True, flares=True),
    "Vaz2106": dict(nose=0.8, belt=0.88, deck=0.88, hood=1.16, screen=0.5, back=0.42, trunk=0.93, tumble=0.84,
                    round=0.07, plan=0.05, lamps="round2", lamp=(0.14, 0.14), tail=(0.32, 0.15), grille="mesh",
                    bumper="chrome", doors=4, spare=False),
    "Vaz2107": dict(nose=0.82, belt=0.89, deck=0.89, hood=1.17, screen=0.5, back=0.4, trunk=0.92, tumble=0.85,
                    round=0.04, plan=0.03, lamps="rect", lamp=(0.3, 0.15), tail=(0.38, 0.16), grille="bars",
                    bumper="chrome", doors=4, spare=False),
    "Volga": dict(nose=0.76, belt=0.9, deck=0.92, hood=1.36, screen=0.62, back=0.5, trunk=1.08, tumble=0.84,
                  round=0.1, plan=0.06, lamps="rect", lamp=(0.3, 0.13), tail=(0.36, 0.13), grille="bars",
                  bumper="body", doors=4, spare=False),
}

GLASS_COLOUR = [0.07, 0.09, 0.12, 1]
TRIM_COLOUR = [0.04, 0.04, 0.04, 1]
CHROME_COLOUR = [0.78, 0.8, 0.82, 1]
# How the surfaces shine: "_ClearCoat" is how much of the sky they mirror face-on (more at
# grazing angles), "_Shininess" how tight the sun's highlight is.
PAINT_SHINE = dict(_ClearCoat=0.05, _Shininess=24)
GLASS_SHINE = dict(_ClearCoat=0.18, _Shininess=150)
CHROME_SHINE = dict(_ClearCoat=0.75, _Shininess=90)
MIRROR_SHINE = dict(_ClearCoat=0.9, _Shininess=200)  # door mirrors: nearly all sky and road
MIRROR_GLASS_COLOUR = [0.35, 0.37, 0.4, 1]
TYRE = {"shader": "lit", "_Color": [0.85, 0.85, 0.85, 1], "_MainTex": "Textures/Surfaces/rubber"}
SHADOW_LOOK = {"shader": "unlit", "_Color": [0, 0, 0, 0.8], "_MainTex": "Textures/Surfaces/carshadow", "transparent": True}
SEAT_COLOURS = {"Vaz2101": [0.35, 0.22, 0.14], "Vaz2106": [0.3, 0.12, 0.1], "Volga": [0.4, 0.36, 0.3]}


def lit(colour, **extra):
    m = {"shader": "lit", "_Color": list(colour[:3]) + [colour[3] if len(colour) > 3 else 1]}
    m.update(extra)
    return m


def unlit(colour, transparent=False):
    m = {"shader": "unlit", "_Color": list(colour)}
    if transparent:
        m["transparent"] = True
    return m


def node(name, position=None, rotation=None, scale=None, components=None, children=None, active=None):
    """An object of the car, on the car's layer."""
    return tree.node(name, position, rotation, scale, components, children, active, layer=CAR_LAYER)


def mesh_node(name, mesh, material, **kw):
    return node(name, components=[mesh.component(), {"type": "MeshRenderer", "material": material}], **kw)


def lerp_profile(points, z):
    """Height (or width) at z from (z, value) points sorted by falling z."""
    if z >= points[0][0]:
        return points[0][1]
    for (z0, v0), (z1, v1) in zip(points, points[1:]):
        if z0 >= z >= z1:
            return v0 if z0 == z1 else v0 + (v1 - v0) * (z0 - z) / (z0 - z1)
    return points[-1][1]


class Frame:
    """The body's key lines along the car, worked out once from the shape row."""

    def __init__(self, car, g):
        s = SHAPES[car["name"]]
        self.s = s
        self.g = g
        t = g["tyre"]
        self.r = t["radius"]
        self.L, self.W, self.H = g["L"], g["W"], g["H"]
        self.hw = g["W"] / 2 - 0.01
        self.cl = g["clearance"]
        self.zf = g["wb"] / 2 + g["fo"]  # front end
        self.zr = -(g["wb"] / 2 + g["ro"])  # tail
        self.axles = [g["wb"] / 2, -g["wb"] / 2]
        self.track = [car["track_front"] / 1000, car["track_rear"] / 1000]
        self.z_ws = self.zf - s["hood"]  # windscreen foot
        self.z_roof1 = self.z_ws - s["screen"]  # windscreen top
        self.z_bl = self.zr + s["trunk"]  # rear window foot
        self.z_roof2 = self.z_bl + s["back"]  # rear window top
        if self.z_roof2 >= self.z_roof1 - 0.3:
            raise ValueError("%s: the roof is too short for its hood, screen, back and trunk" % car["name"])
        self.belt, self.deck, self.nose = s["belt"], s["deck"], s["nose"]
        self.belt_rear = s["belt"] + (s["deck"] - s["belt"]) * (0.5 if s["trunk"] > 0 else 1.0)
        # The glasshouse's sides at the waist and at the roof.
        self.gw_bottom = self.hw - 0.05
        self.gw_top = self.gw_bottom * s["tumble"]
        # The driver: left seat, eyes under the roof, the screen's top ahead of them.
        self.floor = self.cl + 0.14
        # Eyes a third of a metre over the waist, under the roof; the seat below them.
        eye_y = min(self.H - 0.2, max(self.floor + 0.28 + 0.64, self.belt + 0.32))
        self.seat = eye_y - 0.64
        self.eye = (-0.36, eye_y, self.z_roof1 - 0.5)

    def top(self, z):
        s = self.s
        pts = [(self.zf, self.nose - 0.07), (self.zf - 0.07, self.nose), (self.z_ws, self.belt)]
        if s["trunk"] > 0:
            pts += [(self.z_bl, self.belt_rear), (self.zr + 0.07, self.deck), (self.zr, self.deck - 0.07)]
        else:
            pts += [(self.zr + 0.07, self.deck), (self.zr, self.deck - 0.05)]
        return lerp_profile(pts, z)

    def arch(self, z):
        """Height of the wheel arch's edge at z, or None outside the arches."""
        ra = self.r * 1.1
        for az in self.axles:
            d = abs(z - az)
            if d <= ra:
                return self.r * 0.98 + math.sqrt(max(ra * ra - d * d, 0.0))
        return None

    def bottom(self, z):
        sill = self.cl + 0.03
        ends = [(self.zf, self.cl + 0.16), (self.zf - 0.3, sill), (self.zr + 0.3, sill), (self.zr, self.cl + 0.14)]
        b = lerp_profile(ends, z)
        a = self.arch(z)
        return max(b, a) if a is not None else b

    def half_width(self, z):
        p = self.s["plan"]
        return lerp_profile([(self.zf, self.hw - p), (self.zf - 0.35, self.hw), (self.zr + 0.35, self.hw),
                             (self.zr, self.hw - p * 0.8)], z)


# --- body -----------------------------------------------------------------------------

def body_stations(f):
    zs = {f.zf, f.zf - 0.07, f.zf - 0.35, f.z_ws, f.z_bl, f.zr + 0.35, f.zr + 0.07, f.zr}
    ra = f.r * 1.1
    for az in f.axles:
        for k in (-1, -0.999, -0.85, -0.6, -0.3, 0, 0.3, 0.6, 0.85, 0.999, 1):
            zs.add(az + k * ra)
    n = int((f.zf - f.zr) / 0.3)
    zs.update(f.zr + (f.zf - f.zr) * i / n for i in range(n + 1))
    return sorted((z for z in zs if f.zr <= z <= f.zf), reverse=True)


def body_mesh(f):
    """Bonnet and wings up to the windscreen, the boot behind the rear window, and
    between them the cabin's two sides and its floor, open above the waist."""
    m = Mesh()
    stations = body_stations(f)
    nose = [z for z in stations if z >= f.z_ws]
    tail = [z for z in stations if z <= f.z_bl]
    cabin = [z for z in stations if f.z_ws >= z >= f.z_bl]

    def full(z):
        hw = f.half_width(z)
        return section(z, f.bottom(z), f.top(z), hw, hw - 0.03, f.s["round"], 0.04)

    m.loft([full(z) for z in nose])
    if len(tail) > 1 and f.z_bl - f.zr > 0.05:
        m.loft([full(z) for z in tail])
    else:  # the tailgate closes the cabin
        hw = f.half_width(f.zr)
        m.loft([section(f.zr + 0.04, f.bottom(f.zr), f.top(f.zr), hw, hw - 0.03, f.s["round"], 0.04),
                section(f.zr, f.bottom(f.zr), f.top(f.zr), hw, hw - 0.03, f.s["round"], 0.04)])
    th = 0.06
    for side in (-1, 1):
        rings = []
        for z in cabin:
            hw, b, t = f.half_width(z), f.bottom(z), f.top(z)
            ring = [(hw - th, b), (hw, b), (hw, t - 0.05), (hw - 0.03, t), (hw - 0.03 - th, t)]
            rings.append([(side * x, y, z) for x, y in (ring if side > 0 else reversed(ring))])
        m.loft(rings)
    # The floor, drawn in clear of the wheels.
    inner = min(f.track) / 2 - f.g["tyre"]["width"] / 2 - 0.03
    m.box((0, f.cl + 0.085, (f.z_ws + f.z_bl) / 2), (2 * inner, 0.11, f.z_ws - f.z_bl))
    # Roof panel over the glasshouse.
    roof = []
    for z in (f.z_roof1 + 0.02, f.z_roof1 - 0.06, f.z_roof2 + 0.06, f.z_roof2 - 0.02):
        inset = 0.0 if f.z_roof1 - 0.06 >= z >= f.z_roof2 + 0.06 else 0.02
        roof.append(section(z, f.H - 0.05, f.H - inset * 0.5, f.gw_top + 0.012 - inset, f.gw_top - inset,
                            0.06, 0.0, 2))
    m.loft(roof)
    pillars(m, f)
    return m


def pillars(m, f):
    """Pillars as flat panels on the glasshouse's sides, each given by its foot (two
    points along the waist) and its head (two along the roof's edge)."""
    s = f.s
    yb, yt = f.belt - 0.01, f.H - 0.035

    def at(side, z, y, out=0.012):
        t = (y - yb) / (yt - yb)
        return (side * (f.gw_bottom + (f.gw_top - f.gw_bottom) * t + out), y, z)

    def panel(side, foot, head, thick=0.03):
        outer = [at(side, foot[0], yb), at(side, foot[1], yb), at(side, head[1], yt), at(side, head[0], yt)]
        inner = [at(side, foot[0], yb, out=0.012 - thick), at(side, foot[1], yb, out=0.012 - thick),
                 at(side, head[1], yt, out=0.012 - thick), at(side, head[0], yt, out=0.012 - thick)]
        m.hexahedron(outer + inner)

    c_width = 0.3 if s["trunk"] > 0.3 else (0.2 if s["back"] > 0.3 else 0.1)
    run = f.z_roof1 - f.z_roof2
    for side in (-1, 1):
        panel(side, (f.z_ws, f.z_ws - 0.09), (f.z_roof1 + 0.01, f.z_roof1 - 0.05))
        panel(side, (f.z_bl + c_width, f.z_bl), (f.z_roof2 + c_width * 0.5, f.z_roof2 - 0.01))
        doors = [f.z_roof1 - run * (0.55 if s["doors"] == 2 else 0.42)]
        if s["trunk"] == 0 and s["doors"] == 4:  # the estates' pillar behind the rear door
            doors.append(f.z_roof2 + run * 0.2)
        for z in doors:
            panel(side, (z + 0.05, z - 0.05), (z + 0.045, z - 0.045))
        m.beam(at(side, f.z_ws - 0.02, yb + 0.005), at(side, f.z_bl + 0.02, yb + 0.005), (0, 1, 0), 0.035, 0.03)


def glass_mesh(f):
    m = Mesh()
    yb = f.belt - 0.06
    rings = [section(f.z_ws, yb, f.belt + 0.005, f.gw_bottom, f.gw_bottom, 0.0, 0.0, 2),
             section(f.z_roof1, yb, f.H - 0.02, f.gw_bottom, f.gw_top, 0.06, 0.0, 2),
             section(f.z_roof2, yb, f.H - 0.02, f.gw_bottom, f.gw_top, 0.06, 0.0, 2),
             section(f.z_bl, yb, f.belt_rear + 0.005, f.gw_bottom, f.gw_bottom, 0.0, 0.0, 2)]
    m.loft(rings)
    return m


def front_face_y(f):
    """Height of the lamps' centre line on the front."""
    return f.nose - 0.07 - max(f.s["lamp"][1] / 2, 0.06) - 0.02


def head_lamp_places(f):
    s = f.s
    w, h = s["lamp"]
    y = front_face_y(f)
    edge = f.half_width(f.zf) - 0.03
    if s["lamps"] == "round2":
        return [(side * (edge - w / 2 - k * (w + 0.03)), y, w / 2) for side in (-1, 1) for k in (0, 1)]
    return [(side * (edge - w / 2), y, w / 2) for side in (-1, 1)]


def lamps_front(f):
    m = Mesh()
    w, h = f.s["lamp"]
    for x, y, r in head_lamp_places(f):
        if f.s["lamps"].startswith("round"):
            m.disc((x, y, f.zf + 0.01), "z", r * 0.92, 0.04, 18)
        elif f.s["lamps"] == "swept":  # narrowing towards the middle, wrapped round the wing
            side = 1 if x > 0 else -1
            xi, xo = x - side * w / 2, x + side * w / 2
            front = [(xi, y - h * 0.3, f.zf + 0.03), (xo, y - h / 2, f.zf + 0.03), (xo, y + h / 2, f.zf + 0.03),
                     (xi, y + h * 0.2, f.zf + 0.03)]
            back = [(px, py, pz - 0.06) for px, py, pz in front]
            back[1] = (xo + side * 0.01, y - h / 2, f.zf - 0.12)
            back[2] = (xo + side * 0.01, y + h / 2, f.zf - 0.12)
            m.hexahedron(front + back)
        else:
            m.box((x, y, f.zf + 0.01), (w, h, 0.04))
    return m


def tail_lamp_places(f):
    w, h = f.s["tail"]
    y = f.deck - 0.07 - h / 2 - 0.03
    if h > 0.2:  # tall lamps at the corners, down towards the bumper on the off-roaders
        y = max(f.cl + 0.3 + h / 2, y - 0.25)
    edge = f.half_width(f.zr) - 0.02
    return [(side * (edge - w / 2), y) for side in (-1, 1)]


def lamps_back(f):
    m = Mesh()
    w, h = f.s["tail"]
    for x, y in tail_lamp_places(f):
        m.box((x, y, f.zr - 0.01), (w, h, 0.04))
    return m


def halo(m, x, y, z, rx, ry, facing):
    """A flat octagon facing along +Z or -Z: the haze around a lit lamp."""
    pts = [(x + rx * math.cos(math.pi * k / 4 + math.pi / 8), y + ry * math.sin(math.pi * k / 4 + math.pi / 8), z)
           for k in range(8)]
    m.face(pts, (0, 0, facing))


def glow_meshes(f):
    head, tail = Mesh(), Mesh()
    w, h = f.s["lamp"]
    for x, y, r in head_lamp_places(f):
        halo(head, x, y, f.zf + 0.04, w * 0.9, h * 0.9 + 0.03, 1)
    tw, th = f.s["tail"]
    for x, y in tail_lamp_places(f):
        halo(tail, x, y, f.zr - 0.04, tw * 0.8, th * 0.8 + 0.03, -1)
    return head, tail


def trim_mesh(f):
    """Black trim: grille, plastic bumpers, sill strips, arch liners, tyre carrier."""
    s = f.s
    m = Mesh()
    hw_f = f.half_width(f.zf)
    lamps = head_lamp_places(f)
    inner = min(abs(x) - r for x, y, r in lamps) - 0.03
    y = front_face_y(f)
    gh = max(s["lamp"][1], 0.1)
    if s["grille"] != "slot":
        m.box((0, y, f.zf + 0.004), (2 * inner, gh, 0.02))
    else:
        m.box((0, y - gh * 0.2, f.zf + 0.004), (2 * inner * 0.7, 0.05, 0.02))
    if s["bumper"] in ("plastic", "steel"):
        bh = 0.22 if f.H > 1.6 else 0.18
        yb = f.cl + 0.14 + bh / 2
        m.box((0, yb, f.zf + 0.03), (2 * hw_f + 0.02, bh, 0.12))
        m.box((0, yb, f.zr - 0.03), (2 * f.half_width(f.zr) + 0.02, bh, 0.12))
    elif s["bumper"] == "body":
        m.box((0, f.cl + 0.3, f.zf + 0.004), (2 * inner * 0.8, 0.06, 0.02))  # the bumper's air intake
    # Rubbing strip along the doors and the arch liners' lips.
    for side in (-1, 1):
        x = side * (f.hw + 0.005)
        m.box((x, f.cl + 0.1, (f.axles[0] + f.axles[1]) / 2), (0.012, 0.06, f.axles[0] - f.axles[1] - 2.3 * f.r))
    if s.get("flares"):  # black wheel-arch flares of the off-roaders
        ra = f.r * 1.1 + 0.03
        for az in f.axles:
            for side in (-1, 1):
                x = side * (f.half_width(az) + 0.015)
                pts = [(x, f.r * 0.98 + ra * math.sin(math.pi * k / 8), az + ra * math.cos(math.pi * k / 8))
                       for k in range(9)]
                for p0, p1 in zip(pts, pts[1:]):
                    m.beam(p0, p1, (1, 0, 0), 0.05, 0.07)
    if s["spare"]:
        r = f.r * 0.95
        m.disc((0.0 if s["doors"] == 4 and f.W < 1.8 else -0.25, f.belt - 0.05, f.zr - 0.13), "z", r, 0.2, 18)
    return m


def chrome_mesh(f):
    s = f.s
    m = Mesh()
    hw_f = f.half_width(f.zf)
    if s["bumper"] == "chrome":
        m.box((0, f.cl + 0.24, f.zf + 0.04), (2 * hw_f + 0.04, 0.09, 0.06))
        m.box((0, f.cl + 0.24, f.zr - 0.04), (2 * f.half_width(f.zr) + 0.04, 0.09, 0.06))
    lamps = head_lamp_places(f)
    inner = min(abs(x) - r for x, y, r in lamps) - 0.03
    y = front_face_y(f)
    gh = max(s["lamp"][1], 0.1)
    if s["grille"] == "bars":
        n = 9
        for i in range(n):
            x = -inner + 2 * inner * (i + 0.5) / n
            m.box((x, y, f.zf + 0.016), (0.012, gh * 0.9, 0.012))
    elif s["grille"] in ("slats", "mesh"):
        for k in range(3 if s["grille"] == "slats" else 5):
            yy = y - gh / 2 + gh * (k + 1) / (4 if s["grille"] == "slats" else 6)
            m.box((0, yy, f.zf + 0.016), (2 * inner * 0.96, 0.012, 0.012))
    if s["grille"] != "slot" and s["bumper"] != "plastic":  # grille frame
        m.box((0, y + gh / 2, f.zf + 0.014), (2 * inner, 0.015, 0.015))
        m.box((0, y - gh / 2, f.zf + 0.014), (2 * inner, 0.015, 0.015))
    # Door handles.
    for side in (-1, 1):
        for z in ([f.z_roof1 - 0.25] + ([f.z_roof1 - (f.z_roof1 - f.z_roof2) * 0.42 - 0.25]
                                         if s["doors"] == 4 else [])):
            m.box((side * (f.hw + 0.005), f.belt - 0.09, z), (0.02, 0.025, 0.12))
    return m


def side_mirrors(f):
    m = Mesh()
    z = f.z_ws - 0.12
    for side in (-1, 1):
        m.box((side * (f.gw_bottom + 0.1), f.belt + 0.1, z), (0.14, 0.1, 0.05))
        m.box((side * (f.gw_bottom + 0.03), f.belt + 0.05, z), (0.05, 0.04, 0.04))
    return m


def side_mirror_glass(f):
    """The door mirrors' glass, on the housings' backs, where the driver looks into it."""
    m = Mesh()
    z = f.z_ws - 0.12 - 0.025 - 0.002
    for side in (-1, 1):
        x, y = side * (f.gw_bottom + 0.1), f.belt + 0.1
        m.face([(x + 0.06, y - 0.04, z), (x - 0.06, y - 0.04, z), (x - 0.06, y + 0.04, z), (x + 0.06, y + 0.04, z)],
               (0, 0, -1))
    return m


# --- visible tuning parts -------------------------------------------------------------

def part_meshes(f, key):
    s = f.s
    m = Mesh()
    colour = None
    if key == "spoiler":
        if s["trunk"] > 0.3:  # a lip on the boot lid
            m.box((0, f.deck + 0.03, f.zr + 0.1), (2 * f.hw * 0.85, 0.04, 0.16), (-8, 0, 0))
        else:  # a wing over the tailgate glass
            m.box((0, f.H - 0.03, f.z_roof2 - 0.06), (2 * f.gw_top * 0.95, 0.03, 0.22), (-6, 0, 0))
            for side in (-1, 1):
                m.box((side * f.gw_top * 0.85, f.H - 0.05, f.z_roof2 - 0.02), (0.03, 0.06, 0.1))
        colour = "body"
    elif key == "kenguru1":
        z = f.zf + 0.16
        y0, y1 = f.cl + 0.12, f.nose + 0.02
        for side in (-1, 1):
            x = side * f.hw * 0.45
            m.disc((x, (y0 + y1) / 2, z), "y", 0.06, y1 - y0, 10)
        for y in (y0 + 0.12, y1 - 0.03, (y0 + y1) / 2):
            m.disc((0, y, z), "x", 0.03, 2 * f.hw * 0.9, 10)
    elif key in ("bagajnik", "bagajnik2"):
        z0 = f.z_roof1 - 0.12
        z1 = f.z_roof2 + 0.12 if key == "bagajnik2" else z0 - min(1.2, (f.z_roof1 - f.z_roof2) * 0.6)
        w = f.gw_top * 0.95
        y = f.H + 0.09
        for side in (-1, 1):
            m.box((side * w, y, (z0 + z1) / 2), (0.035, 0.035, z0 - z1))
            for z in (z0, z1):
                m.box((side * w, f.H + 0.04, z), (0.04, 0.09, 0.04))
        n = 6 if key == "bagajnik2" else 4
        for i in range(n):
            z = z0 - (z0 - z1) * i / (n - 1)
            m.box((0, y, z), (2 * w, 0.03, 0.03))
        if key == "bagajnik2":  # the basket's rail and a spare wheel on top
            for side in (-1, 1):
                m.box((side * w, y + 0.1, (z0 + z1) / 2), (0.03, 0.03, z0 - z1))
            m.disc((0, y + 0.1, z1 + 0.5), "y", f.r * 0.95, 0.2, 16)
    elif key == "snorkel":
        x = f.gw_bottom + 0.07
        z = f.z_ws - 0.05
        m.box((x, f.belt - 0.2, z + 0.05), (0.1, 0.45, 0.1))  # along the wing
        m.beam((x, f.belt + 0.02, z + 0.02), (x - 0.05, f.H - 0.02, f.z_roof1 + 0.06), (1, 0, 0), 0.1, 0.1)
        m.box((x - 0.05, f.H + 0.01, f.z_roof1 + 0.1), (0.12, 0.1, 0.14))  # the mouth
    elif key == "m5hood":
        zc = (f.zf + f.z_ws) / 2
        y = f.top(zc)
        m.box((0, y + 0.03, zc), (0.5, 0.06, 0.45), (4, 0, 0))
        colour = "body"
    return m, colour


def part_objects(car, f):
    from tuning import PARTS  # the parts each car carries

    kids = []
    paint = BODY_COLOURS[car["name"]]
    for key, paths in VISIBLE_PARTS.items():
        # The tuning bonnet is built on every car for the garage to offer; the rest
        # only where the car carries the part.
        if key in PARTS[car["name"]] or key == "m5hood":
            m, colour = part_meshes(f, key)
            material = lit(paint, **PAINT_SHINE) if colour == "body" else lit(TRIM_COLOUR)
            kids.append(mesh_node(paths[0].split("/")[-1], m, material, active=False))
    return kids


# --- interior -------------------------------------------------------------------------

def dial(name, x, y, radius, needle_len, needle_name="Needle", active=None):
    """A round gauge in the dashboard's frame (+Z towards the driver): face, scale and a
    needle pivoting at its centre. The needle is returned apart; the caller hangs it."""
    face = Mesh()
    face.disc((0, 0, 0.0), "z", radius, 0.01, 20)
    ticks = Mesh()
    for k in range(11):
        a = -135 + 27 * k
        ra = math.radians(a)
        ticks.box((-math.sin(ra) * radius * 0.82, math.cos(ra) * radius * 0.82, 0.006), (0.004, 0.012, 0.002),
                  (0, 0, a))
    blade = Mesh()
    blade.box((0, needle_len / 2 - 0.008, 0), (0.005, needle_len, 0.003))
    needle = mesh_node(needle_name, blade, unlit([1.0, 0.35, 0.05, 1]), position=(0, 0, 0.012))
    pod = node(name, position=(x, y, 0), active=active, children=[
        mesh_node("Face", face, lit([0.03, 0.03, 0.035, 1])), mesh_node("Scale", ticks, unlit([0.85, 0.85, 0.8, 1]))])
    return pod, needle


def interior(car, f):
    s = f.s
    seat_colour = SEAT_COLOURS.get(car["name"], [0.16, 0.16, 0.17]) + [1]
    ex, ey, ez = f.eye
    # Dashboard: a shelf under the windscreen; its back face 0.62 m ahead of the eyes.
    z_face = min(ez + 0.62, f.z_ws - 0.08)
    trim = Mesh()
    trim.box((0, f.belt - 0.12, (z_face + f.z_ws) / 2), (2 * f.gw_bottom - 0.1, 0.24, f.z_ws - z_face + 0.02))
    for side in (-1, 1):  # door cards
        trim.box((side * (f.gw_bottom - 0.045), (f.floor + f.belt) / 2 - 0.01, (z_face + f.z_bl) / 2),
                 (0.03, f.belt - f.floor - 0.02, z_face - f.z_bl))
    liner = Mesh()
    liner.box((0, f.H - 0.055, (f.z_roof1 + f.z_roof2) / 2), (2 * f.gw_top, 0.01, f.z_roof1 - f.z_roof2))
    # Seats: two in front, a bench behind when the cabin has room.
    seats = Mesh()
    hip_z = ez - 0.12
    for x in (-0.36, 0.36):
        seats.box((x, f.seat - 0.06, hip_z + 0.12), (0.48, 0.12, 0.5))
        seats.box((x, f.seat + 0.28, hip_z - 0.14), (0.48, 0.62, 0.11), (-12, 0, 0))
        seats.box((x, f.seat + 0.66, hip_z - 0.2), (0.26, 0.16, 0.09), (-12, 0, 0))
    bench_z = hip_z - 0.85
    if bench_z - 0.35 > f.z_bl - 0.1:
        seats.box((0, f.seat - 0.08, bench_z + 0.1), (2 * f.gw_bottom - 0.12, 0.12, 0.46))
        seats.box((0, f.seat + 0.24, bench_z - 0.15), (2 * f.gw_bottom - 0.12, 0.56, 0.11), (-14, 0, 0))
    # Gauges: speedometer on the left, tachometer on the right as the driver sees them.
    # The panel faces the driver (its +Z towards the seat), so its +X is the driver's left.
    gy = f.belt + 0.015  # the cluster stands on the dash top, under its visor
    speedo, speedo_needle = dial("Speedo", 0.075, 0, 0.06, 0.05, "SpeedoNeedle")
    tacho, tacho_needle = dial("Tacho", -0.075, 0, 0.06, 0.05, "TachoNeedle")
    speedo_needle["position"] = r3((0.075, 0, 0.012))
    tacho_needle["position"] = r3((-0.075, 0, 0.012))
    pod2, n2 = dial("Tacho2", -0.26, 0.03, 0.045, 0.038, active=False)
    boost, nb = dial("BoostGauge", -0.36, 0.03, 0.04, 0.032, active=False)
    pod2["children"].append(n2)
    boost["children"].append(nb)
    hood = Mesh()
    hood.box((0, 0.07, -0.03), (0.34, 0.02, 0.14))  # the cluster's visor
    hood.box((0, 0.0, -0.05), (0.34, 0.14, 0.08))  # and its housing
    dash = node("Dash", position=(ex, gy, z_face - 0.004), rotation=(0, 180, 0), children=[
        mesh_node("Visor", hood, lit(TRIM_COLOUR)), speedo, tacho, speedo_needle, tacho_needle, pod2, boost,
        node("SpeedoText", position=(0.075, -0.03, 0.013)), node("GearText", position=(-0.075, -0.03, 0.013))])
    # Steering wheel: rim, spokes and hub, the column behind it.
    wheel = Mesh()
    wheel.ring((0, 0, 0), "z", 0.185, 0.016, 24, 6)
    for a in (0, 180, 270):
        ra = math.radians(a)
        wheel.beam((0, 0, 0), (0.175 * math.cos(ra), 0.175 * math.sin(ra), 0), (0, 0, 1), 0.035, 0.02)
    wheel.disc((0, 0, 0.0), "z", 0.05, 0.05, 12)
    wheel.disc((0, 0, 0.2), "z", 0.03, 0.35, 8)
    steer_z = ez + 0.4
    steering = mesh_node("SteeringWheel", wheel, lit([0.05, 0.05, 0.05, 1]), position=(ex, f.belt - 0.1, steer_z),
                         rotation=(25, 0, 0))
    # Rear-view mirror at the windscreen's top.
    mirror_pos = (0, f.H - 0.14, f.z_roof1 - 0.12)
    shell = Mesh()
    shell.box((0, 0, 0.012), (0.24, 0.07, 0.025))
    shell.beam((0, 0.035, 0.02), (0, 0.1, 0.06), (1, 0, 0), 0.02, 0.015)
    # The glass shows the mirror camera's square picture (already turned left to right):
    # its whole width, and of its height a band round the rear window in the glass's own
    # proportions, so the road behind is not squashed; the driver's left is the picture's left.
    glass = Mesh()
    v0, v1 = MIRROR_PICTURE_MIDDLE - 0.135, MIRROR_PICTURE_MIDDLE + 0.135
    glass.face([(0.112, -0.03, -0.002), (-0.112, -0.03, -0.002), (-0.112, 0.03, -0.002), (0.112, 0.03, -0.002)],
               (0, 0, -1), uvs=[(1, v0), (0, v0), (0, v1), (1, v1)])
    mirror = mesh_node("Mirror", shell, lit(TRIM_COLOUR), position=mirror_pos, children=[
        mesh_node("Glass", glass, lit([0.5, 0.55, 0.6, 1]))])
    return node("Interior", children=[
        mesh_node("Trim", trim, lit([0.1, 0.1, 0.11, 1])), mesh_node("Headliner", liner, lit([0.55, 0.54, 0.5, 1])),
        mesh_node("Seats", seats, lit(seat_colour)), dash,
        steering, mirror])


# --- anchors --------------------------------------------------------------------------

def look_angles(frm, to):
    """Euler degrees (pitch, yaw, 0) that point +Z from frm at to."""
    d = (to[0] - frm[0], to[1] - frm[1], to[2] - frm[2])
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    return (pitch, yaw, 0)


def anchors(f):
    ex, ey, ez = f.eye
    mid_z = (f.zf + f.zr) / 2
    centre = (0, f.H * 0.55, mid_z)
    # The flights out of and into the seat start and end here, just over the driver's
    # head, so the cut between the seat and the flight is short.
    p1 = (ex, f.H + 0.15, ez - 0.6)
    p2 = (0, f.H + 0.85, f.zr - 3.6)
    cams = node("Cameras", children=[
        node("CarCam", position=f.eye, rotation=(9, 0, 0)),
        node("CamP1", position=p1, rotation=look_angles(p1, (0, f.H * 0.8, f.zf + 2))),
        node("CamP2", position=p2, rotation=look_angles(p2, (0, f.H * 0.6, f.zf + 1.5))),
    ])
    # The orbit: the pivot at the car's middle, its camera behind and above it.
    back = max(4.5, f.L * 1.15)
    rot_pos = (0, 1.8, -back)
    pivot = node("CamPivot", position=centre, children=[
        node("CamRotator", position=rot_pos, rotation=look_angles(rot_pos, (0, 0, 0)))])
    mirror_cam = node("MirrorCamPos", position=(0, f.H - 0.14, f.z_roof1 - 0.14), rotation=(0, 180, 0))
    return [cams, pivot, mirror_cam]


def shadow(f):
    m = Mesh()
    hw = f.W / 2 + 0.08
    zf, zr = f.zf + 0.1, f.zr - 0.1
    # A little larger than the car: the picture's soft edge fades out round the body.
    hw, zf, zr = hw + 0.25, zf + 0.3, zr - 0.3
    m.face([(-hw, 0, zr), (hw, 0, zr), (hw, 0, zf), (-hw, 0, zf)], (0, 1, 0), uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])
    return mesh_node("Shadow", m, SHADOW_LOOK, position=(0, 0.03, 0))


# --- lamps ----------------------------------------------------------------------------

def lights(f):
    off = 0  # "_EmissionLM" while the lamps are off; the light modes raise it to LAMP_EMISSION
    front = node("Front", children=[
        mesh_node("Lamps", lamps_front(f), lit([0.9, 0.9, 0.85, 1], _EmissionLM=off))])
    back = node("Back", children=[
        mesh_node("Lamps", lamps_back(f), lit([0.55, 0.04, 0.03, 1], _EmissionLM=off))])
    head_glow, tail_glow = glow_meshes(f)
    glow = node("Glow", active=False, children=[
        mesh_node("Head", head_glow, unlit([1, 0.92, 0.7, 0.35], transparent=True)),
        mesh_node("Tail", tail_glow, unlit([1, 0.1, 0.05, 0.3], transparent=True))])
    y = front_face_y(f)
    z = f.zf + 0.05
    spot = lambda name, pitch, rng, angle, intensity: node(  # noqa: E731
        name, position=(0, y, z), rotation=(pitch, 0, 0), active=False, components=[
            {"type": "Light", "lightType": "spot", "color": [1, 0.95, 0.82], "intensity": intensity,
             "range": rng, "spotAngle": angle}])
    return node("Lights", children=[front, back, glow, spot("HeadNear", 9, 35, 70, 1.6),
                                    spot("HeadFar", 2, 90, 40, 2.2)])


# --- wheels ---------------------------------------------------------------------------

def wheel_looks(name, t):
    """The rim of a wheel model, inside its tyre: pressed steel on the factory sets,
    spoked alloys on the sports and the big off-road sets."""
    r = t["rim_radius"] * 0.97
    half = t["width"] * 0.65 / 2
    m = Mesh()
    sporty = name.startswith(("sport", "gclass"))
    m.disc((0, 0, 0), "x", r, 2 * half, 20)
    hub = Mesh()
    hub.disc((0, 0, 0), "x", r * (0.3 if sporty else 0.55), 2 * half + 0.012, 14)
    if sporty:
        for k in range(5):
            a = 2 * math.pi * k / 5
            for sgn in (-1, 1):
                hub.beam((sgn * (half + 0.003), 0, 0), (sgn * (half + 0.003), r * 0.92 * math.sin(a),
                                                        r * 0.92 * math.cos(a)), (0, math.cos(a), -math.sin(a)),
                         0.05, 0.008)
    colour = [0.7, 0.72, 0.74, 1] if sporty else [0.55, 0.56, 0.55, 1]
    return [mesh_node("rim", m, lit([0.25, 0.25, 0.26, 1] if sporty else colour)),
            mesh_node("hub", hub, lit(colour))]


# --- the whole look -------------------------------------------------------------------

def extend(car, obj, g):
    f = Frame(car, g)
    paint = BODY_COLOURS[car["name"]]
    body = mesh_node("Body", body_mesh(f), lit(paint, **PAINT_SHINE), children=[
        mesh_node("Trim", trim_mesh(f), lit(TRIM_COLOUR)),
        mesh_node("Chrome", chrome_mesh(f), lit(CHROME_COLOUR, **CHROME_SHINE)),
        mesh_node("Mirrors", side_mirrors(f), lit(paint, **PAINT_SHINE), children=[
            mesh_node("Glass", side_mirror_glass(f), lit(MIRROR_GLASS_COLOUR, **MIRROR_SHINE))])])
    exterior = node("Exterior", children=[
        mesh_node("Glass", glass_mesh(f), lit(GLASS_COLOUR, **GLASS_SHINE)),
        node("Parts", children=part_objects(car, f))])
    kids = [body, exterior, interior(car, f), lights(f)] + anchors(f) + [shadow(f)]
    obj["children"] = [c for c in obj["children"] if c["name"] not in ("Body", "Cabin")] + kids
    # The rear-view mirror's glass shows the mirror camera's picture when the mirror is on.
    obj["components"].append({"type": "CustomMirror", "mirror": MIRROR_SURFACE,
                              "MirrorMaterial": {"shader": "lit", "_Color": [0.3, 0.3, 0.3, 1]}})
    show_body_parts(obj)
    check_published(car, obj)


def show_body_parts(obj):
    """Each body part or extra gauge the car carries shows its objects while fitted."""
    upgradable = next(c for c in obj["children"] if c["name"] == "Upgradable")
    for part in upgradable.get("children", []):
        shows = VISIBLE_PARTS.get(part["name"]) or GAUGE_PODS.get(part["name"])
        if shows:
            part["components"].append({"type": "UpgradeVisibleParts", "visibleParts": shows, "hiddenParts": []})


def published_paths(car):
    from tuning import PARTS

    paths = [BODY, BODY_TRIM, BODY_CHROME, SIDE_MIRRORS, GLASS, LIGHTS, HEAD_LAMPS, TAIL_LAMPS, HEAD_NEAR, HEAD_FAR,
             CAR_CAM, CAM_PIVOT, CAM_ROTATOR, CAM_P1, CAM_P2, MIRROR_CAM_POS, MIRROR, MIRROR_SURFACE,
             STEERING_WHEEL, DASH, SPEEDO_TEXT, GEAR_TEXT, SHADOW, PARTS_DIR]
    paths += EXTERIOR_OBJECTS + INTERIOR_OBJECTS + FRONT_LIGHTS + BACK_LIGHTS + LAMP_GLOW
    paths += [d["needle"] for d in DIALS.values()] + [p for pods in GAUGE_PODS.values() for p in pods]
    paths += [p for key, ps in VISIBLE_PARTS.items() if key in PARTS[car["name"]] or key == "m5hood" for p in ps]
    return paths


def check_published(car, obj):
    """Every published path names an object of the template."""
    for path in published_paths(car):
        o = obj
        for name in path.split("/"):
            o = next((c for c in o.get("children", []) if c["name"] == name), None)
            if o is None:
                raise ValueError("%s: no object at the published path %s" % (car["name"], path))
