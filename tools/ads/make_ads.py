#!/usr/bin/env python3
"""Writes the tow-truck offer's message box GUI/msgEvacuator.json and the house ads'
card pictures GUI/HouseAds/garage.png (the interstitial) and GUI/HouseAds/towtruck.png
(the rewarded view).

    python3 tools/ads/make_ads.py           writes them
    python3 tools/ads/make_ads.py --check   writes nothing; fails if a file differs

The box's objects, for scripts that press them by name: msgEvacuator (the root, with
the MsgEvacuator component), its panel Box with Title, Message and the row Buttons
holding ViewAd (watch the ad) and Cancel.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RESOURCES = os.path.join(ROOT, "assets", "resources")
sys.path.insert(0, os.path.join(ROOT, "tools", "controls"))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import pictures  # noqa: E402
import generated  # noqa: E402


def rect(anchor_min, anchor_max, pivot=(0.5, 0.5), position=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(position), "sizeDelta": list(size)}


def text(en, ru, size, colour=(1, 1, 1, 1), alignment="MiddleCenter"):
    return [{"type": "Text", "text": en, "fontSize": size, "alignment": alignment, "color": list(colour),
             "raycastTarget": False},
            {"type": "LangLabel", "EN": en, "RU": ru},
            {"type": "ContentSizeFitter"}]


def button(name, en, ru, colour, method):
    return {"name": name,
            "components": [rect((0.5, 0.5), (0.5, 0.5), size=(260, 64)),
                           {"type": "Image", "color": list(colour)},
                           {"type": "LayoutElement", "preferredWidth": 260, "preferredHeight": 64},
                           {"type": "Button", "onClick": [{"target": "", "method": "MsgEvacuator." + method}]}],
            "children": [{"name": "Text", "components": [rect((0, 0), (1, 1)),
                                                         {"type": "Text", "text": en, "fontSize": 26,
                                                          "alignment": "MiddleCenter", "color": [1, 1, 1, 1],
                                                          "raycastTarget": False},
                                                         {"type": "LangLabel", "EN": en, "RU": ru}]}]}


def message_box():
    title = {"name": "Title", "components": [rect((0.5, 0.5), (0.5, 0.5))] + text("Tow truck", "Эвакуатор", 36)}
    message = {"name": "Message", "components": [rect((0.5, 0.5), (0.5, 0.5))] + text(
        "Stuck? Watch a short ad and the tow truck puts your car back on the road.",
        "Застряли? Посмотрите короткую рекламу, и эвакуатор вернёт машину на дорогу.", 24,
        (0.85, 0.88, 0.92, 1))}
    row = {"name": "Buttons",
           "components": [rect((0.5, 0.5), (0.5, 0.5)),
                          {"type": "HorizontalLayoutGroup", "spacing": 24, "childAlignment": "MiddleCenter",
                           "childControlWidth": True, "childControlHeight": True,
                           "childForceExpandWidth": False, "childForceExpandHeight": False},
                          {"type": "ContentSizeFitter"}],
           "children": [button("ViewAd", "Watch the ad", "Смотреть рекламу", (0.16, 0.55, 0.25, 1),
                               "OnViewAdButtonPressed"),
                        button("Cancel", "Cancel", "Отмена", (0.45, 0.18, 0.18, 1), "OnExitButtonPressed")]}
    box = {"name": "Box",
           "components": [rect((0.5, 0.5), (0.5, 0.5)),
                          {"type": "Image", "color": [0.1, 0.12, 0.16, 1]},
                          {"type": "VerticalLayoutGroup", "spacing": 20, "childAlignment": "MiddleCenter",
                           "padding": {"left": 40, "right": 40, "top": 32, "bottom": 32},
                           "childControlWidth": False, "childControlHeight": False,
                           "childForceExpandWidth": False, "childForceExpandHeight": False},
                          {"type": "ContentSizeFitter"}],
           "children": [title, message, row]}
    return {"object": {"name": "msgEvacuator",
                       "components": [rect((0, 0), (1, 1)),
                                      {"type": "Image", "color": [0, 0, 0, 0.55]},  # takes the touches around the box
                                      {"type": "MsgEvacuator"}],
                       "children": [box]}}


# --- the card pictures: flat shapes in colour over a sky-to-road gradient ---

W, H = 512, 288


def paint(layers, top, bottom):
    side = min(W, H)
    aa = 1.0 / side
    out = bytearray(W * H * 4)
    for row in range(H):
        y = (H - 1 - row + 0.5) / side
        f = y * side / H
        base = [bottom[i] + (top[i] - bottom[i]) * f for i in range(3)]
        for col in range(W):
            x = (col + 0.5) / side
            c = list(base)
            for shape, colour in layers:
                a = max(0.0, min(1.0, 0.5 - shape(x, y) / aa))
                if a > 0:
                    c = [c[i] + (colour[i] - c[i]) * a for i in range(3)]
            i = (row * W + col) * 4
            out[i:i + 4] = bytes((int(round(c[0])), int(round(c[1])), int(round(c[2])), 255))
    return out


def car(cx, cy, s):
    body = pictures.box(cx, cy + 0.06 * s, 0.34 * s, 0.07 * s, 0.03 * s)
    cabin = pictures.box(cx - 0.02 * s, cy + 0.16 * s, 0.18 * s, 0.06 * s, 0.04 * s)
    return pictures.union(body, cabin)


def wheels(cx, cy, s, xs):
    return pictures.union(*[pictures.circle(cx + x * s, cy, 0.055 * s) for x in xs])


def garage_card():
    road = pictures.box(0.89, 0.08, 1.0, 0.08)
    door = pictures.box(0.89, 0.42, 0.42, 0.26, 0.01)
    frame = pictures.minus(pictures.box(0.89, 0.44, 0.48, 0.3, 0.02), door)
    stripes = pictures.union(*[pictures.box(0.89, 0.24 + k * 0.06, 0.42, 0.006) for k in range(8)])
    return paint([(road, (52, 56, 64)), (frame, (120, 84, 60)), (door, (70, 78, 92)), (stripes, (58, 64, 76)),
                  (car(0.89, 0.2, 1.0), (196, 48, 40)), (wheels(0.89, 0.2, 1.0, (-0.22, 0.22)), (24, 24, 28))],
                 (255, 190, 120), (120, 70, 60))


def towtruck_card():
    road = pictures.box(0.89, 0.08, 1.0, 0.08)
    lane = pictures.union(*[pictures.box(0.1 + k * 0.36, 0.08, 0.08, 0.008) for k in range(6)])
    cab = pictures.box(1.36, 0.3, 0.11, 0.12, 0.03)
    bed = pictures.box(0.96, 0.22, 0.32, 0.04, 0.01)
    boom = pictures.segment(0.72, 0.26, 0.56, 0.42, 0.015)
    towed = car(0.96, 0.26, 0.7)
    beacon = pictures.box(1.36, 0.44, 0.04, 0.02, 0.01)
    return paint([(road, (52, 56, 64)), (lane, (230, 230, 220)), (bed, (230, 170, 30)), (cab, (240, 190, 40)),
                  (beacon, (255, 120, 20)), (boom, (200, 150, 30)), (towed, (60, 110, 190)),
                  (wheels(1.1, 0.14, 1.0, (-0.36, -0.06, 0.26)), (24, 24, 28))],
                 (120, 170, 230), (200, 220, 240))


def outputs():
    yield "GUI/msgEvacuator.json", (json.dumps(message_box(), indent=1, ensure_ascii=False) + "\n").encode()
    yield "GUI/HouseAds/garage.png", pictures.png(W, H, garage_card())
    yield "GUI/HouseAds/towtruck.png", pictures.png(W, H, towtruck_card())


def main(argv):
    files = {os.path.join(RESOURCES, name): data for name, data in outputs()}
    return generated.write_or_check(files, "tools/ads/make_ads.py", argv)

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
