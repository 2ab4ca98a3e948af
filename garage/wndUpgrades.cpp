#include "garage/wndUpgrades.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "garage/UpgradeButton.h"

namespace garage {

void wndUpgrades::start() {
    auto* rt = gameObject().getComponent<engine::RectTransform>();
    engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (canvas) canvas = canvas->rootCanvas();
    if (!canvas) return;
    rt->setSizeAlong(1, 0.9f * engine::RectTransform::of(canvas->gameObject()).rect().height);
}

std::vector<std::string> wndUpgrades::offeredParts() const {
    // GameControl belongs to the game control above this folder: its list is read
    // through the data it was loaded from, by the registered field name.
    engine::GameObject* gc = engine().find("GameControl");
    if (!gc) return {};
    for (const auto& c : gc->components()) {
        if (engine().registry().nameOf(*c) != "GameControl") continue;
        const engine::ComponentType* type = engine().registry().find("GameControl");
        const nlohmann::json fields = type->writeFields(*c);
        if (!fields.contains("upgrades") || !fields["upgrades"].is_array()) return {};
        std::vector<std::string> out;
        for (const auto& name : fields["upgrades"])
            if (name.is_string()) out.push_back(name.get<std::string>());
        return out;
    }
    return {};
}

void wndUpgrades::SetupUpgradeButtons() {
    if (set) return;
    set = true;
    engine::GameObject* list = UpgradeButtonsList.get();
    if (!list) {
        engine::logWarning("wndUpgrades: no UpgradeButtonsList; the shop shows no parts");
        return;
    }
    int placed = 0;
    for (const std::string& name : offeredParts()) {
        engine::GameObject* copy = engine().instantiate("GUI/UpgradeButton", list);
        UpgradeButton* button = copy ? copy->getComponent<UpgradeButton>() : nullptr;
        if (!button) continue;
        button->upgrade_caption = name;
        copy->name = "Upgrade_" + name; // so a script or a test can press it by name
        // In rows from the container's top left, as many a row as `columns`.
        auto& rt = engine::RectTransform::of(*copy);
        const glm::vec2 cell = rt.sizeDelta + glm::vec2(gap);
        const int n = std::max(1, columns);
        rt.anchorMin = rt.anchorMax = rt.pivot = glm::vec2(0.f, 1.f);
        rt.anchoredPosition = glm::vec2(float(placed % n) * cell.x, -float(placed / n) * cell.y);
        ++placed;
        button->Init();
    }
}

} // namespace garage
