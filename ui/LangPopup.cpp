#include "ui/LangPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/widgets/Dropdown.h"
#include "ui/Language.h"

namespace ui {

void LangPopup::start() {
    auto* popup = gameObject().getComponent<engine::Dropdown>();
    if (!popup) {
        engine::logWarning("LangPopup on '" + gameObject().name + "' has no drop-down");
        return;
    }
    v = popup->value;
    engine::log("LangPopup.Start.Old value:" + std::to_string(v));
    UpdateText();
    popup->setValue(v); // clamps into the new list
    popup->select();
    popup->refreshShownValue();
    engine::log("LangPopup.Start.restored value:" + std::to_string(popup->value));
}

void LangPopup::UpdateText() {
    lang = ui::savedLanguage(engine());
    if (lang == "EN") SetItems(itemsEN);
    else if (lang == "RU") SetItems(itemsRU);
}

void LangPopup::SetItems(const std::vector<std::string>& items) {
    auto* popup = gameObject().getComponent<engine::Dropdown>();
    if (!popup) return;
    popup->clearOptions();
    popup->addOptions(items);
}

} // namespace ui
