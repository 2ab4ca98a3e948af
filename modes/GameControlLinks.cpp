// GameControl's calls into the driving controls and the message system, kept apart from
// the car's creation so the rooms they reach stay in one place.
#include "engine/core/Engine.h"
#include "modes/GameControl.h"
#include "ui/MessageSystem.h"

void GameControl::activateControls() {}

void GameControl::loadControlElements() {}

void GameControl::initCarControllerDirectly() {}

void GameControl::hideMessageSystem() {
    if (engine::GameObject* object = engine().find("MessageSystem"))
        if (auto* messages = object->getComponent<MessageSystem>()) messages->Hide();
}
