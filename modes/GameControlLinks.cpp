// GameControl's calls into the driving controls and the message system, kept apart from
// the car's creation so the rooms they reach stay in one place.
#include "controls/AxisCarController.h"
#include "controls/Control.h"
#include "engine/core/Engine.h"
#include "modes/GameControl.h"
#include "ui/MessageSystem.h"

namespace {

Control* panel(engine::Engine& e) {
    engine::GameObject* object = e.find("Control");
    return object ? object->getComponent<Control>() : nullptr;
}

} // namespace

void GameControl::activateControls() {
    if (Control* control = panel(engine())) control->Activate();
}

void GameControl::loadControlElements() {
    if (Control* control = panel(engine())) control->LoadElementsForGame();
}

void GameControl::initCarControllerDirectly() {
    if (engine::GameObject* c = car.get())
        if (auto* controller = c->getComponent<controls::AxisCarController>()) controller->Init();
}

void GameControl::hideMessageSystem() {
    if (engine::GameObject* object = engine().find("MessageSystem"))
        if (auto* messages = object->getComponent<MessageSystem>()) messages->Hide();
}
