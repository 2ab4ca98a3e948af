#!/usr/bin/env python3
"""Writes the ten car templates, their wheel models, the meshes both draw and the real
cars' published times from the data tables in cars.py and tuning.py.

The templates hold the physics, tuning and layout; every mesh goes to a mesh resource of
its own under assets/resources/Meshes/ (the car's or the wheel model's folder, then the
object's path: Meshes/Vaz2107/Body/Trim.mesh), which the template names.

    python3 tools/cars/make_cars.py              writes everything, prints the figures
    python3 tools/cars/make_cars.py --estimate   also a rough straight-line run per car
    python3 tools/cars/make_cars.py --check      writes nothing; fails if a file differs

Every number a template or mesh holds comes from here, so edit the tables and run this
rather than editing the files: they must stay exactly what this writes, and no other
file may sit under Meshes/.
"""
import importlib
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RESOURCES = os.path.join(ROOT, "assets", "resources")
MESHES = "Meshes"
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import generated  # noqa: E402
from cars import CARS, WHEEL_MODELS, WHEEL_PARTS  # noqa: E402
from meshes import split_meshes  # noqa: E402
from tuning import PARTS, TUNING  # noqa: E402
from tree import find, num, nums  # noqa: E402

G = 9.81
DRIVER_KG = 75
HP = 7021.3237  # rpm x N m / HP = metric horsepower, as the drivetrain counts it
INJECTOR_HP = 0.195  # hp one cc/min of injector flow feeds
FUEL_HEADROOM = 1.45  # fuel system limit over the stock peak power
TYRE_ROWS = ["competition", "supersport", "sport", "touring", "offroad", "truck"]


def tyre_table():
    """Peak grip and rolling resistance per tyre family, as vehicle/Tyres.cpp has them
    (the straight-line estimate only)."""
    with open(os.path.join(ROOT, "vehicle", "Tyres.cpp"), encoding="utf-8") as f:
        rows = re.findall(r"\{([\d.]+)f, [\d.]+f, [\d.]+f, [\d.]+f, ([\d.]+)f\}", f.read())
    return {name: (float(rows[2 * i][0]), float(rows[2 * i][1])) for i, name in enumerate(TYRE_ROWS)}


# --- tyres and wheels -------------------------------------------------------------

def parse_tyre(size):
    m = re.fullmatch(r"(\d+)/(\d+) R(\d+)", size)
    if not m:
        raise ValueError("tyre size '%s' is not like 175/70 R13" % size)
    width_mm, aspect, rim_in = (int(g) for g in m.groups())
    rim_radius = rim_in * 0.0254 / 2
    return {
        "width": width_mm / 1000,
        "rim_radius": rim_radius,
        "radius": rim_radius + width_mm / 1000 * aspect / 100,
        "rim_in": rim_in,
    }


def wheel_model_doc(name):
    w = WHEEL_MODELS[name]
    t = parse_tyre(w["tyre"])
    r = t["radius"]
    # The tyre the player sees: the renderer's wheel mesh is 1 m across and 0.3 m wide.
    tyre = {"name": "tyre", "scale": nums([t["width"] / 0.3, 2 * r, 2 * r], 3), "components": [
        {"type": "MeshFilter", "mesh": "wheel"},
        {"type": "MeshRenderer", "material": {"shader": "lit", "_Color": [0.08, 0.08, 0.08, 1]}}]}
    looks = extension("looks")
    if looks:
        tyre["components"][1]["material"] = looks.TYRE
    rim = looks.wheel_looks(name, t) if looks else []
    return {"object": {"name": name, "children": [tyre] + rim, "components": [{
        "type": "UpgradeWheels",
        "forwardGripFactor": num(w.get("forward", 1.0), 3),
        "sidewaysGripFactor": num(w.get("sideways", 1.0), 3),
        "radius": num(r),
        "rim_radius": num(t["rim_radius"]),
        "wheel_width": num(t["width"], 3),
        # The garage lets the tyre wall grow or shrink this far around the stock size.
        "min_radius": num(r * 0.95, 3),
        "max_radius": num(r * 1.05, 3),
        "wheel_mass": num(w["mass"], 1),
        "tiresFront": w["tyres"] + "_front",
        "tiresRear": w["tyres"] + "_rear",
        "hide_calipers": False,
    }]}}


# --- engine -----------------------------------------------------------------------

def curve_torque(curve, rpm):
    if rpm < curve[0][0] or rpm > curve[-1][0]:
        return 0.0
    for (a, ta), (b, tb) in zip(curve, curve[1:]):
        if a <= rpm <= b:
            return ta if b <= a else ta + (tb - ta) * (rpm - a) / (b - a)
    return 0.0


def curve_peaks(curve):
    """(max torque, its rpm, max power hp, its rpm), sampled every 10 rpm."""
    best_t = best_p = (0.0, 0)
    for rpm in range(int(curve[0][0]), int(curve[-1][0]) + 1, 10):
        t = curve_torque(curve, rpm)
        best_t = max(best_t, (t, rpm))
        best_p = max(best_p, (rpm * t / HP, rpm))
    return best_t[0], best_t[1], best_p[0], best_p[1]


