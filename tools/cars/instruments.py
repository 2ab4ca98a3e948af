"""The car's instruments and what the player sees change with parts: the dials'
scales numbered to the car's own top speed and rev limit, the speed and gear
read-outs, the dashboard calibrated to the dials and wired to its needles and
read-outs, the ground shadow, and the part objects of the lights, gauges and body
parts with their data.

make_cars.py calls extend(car, obj, g) after looks.py and driving.py. The needles,
pods, body-part objects and the shadow quad are looks.py's, by the paths it publishes
at its top; a path that is not (yet) in the template is left out, so a car without
looks still gets a dashboard that turns nothing and no part that shows nothing.
"""
import importlib
import math

from meshes import Mesh, add, rotate
from tree import component, existing, find, num

try:
    looks = importlib.import_module("looks")
except ImportError:  # the looks are not written yet
    looks = None

# The speedometer needle stops at a pin a little past the end of its scale, the
# tachometer needle as well (an angle, degrees past the scale's end).
SPEEDO_PIN = 1.05
TACHO_PIN_DEGREES = 8

# Xenon lamps: cold white and brighter than the stock halogen beams (a factor on the
# brighter of the two stock beams); the 8000 K ones bluer and a touch dimmer.
XENON = {
    "xenon1": {"colour": [0.86, 0.93, 1.0, 1], "brightness": 1.25},
    "xenon2": {"colour": [0.72, 0.82, 1.0, 1], "brightness": 1.15},
}
XENON8000_CARS = ("Priora", "Samara2", "Vaz2107", "Gelik", "Patriot")
STOCK_BEAM = 2.2  # intensity the factor applies to when the car's beams are not known

# The white-faced cluster of the classics: white dial faces and a 240 km/h scale.
WHITE_GAUGES_CARS = ("Vaz2101", "Vaz2106", "Vaz2107")
WHITE_FACE = {"shader": "lit", "_Color": [0.92, 0.92, 0.88, 1]}
WHITE_GAUGES_SPEEDO_FULL_SCALE = 240

# The read-outs every car has: speed in the speedometer's lower half, gear in the
# tachometer's, on the anchors looks.py publishes (their +Z towards the driver).
READOUT_SPEED = "Interior/Dash/SpeedoText/Digits"
READOUT_GEAR = "Interior/Dash/GearText/Digits"
READOUT_EM = 0.016  # metres per em of the read-out digits
# The digital speedometer part: speed and gear in bigger digits on a small display
# standing on the cluster's visor (below the dials the steering wheel would hide it),
# repeating the read-outs.
DIGITAL = "Interior/Dash/Digital"
DIGITAL_PLACE = [0, 0.1, -0.01]
DIGITAL_COLOUR = [0.35, 1.0, 0.55, 1]
DIGITAL_SCREEN = [0.02, 0.05, 0.03, 1]
# A 3D text reads the right way round seen along its own +Z; the dash faces the driver
# with its +Z, so the texts on it are turned half round.
FACING_DRIVER = [0, 180, 0]
TEXT_FONT_SIZE = 32

# Each car's dial scales: the speedometer reaches a round 20 km/h past its top speed
# (with room for tuning), the tachometer a round 1000 rpm past its rev limit, with the
# red zone from the rev limit (rounded down to 500 rpm) on.
SPEEDO_HEADROOM = 1.2
SPEEDO_ROUND = 20
TACHO_ROUND = 1000
REDLINE_ROUND = 500
# Numbers: every major tick, as big as the room between two of them allows.
NUMBER_RADIUS = 0.6  # of the dial's radius
NUMBER_EM_MAX = 0.01  # metres
NUMBER_EM_MIN = 0.0065
NUMBER_SPACING = 0.8  # a number's width over the chord between two numbers
DIGIT_WIDTH = 0.64  # ems, the font's digits
TICK_RADIUS = 0.82
LIGHT_MARKS = [0.85, 0.85, 0.8, 1]
DARK_MARKS = [0.08, 0.08, 0.1, 1]
RED_MARKS = [0.9, 0.12, 0.08, 1]
# What each dial counts: (major step, minor ticks per step, divisor of the printed number).
DIAL_STEPS = {
    "speedo": ((20, 40), 2, 1),
    "tacho": ((1000,), 2, 1000),
    "tacho2": ((1000,), 2, 1000),
    "boost": ((0.5,), 5, 1),
}
DIAL_PODS = {"speedo": "Speedo", "tacho": "Tacho", "tacho2": "Tacho2", "boost": "BoostGauge"}


def look(name, default=None):
    return getattr(looks, name, default) if looks else default


