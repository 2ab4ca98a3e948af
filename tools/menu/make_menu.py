#!/usr/bin/env python3
"""Writes the menu scenes and their pictures from the tables below.

    python3 tools/menu/make_menu.py           writes everything
    python3 tools/menu/make_menu.py --check   writes nothing; fails if a file differs

Outputs: assets/scenes/menu.json (the hub: the player's car on show behind six pages),
assets/scenes/carselect.json (the ten cars in a row to look at and choose), the
control-scheme pictures GUI/Schemes/scheme0..5.png (from the driving panel's own tables,
see schemes.py) and the rounded button and panel pictures GUI/Menu/*.png.

Object names that scripts and tests press (under "Canvas"):
  main page "MainPage": Drive, CarChoice, Garage, TestGround, Controls, DayTime,
    Leaderboard, Language, Quit, Music (with the bars Vol0..Vol2), NextTrack, TrackName,
    Spectrum (Bar0..Bar15), Adware
  controls "ControlPage": imControl0..imControl5, TiltHelp, TiltEn, TiltRu, ControlBack
  time of day and options "DayTimePage": TimeTab, OptionsTab, hours buttons H00..H23,
    presets Morning, Noon, Evening, Night, options Language2, Quality, Mirror,
    MirrorQ128/256/512, SmallControls, Opacity, Steering, TowTruck, DayTimeBack
  car choice "CarSelectPage": CarPrev, CarNext, AllCars, CarSelectBack
  map "MapPage": NextStage, MapBack; journey completed "CompletePage": StartOver
The car choice scene: Pick<Car> for each car, ScrollLeft, ScrollRight, CarSelectExit.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "controls"))
sys.path.insert(0, os.path.dirname(HERE))

import pictures  # noqa: E402
import schemes  # noqa: E402
import generated  # noqa: E402

SCENES = os.path.join(ROOT, "assets", "scenes")
RESOURCES = os.path.join(ROOT, "assets", "resources")
CARS = ["Niva", "Oka", "Patriot", "Priora", "Samara2", "Vaz2101", "Gelik", "Vaz2106", "Vaz2107", "Volga"]

PANEL = [0.07, 0.08, 0.1, 0.86]
ACCENT = [0.95, 0.55, 0.1, 1]
BUTTON = [0.9, 0.91, 0.94, 1]
DARK_TEXT = [0.1, 0.08, 0.05, 1]
LIGHT_TEXT = [0.95, 0.95, 0.95, 1]
DIM_TEXT = [0.75, 0.77, 0.8, 1]
SPRITE = {"sprite": "GUI/Menu/button", "imageType": "Sliced", "border": [12, 12, 12, 12]}


# --- building blocks -----------------------------------------------------------

def rect(size, pos=(0, 0), anchor=(0.5, 0.5), pivot=None, stretch=False):
    return {"type": "RectTransform", "anchorMin": [0, 0] if stretch else list(anchor),
            "anchorMax": [1, 1] if stretch else list(anchor), "pivot": list(pivot or anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def obj(name, components, children=(), active=True, **place):
    o = {"name": name, "components": components}
    o.update(place)
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def panel_image(color=PANEL):
    return {"type": "Image", "sprite": "GUI/Menu/panel", "imageType": "Sliced", "border": [16, 16, 16, 16],
            "color": color}


def label(name, en, ru, size, pos=(0, 0), font=26, color=LIGHT_TEXT, align="MiddleLeft", anchor=(0.5, 0.5),
          pivot=None, wrap=False):
    text = {"type": "Text", "text": en, "fontSize": font, "alignment": align, "color": color}
    if wrap:
        text["wrap"] = True
    comps = [rect(size, pos, anchor, pivot), text]
    if ru is not None:
        comps.append({"type": "LangLabel", "EN": en, "RU": ru})
    return obj(name, comps)


def button(name, en, ru, size, pos, method, extra=(), color=BUTTON, font=26, anchor=(0.5, 0.5), pivot=None,
           children=(), active=True):
    """A rounded button whose click runs `method` on its own object."""
    pressed = [round(c * 0.8, 3) for c in color[:3]] + [1]
    comps = [rect(size, pos, anchor, pivot), dict(SPRITE, type="Image", color=[1, 1, 1, 1]),
             {"type": "Button", "normalColor": color, "pressedColor": pressed,
              "onClick": [{"target": "@self", "method": method}]}] + list(extra)
    kids = [label("Label", en, ru, size, font=font, color=DARK_TEXT, align="MiddleCenter")] if en is not None else []
    return obj(name, comps, kids + list(children), active=active)


def menu_button(name, en, ru, size, pos, command, **kw):
    return button(name, en, ru, size, pos, "MenuButton.OnClick", [{"type": "MenuButton", "command": command}], **kw)


def component_button(name, en, ru, size, pos, component, fields=None, **kw):
    return button(name, en, ru, size, pos, component + ".OnClick", [dict(fields or {}, type=component)], **kw)


def page(name, children):
    """A menu page over the whole screen, parked off screen until it is shown."""
    return obj(name, [rect((0, 0), stretch=True), {"type": "UIPageAlignToScreen"}], children, active=False)


def side_panel(width, height, children, pos=(40, 0), anchor=(0, 0.5)):
    """The page's panel, sliding out to the left in a page change."""
    return obj("Panel", [rect((width, height), pos, anchor, anchor), panel_image(), {"type": "UIOut", "kd": [-1400, 0]}],
               children)