def check_curve(car):
    c = car["curve"]
    name = car["name"]
    if not 6 <= len(c) <= 10:
        raise ValueError("%s: the torque curve needs 6 to 10 points" % name)
    if any(b[0] <= a[0] for a, b in zip(c, c[1:])):
        raise ValueError("%s: the torque curve's revs must rise" % name)
    if c[0][0] > car["idle_rpm"]:
        raise ValueError("%s: the torque curve must start at or below idle" % name)
    t, t_rpm, p, p_rpm = curve_peaks(c)
    pub_t, pub_p = car["torque"], car["power"]
    for what, got, want in (("peak torque", t, pub_t["nm"]), ("torque revs", t_rpm, pub_t["rpm"]),
                            ("peak power", p, pub_p["hp"]), ("power revs", p_rpm, pub_p["rpm"])):
        if abs(got - want) > 0.02 * want:
            raise ValueError("%s: %s %.1f is not within 2 %% of the published %.1f" % (name, what, got, want))
    if c[-1][0] <= pub_p["rpm"]:
        raise ValueError("%s: the curve must run past peak power" % name)


# --- the car ------------------------------------------------------------------------

def axle_loads(car):
    """Static load per axle (kg) of the car with its driver, front first."""
    m = car["kerb_kg"] + DRIVER_KG
    return m * car["front_weight"], m * (1 - car["front_weight"])


def suspension(car, axle):
    """Spring and dampers of one axle (0 front, 1 rear) from its load and chosen sag."""
    corner_kg = axle_loads(car)[axle] / 2
    rate = round(corner_kg * G / car["sag"][axle] / 500) * 500
    sag = corner_kg * G / rate
    if not 0.06 <= sag <= 0.10:
        raise ValueError("%s: static sag %.3f m out of 0.06..0.10" % (car["name"], sag))
    critical = 2 * math.sqrt(rate * corner_kg)
    return {
        "corner_kg": corner_kg,
        "rate": rate,
        "sag": sag,
        # Near 0.3 of critical, rebound a little firmer than bump.
        "bump": round(0.27 * critical / 10) * 10,
        "rebound": round(0.33 * critical / 10) * 10,
    }


def geometry(car):
    t = parse_tyre(car["tyre"])
    L, W, H = car["length"] / 1000, car["width"] / 1000, car["height"] / 1000
    clearance = car["clearance"] / 1000
    wb = car["wheelbase"] / 1000
    fo = car["front_overhang"] / 1000
    ro = L - wb - fo
    return {"tyre": t, "L": L, "W": W, "H": H, "clearance": clearance, "wb": wb, "fo": fo, "ro": ro}


def wheel_object(name, x, y, z, t, mass):
    return {"name": name, "position": nums([x, y, z]), "components": [{
        "type": "Wheel",
        "radius": num(t["radius"]),
        "rimRadius": num(t["rim_radius"]),
        "width": num(t["width"], 3),
        "mass": num(mass, 1),
    }]}


def drivetrain(car):
    c = car["curve"]
    eng = car["engine"]
    d = {
        "type": "Drivetrain",
        "gearRatios": nums([-car["reverse"], 0] + car["gears"], 3),
        "finalDriveRatio": num(car["final_drive"], 3),
        "shiftTime": num(car["shift_time"], 2),
        "drive": car["drive"],
    }
    if car["drive"] == "all":
        d["frontTorqueShare"] = num(car["front_share_torque"], 2)
    cylinders = eng["cylinders"]
    flow = round(FUEL_HEADROOM * car["power"]["hp"] / (INJECTOR_HP * cylinders) / 5) * 5
    d.update({
        "drivetrainEfficiency": num(car["efficiency"], 2),
        "torqueCurve": [nums(p, 1) for p in c],
        "revLimit": num(c[-1][0] - 50),
        "idleRpm": num(car["idle_rpm"]),
        "engineInertia": num(car["engine_inertia"], 3),
        # Friction and pumping grow with the swept volume.
        "engineBrakeTorque": num(round(15 * eng["litres"] + 2)),
        "clutchMaxTorque": num(round(1.6 * car["torque"]["nm"] / 5) * 5),
        "stockDisplacement": num(eng["litres"], 3),
        "displacement": num(eng["litres"], 3),
        # Carburettor cars too: it stands for what their fuel system can feed.
        "injectorCount": cylinders,
        "injectorFlow": num(flow),
    })
    return d