def needle_factor(dial, per=1.0):
    """Degrees per unit of the dial's value (times `per`): its sweep over its full scale."""
    return num(dial["sweep"] / dial["full_scale"] * per, 5)


def rev_limit(obj):
    return (component(obj, "Drivetrain") or {}).get("revLimit", 6000)


def car_dials(car, obj):
    """looks.py's dials with this car's scales and red zones."""
    dials = {key: dict(d) for key, d in look("DIALS", {}).items()}
    if "speedo" in dials:
        top = car["vmax_kmh"] * SPEEDO_HEADROOM
        dials["speedo"]["full_scale"] = math.ceil(top / SPEEDO_ROUND) * SPEEDO_ROUND
    if "tacho" in dials:
        rev = rev_limit(obj)
        dials["tacho"]["full_scale"] = math.ceil((rev + TACHO_ROUND) / TACHO_ROUND) * TACHO_ROUND
        dials["tacho"]["red_from"] = math.floor(rev / REDLINE_ROUND) * REDLINE_ROUND
    return dials


def text_node(name, text, em, colour, position, extra=()):
    """A 3D text on the dash, centred on its place and read from the driver's seat."""
    return {"name": name, "layer": look("CAR_LAYER", 8), "position": [num(v, 4) for v in position],
            "rotation": FACING_DRIVER, "components": [
                {"type": "TextMesh", "text": text, "fontSize": TEXT_FONT_SIZE,
                 "characterSize": num(em / TEXT_FONT_SIZE, 7), "color": colour, "anchor": "MiddleCenter"}] + list(extra)}


def dial_radius(pod):
    face = component(find(pod, "Face"), "MeshFilter")
    return max(math.hypot(v[0], v[1]) for v in face["vertices"])


def number_text(value, divisor):
    v = value / divisor
    return str(int(round(v))) if abs(v - round(v)) < 1e-9 else "%.1f" % v


def at_angle(angle, r, z):
    """A point of a dial face at a needle angle (0 straight up, growing clockwise as the
    driver sees it: towards the face's -X)."""
    a = math.radians(angle)
    return (-math.sin(a) * r, math.cos(a) * r, z)


def tick(mesh, centre, width, length, angle):
    """A flat tick on a dial face, facing the driver, pointing away from the centre."""
    hw, hl = width / 2, length / 2
    corners = [rotate(p, (0, 0, angle)) for p in ((-hw, -hl, 0), (hw, -hl, 0), (hw, hl, 0), (-hw, hl, 0))]
    mesh.face([add(centre, c) for c in corners], (0, 0, 1))


def dial_scale(dial, key, radius, marks, name="Scale", active=None):
    """The ticks and numbers of one dial, matching its needle's calibration: a major tick
    and a number every step, minor ticks between, the red zone in red."""
    steps, minor, divisor = DIAL_STEPS[key]
    full, start, sweep = dial["full_scale"], dial["start_angle"], dial["sweep"]
    angle = lambda v: start + sweep * v / full  # noqa: E731
    r_num = radius * NUMBER_RADIUS
    for step in steps:  # the smallest step whose numbers fit at a readable size
        count = int(round(full / step))
        widest = max(len(number_text(k * step, divisor)) for k in range(count + 1))
        chord = 2 * r_num * math.sin(math.radians(sweep / count / 2))
        em = min(NUMBER_EM_MAX, chord * NUMBER_SPACING / (DIGIT_WIDTH * widest))
        if em >= NUMBER_EM_MIN:
            break
    ticks, red = Mesh(), Mesh()
    numbers = []
    red_from = dial.get("red_from", full + 1)
    for k in range(count * minor + 1):
        v = full * k / (count * minor)
        major = k % minor == 0
        length = radius * (0.2 if major else 0.11)
        r_tick = radius * TICK_RADIUS + (0 if major else length * 0.45)
        mesh = red if v >= red_from - 1e-6 else ticks
        tick(mesh, at_angle(angle(v), r_tick, 0.006), radius * (0.07 if major else 0.04), length, angle(v))
        if major:
            numbers.append(text_node("N%s" % number_text(v, 1), number_text(v, divisor), em, marks,
                                     at_angle(angle(v), r_num, 0.0065)))
    children = numbers
    if not red.empty():
        children.append({"name": "Red", "layer": look("CAR_LAYER", 8), "components": [
            red.component(), {"type": "MeshRenderer", "material": {"shader": "unlit", "_Color": RED_MARKS}}]})
    node = {"name": name, "layer": look("CAR_LAYER", 8), "components": [
        ticks.component(), {"type": "MeshRenderer", "material": {"shader": "unlit", "_Color": marks}}],
        "children": children}
    if active is not None:
        node["active"] = active
    return node


