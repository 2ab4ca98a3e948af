"""The car's instruments and what the player sees change with parts: the dashboard
calibrated to the dials and wired to its needles and read-outs, the ground shadow,
and the part objects of the lights, gauges and body parts with their data.

make_cars.py calls extend(car, obj, g) after looks.py and driving.py. The needles,
pods, body-part objects and the shadow quad are looks.py's, by the paths it publishes
at its top; a path that is not (yet) in the template is left out, so a car without
looks still gets a dashboard that turns nothing and no part that shows nothing.
"""
import importlib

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

# The digital speedometer: speed and gear in a small display between the two dials.
DIGITAL = "Interior/Dash/Digital"
DIGITAL_SPEED = DIGITAL + "/Speed"
DIGITAL_GEAR = DIGITAL + "/Gear"
DIGITAL_COLOUR = [0.35, 1.0, 0.55, 1]
DIGITAL_SCREEN = [0.02, 0.05, 0.03, 1]


def look(name, default=None):
    return getattr(looks, name, default) if looks else default


def needle_factor(dial, per=1.0):
    """Degrees per unit of the dial's value (times `per`): its sweep over its full scale."""
    return num(dial["sweep"] / dial["full_scale"] * per, 5)


# --- dashboard ----------------------------------------------------------------------

def dashboard(obj):
    dials = look("DIALS", {})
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
    if find(obj, DIGITAL_SPEED):
        dash["digitalSpeedoOnBoard"] = DIGITAL_SPEED
        dash["digitalGearOnBoard"] = DIGITAL_GEAR
    return dash


def digital_display(obj):
    """Speed and gear texts between the dials, hidden until the digital speedometer
    part shows them. Goes on looks.py's dash panel (its +Z towards the driver)."""
    panel = find(obj, look("DASH", ""))
    if not look("DASH") or panel is None or find(obj, DIGITAL):
        return
    text = lambda name, x, size: {  # noqa: E731
        "name": name, "layer": look("CAR_LAYER", 8), "position": [x, 0, 0],
        "components": [{"type": "TextMesh", "text": "", "fontSize": 32, "characterSize": size,
                        "color": DIGITAL_COLOUR}]}
    screen = {"name": "Screen", "layer": look("CAR_LAYER", 8), "position": [0, 0, -0.003],
              "scale": [0.075, 0.024, 0.004],
              "components": [{"type": "MeshFilter", "mesh": "box"},
                             {"type": "MeshRenderer", "material": {"shader": "lit", "_Color": DIGITAL_SCREEN}}]}
    panel.setdefault("children", []).append({
        "name": "Digital", "layer": look("CAR_LAYER", 8), "position": [0, -0.055, 0.012], "active": False,
        "children": [screen, text("Speed", 0.012, 0.0006), text("Gear", -0.03, 0.0005)]})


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
    """The brighter of the player controller's two stock beams."""
    ctl = component(obj, "AxisCarController")
    best = 0
    for key in ("Spotlight", "SpotlightFar"):
        light = component(find(obj, ctl[key]) if ctl and ctl.get(key) else None, "Light")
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


def white_gauges(obj, dash):
    dash_path = look("DASH")
    faces = existing(obj, [dash_path + "/Speedo/Face", dash_path + "/Tacho/Face"]) if dash_path else []
    speedo = look("DIALS", {}).get("speedo")
    if not faces or not speedo or "speedoMeterNeedleOnBoard" not in dash:
        return None
    stock_face = component(find(obj, faces[0]), "MeshRenderer")["material"]
    white = dict(speedo, full_scale=WHITE_GAUGES_SPEEDO_FULL_SCALE)
    return {"name": "wd2107", "components": [
        record("gauges"),
        {"type": "SwitchDash", "db": "DashBoard",
         "new_speedo_arrow": dash["speedoMeterNeedleOnBoard"], "new_tacho_arrow": dash.get("tachoMeterNeedleOnBoard"),
         "new_RPMfactor": dash["RPMFactor"], "new_speedoFactor": needle_factor(white),
         "new_speedoAngle": speedo["start_angle"], "new_tachoAngle": dash["tachoMeterNeedleAngle"]},
        {"type": "UpgradeMaterial", "parts": faces, "mtlInstalled": WHITE_FACE, "mtlDefault": stock_face}]}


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
    digital_display(obj)
    dash_obj = find(obj, "DashBoard")
    dash = dashboard(obj)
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
        new.append(white_gauges(obj, dash))
    have = {p["name"] for p in parts}
    parts += [p for p in new if p is not None and p["name"] not in have]