def top_left(name, en, ru, width, y, font=40, color=LIGHT_TEXT, height=56):
    return label(name, en, ru, (width - 48, height), (24, y), font=font, anchor=(0, 1), pivot=(0, 1), color=color)


TOP = {"anchor": (0.5, 1), "pivot": (0.5, 1)}
BOTTOM_RIGHT = {"anchor": (1, 0), "pivot": (1, 0)}


# --- the hub's pages -----------------------------------------------------------

def main_page():
    w, h = 420, 600
    items = [("Drive", "Drive", "Поехали", "start", ACCENT), ("CarChoice", "Choose a car", "Выбор машины", "selcar", BUTTON),
             ("Garage", "Garage", "Гараж", "BtnLoadGarage", BUTTON), ("TestGround", "Test ground", "Полигон", "polygon", BUTTON),
             ("Controls", "Controls", "Управление", "control", BUTTON),
             ("DayTime", "Time of day, options", "Время суток, настройки", "daytime", BUTTON),
             ("Leaderboard", "Leaderboard", "Рекорды", "BtnLeaders", BUTTON),
             ("Language", "Русский язык", "English language", "lang", BUTTON), ("Quit", "Quit", "Выход", "quit", BUTTON)]
    children = [top_left("Title", "T2", None, w, -12, font=48, color=ACCENT, height=60),
                top_left("Subtitle", "Tune it. Drive it.", "Тюнинг и езда.", w, -70, font=22, color=DIM_TEXT, height=30)]
    for i, (name, en, ru, what, color) in enumerate(items):
        size, pos = (w - 48, 46), (0, -110 - i * 53)
        if what.startswith("Btn"):
            children.append(component_button(name, en, ru, size, pos, what, color=color, **TOP))
        else:
            children.append(menu_button(name, en, ru, size, pos, what, color=color, font=28 if i == 0 else 26, **TOP))
    bars = [obj("Vol%d" % i, [rect((10, 14 + 9 * i), (150 + 16 * i, 0), (0, 0.5), (0, 0.5)),
                              {"type": "Image", "color": ACCENT}]) for i in range(3)]
    # The track playing: its name scrolling on the left, the spectrum's 16 bars growing
    # up from the right (the music player on "Tracker" drives both).
    spectrum = obj("Spectrum", [rect((16 * 9, 40), (-14, 58), (1, 0), (1, 0))],
                   [obj("Bar%d" % i, [rect((6, 0), (i * 9, 0), (0, 0), (0, 0)), {"type": "Image", "color": ACCENT}])
                    for i in range(16)])
    spectrum["components"].append({"type": "AudioFx"})
    track_name = label("TrackName", "", None, (240, 30), (16, 62), font=20, color=DIM_TEXT, anchor=(0, 0), pivot=(0, 0))
    # Beside the main panel, under the car on show.
    music = obj("MusicBox", [rect((420, 112), (480, 20), (0, 0), (0, 0)), panel_image(), {"type": "UIOut", "kd": [-1400, 0]}], [
        track_name, spectrum,
        button("Music", None, None, (220, 50), (10, 8), "MenuButton.OnClick", [{"type": "MenuButton", "command": "snd"}],
               anchor=(0, 0), pivot=(0, 0),
               children=[label("Label", "Music", "Музыка", (130, 50), (14, 0), font=24, color=DARK_TEXT, anchor=(0, 0.5),
                               pivot=(0, 0.5))] + bars),
        menu_button("NextTrack", "Next track", "Дальше", (160, 50), (-10, 8), "next_track", font=22, anchor=(1, 0),
                    pivot=(1, 0)),
    ])
    panel = side_panel(w, h, children, pos=(40, -24), anchor=(0, 1))
    # A house ad on request, for players who like to support the game.
    ad = button("Adware", "Watch an ad", "Смотреть рекламу", (260, 50), (-24, 20), "MenuButton.OnClick",
                [{"type": "MenuButton", "command": "adware"}, {"type": "UIOut", "kd": [1400, 0]}], font=22,
                **BOTTOM_RIGHT)
    return page("MainPage", [panel, music, ad]), ["@Vol%d" % i for i in range(3)]