def number_dials(obj, dials):
    """Replaces looks.py's plain tick rings with numbered scales for this car's dials."""
    dash = look("DASH")
    for key, pod_name in DIAL_PODS.items():
        pod = find(obj, "%s/%s" % (dash, pod_name)) if dash else None
        if pod is None or key not in dials or find(pod, "Face") is None:
            continue
        pod["children"] = [c for c in pod["children"] if c["name"] != "Scale"]
        pod["children"].append(dial_scale(dials[key], key, dial_radius(pod), LIGHT_MARKS))


def readouts(obj):
    """Speed and gear digits on the anchors in the two dials' lower halves."""
    for path, text in ((READOUT_SPEED, "0"), (READOUT_GEAR, "")):
        anchor = find(obj, path.rsplit("/", 1)[0])
        if anchor is not None and find(obj, path) is None:
            anchor.setdefault("children", []).append(
                text_node(path.rsplit("/", 1)[1], text, READOUT_EM, DIGITAL_COLOUR, (0, 0, 0)))


# --- dashboard ----------------------------------------------------------------------

def dashboard(obj, dials):
    dash = {"type": "DashBoard", "speedoMeterType": "RigidBody", "digitalSpeedoUnit": "Kmh"}
    speedo, tacho = dials.get("speedo"), dials.get("tacho")
    if speedo:
        dash.update(speedoMeterNeedleAngle=speedo["start_angle"], speedoMeterFactor=needle_factor(speedo),
                    use_speed_arrow_limit=True, speedometer_arrow_speed_limit=num(speedo["full_scale"] * SPEEDO_PIN))
        if find(obj, speedo["needle"]):
            dash["speedoMeterNeedleOnBoard"] = speedo["needle"]
    if tacho:
        # The dashboard counts its tachometer factor in degrees per 10 rpm.
        dash.update(tachoMeterNeedleAngle=tacho["start_angle"], RPMFactor=needle_factor(tacho, 10),
                    use_tacho_arrow_limit=True,
                    tachometer_arrow_speed_limit=tacho["start_angle"] + tacho["sweep"] + TACHO_PIN_DEGREES)
        if find(obj, tacho["needle"]):
            dash["tachoMeterNeedleOnBoard"] = tacho["needle"]
    if find(obj, READOUT_SPEED):
        dash["digitalSpeedoOnBoard"] = READOUT_SPEED
        dash["digitalGearOnBoard"] = READOUT_GEAR
    return dash


def digital_display(obj):
    """The digital speedometer part's display on the cluster, hidden until the part shows
    it: bigger digits repeating the read-outs. Goes on looks.py's dash panel."""
    panel = find(obj, look("DASH", ""))
    if not look("DASH") or panel is None or find(obj, DIGITAL) or find(obj, READOUT_SPEED) is None:
        return
    text = lambda name, x, em, source: text_node(  # noqa: E731
        name, "", em, DIGITAL_COLOUR, (x, 0, 0), [{"type": "CopyText", "source": source}])
    screen = {"name": "Screen", "layer": look("CAR_LAYER", 8), "position": [0, 0, -0.003],
              "scale": [0.075, 0.024, 0.004],
              "components": [{"type": "MeshFilter", "mesh": "box"},
                             {"type": "MeshRenderer", "material": {"shader": "lit", "_Color": DIGITAL_SCREEN}}]}
    panel.setdefault("children", []).append({
        "name": "Digital", "layer": look("CAR_LAYER", 8), "position": DIGITAL_PLACE, "active": False,
        "children": [screen, text("Speed", 0.012, 0.019, READOUT_SPEED), text("Gear", -0.026, 0.016, READOUT_GEAR)]})


def shadow(obj):
    path = look("SHADOW")
    quad = find(obj, path) if path else None
    if quad is not None and component(quad, "CarShadow") is None:
        quad.setdefault("components", []).append({"type": "CarShadow"})


# --- part objects ---------------------------------------------------------------------

def record(kind, **extra):
    r = {"type": "Upgrade", "kind": kind}
    r.update({k: v for k, v in extra.items() if v})
    return r


def shows(obj, paths, hidden=()):
    return {"type": "UpgradeVisibleParts", "visibleParts": existing(obj, paths), "hiddenParts": existing(obj, hidden)}


def stock_beam(obj):
    """The brighter of the car's two stock beams."""
    lamps = component(obj, "HeadLamps")
    best = 0
    for key in ("Spotlight", "SpotlightFar"):
        light = component(find(obj, lamps[key]) if lamps and lamps.get(key) else None, "Light")
        if light:
            best = max(best, light.get("intensity", 1))
    return best or STOCK_BEAM


