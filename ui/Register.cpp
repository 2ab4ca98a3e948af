/*
 * Ties the type and operation names used by scene data to the C++ classes and member functions
 * behind them. r.add registers a type, r.addOperation attaches a named member function to it, and
 * addButton does both for a type that needs just OnClick. The strings are the contract with the
 * scene files: changing one here breaks the data that still uses the old name.
 */
#include "ui/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "ui/BtnFromLang.h"
#include "ui/ControlSettings.h"
#include "ui/DropDownLang.h"
#include "ui/FaderUI.h"
#include "ui/LangButton.h"
#include "ui/LangLabel.h"
#include "ui/LangPopup.h"
#include "ui/Menu.h"
#include "ui/MenuButton.h"
#include "ui/MessageSystem.h"
#include "ui/SettingsWidgets.h"
#include "ui/UIOut.h"
#include "ui/UIPageAlignToScreen.h"
#include "ui/UIPageHidden.h"

namespace ui {

namespace {
// A component whose OnClick a button's click calls.
template <class T>
void addButton(engine::ComponentRegistry& r, const std::string& name) {
    r.add<T>(name);
    // Taking the address of T::OnClick means that a type without an accessible OnClick does not
    // compile here.
    r.addOperation<T>("OnClick", &T::OnClick);
}
} // namespace

void registerComponents(engine::ComponentRegistry& r) {
    // These lines add the types alone; the operations that some of them offer are attached further
    // down.
    r.add<LangLabel>("LangLabel");
    r.add<LangPopup>("LangPopup");
    r.add<DropDownLang>("DropDownLang");
    r.add<LangButton>("LangButton");
    r.add<BtnFromLang>("BtnFromLang");
    r.add<Menu>("Menu");
    r.add<FaderUI>("FaderUI");
    r.add<MessageSystem>("MessageSystem");
    r.add<UIPageHidden>("UIPageHidden");
    r.add<UIPageAlignToScreen>("UIPageAlignToScreen");
    r.add<UIOut>("UIOut");
    // FadeOut needs a scene name and ShowHideUpgrades a bool, so a call bound to them has to
    // supply an argument; Hide takes none.
    r.addOperation<FaderUI>("FadeOut", &FaderUI::FadeOut);
    r.addOperation<MessageSystem>("Hide", &MessageSystem::Hide);
    r.addOperation<MessageSystem>("ShowHideUpgrades", &MessageSystem::ShowHideUpgrades);
    r.addOperation<LangButton>("OnClick", &LangButton::OnClick); // a language button

    // The menu and its buttons.
    r.addOperation<Menu>("ButonClick", &Menu::ButonClick);
    r.addOperation<Menu>("ShowVolume", &Menu::ShowVolume);
    addButton<MenuButton>(r, "MenuButton");
    addButton<BackButton>(r, "BackButton");
    addButton<ExitLevelButton>(r, "ExitLevelButton");
    addButton<BtnLoadGarage>(r, "BtnLoadGarage");
    addButton<BtnLeaders>(r, "BtnLeaders");
    addButton<BtnLoadMap>(r, "BtnLoadMap");
    addButton<BtnMenuCarSelect>(r, "BtnMenuCarSelect");
    addButton<ButtonExitBeach>(r, "ButtonExitBeach");
    addButton<BtnPolygon>(r, "BtnPolygon");
    addButton<BtnReloadScene>(r, "BtnReloadScene");
    addButton<RefreshButton>(r, "RefreshButton");
    addButton<BtnExit>(r, "BtnExit");
    addButton<SelectCarButton>(r, "SelectCarButton");
    addButton<PauseButton>(r, "PauseButton");
    addButton<ButtonHideObject>(r, "ButtonHideObject");
    addButton<CarPanelScroll>(r, "CarPanelScroll");

    // Settings widgets.
    r.add<DropdownSaver>("DropdownSaver");
    // OnClick saves the drop-down's index and LoadValue puts the saved one back, so scene data can
    // trigger either direction.
    r.addOperation<DropdownSaver>("OnClick", &DropdownSaver::OnClick);
    r.addOperation<DropdownSaver>("LoadValue", &DropdownSaver::LoadValue);
    addButton<CheckButton>(r, "CheckButton");
    addButton<OptionButton>(r, "OptionButton");
    r.add<PropertySlider>("PropertySlider");
    r.addOperation<PropertySlider>("ValueChangeCheck", &PropertySlider::ValueChangeCheck);
    addButton<BtnTime>(r, "BtnTime");
    addButton<BtnTimeSelMode>(r, "BtnTimeSelMode");
    r.add<QualityLevel>("QualityLevel");
    // Lets a new choice take effect without waiting for the next start. Apply reads the store, so
    // the widget that saves the value has to run first.
    r.addOperation<QualityLevel>("Apply", &QualityLevel::Apply);

    // Control settings.
    r.add<ImageActiveSchemeIndex>("ImageActiveSchemeIndex");
    addButton<BtnControl>(r, "BtnControl");
}

} // namespace ui
