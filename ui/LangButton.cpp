#include "ui/LangButton.h"

#include "engine/core/Engine.h"
#include "ui/Language.h"
#include "ui/Menu.h"

namespace ui {

void LangButton::OnClick() {
    ui::saveLanguage(engine(), lang);
    if (engine::GameObject* object = engine().find("Menu"))
        if (auto* menu = object->getComponent<Menu>()) menu->ReloadLanguage();
}

} // namespace ui