def control_page():
    w, h = 1200, 660
    children = [top_left("Heading", "Controls", "Управление", w, -12),
                top_left("Hint", "Tap the picture of the controls you want to drive with",
                         "Нажмите на картинку с управлением, с которым хотите ездить", w, -66, font=22, color=DIM_TEXT,
                         height=30)]
    for i, (en, ru) in enumerate(schemes.captions()):
        col, row = i % 3, i // 3
        caption = label("Caption", en, ru, (340, 32), (0, -4), font=22, align="MiddleCenter", anchor=(0.5, 0),
                        pivot=(0.5, 1))
        children.append(obj("imControl%d" % i, [
            rect((340, 191), (66 + col * 364, -104 - row * 238), (0, 1), (0, 1)),
            {"type": "Image", "sprite": "GUI/Schemes/scheme%d" % i, "color": [1, 1, 1, 1]},
            {"type": "ImageActiveSchemeIndex", "image_scheme_index": i, "ActiveColor": [1, 0.62, 0.18, 1]}], [caption]))
    tilt = {"EN": ("Tilt steering: hold the phone level in front of you and tilt it left or right to steer, like a "
                   "steering wheel. The further you tilt, the sharper the car turns."),
            "RU": ("Руление наклоном: держите телефон ровно перед собой и наклоняйте его влево или вправо, как руль. "
                   "Чем сильнее наклон, тем круче поворот.")}
    help_panels = [obj("Tilt" + lang.capitalize(), [rect((760, 250), (0, -30)), panel_image([0.1, 0.11, 0.14, 0.97])], [
        label("Text", text, None, (700, 150), (0, 34), font=24, wrap=True),
        component_button("Ok", "OK", None, (160, 50), (0, -80), "ButtonHideObject", {"HideObject": "@Tilt" + lang.capitalize()}),
    ], active=False) for lang, text in tilt.items()]
    children.append(obj("TimePanel", [rect((0, 0), stretch=True)], [
        component_button("TiltHelp", "How tilt steering works", "Как рулить наклоном", (420, 50), (24, 20), "BtnControl",
                         {"useGyro": True, "EnPanel": "@TiltEn", "RuPanel": "@TiltRu", "TimePanel": "@TimePanel"},
                         anchor=(0, 0), pivot=(0, 0))]))
    children.append(menu_button("ControlBack", "Back", "Назад", (200, 50), (-24, 20), "back", **BOTTOM_RIGHT))
    children += help_panels
    return page("ControlPage", [side_panel(w, h, children)])


PRESETS = [("Morning", "Morning", "Утро", 7), ("Noon", "Noon", "День", 12), ("Evening", "Evening", "Вечер", 19),
           ("Night", "Night", "Ночь", 23)]