def car_components(car):
    g = geometry(car)
    t = g["tyre"]
    front, rear = suspension(car, 0), suspension(car, 1)
    mass = car["kerb_kg"] + DRIVER_KG
    # Centre of mass between the axles in proportion to their loads.
    com_z = (car["front_weight"] - 0.5) * g["wb"]
    body_h = g["H"] - g["clearance"]
    rear_load_n = axle_loads(car)[1] * G

    def axle(left, right, i, s, steer, brake, handbrake):
        return {
            "leftWheel": left,
            "rightWheel": right,
            "tyreType": car["tyres"] + ("_front" if i == 0 else "_rear"),
            "suspensionTravel": num(car["travel"][i], 3),
            "suspensionRate": num(s["rate"]),
            "bumpRate": num(s["bump"]),
            "reboundRate": num(s["rebound"]),
            "fastBumpFactor": 0.4,
            "fastReboundFactor": 0.45,
            "maxSteerAngle": num(steer),
            "brakeShare": brake,
            "handbrake": handbrake,
            "antiRollRate": num(car["anti_roll"][i]),
        }

    return [
        {"type": "KorCarDescription", "car_name": car["name"], "mass": num(car["kerb_kg"]),
         "default_wheels": car["wheel_model"], "default_wheel_radius": num(t["radius"])},
        {"type": "Rigidbody", "mass": num(mass), "centerOfMass": nums([0, car["cog_height"], com_z], 3)},
        {"type": "BoxCollider", "center": nums([0, g["clearance"] + body_h / 2, (g["fo"] - g["ro"]) / 2], 3),
         "size": nums([g["W"], body_h, g["L"]], 3)},
        drivetrain(car),
        {"type": "Axles",
         "frontAxle": axle("WheelFL", "WheelFR", 0, front, car["steer_deg"], 0.65, False),
         "rearAxle": axle("WheelRL", "WheelRR", 1, rear, 0, 0.35, True)},
        {"type": "AeroDrag", "dragCoefficient": num(car["cd"], 3), "frontalArea": num(car["area"], 3)},
        {"type": "CarSound", "idlePitchRpm": num(car["idle_rpm"])},
        {"type": "CarController",
         # Enough to lock the wheels on dry tarmac, as real brakes are.
         "maxBrakeTorque": num(round(car["kerb_kg"] * G * 1.0 * t["radius"] / 10) * 10),
         # The handbrake locks the rear wheels for a handbrake turn.
         "handbrakeTorque": num(round(rear_load_n * 1.2 * t["radius"] / 10) * 10)},
    ]


def car_children(car):
    g = geometry(car)
    t = g["tyre"]
    front, rear = suspension(car, 0), suspension(car, 1)
    hw = [car["track_front"] / 2000, car["track_rear"] / 2000]
    # A wheel object sits at the top of its travel: the ray from it reaches the
    # ground at the rest sag.
    wy = [t["radius"] + car["travel"][0] - front["sag"], t["radius"] + car["travel"][1] - rear["sag"]]
    z = g["wb"] / 2
    m = car["wheel_mass"]
    kids = [
        wheel_object("WheelFL", -hw[0], wy[0], z, t, m),
        wheel_object("WheelFR", hw[0], wy[0], z, t, m),
        wheel_object("WheelRL", -hw[1], wy[1], -z, t, m),
        wheel_object("WheelRR", hw[1], wy[1], -z, t, m),
    ]
    body_h = g["H"] - g["clearance"]
    # The driver sits on the left; the dash is 0.75 m behind the front axle line.
    kids.append({"name": "DashBoard", "position": nums([-0.35, g["clearance"] + 0.6 * body_h, z - 0.75], 3)})
    # The air filter sits on top of the engine, just behind the front axle line on
    # the longitudinal engines, ahead of it on the transverse ones.
    transverse = car["drive"] == "front"
    kids.append({"name": "Intake", "position": nums([
        -0.3 if transverse else 0.2, g["clearance"] + 0.45 * body_h, z + (0.15 if transverse else 0.05)], 3)})
    if "snorkel" in PARTS[car["name"]]:
        # The snorkel's mouth: right-hand A-pillar, level with the roof.
        kids.append({"name": "SnorkelIntake", "position": nums([g["W"] / 2 + 0.06, g["H"] - 0.05, z - 0.45], 3)})
    kids.append({"name": "Upgradable", "components": [{
        "type": "Upgradable",
        "car_name": car["name"],
        "powa": num(car["power"]["hp"], 1),
        "powa_rpm": num(car["power"]["rpm"]),
        "moment": num(car["torque"]["nm"], 1),
        "moment_rpm": num(car["torque"]["rpm"]),
        "max_rpm": num(car["curve"][-1][0]),
    }], "children": [part_object(car, key) for key in PARTS[car["name"]]]})
    return kids


# Pieces of a car kept in modules of their own beside this file, applied in this order
# when the module exists: looks (body, lamps, interior, visible parts, anchors), driving
# (the player's controller and cameras), instruments (dashboard, lights, shadow). Each
# has extend(car, obj, g): car is the row of cars.py, obj the template's object, g its
# geometry(); it edits obj in place.
EXTENSION_MODULES = ["looks", "driving", "instruments", "sounds"]


def extension(name):
    return importlib.import_module(name) if os.path.exists(os.path.join(HERE, name + ".py")) else None


def extensions():
    return [m for m in (extension(name) for name in EXTENSION_MODULES) if m]


def template(car):
    check_curve(car)
    obj = {
        "name": car["name"],
        "tag": "Player",
        "layer": 8,
        "position": [0, 0, 0],
        "rotation": [0, 0, 0],
        "components": car_components(car),
        "children": car_children(car),
    }
    for module in extensions():
        module.extend(car, obj, geometry(car))
    return {"object": obj}


# --- tuning parts -------------------------------------------------------------------
#
# perfomance_k points are [revs factor, torque factor, position in percent of the
# curve's last revs]; a curve point takes the factors interpolated at its position.

def engine_fx(points, litres=None):
    fx = {"type": "UpgradeEngine", "perfomance_k": [nums(p, 3) for p in points]}
    if litres is not None:
        fx["engine_v"] = num(litres, 3)
        fx["new_volume"] = True
    return fx


