/*
 * Finds the shop window through the scene's message system at start, then opens and closes it as
 * bodies cross the zone.
 */
#include "garage/UpgradesTrigger.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "garage/wndUpgrades.h"
#include "ui/MessageSystem.h"

namespace garage {

void UpgradesTrigger::start() {
    engine::GameObject* o = engine().find("MessageSystem");
    ms = o ? o->getComponent<ui::MessageSystem>() : nullptr;
    engine::GameObject* window = ms ? ms->wndUpgrades.get() : nullptr;
    ub = window ? window->getComponent<wndUpgrades>() : nullptr;
    if (!ub) engine::logWarning("UpgradesTrigger: no MessageSystem with an upgrade window; the shop stays shut");
}

void UpgradesTrigger::onTriggerEnter(const engine::TriggerEvent&) {
    if (!ub || !ms) return;
    // Runs on each entry, ahead of the call that shows the window.
    ub->SetupUpgradeButtons();
    ms->ShowHideUpgrades(true);
}

void UpgradesTrigger::onTriggerExit(const engine::TriggerEvent&) {
    // Hiding needs only ms, so it works even when ub was not found.
    if (ms) ms->ShowHideUpgrades(false);
}

} // namespace garage