def time_panel(name, lang):
    en = lang == "EN"
    kids = [label("Hint", "Start the drive at:" if en else "Начать поездку в:", None, (560, 30), (0, -8), font=22,
                  color=DIM_TEXT, **TOP)]
    for i, (key, e, r, hour) in enumerate(PRESETS):
        kids.append(component_button(key, e if en else r, None, (132, 46), (-216 + i * 144, -48), "BtnTime",
                                     {"time": round(hour / 24.0, 6), "lang": lang}, color=ACCENT, font=22, **TOP))
    for hour in range(24):
        col, row = hour % 6, hour // 6
        kids.append(menu_button("H%02d" % hour, "%d:00" % hour, None, (84, 44), (-230 + col * 92, -112 - row * 52),
                                "hours%02d" % hour, font=22, **TOP))
    # Each language has its own panel; the one of the other language hides itself.
    return obj(name, [rect((600, 330), (0, -74), (0.5, 1), (0.5, 1)), {"type": "BtnFromLang", "usedLang": lang}],
               kids)


QUALITY = [("Fastest", "Быстрее всего"), ("Fast", "Быстро"), ("Simple", "Просто"), ("Good", "Хорошо"),
           ("Beautiful", "Красиво"), ("Best", "Лучше всего")]
RIGHT = {"anchor": (1, 0.5), "pivot": (1, 0.5)}


def option_row(index, en, ru, control):
    return obj("Row%d" % index, [rect((600, 44), (0, -8 - index * 50), (0.5, 1), (0.5, 1))],
               [label("Name", en, ru, (300, 44), font=22, anchor=(0, 0.5), pivot=(0, 0.5)), control])


def toggle(name, key):
    return obj(name, [rect((44, 44), **RIGHT), dict(SPRITE, type="Image", color=BUTTON),
                      {"type": "Toggle", "isOn": False, "graphic": "@%sCheck" % name,
                       "onValueChanged": [{"target": "@self", "method": "CheckButton.OnClick"}]},
                      {"type": "CheckButton", "KeyName": key}],
               [obj(name + "Check", [rect((24, 24)), {"type": "Image", "color": ACCENT}])])


def slider(name, key, lo, hi, default):
    return obj(name, [rect((280, 28), **RIGHT), dict(SPRITE, type="Image", color=[0.3, 0.32, 0.36, 1]),
                      {"type": "Slider", "minValue": lo, "maxValue": hi, "value": default,
                       "fillRect": "@%sFill" % name, "handleRect": "@%sHandle" % name,
                       "onValueChanged": [{"target": "@self", "method": "PropertySlider.ValueChangeCheck"}]},
                      {"type": "PropertySlider", "property": key, "value": default}], [
        obj(name + "Fill", [rect((0, 0), stretch=True), {"type": "Image", "color": ACCENT}]),
        obj(name + "Area", [rect((0, 0), stretch=True)], [
            obj(name + "Handle", [rect((20, 40)), {"type": "Image", "color": LIGHT_TEXT}])]),
    ])


def options_panel():
    quality = obj("Quality", [
        rect((280, 44), **RIGHT), dict(SPRITE, type="Image", color=BUTTON),
        {"type": "Dropdown", "options": [{"text": e} for e, _ in QUALITY], "value": 3, "captionText": "@QualityCaption",
         "itemHeight": 40, "onValueChanged": [{"target": "@self", "method": "DropdownSaver.OnClick"},
                                              {"target": "@self", "method": "QualityLevel.Apply"}]},
        {"type": "DropdownSaver", "KeyName": "quality", "DefaultValue": 3},
        {"type": "DropDownLang", "enCaptions": [e for e, _ in QUALITY], "ruCaptions": [r for _, r in QUALITY]},
        {"type": "QualityLevel", "KeyName": "quality"},
    ], [label("QualityCaption", "Good", None, (260, 44), font=22, color=DARK_TEXT, align="MiddleCenter")])
    marks = ["@MirrorQ%dMark" % q for q in (128, 256, 512)]
    mirror_quality = obj("MirrorQuality", [rect((280, 44), **RIGHT)], [
        component_button("MirrorQ%d" % q, str(q), None, (88, 44), (-192 + i * 96, 0), "OptionButton",
                         {"KeyName": "mirrorquality", "value": q, "valueDefault": 128, "AllOptions": marks,
                          "MyOption": "@MirrorQ%dMark" % q}, font=22, children=[
                             obj("MirrorQ%dMark" % q, [rect((64, 5), (0, 5), (0.5, 0), (0.5, 0)),
                                                       {"type": "Image", "color": ACCENT}], active=False)], **RIGHT)
        for i, q in enumerate((128, 256, 512))])
    rows = [("Language", "Язык", menu_button("Language2", "English", "Русский", (200, 44), (0, 0), "lang", font=22,
                                              **RIGHT)),
            ("Picture quality", "Качество картинки", quality),
            ("Rear-view mirror", "Зеркало заднего вида", toggle("Mirror", "mirror")),
            ("Mirror detail", "Чёткость зеркала", mirror_quality),
            ("Small controls", "Мелкие кнопки", toggle("SmallControls", "small_elements")),
            ("Controls opacity", "Видимость кнопок", slider("Opacity", "opacity", 0.1, 1, 0.3)),
            ("Steering sensitivity", "Чувствительность руля", slider("Steering", "steering", 0.1, 1, 0.33)),
            ("Tow truck without asking", "Эвакуатор без вопроса", toggle("TowTruck", "hide_evacuator_message"))]
    return obj("OptionsPanel", [rect((600, 410), (0, -74), (0.5, 1), (0.5, 1))],
               [option_row(i, en, ru, c) for i, (en, ru, c) in enumerate(rows)], active=False)


