// The upgrade shop's window, a child of the scene's message system: builds one
// UpgradeButton (from the template "GUI/UpgradeButton") per part the scene offers,
// once, the first time the shop opens.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace garage {

class wndUpgrades : public engine::Component {
public:
    engine::Ref<engine::GameObject> UpgradeButtonsList; // the container the buttons go under
    bool set = false;                                   // the buttons have been built
    int columns = 2;                                    // buttons per row, from the container's top left
    float gap = 8.f;                                    // canvas units between buttons

    wndUpgrades() { skipFramePasses(); }

    // Takes 0.9 of the height of the root canvas it lies in; the width stays.
    void start() override;
    void SetupUpgradeButtons();

    // The parts the scene's shop offers: the `upgrades` list of the scene's "GameControl".
    std::vector<std::string> offeredParts() const;

    static void reflect(engine::Fields<wndUpgrades>& f) {
        f("UpgradeButtonsList", &wndUpgrades::UpgradeButtonsList)("set", &wndUpgrades::set)(
            "columns", &wndUpgrades::columns)("gap", &wndUpgrades::gap);
    }
};

} // namespace garage