def xenon(obj, key):
    x = XENON[key]
    brightness = num(stock_beam(obj) * x["brightness"], 2)
    return {"name": key, "components": [
        record("xenon"), {"type": "UpgradeXenon", "XenonColor": x["colour"], "XenonBrightness": brightness}]}


def boost_gauge(obj):
    dial = look("DIALS", {}).get("boost")
    if not dial or not find(obj, dial["needle"]):
        return None
    return {"name": "boost_gauge", "components": [
        record("boost_gauge"),
        {"type": "UpgradeBoostGauge", "boost_arrow": dial["needle"], "start_angle_boost_arrow": dial["start_angle"],
         "boost_arrow_factor": needle_factor(dial)},
        shows(obj, look("GAUGE_PODS", {}).get("boost_gauge", []))]}


def second_tacho(obj):
    dial = look("DIALS", {}).get("tacho2")
    if not dial or not find(obj, dial["needle"]):
        return None
    return {"name": "tacho10000", "components": [
        record("tacho"),
        {"type": "UpgradeTacho", "tacho_needle": dial["needle"], "tacho_needle_start_angle": dial["start_angle"],
         "RPMFactor": needle_factor(dial, 10)},
        shows(obj, look("GAUGE_PODS", {}).get("tacho10000", []))]}


def digital_speedo(obj):
    if not find(obj, DIGITAL):
        return None
    return {"name": "speedo", "components": [record("digital_speedo"), shows(obj, [DIGITAL])]}


def white_gauges(obj, dash, dials):
    """White dial faces with dark numbered scales, the speedometer to 240 km/h."""
    dash_path = look("DASH")
    pods = existing(obj, [dash_path + "/Speedo", dash_path + "/Tacho"]) if dash_path else []
    faces = [p + "/Face" for p in pods]
    speedo = dials.get("speedo")
    if len(pods) < 2 or not speedo or "speedoMeterNeedleOnBoard" not in dash:
        return None
    stock_face = component(find(obj, faces[0]), "MeshRenderer")["material"]
    white = dict(speedo, full_scale=WHITE_GAUGES_SPEEDO_FULL_SCALE)
    for key, pod, scale in (("speedo", pods[0], white), ("tacho", pods[1], dials["tacho"])):
        o = find(obj, pod)
        o["children"].append(dial_scale(scale, key, dial_radius(o), DARK_MARKS, "ScaleWhite", active=False))
    return {"name": "wd2107", "components": [
        record("gauges"),
        {"type": "SwitchDash", "db": "DashBoard",
         "new_speedo_arrow": dash["speedoMeterNeedleOnBoard"], "new_tacho_arrow": dash.get("tachoMeterNeedleOnBoard"),
         "new_RPMfactor": dash["RPMFactor"], "new_speedoFactor": needle_factor(white),
         "new_speedoAngle": speedo["start_angle"], "new_tachoAngle": dash["tachoMeterNeedleAngle"]},
        {"type": "UpgradeMaterial", "parts": faces, "mtlInstalled": WHITE_FACE, "mtlDefault": stock_face},
        shows(obj, [p + "/ScaleWhite" for p in pods], [p + "/Scale" for p in pods])]}


def body_part(obj, key, paths):
    return {"name": key, "components": [record("hood"), shows(obj, paths)]}


def visible_parts(obj, parts):
    """The body parts the car already carries get the objects they show; the tuning
    bonnet, built on every car, becomes a part of its own."""
    by_name = {p["name"]: p for p in parts}
    added = []
    for key, paths in look("VISIBLE_PARTS", {}).items():
        if not existing(obj, paths):
            continue
        if key in by_name:
            comps = by_name[key]["components"]
            if component(by_name[key], "UpgradeVisibleParts") is None:
                comps.append(shows(obj, paths))
        else:
            added.append(body_part(obj, key, paths))
    return added


def extend(car, obj, g):
    name = car["name"]
    dials = car_dials(car, obj)
    number_dials(obj, dials)
    readouts(obj)
    digital_display(obj)
    dash_obj = find(obj, "DashBoard")
    dash = dashboard(obj, dials)
    if component(dash_obj, "DashBoard") is None:
        dash_obj.setdefault("components", []).append(dash)
    shadow(obj)

    parts = find(obj, "Upgradable")["children"]
    new = visible_parts(obj, parts)
    new.append(xenon(obj, "xenon1"))
    if name in XENON8000_CARS:
        new.append(xenon(obj, "xenon2"))
    new += [boost_gauge(obj), second_tacho(obj), digital_speedo(obj)]
    if name in WHITE_GAUGES_CARS:
        new.append(white_gauges(obj, dash, dials))
    have = {p["name"] for p in parts}
    parts += [p for p in new if p is not None and p["name"] not in have]