def daytime_page():
    w, h = 660, 560
    sel = {"EnPanel": "@TimeEn", "RuPanel": "@TimeRu", "OptionsPanel": "@OptionsPanel"}
    children = [
        component_button("TimeTab", "Time of day", "Время суток", (296, 48), (-152, -14), "BtnTimeSelMode",
                         dict(sel, showOptions=False), font=24, **TOP),
        component_button("OptionsTab", "Options", "Настройки", (296, 48), (152, -14), "BtnTimeSelMode",
                         dict(sel, showOptions=True), font=24, **TOP),
        time_panel("TimeEn", "EN"), time_panel("TimeRu", "RU"), options_panel(),
        menu_button("DayTimeBack", "Back", "Назад", (200, 50), (-24, 20), "back", **BOTTOM_RIGHT)]
    return page("DayTimePage", [side_panel(w, h, children)])


def carselect_page():
    w, h = 460, 560
    children = [top_left("Heading", "Your car", "Ваша машина", w, -12),
                top_left("car_name_label", "", None, w, -66, font=34, color=ACCENT, height=44)]
    for i, name in enumerate(["engine_caption", "engine_power", "engine_torque", "weight_label", "drive_label"]):
        children.append(top_left(name, "", None, w, -118 - i * 34, font=22, height=32))
    children.append(top_left("PartsHeading", "Fitted parts:", "Установлено:", w, -294, font=20, color=DIM_TEXT, height=28))
    children.append(label("specs_label", "", None, (w - 48, 120), (24, -320), font=18, anchor=(0, 1), pivot=(0, 1),
                          align="UpperLeft", color=DIM_TEXT))
    children += [
        menu_button("CarPrev", "<", None, (90, 56), (24, 82), "car-", font=32, anchor=(0, 0), pivot=(0, 0)),
        menu_button("CarNext", ">", None, (90, 56), (-24, 82), "car+", font=32, anchor=(1, 0), pivot=(1, 0)),
        component_button("AllCars", "All cars", "Все машины", (200, 56), (0, 82), "BtnMenuCarSelect", font=22,
                         anchor=(0.5, 0), pivot=(0.5, 0)),
        menu_button("CarSelectBack", "Back", "Назад", (200, 50), (-24, 20), "back", **BOTTOM_RIGHT)]
    return page("CarSelectPage", [side_panel(w, h, children)])


def message_page(name, heading, text, buttons):
    w, h = 560, 330
    children = [top_left("Heading", heading[0], heading[1], w, -18),
                label("Text", text[0], text[1], (w - 48, 110), (24, -84), font=24, anchor=(0, 1), pivot=(0, 1), wrap=True)]
    for i, (bname, en, ru, command, color) in enumerate(buttons):
        children.append(menu_button(bname, en, ru, (w - 48, 52), (0, 22 + i * 64), command, color=color,
                                    anchor=(0.5, 0), pivot=(0.5, 0)))
    return page(name, [side_panel(w, h, children)])


