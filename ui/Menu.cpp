#include "ui/Menu.h"

#include "engine/core/Engine.h"
#include "ui/DropDownLang.h"
#include "ui/LangLabel.h"
#include "ui/Language.h"

void Menu::UpdateLangLabels() {
    engine::GameObject* root = engine().find("Canvas");
    if (!root) return;
    for (LangLabel* label : root->getComponentsInChildren<LangLabel>(true)) label->UpdateText();
    for (DropDownLang* popup : root->getComponentsInChildren<DropDownLang>(true)) popup->UpdateLang();
}

void Menu::ReloadLanguage() {
    engine::GameObject* root = menuCanvas();
    if (!root) return;
    for (LangLabel* label : root->getComponentsInChildren<LangLabel>()) label->UpdateText();
}

std::string Menu::ToggleLanguage(engine::Engine& engine) {
    const std::string next = ui::otherLanguage(ui::savedLanguage(engine));
    ui::saveLanguage(engine, next);
    return next;
}

engine::GameObject* Menu::menuCanvas() const {
    if (engine::GameObject* own = canvas.get()) return own;
    return engine().find("Canvas");
}
