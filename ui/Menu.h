// The main menu on the scene object "Menu": six pages over the player's car (main,
// controls, time of day, car selection, map, journey completed), switched with a short
// two-phase transition, and the commands every menu button sends (ButonClick).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "ui/FaderUI.h"
#include "ui/UIPageHidden.h"

namespace ui {

class Menu : public engine::Component {
public:
    enum class GarageMode : int32_t { gUndefined = 0, gMenu, gSettings, gControl, gCarSelect, gMap, gBaycal };

    // The six pages.
    engine::Ref<engine::GameObject> trMenu, trControl, trDayTime, trCarSelect, trMap, trComplete;
    float LastSwitchModeTime = 0.f;         // game time of the last page change, seconds
    engine::Ref<FaderUI> fader;             // empty: the FaderUI of the scene object "Fader"
    std::string lang;                       // the language last read or chosen
    engine::Ref<engine::GameObject> canvas; // the menu's canvas; empty takes the scene object "Canvas"
    bool switching_mode = false;            // a page transition is running
    // The page transition: progress from 0 (page in) to 1 (page out), and its direction,
    // +1 going out, -1 coming back in, 0 idle. Sliding page elements (UIOut) follow them.
    float modeout = 0.f;
    float modeoutdelta = 0.f;
    engine::Ref<UIPageHidden> PageHidden;        // shows and hides the pages; empty: pages switched directly
    GarageMode mode = GarageMode::gUndefined;    // the page shown
    GarageMode newMode = GarageMode::gUndefined; // the page shown at the middle of the transition
    int selCar = 0;                              // index into T2::CarNames()
    // The car selection page's lines of the car's figures (engine, power, weight...).
    engine::Ref<engine::GameObject> engine_caption, engine_power, engine_torque, weight_label, drive_label, specs_label;
    engine::Ref<engine::GameObject> car_name_label;      // the car's name over its lines
    std::vector<engine::Ref<engine::GameObject>> imgVol; // the music volume bars, lowest first

    void start() override;  // the saved car, the language, and the first page
    void update() override; // the running transition

    void ButonClick(const std::string& command);
    void SwitchMode(GarageMode newMode);
    void SetGUIConfig(bool bMenu, bool bControl, bool bSettings, bool bCarSelect, bool bMap, bool bBaycal);
    // Fills those lines from the car on display.
    void ShowPlayerCarParams();
    // Moves the selection by delta, wrapping round and skipping "Gelik", and saves it as "car".
    void UpdateSelCar(int delta);
    // Volume bar i is lit exactly when i is below the saved music volume step.
    void ShowVolume();

    // Every LangLabel and DropDownLang under the scene object "Canvas", inactive ones too.
    void UpdateLangLabels();
    // Every LangLabel on an active object under the menu's canvas.
    void ReloadLanguage();
    // The "lang" command: saves the other language at once ("EN" becomes "RU",
    // anything else "EN", an unsaved language counting as "EN") and returns it.
    static std::string ToggleLanguage(engine::Engine& engine);

    // The drive line of the car selection page for a drive layout (0 rear, 1 front,
    // 2 all wheels); any other layout keeps `current`.
    static std::string driveLine(int layout, bool english, const std::string& current);
    // The day time of an "hours" command: its digits at positions 5 and 6 over 24;
    // false when they are not two digits.
    static bool hoursDayTime(std::string_view command, float& dayTime);

    static void reflect(engine::Fields<Menu>& f) {
        f("trMenu", &Menu::trMenu)("trControl", &Menu::trControl)("trDayTime", &Menu::trDayTime)(
            "trCarSelect", &Menu::trCarSelect)("trMap", &Menu::trMap)("trComplete", &Menu::trComplete)(
            "LastSwitchModeTime", &Menu::LastSwitchModeTime)("fader", &Menu::fader)("lang", &Menu::lang)(
            "canvas", &Menu::canvas)("switching_mode", &Menu::switching_mode)("modeout", &Menu::modeout)(
            "modeoutdelta", &Menu::modeoutdelta)("PageHidden", &Menu::PageHidden)("mode", &Menu::mode)(
            "newMode", &Menu::newMode)("selCar", &Menu::selCar)("engine_caption", &Menu::engine_caption)(
            "engine_power", &Menu::engine_power)("engine_torque", &Menu::engine_torque)(
            "weight_label", &Menu::weight_label)("drive_label", &Menu::drive_label)("specs_label", &Menu::specs_label)(
            "car_name_label", &Menu::car_name_label)("imgVol", &Menu::imgVol);
    }

private:
    engine::GameObject* menuCanvas() const;
    void startTransition(GarageMode page);
    void fadeTo(const std::string& scene);
    void showPage(engine::GameObject* page, bool active);
    // The car on display: the scene's object named after the saved car.
    engine::GameObject* carOnDisplay() const;

    bool refreshSpecs_ = false; // the car on display changed: describe it again next frame
};

inline std::vector<std::string_view> enumNames(Menu::GarageMode) {
    return {"gUndefined", "gMenu", "gSettings", "gControl", "gCarSelect", "gMap", "gBaycal"};
}

} // namespace ui