def map_page():
    return message_page("MapPage", ("Stage finished!", "Этап пройден!"),
                        ("Well driven. The road goes on: the next stage of the journey is waiting.",
                         "Отличная езда. Дорога продолжается: следующий этап пути ждёт."),
                        [("MapBack", "Main menu", "Главное меню", "back", BUTTON),
                         ("NextStage", "Next stage", "Следующий этап", "start", ACCENT)])


def complete_page():
    return message_page("CompletePage", ("Journey completed!", "Путь пройден!"),
                        ("You have driven all eight stages of the highway. Start the journey again from the first stage?",
                         "Вы проехали все восемь этапов трассы. Начать путь заново с первого этапа?"),
                        [("StartOver", "Start over", "Начать заново", "back", ACCENT)])


# --- scenes --------------------------------------------------------------------

def environment():
    size = 100
    ground = obj("Ground", [
        {"type": "MeshCollider", "friction": 1.0,
         "vertices": [[-size, 0, -size], [size, 0, -size], [size, 0, size], [-size, 0, size]],
         "triangles": [0, 2, 1, 0, 3, 2]},
        # Cast concrete in 4 m slabs: the plane is 10 m across before the scale.
        {"type": "MeshFilter", "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]],
         "normals": [[0, 1, 0]] * 4, "uvs": [[-25, -25], [25, -25], [25, 25], [-25, 25]],
         "triangles": [0, 2, 1, 0, 3, 2]},
        {"type": "MeshRenderer", "material": {"shader": "lit", "_Color": [0.62, 0.64, 0.64, 1],
                                              "_MainTex": "Textures/Surfaces/concrete"}}], scale=[20, 1, 20])
    return [obj("Showroom", [{"type": "FogSettings", "ambientColor": [0.38, 0.4, 0.44], "fog": True,
                              "fogColor": [0.62, 0.74, 0.88], "fogStart": 30, "fogEnd": 140}]),
            ground,
            obj("Sun", [{"type": "Light", "lightType": "directional", "color": [1, 0.96, 0.9], "intensity": 1.0}],
                rotation=[50, -40, 0])]


def canvas(children):
    return obj("Canvas", [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                           "matchWidthOrHeight": 0.5}], children)


def fader():
    return obj("Fader", [rect((0, 0), stretch=True), {"type": "Image", "color": [0, 0, 0, 1]},
                         {"type": "FaderUI", "mode": "fmFadeIn"}])


def menu_scene():
    main, bars = main_page()
    pages = [main, control_page(), daytime_page(), carselect_page(), map_page(), complete_page()]
    labels = ["engine_caption", "engine_power", "engine_torque", "weight_label", "drive_label", "specs_label",
              "car_name_label"]
    menu = {"type": "Menu", "trMenu": "@MainPage", "trControl": "@ControlPage", "trDayTime": "@DayTimePage",
            "trCarSelect": "@CarSelectPage", "trMap": "@MapPage", "trComplete": "@CompletePage", "fader": "@Fader",
            "canvas": "@Canvas", "PageHidden": "@PageHidden", "imgVol": bars}
    menu.update({n: "@" + n for n in labels})
    return {"objects": environment() + [
        obj("StartPos", [], position=[1.4, 0, 0], rotation=[0, 215, 0]),
        obj("GameControl", [{"type": "GameControl"}]),
        obj("Cam", [{"type": "Camera", "fieldOfView": 45, "farClip": 300, "clearColor": [0.62, 0.74, 0.88, 1]}],
            position=[-0.8, 1.5, -6.4], rotation=[9, 0, 0]),
        canvas(pages + [fader()]),
        obj("PageHidden", [{"type": "UIPageHidden", "pages": ["@" + p["name"] for p in pages]}]),
        obj("Menu", [menu]),
        {"template": "Online/KorAds"},
        obj("Tracker", [{"type": "AudioTrack", "tracks": ["track1", "track2", "track3"], "audioText": "@TrackName",
                         "Audio_fx": "@Spectrum"}])]}


SPACING = 5.0


