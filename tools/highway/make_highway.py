#!/usr/bin/env python3
"""Writes the eight highway stages, their road segments and the traffic cars.

    python3 tools/highway/make_highway.py           writes everything
    python3 tools/highway/make_highway.py --check   writes nothing; fails if a file differs

Segments go to assets/resources/Highway/, traffic cars to assets/resources/Traffic/,
their meshes to a mesh resource each under Highway/Meshes/ and Traffic/Meshes/ (the
template's name, then the object's path), the stages to assets/scenes/highway1..8.json.
Edit the tables here and run this rather than editing the files.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import generated  # noqa: E402
import segments  # noqa: E402
import traffic  # noqa: E402
from common import ROOT, lane_x, node, r3  # noqa: E402
from meshes import split_meshes  # noqa: E402

RESOURCES = os.path.join(ROOT, "assets", "resources")
SCENES = os.path.join(ROOT, "assets", "scenes")

# Each stage: its length, lanes each way, segments (entry 0 also replaces a passed
# special one), the special segment and where the first comes, its start time of day,
# its traffic and how thickly it comes, and the colour the camera clears to behind the sky.
STAGES = [
    {"length": 3000, "lanes": 2, "pattern": ["Field", "FieldLamps"], "special": "Bridge", "so": 600,
     "time": 0.33, "traffic": ["Hatch", "Saloon", "Estate", "Saloon"], "density": 80,
     "sky": [0.62, 0.72, 0.82]},
    {"length": 4000, "lanes": 2, "pattern": ["Field", "Village"], "special": "LevelCrossing", "so": 800,
     "time": 0.5, "traffic": ["Hatch", "Saloon", "Van", "Tractor", "Estate"], "density": 70,
     "sky": [0.58, 0.7, 0.84]},
    {"length": 5000, "lanes": 2, "pattern": ["Village", "Field"], "special": "PolicePost", "so": 1000,
     "time": 0.7, "traffic": ["Saloon", "Bus", "Lorry", "Hatch", "Van"], "density": 60,
     "sky": [0.74, 0.7, 0.62]},
    {"length": 6000, "lanes": 2, "pattern": ["FieldLamps", "Field"], "special": "Bridge", "so": 1000,
     "time": 0.9, "traffic": ["Lorry", "Saloon", "Lorry", "Estate"], "density": 70,
     "sky": [0.66, 0.7, 0.74]},
    {"length": 7000, "lanes": 2, "pattern": ["CityEdge", "FieldLamps"], "special": "Overpass", "so": 1000,
     "time": 0.2, "traffic": ["Bus", "Saloon", "Hatch", "Van"], "density": 55, "sky": [0.7, 0.66, 0.62]},
    {"length": 8000, "lanes": 3, "pattern": ["CityEdge", "FieldLamps"], "special": "FillingStation", "so": 1000,
     "time": 0.42, "traffic": ["Saloon", "Hatch", "Estate", "Bus", "Lorry", "Van", "Limousine"], "density": 45,
     "sky": [0.6, 0.7, 0.8]},
    {"length": 9000, "lanes": 3, "pattern": ["Field", "Village"], "special": "LevelCrossing", "so": 1000,
     "time": 0.78, "traffic": ["Lorry", "Tractor", "Saloon", "Van", "Estate", "Limousine"], "density": 50,
     "sky": [0.78, 0.66, 0.55]},
    {"length": 10000, "lanes": 3, "pattern": ["CityEdge", "FieldLamps"], "special": "Overpass", "so": 1000,
     "time": 0.95, "traffic": ["Saloon", "Hatch", "Estate", "Van", "Bus", "Lorry", "Limousine"], "density": 30,
     "sky": [0.62, 0.7, 0.78]},
]
ROAD_LENGTH = 7  # segments alive at once: the road reaches 400 to 500 m ahead


def panel_nodes():
    with open(os.path.join(HERE, "panel_nodes.json"), encoding="utf-8") as f:
        return json.load(f)


def label(name, y, size):
    return node(name, components=[
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "anchoredPosition": [0, y], "sizeDelta": [520, size + 12]},
        {"type": "Text", "text": "", "fontSize": size, "alignment": "UpperCenter", "color": [1, 1, 1, 1],
         "outlineColor": [0, 0, 0, 0.85], "outlineWidth": 2}])


def restart_button():
    """The free way back to the road's start, beside the distance labels."""
    return node("btnEvacuate", components=[
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0, 1],
         "anchoredPosition": [280, -14], "sizeDelta": [150, 48]},
        {"type": "Image", "sprite": "GUI/Menu/button", "imageType": "Sliced", "border": [12, 12, 12, 12],
         "color": [1, 1, 1, 0.85]},
        {"type": "Button", "normalColor": [0.9, 0.91, 0.94, 1], "pressedColor": [0.72, 0.73, 0.75, 1],
         "onClick": [{"target": "Canvas/btnEvacuate", "method": "EvacuateButton.OnClick"}]},
        {"type": "EvacuateButton"},
    ], children=[node("Label", components=[
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "To the start", "fontSize": 20, "alignment": "MiddleCenter",
         "color": [0.1, 0.1, 0.12, 1]},
        {"type": "LangLabel", "EN": "To the start", "RU": "На старт"}])])


