// The game control's side of the driving panel and the message system: it hands the
// panel the player's car and wires what the panel's exit and tow-truck elements set off,
// so the panel needs nothing of the rooms those reach.
#include "controls/AxisCarController.h"
#include "controls/Control.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "modes/GameControl.h"
#include "online/KorAds.h"
#include "online/MsgEvacuator.h"
#include "ui/FaderUI.h"
#include "ui/MessageSystem.h"

namespace modes {

namespace {

controls::Control* panel(engine::Engine& e) {
    engine::GameObject* object = e.find("Control");
    return object ? object->getComponent<controls::Control>() : nullptr;
}

online::KorAds* adScheduler(engine::Engine& e) {
    engine::GameObject* object = e.find("KorAds");
    return object ? object->getComponent<online::KorAds>() : nullptr;
}

} // namespace

void GameControl::connectPanel(controls::Control& control) {
    control.playerCar = car;
    control.onExitGame.removeAllListeners();
    control.onExitGame.addListener([&e = engine()] {
        engine::GameObject* faderObject = e.find("Fader");
        if (ui::FaderUI* fader = faderObject ? faderObject->getComponent<ui::FaderUI>() : nullptr) {
            fader->FadeOut("menu");
        } else {
            // Leaving must work even in a scene without its fader.
            engine::logWarning("Control.ExitGame: no \"Fader\", loading the menu at once");
            e.loadScene("menu");
        }
        if (online::KorAds* ads = adScheduler(e)) ads->PossibleAdShow();
        else engine::logWarning("Control.ExitGame: no \"KorAds\", no ad");
    });
    control.onTowTruckOffer.removeAllListeners();
    control.onTowTruckOffer.addListener([&e = engine(), &control] {
        // The offer's box beside the panel, which it hides until a button is pressed.
        engine::GameObject* box = e.instantiate("GUI/msgEvacuator", control.gameObject().parent());
        if (online::MsgEvacuator* offer = box ? box->getComponent<online::MsgEvacuator>() : nullptr)
            offer->ShowMessage(control);
        else engine::logWarning("Control.Evacuate: no offer box \"GUI/msgEvacuator\"");
    });
    control.onTowTruck.removeAllListeners();
    control.onTowTruck.addListener([this] {
        online::KorAds* ads = adScheduler(engine());
        if (!ads) {
            engine::logWarning("Control.StartEvacuateAdwareTask: no \"KorAds\", no tow truck");
            return;
        }
        if (ads->has_as) {
            RestorePlayer(); // ads switched off: the tow truck is free
            return;
        }
        // One rewarded view, then the car is back on the road; a scene left meanwhile
        // takes its game control along, and the finished view then moves nothing.
        engine::Ref<GameControl> self(this);
        ads->StartTask(
            1,
            [self] {
                if (self) self->RestorePlayer();
            },
            false);
    });
}

void GameControl::activateControls() {
    if (controls::Control* control = panel(engine())) {
        connectPanel(*control);
        control->Activate();
    }
}

void GameControl::loadControlElements() {
    if (controls::Control* control = panel(engine())) {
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
        if (auto* messages = object->getComponent<ui::MessageSystem>()) messages->Hide();
}

} // namespace modes
