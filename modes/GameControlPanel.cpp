// The game control's side of the driving panel and the message system: it hands the
// panel the player's car and wires what the panel's exit and tow-truck elements set off,
// so the panel needs nothing of the rooms those reach.
#include "controls/AxisCarController.h"
#include "controls/Control.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "modes/GameControl.h"
#include "online/KorAds.h"
#include "ui/FaderUI.h"
#include "ui/MessageSystem.h"

namespace {

Control* panel(engine::Engine& e) {
    engine::GameObject* object = e.find("Control");
    return object ? object->getComponent<Control>() : nullptr;
}

KorAds* adScheduler(engine::Engine& e) {
    engine::GameObject* object = e.find("KorAds");
    return object ? object->getComponent<KorAds>() : nullptr;
}

} // namespace

void GameControl::connectPanel(Control& control) {
    control.playerCar = car;
    control.onExitGame.removeAllListeners();
    control.onExitGame.addListener([&e = engine()] {
        engine::GameObject* faderObject = e.find("Fader");
        if (FaderUI* fader = faderObject ? faderObject->getComponent<FaderUI>() : nullptr) {
            fader->FadeOut("menu");
        } else {
            // Leaving must work even in a scene without its fader.
            engine::logWarning("Control.ExitGame: no \"Fader\", loading the menu at once");
            e.loadScene("menu");
        }
        if (KorAds* ads = adScheduler(e)) ads->PossibleAdShow();
        else engine::logWarning("Control.ExitGame: no \"KorAds\", no ad");
    });
    control.onTowTruck.removeAllListeners();
    control.onTowTruck.addListener([this] {
        KorAds* ads = adScheduler(engine());
        if (ads && ads->has_as) RestorePlayer(); // ads switched off: the tow truck is free
        // The paid tow (one rewarded video) arrives with the ad network.
    });
}

void GameControl::activateControls() {
    if (Control* control = panel(engine())) {
        connectPanel(*control);
        control->Activate();
    }
}

void GameControl::loadControlElements() {
    if (Control* control = panel(engine())) {
        connectPanel(*control);
        control->LoadElementsForGame();
    }
}

void GameControl::initCarControllerDirectly() {
    if (engine::GameObject* c = car.get())
        if (auto* controller = c->getComponent<controls::AxisCarController>()) controller->Init();
}

void GameControl::hideMessageSystem() {
    if (engine::GameObject* object = engine().find("MessageSystem"))
        if (auto* messages = object->getComponent<MessageSystem>()) messages->Hide();
}
