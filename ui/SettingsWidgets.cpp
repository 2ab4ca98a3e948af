/*
 * Moves settings between widgets and the encrypted store. The saving widgets read their key when
 * they start or are enabled, falling back to a default, and write it back on a click or change,
 * each time followed by save(). QualityLevel only reads the store and passes the value to the
 * renderer.
 */
#include "ui/SettingsWidgets.h"

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/Renderer.h"
#include "ui/Language.h"

namespace ui {

namespace {
engine::EncryptedStore& store(engine::Component& c) { return c.engine().securePrefs(); }

void setActive(engine::GameObject* object, bool on) {
    if (object) object->setActive(on);
}
} // namespace

void DropdownSaver::LoadValue() {
    // SaveValue relies on this reference, so before the first load it writes nothing.
    d = gameObject().getComponent<engine::Dropdown>();
    v = store(*this).getInt(KeyName, DefaultValue);
    if (engine::Dropdown* dropdown = d.get()) dropdown->setValue(v);
}

void DropdownSaver::SaveValue() {
    engine::Dropdown* dropdown = d.get();
    if (!dropdown) return;
    store(*this).setInt(KeyName, dropdown->value);
    store(*this).save();
}

void CheckButton::start() {
    t = gameObject().getComponent<engine::Toggle>();
    // The toggle's present state is the fallback, so an unsaved key leaves it unchanged; any saved
    // number except 0 counts as on.
    if (engine::Toggle* toggle = t.get()) toggle->setIsOn(store(*this).getInt(KeyName, toggle->isOn ? 1 : 0) != 0);
}

void CheckButton::OnClick() {
    engine::Toggle* toggle = t.get();
    if (!toggle) return;
    store(*this).setInt(KeyName, toggle->isOn ? 1 : 0);
    store(*this).save();
}

void OptionButton::start() {
    // With nothing saved, the option whose value equals valueDefault selects itself and thereby
    // writes the default to the store: value 2 with valueDefault 2 saves 2.
    if (store(*this).getInt(KeyName, valueDefault) == value) SelectOption();
}

void OptionButton::SelectOption() {
    store(*this).setInt(KeyName, value);
    store(*this).save();
    engine::GameObject* mine = MyOption.get();
    // Skips this option's own mark, which is switched on afterwards even if AllOptions does not
    // list it.
    for (auto& option : AllOptions)
        if (engine::GameObject* mark = option.get(); mark && mark != mine) mark->setActive(false);
    setActive(mine, true);
}

// Fetched in awake so that start already has the slider to set.
void PropertySlider::awake() { s = gameObject().getComponent<engine::Slider>(); }

void PropertySlider::start() {
    if (engine::Slider* slider = s.get()) slider->setValue(store(*this).getFloat(property, value));
}

void PropertySlider::ValueChangeCheck() {
    engine::Slider* slider = s.get();
    if (!slider) return;
    store(*this).setFloat(property, slider->value);
    store(*this).save();
}

void BtnTime::OnClick() {
    store(*this).setFloat(keys::kDayTime, time);
    store(*this).save();
}

void BtnTimeSelMode::OnClick() {
    const std::string lang = ui::savedLanguage(engine());
    // A language other than EN or RU leaves both language panels as they are; only the options
    // panel changes.
    if (lang == "EN") setActive(EnPanel.get(), !showOptions);
    else if (lang == "RU") setActive(RuPanel.get(), !showOptions);
    setActive(OptionsPanel.get(), showOptions);
}

void QualityLevel::Apply() {
    auto* renderer = engine().service<engine::Renderer>();
    if (!renderer || !store(*this).hasKey(KeyName)) return; // headless, or the shipped setting stands
    renderer->setQualityLevel(store(*this).getInt(KeyName, renderer->qualityLevel()));
    // Logs the level read back from the renderer, not the saved number.
    engine::log("QualityLevel: " + std::to_string(renderer->qualityLevel()));
}

} // namespace ui