# Breathing parts: small gains, mostly where the stock part chokes (high revs).
ENGINE_CURVES = {
    "cone_air_filter": [[1, 0.99, 0], [1, 1.0, 40], [1, 1.02, 70], [1, 1.03, 100]],
    "cold_air_intake": [[1, 1.01, 0], [1, 1.02, 50], [1, 1.03, 100]],
    "receiver": [[1, 0.98, 0], [1, 1.0, 45], [1, 1.04, 75], [1, 1.05, 100]],
    "receiver18": [[1, 0.98, 0], [1, 1.0, 45], [1, 1.04, 75], [1, 1.05, 100]],
    "dudki": [[1, 0.96, 0], [1, 0.99, 40], [1, 1.06, 70], [1.02, 1.09, 100]],
    # Low-rpm cam: pulls from idle, runs out of breath at the top.
    "camshaft1": [[1, 1.04, 0], [1, 1.06, 30], [1, 1.03, 55], [1, 0.99, 80], [1, 0.97, 100]],
    # Sports cam: a little softer low down, +6-7 % in the upper half, revs a bit higher.
    "camshaft2": [[1, 0.97, 0], [1, 0.98, 30], [1, 1.02, 50], [1, 1.06, 75], [1.02, 1.07, 100]],
    # Race cam: weak bottom end, big top end and a higher rev ceiling.
    "camshaft3": [[1, 0.9, 0], [1, 0.94, 30], [1, 1.01, 50], [1.02, 1.09, 75], [1.06, 1.12, 100]],
    "pauk": [[1, 0.99, 0], [1, 1.0, 40], [1, 1.03, 70], [1, 1.05, 100]],
    "pauk2": [[1, 1.01, 0], [1, 1.04, 45], [1, 1.03, 75], [1, 1.02, 100]],
    "downpipe": [[1, 1.0, 0], [1, 1.02, 50], [1, 1.03, 100]],
    "muffler1": [[1, 1.0, 0], [1, 1.01, 50], [1, 1.02, 100]],
    "muffler2": [[1, 0.99, 0], [1, 1.02, 50], [1, 1.04, 100]],
    "muffler3": [[1, 0.98, 0], [1, 1.02, 50], [1, 1.06, 100]],
    "carb1": [[1, 1.01, 0], [1, 1.02, 50], [1, 1.02, 100]],
    "carb2": [[1, 0.99, 0], [1, 1.02, 50], [1, 1.05, 100]],
    "carb3": [[1, 0.97, 0], [1, 1.02, 45], [1, 1.07, 75], [1.02, 1.09, 100]],
    # Carburettor to multi-point injection: better mixture everywhere, most low down.
    "injector": [[1, 1.05, 0], [1, 1.04, 50], [1, 1.04, 100]],
    "reflash": [[1, 1.02, 0], [1, 1.03, 50], [1.03, 1.04, 100]],
    "race_ecu": [[1, 1.02, 0], [1, 1.04, 50], [1.05, 1.05, 100]],
}

KINDS = {
    "cone_air_filter": "intake", "cold_air_intake": "intake", "dudki": "intake",
    "receiver": "receiver", "receiver18": "receiver",
    "camshaft1": "camshaft", "camshaft2": "camshaft", "camshaft3": "camshaft",
    "pauk": "headers", "pauk2": "headers", "downpipe": "catalyst",
    "muffler1": "muffler", "muffler2": "muffler", "muffler3": "muffler",
    "carb1": "fuel", "carb2": "fuel", "carb3": "fuel", "injector": "fuel",
    "reflash": "ecu", "race_ecu": "ecu",
    "nozzles3": "injectors", "nozzles8": "injectors",
    "block18": "block", "block182": "block",
    "turbo1": "turbo", "turbo2": "turbo", "turbo3": "turbo", "turbo4": "turbo", "intercooler": "intercooler",
    "lpack": "flywheel", "flywheel": "flywheel",
    "shifter": "shifter", "shortgear": "main_gear",
    "suspension1": "suspension", "suspension2": "suspension", "suspension3": "suspension",
    "lightbody": "weight", "spoiler": "spoiler",
    "wheel2": "wheels", "wheel4": "wheels",
    "snorkel": "snorkel", "kenguru1": "bumper_guard", "bagajnik": "roof", "bagajnik2": "roof",
}

NOZZLE_CC = {"nozzles3": 329, "nozzles8": 550}
# The big turbos outrun the stock injectors (the fuel limit is 1.45 x the stock
# power): each needs the bigger injectors its car carries.
FUEL_FOR_TURBO = {"turbo2": ["nozzles3", "nozzles8"], "turbo4": ["nozzles8"]}
MUFFLER_VOLUME = {"muffler1": 0.6, "muffler2": 0.8, "muffler3": 1.0}
# Turbo sizes. flow: the exhaust flow the turbine needs before it boosts, in litres x
# 1000 rpm, so boost comes in at flow / displacement thousand rpm (a bigger housing
# needs more); loss: the share of the boost's gain the charge heat eats (the
# intercooled ones lose less); spool: how fast the boost follows, 1/s.
TURBOS = {
    "turbo1": {"flow": 3.8, "loss": 0.2, "spool": 2.5, "sound": 1.0},
    "turbo2": {"flow": 4.8, "loss": 0.15, "spool": 1.8, "sound": 1.2},
    "turbo3": {"flow": 6.5, "loss": 0.15, "spool": 1.4, "sound": 1.3},
    "turbo4": {"flow": 9.0, "loss": 0.15, "spool": 1.1, "sound": 1.5},
}
# Lowering kits: drop (m), spring factor, damping (share of critical: bump, rebound),
# fast-motion factors, camber (degrees), track change per side (m, wider).
SUSPENSIONS = {
    "suspension1": {"drop": 0.03, "rate_k": 1.4, "damping": (0.33, 0.4), "fast": (0.4, 0.45), "camber": -0.5,
                    "wider": 0.0},
    "suspension2": {"drop": 0.05, "rate_k": 2.0, "damping": (0.38, 0.45), "fast": (0.5, 0.5), "camber": -1.5,
                    "wider": 0.01},
    "suspension3": {"drop": 0.08, "rate_k": 1.3, "damping": (0.3, 0.36), "fast": (0.4, 0.45), "camber": -4.0,
                    "wider": 0.015},
}
OFFROADERS = ("Niva", "Patriot", "Gelik")