def stage_scene(s):
    lanes = s["lanes"]
    markers = []
    for k in range(1, lanes + 1):
        markers.append(node("vp%d" % k, position=(lane_x(k, lanes, 1), 0, 0)))
        markers.append(node("ovp%d" % k, position=(lane_x(k, lanes, -1), 0, 0)))
    start = (lane_x(1, lanes, 1), 0, 30)  # on the first segment, with road behind the car
    uses_special = s["traffic"][-1] == "Limousine"
    sky = s["sky"]
    highway = {"type": "Highway", "road_length": ROAD_LENGTH,
               "pattern": [segments.name(k, lanes) for k in s["pattern"]],
               "pattern_so": segments.name(s["special"], lanes), "SO_distance": s["so"],
               "wayLength": s["length"], "vehicle_sample": ["Traffic/" + v for v in s["traffic"]],
               "UseSpecialVehicle": uses_special, "vehicle_density": s["density"],
               "vehicles_gen_distance": s["length"] + 1000, "rowNum": lanes, "startDayTime": s["time"]}
    canvas = {"template": "GUI/DriveControls", "name": "Canvas",
              "children": [label("lbDistance", -14, 26), label("lbTime", -50, 22), restart_button()] + panel_nodes()}
    objects = [
        # The day clock with its looks, sun and fog; the highway sets the stage's time of day.
        {"template": "World/Sky"},
        {"template": "World/FarForest"},
        node("highway", components=[highway]),
        node("StartPos", position=start),
        node("CarStartPos", position=start),
    ] + markers + [
        node("GameControl", components=[{"type": "GameControl"}]),
        node("Cam", position=(start[0], 2.6, -7.5), rotation=(8, 0, 0),
             components=[{"type": "Camera", "fieldOfView": 60, "nearClip": 0.2, "farClip": 1200,
                          "clearColor": r3(sky + [1])},
                         {"type": "AudioListener"},
                         # The lamps' bloom at night, at the higher quality levels.
                         {"type": "ScreenEffect", "effect": "glow",
                          "params": {"threshold": 0.85, "intensity": 2, "radius": 3}},
                         {"type": "EffectController", "glowEffect": "Cam"}]),
        {"template": "Online/KorAds"},
        canvas,
    ]
    return {"objects": objects}


def meshes_apart(doc, resource, files):
    """The template with each mesh in a resource of its own under its folder's Meshes/
    (Highway/Meshes/Field2/Asphalt)."""
    folder, stem = resource.split("/")
    return split_meshes(doc, resource, RESOURCES, lambda path: "/".join([folder, "Meshes", stem, path]), files)


def outputs():
    files = {}
    kinds = set()
    for s in STAGES:
        for k in s["pattern"] + [s["special"]]:
            kinds.add((k, s["lanes"]))
    for kind, lanes in sorted(kinds):
        res = segments.name(kind, lanes)
        files[os.path.join(RESOURCES, res + ".json")] = generated.dump(meshes_apart(segments.segment(kind, lanes), res, files))
    for v in traffic.VEHICLES:
        res = traffic.name(v)
        files[os.path.join(RESOURCES, res + ".json")] = generated.dump(meshes_apart(traffic.template(v), res, files))
    for i, s in enumerate(STAGES, start=1):
        files[os.path.join(SCENES, "highway%d.json" % i)] = generated.dump(stage_scene(s))
    return files


def validate(files):
    names = {v["name"] for v in traffic.VEHICLES}
    for i, s in enumerate(STAGES, start=1):
        for v in s["traffic"]:
            if v not in names:
                raise ValueError("highway%d: no traffic car '%s'" % (i, v))
        if i > 1 and s["length"] <= STAGES[i - 2]["length"]:
            raise ValueError("highway%d is not longer than the stage before" % i)
    for path, text in files.items():
        if path.endswith(".json"):
            json.loads(text)


def owned():
    """Files under the folders this writes that it did not write (left from an older run)."""
    found = []
    for folder in ("Highway", "Traffic"):
        for d, _, names in os.walk(os.path.join(RESOURCES, folder)):
            found += [os.path.join(d, n) for n in names]
    return found


def main(argv):
    files = outputs()
    validate(files)
    if "--check" in argv:
        stale = generated.stale(files)
        extra = sorted(p for p in owned() if p not in files)
        for p in stale:
            print("differs: " + os.path.relpath(p, ROOT))
        for p in extra:
            print("not written by the generator: " + os.path.relpath(p, ROOT))
        return 1 if stale or extra else 0
    for path in owned():
        if path not in files:
            os.remove(path)
    generated.write(files)
    print("%d files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
