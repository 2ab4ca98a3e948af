"""The player's side of every car template: the player car controller in place of the
base one, with the car's steering gain, exhaust levels, lamps, interior/exterior parts
and camera anchors, and the head-motion camera of the driver's seat.

make_cars.py calls extend(car, obj, g) after looks.py, which builds the body, lamps,
interior and anchors and publishes their paths as constants at its top. A path that
does not exist in the template is left out (a car without lamps has none to switch);
a missing camera anchor is made here, since the views cannot work without it.
"""
import importlib
import math

from tree import child, component, existing, find

try:
    looks = importlib.import_module("looks")
except ImportError:  # no looks: a bare car still gets its anchors
    looks = None

# Exhaust heard from the driver's seat and from outside, before any exhaust part.
MUFFLER_IN_CAR = 0.35
MUFFLER_OUT_CAR = 0.8
# Steering gain of the player's input; the cars' own steering lock differs already.
STEER_K = 1

# The seat's camera follows this anchor, which sits where looks.py put the eyes.
SEAT = "Cameras/Seat"


def published(name, default):
    return getattr(looks, name, default) if looks else default


CAR_CAM = published("CAR_CAM", "Cameras/CarCam")
CAM_PIVOT = published("CAM_PIVOT", "CamPivot")
CAM_ROTATOR = published("CAM_ROTATOR", "CamPivot/CamRotator")
CAM_P1 = published("CAM_P1", "Cameras/CamP1")
CAM_P2 = published("CAM_P2", "Cameras/CamP2")
MIRROR_CAM_POS = published("MIRROR_CAM_POS", "MirrorCamPos")


def r(x):
    x = round(float(x), 3)
    return int(x) if x == int(x) else x


def rs(xs):
    return [r(x) for x in xs]


def ensure(obj, path, position, rotation=None):
    """The object at path, made (with its parents) when missing; a made one gets the pose."""
    at = obj
    names = path.split("/")
    for i, name in enumerate(names):
        nxt = child(at, name)
        if nxt is None:
            nxt = {"name": name}
            if "layer" in obj:
                nxt["layer"] = obj["layer"]  # the car's own layer, as every part of it
            if i == len(names) - 1:
                nxt["position"] = rs(position)
                if rotation is not None:
                    nxt["rotation"] = rs(rotation)
            at.setdefault("children", []).append(nxt)
        at = nxt
    return at


def paths(name, kind=None):
    """The paths looks.py publishes under a constant (a text or a list of texts)."""
    value = published(name, None)
    if value is None:
        return []
    return [value] if isinstance(value, str) else list(value)


def anchors(obj, g):
    """The camera anchors looks.py did not place: the driver's eyes on the left, the
    flight point behind and above the head, the fixed view behind the car, the orbit
    pivot over the car with its arm behind, and the rear-view mirror looking back."""
    half_wb = g["wb"] / 2
    eye = [-0.35, g["H"] - 0.22, half_wb - 1.45]
    carcam = ensure(obj, CAR_CAM, eye, [6, 0, 0])
    # The seat anchor is where the seat camera rests; CarCam itself then moves with the head.
    ensure(obj, SEAT, carcam.get("position", [0, 0, 0]), carcam.get("rotation", [0, 0, 0]))
    ensure(obj, CAM_P1, [eye[0] - 0.1, eye[1] + 0.55, eye[2] - 1.6], [6, 0, 0])
    ensure(obj, CAM_P2, [0, g["H"] + 0.9, -(half_wb + g["ro"] + 3.5)], [9, 0, 0])
    ensure(obj, MIRROR_CAM_POS, [0, g["H"] - 0.12, half_wb - 0.95], [0, 180, 0])
    pivot = ensure(obj, CAM_PIVOT, [0, g["H"] * 0.6, 0])
    # The arm: 2.6 m above the car at the start, behind it, looking at the pivot.
    up, back = 2.6 - pivot.get("position", [0, 0, 0])[1], 4.8
    ensure(obj, CAM_ROTATOR, [0, up, -back], [math.degrees(math.atan2(up, back)), 0, 0])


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
        "CamP1": CAM_P1,
        "CamP2": CAM_P2,
        "mirror": MIRROR_CAM_POS,
    })
    emission = published("LAMP_EMISSION", 1)
    lists = {
        "lightMaterials": existing(obj, paths("HEAD_LAMPS"), "MeshRenderer"),
        "lightMaterials2": existing(obj, paths("TAIL_LAMPS"), "MeshRenderer"),
        "lightRenderers": existing(obj, paths("LAMP_GLOW")),
        "front_lights": existing(obj, paths("FRONT_LIGHTS")),
        "back_lights": existing(obj, paths("BACK_LIGHTS")),
        "Inside_Object": existing(obj, paths("INTERIOR_OBJECTS")),
        "OutSide_Object": existing(obj, paths("EXTERIOR_OBJECTS")),
    }
    for key, found in lists.items():
        if found:
            ctl[key] = found
    if lists["lightMaterials"]:
        ctl["LightMaterialsEmissionK"] = emission
    if lists["lightMaterials2"]:
        ctl["LightMaterialsEmissionK2"] = emission
    found = existing(obj, paths("STEERING_WHEEL"))
    if found and "steeringWheel" not in ctl:
        ctl["steeringWheel"] = found[0]
    return ctl


def head_lamps(obj):
    """The near and far beams, which the controller switches and the xenon part tints."""
    lamps = {"type": "HeadLamps"}
    for key, name in (("Spotlight", "HEAD_NEAR"), ("SpotlightFar", "HEAD_FAR")):
        found = existing(obj, paths(name))
        if found:
            lamps[key] = found[0]
    return lamps


def extend(car, obj, g):
    comps = obj["components"]
    base = next((c for c in comps if c.get("type") == "CarController"), None)
    if base is None:
        return
    anchors(obj, g)
    at = comps.index(base)
    comps[at] = controller(car, obj, base)
    comps.insert(at + 1, head_lamps(obj))
    # The seat camera rides on the car with a little head motion from its accelerations.
    carcam = find(obj, CAR_CAM)
    if not component(carcam, "CarCameras"):
        carcam.setdefault("components", []).append({
            "type": "CarCameras", "mycamera": "FixedTo", "target": SEAT,
            "distance": 0, "height": 0, "pitchAngle": 0, "dampFixedCamera": True})