def record(kind, **extra):
    r = {"type": "Upgrade", "kind": kind}
    for k, v in extra.items():
        if v:
            r[k] = v
    return r


def parts_present(car, keys):
    have = PARTS[car["name"]]
    return [k for k in keys if k in have]


def turbo_fx(car, key):
    t = TURBOS[key]
    litres = car["engine"]["litres"]
    limit = car["curve"][-1][0] - 50
    bar = TUNING[car["name"]]["turbo_bar"][key]
    start = min(max(t["flow"] * 1000 / litres, 0.25 * limit), 0.6 * limit)
    start = round(start / 50) * 50
    full = round((start + 0.3 * limit) / 50) * 50
    graph = [[0, 0], [start - 1000, 0], [start, 0.5 * bar], [full, bar], [limit + 500, 0.9 * bar]]
    return {
        "type": "UpgradeTurbo",
        "maxPressure": num(bar, 2),
        # The displacement at which this turbo would start boosting at 3000 rpm.
        "engine_capacity_for_3000rpm_start": num(start * litres / 3000, 3),
        "custom_graph": True,
        "RPM_Pressure": [nums(p, 3) for p in graph],
        "spool_speed": num(t["spool"], 2),
        "turbo_loss": num(t["loss"], 2),
        "turbo_sound_k": num(t["sound"], 2),
    }


def suspension_fx(car, key):
    """A kit sets the same springs, dampers and travel on both axles, so the wheel
    objects move by what keeps the body level: the front by delta_wheel_position, the
    rear by that less azelow_back_delta."""
    k = SUSPENSIONS[key]
    drop = k["drop"] * (2 / 3 if car["name"] in OFFROADERS else 1)
    stock = [suspension(car, 0), suspension(car, 1)]
    rate = round((stock[0]["rate"] + stock[1]["rate"]) / 2 * k["rate_k"] / 500) * 500
    corner_kg = (stock[0]["corner_kg"] + stock[1]["corner_kg"]) / 2
    # Shorter dampers, but always some bump travel left over the sag.
    most_sag = max(s["corner_kg"] * G / rate for s in stock)
    travel = max(car["travel"][0] - drop, most_sag + 0.03, 0.08)
    critical = 2 * math.sqrt(rate * corner_kg)
    # How far a wheel object must rise for the body to sit `drop` lower with the new
    # travel and sag on that axle.
    rise = []
    for i in (0, 1):
        sag = stock[i]["corner_kg"] * G / rate
        rise.append(drop + (travel - car["travel"][i]) - (sag - stock[i]["sag"]))
    return {
        "type": "UpgradeSuspension",
        "suspension_travel": num(travel, 3),
        "suspension_rate": num(rate),
        "bump_rate": num(round(k["damping"][0] * critical / 10) * 10),
        "rebound_rate": num(round(k["damping"][1] * critical / 10) * 10),
        "fast_bump_factor": num(k["fast"][0], 2),
        "fast_rebound_factor": num(k["fast"][1], 2),
        "delta_wheel_position": num(rise[0], 3),
        # Inwards is positive: wider offsets push the wheels out.
        "delta_forward_wheel_position_dx": num(-k["wider"], 3),
        "delta_rear_wheel_position_dx": num(-k["wider"], 3),
        "azelow_front_delta": 0,
        "azelow_back_delta": num(rise[0] - rise[1], 3),
        "razval": num(k["camber"], 2),
        "down": 0,  # the wheel models stay on their hubs
    }


