// The upgrade shop's zone in a driving scene: any body entering it builds the shop's
// buttons (once) and shows the window; leaving it hides the window.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace ui {
class MessageSystem;
}

namespace garage {

class wndUpgrades;

class UpgradesTrigger : public engine::Component {
public:
    engine::Ref<wndUpgrades> ub;       // the shop window, found when the scene starts
    engine::Ref<ui::MessageSystem> ms; // the scene's message system, which shows and hides it

    UpgradesTrigger() { skipFramePasses(); }

    void start() override;
    void onTriggerEnter(const engine::TriggerEvent&) override;
    void onTriggerExit(const engine::TriggerEvent&) override;

    static void reflect(engine::Fields<UpgradesTrigger>&) {}
};

} // namespace garage
