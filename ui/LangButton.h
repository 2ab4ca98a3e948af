// A button that switches the game to one language and refreshes the menu's texts.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace ui {

class LangButton : public engine::Component {
public:
    std::string lang; // "EN" or "RU"

    // Saves the language at once, then has the scene's "Menu" reload its labels.
    void OnClick();

    static void reflect(engine::Fields<LangButton>& f) { f("lang", &LangButton::lang); }
};

} // namespace ui