def part_object(car, key):
    name = car["name"]
    tune = TUNING[name]
    carb = car["engine"]["fuel"] == "carburettor"
    kind = KINDS[key]
    fx = []
    rec = {}

    if key == "injector":
        if carb:
            # Fitting injection removes everything that needs it along with it.
            rec["linkedParts"] = parts_present(car, ["race_ecu", "reflash", "nozzles3", "nozzles8", "turbo1",
                                                     "turbo2"])
            fx.append(engine_fx(ENGINE_CURVES[key]))
        else:
            rec["set_from_stock"] = True  # injection from the factory
    elif key in ("carb1", "carb2", "carb3", "cone_air_filter", "cold_air_intake", "camshaft1", "camshaft2",
                 "camshaft3", "pauk", "pauk2", "downpipe"):
        fx.append(engine_fx(ENGINE_CURVES[key]))
    elif key in ("receiver", "receiver18"):
        rec["deleteList"] = parts_present(car, ["dudki"])
        fx.append(engine_fx(ENGINE_CURVES[key]))
    elif key == "dudki":
        rec["requireList"] = ["injector"]
        rec["deleteList"] = parts_present(car, ["receiver", "receiver18"])
        fx.append(engine_fx(ENGINE_CURVES[key]))
    elif key in MUFFLER_VOLUME:
        fx.append({"type": "UpgradeMuffler", "sound": None, "sound_volume": MUFFLER_VOLUME[key]})
        fx.append(engine_fx(ENGINE_CURVES[key]))
    elif key in ("reflash", "race_ecu"):
        rec["requireList"] = ["injector"]
        fx.append(engine_fx(ENGINE_CURVES[key]))
        # None of the cars has a factory speed limiter, and the turbos bring their own
        # boost graphs: the unit's gain is its fuel and ignition maps (above).
        fx.append({"type": "UpgradeECU", "new_velo_limit_kmh": 0, "default_limit_kmh": 0, "boost_factor": 1,
                   "turbo_graph_update": False, "boost_k": 1})
    elif key in NOZZLE_CC:
        rec["requireList"] = ["injector"]
        # The turbos that cannot run on the stock injectors go with them.
        rec["linkedParts"] = [t for t, need in FUEL_FOR_TURBO.items() if key in need and t in PARTS[name]]
        fx.append({"type": "UpgradeNozzles", "nozzle_count": car["engine"]["cylinders"],
                   "nozzle_perfomance": NOZZLE_CC[key]})
    elif key in ("block18", "block182"):
        part, litres = tune["block"]
        assert part == key
        k = litres / car["engine"]["litres"]
        fx.append(engine_fx([[1, k, 0], [1, k, 50], [1, k - 0.02, 100]], litres))
    elif key in TURBOS:
        big = key != "turbo1"
        rec["requireList"] = ["injector"] + (["intercooler"] if big else []) + (
            parts_present(car, FUEL_FOR_TURBO[key]) if key in FUEL_FOR_TURBO else [])
        if big:
            rec["linkedParts"] = ["intercooler"]
        fx.append(turbo_fx(car, key))
    elif key == "intercooler":
        # Its gain shows as the big turbos' smaller loss; without a turbo it does nothing.
        rec["linkedParts"] = parts_present(car, ["turbo2", "turbo3", "turbo4"])
    elif key in ("lpack", "flywheel"):
        fx.append({"type": "UpgradeLPack", "k_engine_enercia": 0.65 if key == "lpack" else 0.8})
    elif key == "shortgear":
        # Only the final drive: the gears and the shift time stay the car's own (a
        # quicker shifter fitted too keeps its effect).
        fx.append({"type": "UpgradeGearbox", "new_final_drive": num(tune["short_final"], 3)})
    elif key in SUSPENSIONS:
        fx.append(suspension_fx(car, key))
    elif key == "lightbody":
        kg = tune["weight_kg"]
        if kg != 70:  # the catalogue's caption says 70 kg
            rec.update(custom_caption=True, cap_eng="Weight reduction: -%d kg" % kg,
                       cap_rus="Облегчение: -%d кг" % kg)
        fx.append({"type": "UpgradeWeight", "weight_minus": kg})
    elif key == "spoiler":
        fx.append({"type": "UpgradeAero", "cx_k": num(tune["spoiler_cx"], 3), "area_k": 1})
    elif key in ("wheel2", "wheel4"):
        # Fitting mounts the model named here (looks, size, tyres, grip); removing the
        # part mounts the factory wheels again.
        model = WHEEL_PARTS[name][key]
        fx.append({"type": "UpgradeWheels", "model_name": model})
        w = WHEEL_MODELS[model]
        t = parse_tyre(w["tyre"])
        what = {"offroad": ("Off-road wheels", "Внедорожные колёса"), "sport": ("Sports wheels", "Спортивные колёса"),
                "touring": ("Alloy wheels", "Литые колёса")}[w["tyres"]]
        rec.update(custom_caption=True, cap_eng="%s R%d (%s)" % (what[0], t["rim_in"], w["tyre"]),
                   cap_rus="%s R%d (%s)" % (what[1], t["rim_in"], w["tyre"]))
    elif key in ("shifter", "snorkel", "kenguru1", "bagajnik", "bagajnik2"):
        pass  # by name or kind only, or just looks
    else:
        raise ValueError("%s: no rule for part '%s'" % (name, key))

    r = record(kind, requireList=rec.get("requireList"), deleteList=rec.get("deleteList"),
               linkedParts=rec.get("linkedParts"), custom_caption=rec.get("custom_caption"),
               cap_eng=rec.get("cap_eng"), cap_rus=rec.get("cap_rus"), set_from_stock=rec.get("set_from_stock"))
    return {"name": key, "components": [r] + fx}


# --- a rough straight-line run ------------------------------------------------------

