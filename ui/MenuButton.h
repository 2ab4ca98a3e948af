// The menu's buttons and the small buttons elsewhere in the game: each one's OnClick is
// bound to a button's click in the scene data.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "ui/Menu.h"

namespace ui {

// Sends its command to the scene's "Menu".
class MenuButton : public engine::Component {
public:
    std::string command;    // e.g. "selcar", "hours07"
    engine::Ref<Menu> menu; // found when the scene starts

    MenuButton() { skipFramePasses(); }
    void start() override;
    void OnClick();

    static void reflect(engine::Fields<MenuButton>& f) {
        f("command", &MenuButton::command)("menu", &MenuButton::menu);
    }
};

// Buttons that load a scene at once (the engine's scene change at the end of the frame).
struct BackButton : engine::Component { // "menu"
    BackButton() { skipFramePasses(); }
    void OnClick();
};
struct BtnLeaders : engine::Component { // the leaderboard "lb100kmh"
    BtnLeaders() { skipFramePasses(); }
    void OnClick();
};
struct BtnLoadMap : engine::Component { // "map"
    BtnLoadMap() { skipFramePasses(); }
    void OnClick();
};
struct BtnMenuCarSelect : engine::Component { // the car choice "carselect"
    BtnMenuCarSelect() { skipFramePasses(); }
    void OnClick();
};
struct ButtonExitBeach : engine::Component { // "carselect"
    ButtonExitBeach() { skipFramePasses(); }
    void OnClick();
};
struct BtnPolygon : engine::Component { // the test ground "polygon"
    BtnPolygon() { skipFramePasses(); }
    void OnClick();
};
struct RefreshButton : engine::Component { // the running scene again
    RefreshButton() { skipFramePasses(); }
    void OnClick();
};
struct BtnExit : engine::Component { // quits the game
    BtnExit() { skipFramePasses(); }
    void OnClick();
};
class BtnReloadScene : public engine::Component {
public:
    std::string sceneName; // loaded at once
    BtnReloadScene() { skipFramePasses(); }
    void OnClick();
    static void reflect(engine::Fields<BtnReloadScene>& f) { f("sceneName", &BtnReloadScene::sceneName); }
};

// Buttons that fade to a scene.
struct ExitLevelButton : engine::Component { // "menu"
    ExitLevelButton() { skipFramePasses(); }
    void OnClick();
};
// The garage "garage"; while that scene is not built, it says so in the log and stays.
struct BtnLoadGarage : engine::Component {
    BtnLoadGarage() { skipFramePasses(); }
    void OnClick();
};

// The car choice: saves the car as "PlayerCar" and, for a car of the list, as the car
// index the game control creates the car from ("car"), then loads "menu".
class SelectCarButton : public engine::Component {
public:
    std::string setupCar; // a name of the car list, e.g. "Volga"
    SelectCarButton() { skipFramePasses(); }
    void OnClick();
    static void reflect(engine::Fields<SelectCarButton>& f) { f("setupCar", &SelectCarButton::setupCar); }
};

// Toggles MenuPanel between active and inactive.
class PauseButton : public engine::Component {
public:
    engine::Ref<engine::GameObject> MenuPanel;
    PauseButton() { skipFramePasses(); }
    void OnClick();
    static void reflect(engine::Fields<PauseButton>& f) { f("MenuPanel", &PauseButton::MenuPanel); }
};

// Hides HideObject; without one, the root of the button's own hierarchy.
class ButtonHideObject : public engine::Component {
public:
    engine::Ref<engine::GameObject> HideObject;
    ButtonHideObject() { skipFramePasses(); }
    void OnClick();
    static void reflect(engine::Fields<ButtonHideObject>& f) { f("HideObject", &ButtonHideObject::HideObject); }
};

// Scrolls a row of cars: moves CarPanel along its local x by deltaX, kept within minX..maxX.
class CarPanelScroll : public engine::Component {
public:
    engine::Ref<engine::GameObject> CarPanel;
    float deltaX = 0.f, minX = 0.f, maxX = 0.f; // local units
    CarPanelScroll() { skipFramePasses(); }
    void OnClick();
    static void reflect(engine::Fields<CarPanelScroll>& f) {
        f("CarPanel", &CarPanelScroll::CarPanel)("deltaX", &CarPanelScroll::deltaX)("minX", &CarPanelScroll::minX)(
            "maxX", &CarPanelScroll::maxX);
    }
};

} // namespace ui
