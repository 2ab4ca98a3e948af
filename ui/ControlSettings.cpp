#include "ui/ControlSettings.h"

#include <string>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Graphic.h"
#include "ui/LangLabel.h"
#include "ui/Language.h"
#include "ui/Menu.h"

namespace ui {

namespace {
constexpr int kDefaultScheme = 3;
constexpr int kSchemes = 6;

void colour(engine::GameObject* object, const glm::vec4& c) {
    if (!object) return;
    if (auto* g = object->getComponent<engine::Graphic>()) g->color = c;
}
} // namespace

void ImageActiveSchemeIndex::ShowIndex() {
    if (blocked) return;
    const int saved = engine().securePrefs().getInt(keys::kActiveSchemeIndex, kDefaultScheme);
    const glm::vec4 c = saved == image_scheme_index ? ActiveColor : glm::vec4(1.f);
    colour(&gameObject(), c);
    colour(gameObject().childCount() ? gameObject().child(size_t(0)) : nullptr, c);
}

void ImageActiveSchemeIndex::onPointerClick(const engine::PointerEvent&) {
    if (blocked) return;
    auto& store = engine().securePrefs();
    store.setInt(keys::kActiveSchemeIndex, image_scheme_index);
    store.save();
    for (int i = 0; i < kSchemes; ++i)
        if (engine::GameObject* picture = engine().find("imControl" + std::to_string(i)))
            if (auto* other = picture->getComponent<ImageActiveSchemeIndex>()) other->ShowIndex();
    engine().prefs().setInt("FirstControlSetup", 1);
    engine().prefs().save();
    if (!ExitToGarageMenu) return;
    if (engine::GameObject* object = engine().find("Menu"))
        if (auto* menu = object->getComponent<Menu>()) menu->ButonClick("back");
}

void BtnControl::UpdateSprite() {
    if (engine::GameObject* label = gameObject().child("Label"))
        if (auto* text = label->getComponent<LangLabel>()) text->UpdateText();
}

void BtnControl::OnClick() {
    auto& store = engine().securePrefs();
    store.setBool("UseGyro", useGyro);
    store.save();
    lang = ui::savedLanguage(engine());
    if (engine::GameObject* en = EnPanel.get()) en->setActive(lang == "EN");
    if (engine::GameObject* ru = RuPanel.get()) ru->setActive(lang == "RU");
    if (engine::GameObject* time = TimePanel.get()) time->setActive(false);
}

} // namespace ui