def estimate(car, doc):
    """0-100 km/h, 400 m and top speed of the template on a flat strip, the way the
    proving ground drives it: full throttle, the automatic changing up at 95 % of the
    rev limit. A point mass with the tyres' grip limit, not the game's simulation."""
    comps = {c["type"]: c for c in doc["object"]["components"]}
    d, aero = comps["Drivetrain"], comps["AeroDrag"]
    m = comps["Rigidbody"]["mass"]
    r = comps["KorCarDescription"]["default_wheel_radius"]
    wheel_mass = car["wheel_mass"]
    gears = d["gearRatios"]
    curve = d["torqueCurve"]
    limit = d["revLimit"]
    eff = d["drivetrainEfficiency"]
    mu, crr = tyre_table()[car["tyres"]]
    cda = aero["dragCoefficient"] * aero["frontalArea"]
    h, wb = car["cog_height"], car["wheelbase"] / 1000
    fw = car["front_weight"]
    launch = car["torque"]["rpm"]
    dt = 0.005
    v = x = t = a = 0.0
    gear, shift = 2, 0.0
    t100 = t400 = None
    vmax, last_gain, gain_ref = 0.0, 0.0, 0.0
    while t < 120.0:
        ratio = gears[gear] * d["finalDriveRatio"]
        rpm = v / r * 60 / (2 * math.pi) * ratio
        slipping = gear == 2 and rpm < launch
        if slipping:
            rpm = launch  # the clutch slips off the line, the engine held at peak torque
        force = 0.0
        if shift > 0:
            shift -= dt
        else:
            torque = curve_torque(curve, min(rpm, limit)) if rpm < limit else 0.0
            force = torque * ratio * eff / r
            if rpm >= 0.95 * limit and gear < len(gears) - 1:
                gear += 1
                shift = d["shiftTime"]
        # Grip of the driven wheels, with the load moving back under acceleration.
        transfer = m * a * h / wb
        front_n, rear_n = m * G * fw - transfer, m * G * (1 - fw) + transfer
        driven = {"front": front_n, "rear": rear_n, "all": front_n + rear_n}[d["drive"]]
        force = min(force, mu * driven)
        coupled = shift <= 0 and not slipping
        inertia = 4 * 0.7 * wheel_mass + (d["engineInertia"] * (ratio / r) ** 2 if coupled else 0)
        resist = 0.5 * 1.225 * cda * v * v + crr * m * G
        a = (force - resist) / (m + inertia)
        v = max(v + a * dt, 0.0)
        x += v * dt
        t += dt
        kmh = v * 3.6
        if t100 is None and kmh >= 100:
            t100 = t
        if t400 is None and x >= 400:
            t400 = t
        # Top speed is reached once it has not grown by 0.5 km/h for ten seconds.
        if kmh > gain_ref + 0.5:
            gain_ref, last_gain = kmh, t
        vmax = max(vmax, kmh)
        if x >= 1000 and t - last_gain > 10:
            break
    return t100, t400, vmax


# --- level of detail ------------------------------------------------------------------
#
# The cabin's small parts (steering wheel, dashboard, inner mirror) carry most of its
# triangles and cannot be made out through the windows of a car that is small on the
# picture: each is culled below the size it has when the whole car is CABIN_GONE_BELOW
# pixels tall (some 9 m away at 1280 x 720). Seats and trim stay, so the car never looks
# empty; the renderer draws everything within 3 m, the driver's own cabin above all.
CABIN_DETAIL = ("Interior/SteeringWheel", "Interior/Dash", "Interior/Mirror")
CABIN_GONE_BELOW = 400


def half_diagonal(vertices):
    lo = [min(v[k] for v in vertices) for k in range(3)]
    hi = [max(v[k] for v in vertices) for k in range(3)]
    return math.dist(lo, hi) / 2


def cull_cabin_detail(doc):
    """Sets cullBelowPixels on the renderers of the cabin's small parts, in place."""
    def child(o, path):
        for name in path.split("/"):
            o = next((c for c in o.get("children", []) if c["name"] == name), None)
            if o is None:
                raise ValueError("%s: no %s" % (doc["object"]["name"], path))
        return o

    def lists(o):
        return next((c.get("vertices") for c in o.get("components", []) if c["type"] == "MeshFilter"), None)

    car = half_diagonal(lists(child(doc["object"], "Body")))

    def walk(o):
        vertices = lists(o)
        for c in o.get("components", []):
            if c["type"] == "MeshRenderer" and vertices:
                c["cullBelowPixels"] = num(CABIN_GONE_BELOW * half_diagonal(vertices) / car, 1)
        for ch in o.get("children", []):
            walk(ch)

    for path in CABIN_DETAIL:
        walk(child(doc["object"], path))
    return doc


# --- writing ------------------------------------------------------------------------

def meshes_apart(doc, folder, files):
    """The template with every mesh in a resource of its own, named after the object's
    path below folder."""
    return split_meshes(doc, folder, RESOURCES, lambda path: folder + "/" + path, files)


def outputs():
    """Every file this writes: path -> text, or bytes for the meshes."""
    files = {}
    used_wheels = set()
    for car in CARS:
        doc = meshes_apart(cull_cabin_detail(template(car)), MESHES + "/" + car["name"], files)
        files[os.path.join(RESOURCES, car["name"] + ".json")] = generated.dump(doc)
        used_wheels.add(car["wheel_model"])
        used_wheels.update(WHEEL_PARTS[car["name"]].values())
    for name in sorted(used_wheels):
        doc = meshes_apart(wheel_model_doc(name), MESHES + "/Wheels/" + name, files)
        files[os.path.join(RESOURCES, "Wheels", name + ".json")] = generated.dump(doc)
    published = {car["name"]: {"t100": car["t100"], "vmax_kmh": car["vmax_kmh"]} for car in CARS}
    files[os.path.join(HERE, "published.json")] = generated.dump(published)
    return files


def unwritten_meshes(files):
    """Files under Meshes/ that this does not write (left from an older run)."""
    found = []
    for folder, _, names in os.walk(os.path.join(RESOURCES, MESHES)):
        found += [os.path.join(folder, n) for n in names if os.path.join(folder, n) not in files]
    return sorted(found)


