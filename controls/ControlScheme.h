// A control scheme of the driving panel: which on-screen elements it uses and where
// each goes. Plain records filled in by the panel template's data.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace controls {

// Where an element goes: x and y as fractions of the canvas width and height, width
// and height as the element's pivot (0..1 on each axis).
struct ControlRect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.5f;
    float height = 0.5f;

    static void reflect(engine::Fields<ControlRect>& f) {
        f("x", &ControlRect::x)("y", &ControlRect::y)("width", &ControlRect::width)("height", &ControlRect::height);
    }
};

struct ControlElement {
    // The kinds of on-screen element; the handler on each element object names one.
    enum ceType {
        ceAccelerator = 0,
        ceBrake = 1,
        ceRule = 2, // on-screen steering wheel
        ceTilt = 3, // marker: tilt steering
        ceCamera = 4,
        ceLight = 5,
        ceExit = 6,
        ceHandbrake = 7,
        ceGearBoxUp = 8,
        ceGearBoxDown = 9,
        ceGearboxAll = 10, // gear lever with its H-pattern gate
        ceIgnitionKey = 11,
        ceEvacuate = 12,         // tow truck
        ceGearBoxHandle = 13,    // the lever's knob, a child of the lever
        ceAutomaticGearbox = 14, // marker: automatic gearbox
        ceLeft = 15,
        ceRight = 16,
        ceChat = 17,
    };

    ceType type = ceAccelerator;
    ControlRect position;
    engine::Ref<engine::GameObject> Anchor; // optional: placed relative to this rectangle
    glm::vec2 AnchorPos{0.f, 0.f};          // corner of Anchor: (0,0) lower left ... (1,0) lower right
    float transparency = 0.3f;              // carried, not used by the layout
    float efficiency = 0.f;                 // carried, not used by the layout

    static void reflect(engine::Fields<ControlElement>& f) {
        using E = ControlElement;
        f("type", &E::type)("position", &E::position)("Anchor", &E::Anchor)("AnchorPos", &E::AnchorPos)(
            "transparency", &E::transparency)("efficiency", &E::efficiency);
    }
};

inline constexpr std::string_view kCeTypeNames[] = {
    "ceAccelerator", "ceBrake",       "ceRule",      "ceTilt",          "ceCamera",
    "ceLight",       "ceExit",        "ceHandbrake", "ceGearBoxUp",     "ceGearBoxDown",
    "ceGearboxAll",  "ceIgnitionKey", "ceEvacuate",  "ceGearBoxHandle", "ceAutomaticGearbox",
    "ceLeft",        "ceRight",       "ceChat"};
// Lets data files name element kinds ("ceAccelerator") instead of numbers.
inline const auto& enumNames(ControlElement::ceType) { return kCeTypeNames; }

struct ControlScheme {
    std::string name;
    std::vector<ControlElement> element;
    std::string descriptionEn;
    std::string descriptionRu;

    static void reflect(engine::Fields<ControlScheme>& f) {
        f("name", &ControlScheme::name)("element", &ControlScheme::element)(
            "descriptionEn", &ControlScheme::descriptionEn)("descriptionRu", &ControlScheme::descriptionRu);
    }
};

} // namespace controls
