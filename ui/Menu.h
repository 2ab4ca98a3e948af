// The main menu. For now only what the language switch needs: refreshing the texts
// of the menu's canvas and the "lang" command.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

class Menu : public engine::Component {
public:
    // The menu's canvas object; empty takes the scene object "Canvas".
    engine::Ref<engine::GameObject> canvas;
    // The page transition: progress from 0 (page in) to 1 (page out), and its direction,
    // +1 going out, -1 coming back in, 0 idle. Sliding page elements (UIOut) follow them.
    float modeout = 0.f;
    float modeoutdelta = 0.f; // direction of modeout: +1, -1 or 0

    // Every LangLabel and DropDownLang under the scene object "Canvas", inactive ones too.
    void UpdateLangLabels();
    // Every LangLabel on an active object under the menu's canvas.
    void ReloadLanguage();
    // The "lang" command: saves the other language at once ("EN" becomes "RU",
    // anything else "EN", an unsaved language counting as "EN") and returns it.
    static std::string ToggleLanguage(engine::Engine& engine);

    static void reflect(engine::Fields<Menu>& f) {
        f("canvas", &Menu::canvas)("modeout", &Menu::modeout)("modeoutdelta", &Menu::modeoutdelta);
    }

private:
    engine::GameObject* menuCanvas() const;
};
