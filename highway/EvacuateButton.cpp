/*
 * Sends a click to Highway::RestorePlayer, finding the stage by name at each click; with no stage
 * in the scene it only logs a warning.
 */
#include "highway/EvacuateButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "highway/Highway.h"

namespace highway {

void EvacuateButton::OnClick() {
    engine::GameObject* road = engine().find("highway");
    Highway* h = road ? road->getComponent<Highway>() : nullptr;
    if (!h) {
        engine::logWarning("EvacuateButton: no Highway on \"highway\"");
        return;
    }
    h->RestorePlayer();
}

} // namespace highway