def check_wheels():
    for car in CARS:
        t = parse_tyre(car["tyre"])
        w = WHEEL_MODELS[car["wheel_model"]]
        if w["tyre"] != car["tyre"] or w["tyres"] != car["tyres"]:
            raise ValueError("%s: its stock wheel model '%s' is not its tyre" % (car["name"], car["wheel_model"]))
        for key, model in WHEEL_PARTS[car["name"]].items():
            if key not in PARTS[car["name"]]:
                raise ValueError("%s: wheel part %s is not among its parts" % (car["name"], key))
            ratio = parse_tyre(WHEEL_MODELS[model]["tyre"])["radius"] / t["radius"]
            if not 0.93 <= ratio <= 1.08:
                raise ValueError("%s: %s changes the wheel radius by %.0f %%" % (car["name"], model,
                                                                                 100 * (ratio - 1)))


def catalogue_keys():
    with open(os.path.join(ROOT, "catalogue", "UpgradeTable.cpp"), encoding="utf-8") as f:
        return set(re.findall(r'^\s*\{"([^"]+)",', f.read(), re.M))


def validate(files):
    """Every file parses; every object reference resolves inside its template; every
    part is a catalogue key whose required, deleted and linked parts are its siblings."""
    keys = catalogue_keys()
    refs = {"Axles": [("frontAxle", "leftWheel"), ("frontAxle", "rightWheel"), ("rearAxle", "leftWheel"),
                      ("rearAxle", "rightWheel")]}
    for car in CARS:
        doc = json.loads(files[os.path.join(RESOURCES, car["name"] + ".json")])
        root = doc["object"]
        for c in root["components"]:
            for a, b in refs.get(c["type"], []):
                if find(root, c[a][b]) is None:
                    raise ValueError("%s: %s.%s.%s names no object" % (car["name"], c["type"], a, b))
        for need in ("WheelFL", "WheelFR", "WheelRL", "WheelRR", "DashBoard", "Intake", "Upgradable"):
            if find(root, need) is None:
                raise ValueError("%s: no %s" % (car["name"], need))
        gears = next(c for c in root["components"] if c["type"] == "Drivetrain")["gearRatios"]
        parts = find(root, "Upgradable")["children"]
        names = [p["name"] for p in parts]
        # Up to 25 drivetrain and chassis parts, and the lights, gauges and body parts on top.
        if len(set(names)) != len(names) or not 12 <= len(names) <= 32:
            raise ValueError("%s: %d parts, or one twice" % (car["name"], len(names)))
        for p in parts:
            if p["name"] not in keys:
                raise ValueError("%s: '%s' is no catalogue key" % (car["name"], p["name"]))
            rec = p["components"][0]
            for field in ("requireList", "deleteList", "linkedParts"):
                for other in rec.get(field, []):
                    if other not in names:
                        raise ValueError("%s: %s.%s names '%s', not one of its parts" % (
                            car["name"], p["name"], field, other))
            for c in p["components"]:
                if c["type"] == "UpgradeMuffler" and c["sound"] is not None and find(root, c["sound"]) is None:
                    raise ValueError("%s: %s's exhaust sound names no object" % (car["name"], p["name"]))
                if c["type"] == "UpgradeGearbox" and len(c.get("new_gears", gears)) != len(gears):
                    raise ValueError("%s: %s has another gear count" % (car["name"], p["name"]))
                if c["type"] == "UpgradeWheels" and os.path.join(RESOURCES, "Wheels", c["model_name"] + ".json") \
                        not in files:
                    raise ValueError("%s: %s mounts '%s', not a wheel model" % (car["name"], p["name"],
                                                                               c["model_name"]))
        if "snorkel" in names and find(root, "SnorkelIntake") is None:
            raise ValueError("%s: a snorkel part but no SnorkelIntake" % car["name"])
    for path, text in files.items():
        if path.startswith(os.path.join(RESOURCES, "Wheels")):
            w = json.loads(text)["object"]["components"][0]
            if not w["min_radius"] < w["radius"] < w["max_radius"]:
                raise ValueError("%s: radius outside its range" % path)


def main(argv):
    check_wheels()
    files = outputs()
    validate(files)
    if "--check" in argv:
        stale = generated.stale(files)
        for p in stale:
            print("differs: " + os.path.relpath(p, ROOT))
        extra = unwritten_meshes(files)
        for p in extra:
            print("not written by the generator: " + os.path.relpath(p, ROOT))
        return 1 if stale or extra else 0
    for path in unwritten_meshes(files):
        os.remove(path)
    generated.write(files)

    est = "--estimate" in argv
    head = "%-8s %6s %18s %20s %7s %8s" % ("car", "kg", "power hp @ rpm", "torque N m @ rpm", "0-100", "km/h")
    if est:
        head += "   estimated: %6s %6s %6s" % ("0-100", "400 m", "km/h")
    print(head)
    for car in CARS:
        t, t_rpm, p, p_rpm = curve_peaks(car["curve"])
        line = "%-8s %6d %10.1f @ %5d %12.1f @ %5d %7.1f %8d" % (
            car["name"], car["kerb_kg"], p, p_rpm, t, t_rpm, car["t100"], car["vmax_kmh"])
        if est:
            t100, t400, vmax = estimate(car, json.loads(files[os.path.join(RESOURCES, car["name"] + ".json")]))
            line += "              %6s %6s %6.0f" % ("%.1f" % t100 if t100 else "-", "%.1f" % t400 if t400 else "-",
                                                     vmax)
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
