#include "ui/MenuButton.h"

#include <algorithm>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "ui/SceneCalls.h"

namespace ui {

void MenuButton::start() {
    if (menu) return;
    if (engine::GameObject* object = engine().find("Menu")) menu = object->getComponent<Menu>();
}

void MenuButton::OnClick() {
    if (Menu* m = menu.get()) m->ButonClick(command);
}

void BackButton::OnClick() { engine().loadScene("menu"); }
void BtnLeaders::OnClick() { engine().loadScene("lb100kmh"); }
void BtnLoadMap::OnClick() { engine().loadScene("map"); }
void BtnMenuCarSelect::OnClick() { engine().loadScene("carselect"); }
void ButtonExitBeach::OnClick() { engine().loadScene("carselect"); }
void BtnPolygon::OnClick() { engine().loadScene("polygon"); }
void RefreshButton::OnClick() { engine().loadScene(engine().sceneName()); }
void BtnExit::OnClick() { engine().quit(); }
void BtnReloadScene::OnClick() { engine().loadScene(sceneName); }
void ExitLevelButton::OnClick() { ui::fadeTo(engine(), "menu"); }

void BtnLoadGarage::OnClick() {
    if (!ui::sceneExists(engine(), "garage")) {
        engine::logWarning("BtnLoadGarage: the garage (scene \"garage\") is not part of this build yet");
        return;
    }
    ui::fadeTo(engine(), "garage");
}

void SelectCarButton::OnClick() {
    auto& store = engine().securePrefs();
    store.setString(keys::kPlayerCar, setupCar);
    // The game control creates the car from its index, so a car of the list is saved
    // there too; another name (a special location's car) leaves the index alone.
    const auto& names = catalogue::T2::CarNames();
    if (const auto it = std::find(names.begin(), names.end(), setupCar); it != names.end())
        store.setInt(keys::kCar, int(it - names.begin()));
    else engine::logWarning("SelectCarButton: \"" + setupCar + "\" is not in the car list, the car index stays");
    store.save();
    engine().loadScene("menu");
}

void PauseButton::OnClick() {
    if (engine::GameObject* panel = MenuPanel.get()) panel->setActive(!panel->activeSelf());
}

void ButtonHideObject::OnClick() {
    engine::GameObject* target = HideObject.get();
    if (!target) {
        target = &gameObject();
        while (target->parent()) target = target->parent();
    }
    target->setActive(false);
}

void CarPanelScroll::OnClick() {
    engine::log("click");
    engine::GameObject* panel = CarPanel.get();
    if (!panel) return;
    glm::vec3 p = panel->transform.localPosition;
    p.x = std::min(std::max(p.x + deltaX, minX), maxX);
    panel->transform.localPosition = p;
}

} // namespace ui