def carselect_scene():
    cars = []
    for i, car in enumerate(CARS):
        cars.append({"template": car, "position": [i * SPACING, 0, 0], "rotation": [0, 150, 0]})
        cars.append(obj("Sign" + car, [{"type": "TextMesh", "text": car, "characterSize": 0.007, "fontSize": 48,
                                        "anchor": "MiddleCenter", "color": [1, 1, 1, 1]}],
                        position=[i * SPACING, 2.0, 0]))
    picks = [component_button("Pick" + car, car, None, (200, 50), (-432 + (i % 5) * 216, 84 - (i // 5) * 62),
                              "SelectCarButton", {"setupCar": car}, font=24, anchor=(0.5, 0), pivot=(0.5, 0))
             for i, car in enumerate(CARS)]
    ui = [obj("Top", [rect((620, 64), (40, -24), (0, 1), (0, 1)), panel_image()], [
              label("Title", "Choose your car", "Выберите машину", (580, 64), (20, 0), font=34, anchor=(0, 0.5),
                    pivot=(0, 0.5))]),
          obj("Bottom", [rect((1160, 160), (0, 14), (0.5, 0), (0.5, 0)), panel_image()], picks)]
    for name, text, dx, side in (("ScrollLeft", "<", -SPACING, 0), ("ScrollRight", ">", SPACING, 1)):
        ui.append(component_button(name, text, None, (80, 80), (40 - 80 * side, 40), "CarPanelScroll",
                                   {"CarPanel": "@Cam", "deltaX": dx, "minX": 0, "maxX": SPACING * (len(CARS) - 1)},
                                   font=40, anchor=(side, 0.5), pivot=(side, 0.5)))
    ui += [component_button("CarSelectExit", "Back", "Назад", (200, 52), (-40, -30), "BackButton", anchor=(1, 1),
                            pivot=(1, 1)), fader()]
    return {"objects": environment() + cars + [
        obj("Cam", [{"type": "Camera", "fieldOfView": 50, "farClip": 300, "clearColor": [0.62, 0.74, 0.88, 1]}],
            position=[SPACING * 8, 1.7, -7.5], rotation=[8, 0, 0]),
        canvas(ui)]}


# --- references and output -----------------------------------------------------

def resolve(doc):
    """Replaces "@Name" by the path of the one object of that name and "@self" by the
    path of the object that holds it."""
    paths = {}

    def collect(o, prefix):
        if "name" not in o:
            return
        path = prefix + o["name"]
        paths[o["name"]] = None if o["name"] in paths else path
        for c in o.get("children", []):
            collect(c, path + "/")

    def fix(value, here):
        if isinstance(value, str) and value.startswith("@"):
            target = here if value == "@self" else paths.get(value[1:])
            if not target:
                raise SystemExit("no single object named %r (from %s)" % (value[1:], here))
            return target
        if isinstance(value, list):
            return [fix(v, here) for v in value]
        if isinstance(value, dict):
            return {k: fix(v, here) for k, v in value.items()}
        return value

    def walk(o, prefix):
        path = prefix + o.get("name", "")
        o["components"] = [fix(c, path) for c in o.get("components", [])]
        for c in o.get("children", []):
            walk(c, path + "/")

    for o in doc["objects"]:
        collect(o, "")
    for o in doc["objects"]:
        walk(o, "")
    return doc


def rounded(size, radius):
    r = radius / size
    return pictures.png(size, size, pictures.render(size, size, pictures.box(0.5, 0.5, 0.49, 0.49, r)))


def outputs():
    def scene(doc):
        return (json.dumps(resolve(doc), indent=1, ensure_ascii=False) + "\n").encode("utf-8")

    files = {os.path.join(SCENES, "menu.json"): scene(menu_scene()),
             os.path.join(SCENES, "carselect.json"): scene(carselect_scene()),
             os.path.join(RESOURCES, "GUI", "Menu", "button.png"): rounded(48, 12),
             os.path.join(RESOURCES, "GUI", "Menu", "panel.png"): rounded(64, 16)}
    for i in range(len(schemes.make_controls.SCHEMES)):
        files[os.path.join(RESOURCES, "GUI", "Schemes", "scheme%d.png" % i)] = schemes.scheme_picture(i)
    return files


def main(argv):
    return generated.write_or_check(outputs(), "tools/menu/make_menu.py", argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
