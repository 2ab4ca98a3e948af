#!/usr/bin/env python3
"""Writes the driving panel's template GUI/DriveControls.json and its pictures under
GUI/Controls/ from the tables below.

    python3 tools/controls/make_controls.py           writes the template and pictures
    python3 tools/controls/make_controls.py --check   writes nothing; fails if a file differs

The template is a canvas ("ControlsCanvas", reference size 1280 x 720) holding the
panel "Control" with one child per element kind. Element object names, for scripts
and scenes that press an element by name (paths from the panel):

    Accelerator, Brake, Handbrake, Rule (steering wheel), Tilt (marker), Left, Right,
    GearUp, GearDown, Gearbox (H-pattern lever) with its knob Gearbox/Handle,
    AutoGearbox (marker), Camera, Light, Exit, Evacuate (tow truck), IgnitionKey,
    Chat with Chat/imChatFront, and txtChat (the chat entry, never laid out).

Schemes 0 to 5: wheel + lever, wheel + gear buttons, tilt + lever, tilt + automatic
(the default), buttons + gear buttons, buttons + automatic.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RESOURCES = os.path.join(ROOT, "assets", "resources")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import pictures  # noqa: E402
import generated  # noqa: E402

REFERENCE = (1280, 720)
PICTURES = "GUI/Controls/"

# Element objects in child order: name, kind, designed size (canvas units), picture.
# The layout walks them in this order, so an element used as another's anchor
# comes first.
ELEMENTS = [
    ("Accelerator", "ceAccelerator", (120, 200), "accelerator"),
    ("Brake", "ceBrake", (170, 132), "brake"),
    ("Handbrake", "ceHandbrake", (110, 110), "handbrake"),
    ("Rule", "ceRule", (300, 300), "wheel"),
    ("Tilt", "ceTilt", (10, 10), None),
    ("Left", "ceLeft", (150, 150), "left"),
    ("Right", "ceRight", (150, 150), "right"),
    ("GearUp", "ceGearBoxUp", (120, 112), "gear_up"),
    ("GearDown", "ceGearBoxDown", (120, 112), "gear_down"),
    ("Gearbox", "ceGearboxAll", (200, 256), "gate"),
    ("AutoGearbox", "ceAutomaticGearbox", (10, 10), None),
    ("Camera", "ceCamera", (96, 96), "camera"),
    ("Light", "ceLight", (96, 96), "light"),
    ("Exit", "ceExit", (84, 84), "exit"),
    ("Evacuate", "ceEvacuate", (96, 96), "evacuate"),
    ("IgnitionKey", "ceIgnitionKey", (104, 104), "key"),
    ("Chat", "ceChat", (320, 60), "bar"),
]
KNOB = ("Handle", "ceGearBoxHandle", (80, 80), "knob")


def place(kind, x, y, px, py, anchor=None, corner=(0, 0)):
    entry = {"type": kind, "position": {"x": x, "y": y, "width": px, "height": py}}
    if anchor:
        entry["Anchor"] = "Control/" + anchor
        entry["AnchorPos"] = list(corner)
    return entry


# Shared by every scheme: the top row and the pedals. The handbrake sits just above
# the brake's upper-left corner.
TOP_ROW = [
    place("ceExit", 0.015, 0.975, 0, 1),
    place("ceEvacuate", 0.09, 0.975, 0, 1),
    place("ceChat", 0.5, 0.975, 0.5, 1),
    place("ceLight", 0.9, 0.975, 1, 1),
    place("ceCamera", 0.985, 0.975, 1, 1),
]
PEDALS = [
    place("ceAccelerator", 0.985, 0.03, 1, 0),
    place("ceBrake", 0.88, 0.03, 1, 0),
    place("ceHandbrake", 0.0, 0.02, 0, 0, anchor="Brake", corner=(0, 1)),
]
WHEEL = [place("ceRule", 0.16, 0.32, 0.5, 0.5)]
TILT = [place("ceTilt", 0.5, 0.5, 0.5, 0.5)]
BUTTONS = [place("ceLeft", 0.015, 0.03, 0, 0), place("ceRight", 0.15, 0.03, 0, 0)]
LEVER_RIGHT = [place("ceGearboxAll", 0.72, 0.03, 1, 0), place("ceGearBoxHandle", 0, 0, 0.5, 0.5)]
LEVER_LEFT = [place("ceGearboxAll", 0.015, 0.03, 0, 0), place("ceGearBoxHandle", 0, 0, 0.5, 0.5)]
GEAR_BUTTONS = [place("ceGearBoxUp", 0.72, 0.22, 1, 0), place("ceGearBoxDown", 0.72, 0.03, 1, 0)]
AUTOMATIC = [place("ceAutomaticGearbox", 0.5, 0.5, 0.5, 0.5)]

SCHEMES = [
    ("Wheel and lever", WHEEL + LEVER_RIGHT + [place("ceIgnitionKey", 0.6, 0.03, 1, 0)],
     "Steering wheel on the screen, H-pattern gear lever",
     "Руль на экране, рычаг КПП с H-образной кулисой"),
    ("Wheel and gear buttons", WHEEL + GEAR_BUTTONS,
     "Steering wheel on the screen, gear up and down buttons",
     "Руль на экране, кнопки переключения передач"),
    ("Tilt and lever", TILT + LEVER_LEFT,
     "Tilt the phone to steer, H-pattern gear lever",
     "Наклоняйте телефон, чтобы рулить; рычаг КПП с H-образной кулисой"),
    ("Tilt, automatic", TILT + AUTOMATIC,
     "Tilt the phone to steer, automatic gearbox",
     "Наклоняйте телефон, чтобы рулить; автоматическая КПП"),
    ("Buttons and gear buttons", BUTTONS + GEAR_BUTTONS,
     "Left and right buttons, gear up and down buttons",
     "Кнопки «влево» и «вправо», кнопки переключения передач"),
    ("Buttons, automatic", BUTTONS + AUTOMATIC,
     "Left and right buttons, automatic gearbox",
     "Кнопки «влево» и «вправо», автоматическая КПП"),
]


def rect(size, anchor_min=(0, 0), anchor_max=(0, 0), pivot=(0.5, 0.5), position=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(position), "sizeDelta": list(size)}


def image(picture, raycast=True):
    c = {"type": "Image", "color": [1, 1, 1, 0]}
    if picture:
        c["sprite"] = PICTURES + picture
        c["preserveAspect"] = True
    if not raycast:
        c["raycastTarget"] = False
    return c


def element(name, kind, size, picture, children=()):
    comps = [rect(size)]
    if picture:
        comps.append(image(picture))
    comps.append({"type": "ControlEventHandler", "eType": kind})
    obj = {"name": name, "components": comps}
    if children:
        obj["children"] = list(children)
    return obj


def template():
    children = []
    for name, kind, size, picture in ELEMENTS:
        extra = []
        if kind == "ceGearboxAll":
            n, k, s, p = KNOB
            knob = element(n, k, s, p)
            knob["components"][0] = rect(s, (0.5, 0.5), (0.5, 0.5))
            extra.append(knob)
        if kind == "ceChat":
            # The cool-down gauge over the bar: fills up in the 2 seconds after an entry.
            extra.append({"name": "imChatFront", "components": [
                rect(size, (0, 0), (1, 1)) | {"sizeDelta": [0, 0]},
                image(picture, raycast=False) | {"fillMethod": "Horizontal", "fillAmount": 1}]})
        children.append(element(name, kind, size, picture, extra))
    children.append({"name": "txtChat", "active": False, "components": [rect((320, 48))]})
    panel = {
        "name": "Control",
        "components": [
            rect((0, 0), (0, 0), (1, 1), (0.5, 0.5)),
            {"type": "Control", "online": False, "input": "Control/txtChat",
             "shemes": [{"name": n, "element": PEDALS + e + TOP_ROW, "descriptionEn": en, "descriptionRu": ru}
                        for n, e, en, ru in SCHEMES]},
        ],
        "children": children,
    }
    root = {
        "name": "ControlsCanvas",
        "components": [
            {"type": "RectTransform"},
            {"type": "Canvas", "sortingOrder": 10, "scaleMode": "ScaleWithScreenSize",
             "referenceResolution": list(REFERENCE), "matchWidthOrHeight": 0.5},
        ],
        "children": [panel],
    }
    return {"object": root}


def outputs():
    files = {os.path.join(RESOURCES, "GUI", "DriveControls.json"):
             (json.dumps(template(), indent=1, ensure_ascii=False) + "\n").encode("utf-8")}
    for name, (w, h, shape) in pictures.pictures().items():
        path = os.path.join(RESOURCES, "GUI", "Controls", name + ".png")
        files[path] = pictures.png(w, h, pictures.render(w, h, shape))
    return files


def main(argv):
    return generated.write_or_check(outputs(), "tools/controls/make_controls.py", argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
