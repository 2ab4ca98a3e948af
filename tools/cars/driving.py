"""The player's side of every car template: the player car controller in place of the
base one, with the car's steering gain, exhaust levels, lamps and interior/exterior
lists, and the camera anchors the views move between (seat, two outside points, the
orbit pivot and its arm) with the seat's head-motion camera.

make_cars.py calls extend(car, obj, g) after looks.py, which builds the body, lamps
and interior and names their paths in constants at its top; a path looks.py does not
(yet) provide is left out, so a car without lamps simply has no lamps to switch.
"""
import importlib
import math

try:
    looks = importlib.import_module("looks")
except ImportError:  # the looks are not written yet
    looks = None

# Exhaust heard from the driver's seat and from outside, before any exhaust part.
MUFFLER_IN_CAR = 0.35
MUFFLER_OUT_CAR = 0.8
# Steering gain of the player's input; the cars' own steering lock differs already.
STEER_K = 1


def r(x):
    x = round(float(x), 3)
    return int(x) if x == int(x) else x


def rs(xs):
    return [r(x) for x in xs]


def child(obj, name):
    for c in obj.get("children", []):
        if c.get("name") == name:
            return c
    return None


def find(obj, path):
    """The object at a path of child names below obj, or None."""
    for name in path.split("/"):
        obj = child(obj, name)
        if obj is None:
            return None
    return obj


def ensure(obj, path, position, rotation=None):
    """The object at path, made (with its parents) when missing; a made one gets the pose."""
    at = obj
    names = path.split("/")
    for i, name in enumerate(names):
        nxt = child(at, name)
        if nxt is None:
            nxt = {"name": name}
            if i == len(names) - 1:
                nxt["position"] = rs(position)
                if rotation is not None:
                    nxt["rotation"] = rs(rotation)
            at.setdefault("children", []).append(nxt)
        at = nxt
    return at


def has_component(o, kind):
    return o is not None and any(c.get("type") == kind for c in o.get("components", []))


def looks_paths(name):
    """Paths looks.py publishes under a constant name: a text or a list of texts."""
    value = getattr(looks, name, None) if looks else None
    if value is None:
        return []
    return [value] if isinstance(value, str) else list(value)


def existing(obj, paths, kind=None):
    """The paths that exist below obj (and carry a component of kind, when given)."""
    return [p for p in paths if find(obj, p) is not None and (kind is None or has_component(find(obj, p), kind))]


def first(obj, paths):
    found = existing(obj, paths)
    return found[0] if found else None


def anchors(obj, g):
    """The camera anchors, unless looks.py placed them: driver's eye on the left,
    the flight point just behind the head, the fixed view behind and above, and the
    orbit pivot over the roof with its arm behind."""
    half_wb = g["wb"] / 2
    eye = [-0.35, g["H"] - 0.22, half_wb - 1.45]
    ensure(obj, "Cameras/Seat", eye, [4, 0, 0])
    ensure(obj, "Cameras/CarCam", eye, [4, 0, 0])
    ensure(obj, "CamP1", [eye[0], eye[1] + 0.15, eye[2] - 0.35], [6, 0, 0])
    ensure(obj, "CamP2", [0, g["H"] + 1.1, -(half_wb + g["ro"] + 4.2)], [12, 0, 0])
    # Where the game attaches the rear-view mirror's camera: the cabin mirror at the top
    # of the windscreen, looking back.
    ensure(obj, "MirrorCamPos", [0, g["H"] - 0.12, half_wb - 0.95], [0, 180, 0])
    pivot = ensure(obj, "CamPivot", [0, g["H"] * 0.6, 0])
    # The arm: 2.6 m above the car at the start, behind it, looking at the pivot.
    up, back = 2.6 - pivot["position"][1], 6.5
    ensure(obj, "CamPivot/CamRotator", [0, up, -back], [math.degrees(math.atan2(up, back)), 0, 0])


def controller(car, obj, base):
    """The player's controller with the base controller's settings and the car's data."""
    ctl = {"type": "AxisCarController"}
    for key, value in base.items():
        if key != "type":
            ctl[key] = value
    ctl.update({
        "steerK": STEER_K,
        "veloLimit": 0,
        "muffler_vol_in_car": MUFFLER_IN_CAR,
        "muffler_vol_out_car": MUFFLER_OUT_CAR,
        "CamP1": "CamP1",
        "CamP2": "CamP2",
        "mirror": "MirrorCamPos",
    })
    lists = {
        "lightMaterials": existing(obj, looks_paths("LAMP_GLASS_FRONT"), "MeshRenderer"),
        "lightMaterials2": existing(obj, looks_paths("LAMP_GLASS_REAR"), "MeshRenderer"),
        "lightRenderers": existing(obj, looks_paths("LAMP_GLOW")),
        "front_lights": existing(obj, looks_paths("FRONT_LIGHTS")),
        "back_lights": existing(obj, looks_paths("BACK_LIGHTS")),
        "Inside_meshes": existing(obj, looks_paths("INTERIOR_MESHES"), "MeshRenderer"),
        "Outside_meshes": existing(obj, looks_paths("EXTERIOR_MESHES"), "MeshRenderer"),
        "Inside_Object": existing(obj, looks_paths("INTERIOR_OBJECTS")),
        "OutSide_Object": existing(obj, looks_paths("EXTERIOR_OBJECTS")),
    }
    for key, paths in lists.items():
        if paths:
            ctl[key] = paths
    for key, name in (("Spotlight", "NEAR_BEAM"), ("SpotlightFar", "FAR_BEAM")):
        path = first(obj, looks_paths(name))
        if path:
            ctl[key] = path
    return ctl


def extend(car, obj, g):
    comps = obj["components"]
    base = next((c for c in comps if c.get("type") == "CarController"), None)
    if base is None:
        return
    anchors(obj, g)
    comps[comps.index(base)] = controller(car, obj, base)
    # The seat camera anchor rides on the car with a little head motion.
    carcam = find(obj, "Cameras/CarCam")
    if not has_component(carcam, "CarCameras"):
        carcam.setdefault("components", []).append({
            "type": "CarCameras", "mycamera": "FixedTo", "target": "Cameras/Seat",
            "distance": 0, "height": 0, "pitchAngle": 0, "dampFixedCamera": True})
