// The control settings page: a picture per driving-panel scheme that saves the choice
// and highlights the chosen one, and the tilt-steering button with its instructions.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace ui {

// On the scheme pictures "imControl0" to "imControl5"; the caption is the first child's text.
class ImageActiveSchemeIndex : public engine::Component {
public:
    int image_scheme_index = 0;                    // the scheme this picture stands for, 0 to 5
    bool blocked = false;                          // neither highlights nor reacts
    bool ExitToGarageMenu = false;                 // after a choice, back to the menu's main page
    glm::vec4 ActiveColor{1.f, 0.62f, 0.15f, 1.f}; // the chosen picture and its caption

    ImageActiveSchemeIndex() { skipFramePasses(); }
    void onEnable() override { ShowIndex(); }
    void start() override { ShowIndex(); }
    // ActiveColor when this picture's scheme is the saved one, else white.
    void ShowIndex();
    void onPointerClick(const engine::PointerEvent&) override; // the choice

    static void reflect(engine::Fields<ImageActiveSchemeIndex>& f) {
        f("image_scheme_index", &ImageActiveSchemeIndex::image_scheme_index)(
            "blocked", &ImageActiveSchemeIndex::blocked)("ExitToGarageMenu", &ImageActiveSchemeIndex::ExitToGarageMenu)(
            "ActiveColor", &ImageActiveSchemeIndex::ActiveColor);
    }
};

// Records whether the player steers by tilting, and shows the instructions in the
// player's language in place of TimePanel. The button's label is its child "Label".
class BtnControl : public engine::Component {
public:
    bool useGyro = false;
    std::string lang; // the language read at the click
    engine::Ref<engine::GameObject> EnPanel, RuPanel, TimePanel;

    BtnControl() { skipFramePasses(); }
    void start() override { UpdateSprite(); }
    void UpdateSprite(); // the label in the saved language
    void OnClick();

    static void reflect(engine::Fields<BtnControl>& f) {
        f("useGyro", &BtnControl::useGyro)("lang", &BtnControl::lang)("EnPanel", &BtnControl::EnPanel)(
            "RuPanel", &BtnControl::RuPanel)("TimePanel", &BtnControl::TimePanel);
    }
};

} // namespace ui
