#include "ui/Menu.h"

#include <charconv>
#include <cstdio>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "tuning/KorCarDescription.h"
#include "tuning/Upgradable.h"
#include "ui/DropDownLang.h"
#include "ui/FaderUI.h"
#include "ui/LangLabel.h"
#include "ui/Language.h"
#include "ui/SceneCalls.h"
#include "ui/UIPageHidden.h"
#include "vehicle/Drivetrain.h"

namespace ui {

namespace {

constexpr const char* kVolume = "volume"; // the music player's saved volume step, 0 (silent) to 3
constexpr int kVolumeSteps = 4;
constexpr int kDefaultVolume = 2;

// Plain decimal text in its shortest form: 75, 1.45.
std::string number(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void setLabel(engine::GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* t = object->getComponent<engine::Text>()) t->text = text;
    else if (auto* mesh = object->getComponent<engine::TextMesh>()) mesh->text = text;
}

} // namespace

void Menu::start() {
    selCar = engine().securePrefs().getInt(keys::kCar, 0);
    mode = GarageMode::gUndefined;
    auto& plain = engine().prefs();
    // A first start shows English; saved, the garage and the cars' part lists (which
    // read an unsaved language as Russian) follow the menu too.
    if (!plain.hasKey(keys::kLang)) {
        plain.setString(keys::kLang, "EN");
        plain.save();
    }
    ReloadLanguage();
    if (plain.getInt(keys::kGameCompleted, 0) == 1) startTransition(GarageMode::gBaycal);
    else if (plain.getInt(keys::kLevelCompleted, 0) == 1) startTransition(GarageMode::gMap);
    else startTransition(GarageMode::gMenu);
    ShowVolume();
}

void Menu::update() {
    if (refreshSpecs_) {
        // A car made this frame has restored its parts by now: its list is complete.
        refreshSpecs_ = false;
        ShowPlayerCarParams();
    }
    if (!switching_mode) return;
    modeout += modeoutdelta * time().deltaTime * 5.f;
    if (modeoutdelta >= 0.f) {
        if (modeout > 1.f) {
            modeoutdelta = -1.f;
            SwitchMode(newMode);
        }
    } else if (modeout < 0.f) {
        modeout = 0.f;
        modeoutdelta = 0.f;
        switching_mode = false;
    }
}

void Menu::startTransition(GarageMode page) {
    newMode = page;
    modeout = 0.f;
    modeoutdelta = 1.f;
    switching_mode = true;
}

void Menu::fadeTo(const std::string& scene) {
    if (FaderUI* f = fader.get()) f->FadeOut(scene);
    else ui::fadeTo(engine(), scene);
}

void Menu::ButonClick(const std::string& command) {
    engine::log("Menu.ButonClick(" + command + ")");
    auto& plain = engine().prefs();
    auto& secure = engine().securePrefs();
    if (command == "back" && mode != GarageMode::gMenu) {
        if (mode == GarageMode::gBaycal) {
            plain.setInt(keys::kLevelCompleted, 0);
            plain.setInt(keys::kGameCompleted, 0);
            plain.setInt(keys::kWay, 1);
            plain.save();
        } else if (mode == GarageMode::gMap) {
            plain.setInt(keys::kLevelCompleted, 0);
            plain.save();
        }
        startTransition(GarageMode::gMenu);
    }
    if (command == "control") startTransition(GarageMode::gControl);
    if (command == "daytime") startTransition(GarageMode::gSettings);
    if (command == "lang") {
        lang = ToggleLanguage(engine());
        UpdateLangLabels();
        // The car's lines are built in code: they take the new language now too.
        if (mode == GarageMode::gCarSelect) ShowPlayerCarParams();
    }
    if (command == "polygon") fadeTo("polygon");
    if (command == "next_track" && !ui::callOn(*this, "Tracker", "AudioTrack.SwitchTrack"))
        engine::log("Menu: no music player (\"Tracker\") in this scene");
    if (command.find("hours") != std::string::npos) {
        float dayTime = 0.f;
        if (hoursDayTime(command, dayTime)) {
            secure.setFloat(keys::kDayTime, dayTime);
            secure.save();
        } else {
            engine::logWarning("Menu: \"" + command + "\" names no hour (\"hours\" and two digits)");
        }
    }
    if (command == "map") startTransition(GarageMode::gMap);
    if (command == "start") {
        const std::string stage = "highway" + std::to_string(plain.getInt(keys::kWay, 1));
        if (ui::sceneExists(engine(), stage)) {
            fadeTo(stage);
        } else {
            engine::log("Menu: there is no scene \"" + stage + "\" yet, driving on the test ground instead");
            fadeTo("polygon");
        }
    }
    if (command == "selcar") {
        ShowPlayerCarParams();
        startTransition(GarageMode::gCarSelect);
    }
    if (command == "car+" || command == "car-") {
        UpdateSelCar(command == "car+" ? +1 : -1);
        if (!ui::callOn(*this, "GameControl", "GameControl.LoadLocalPlayerCarOffline"))
            engine::log("Menu: no \"GameControl\" in this scene to show the chosen car");
        ShowPlayerCarParams();
        refreshSpecs_ = true;
    }
    if (command == "snd") {
        // The music player steps its volume and saves it; without one the step is
        // saved here, and the player takes it when it starts.
        if (!ui::callOn(*this, "Tracker", "AudioTrack.SwitchVolume")) {
            const int next = (secure.getInt(kVolume, kDefaultVolume) + 1) % kVolumeSteps;
            secure.setInt(kVolume, next);
            secure.save();
        }
        ShowVolume();
    }
    if (command == "adware") {
        if (engine().find("KorAds")) ui::callOn(*this, "KorAds", "KorAds.ShowNextAd"); // the next ad, now
        else engine::log("Menu: no ad scheduler (\"KorAds\") in this scene");
    }
    if (command == "quit") engine().quit();
}

bool Menu::hoursDayTime(std::string_view command, float& dayTime) {
    if (command.size() < 7) return false;
    const char a = command[5], b = command[6];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    dayTime = float((a - '0') * 10 + (b - '0')) / 24.f;
    return true;
}

void Menu::SwitchMode(GarageMode page) {
    if (page == mode) return;
    switch (page) {
    case GarageMode::gMenu: SetGUIConfig(true, false, false, false, false, false); break;
    case GarageMode::gSettings: SetGUIConfig(false, false, true, false, false, false); break;
    case GarageMode::gControl: SetGUIConfig(false, true, false, false, false, false); break;
    case GarageMode::gCarSelect: SetGUIConfig(false, false, false, true, false, false); break;
    case GarageMode::gMap: SetGUIConfig(false, false, false, false, true, false); break;
    case GarageMode::gBaycal: SetGUIConfig(false, false, false, false, false, true); break;
    default: break;
    }
    mode = page;
}

void Menu::showPage(engine::GameObject* page, bool active) {
    if (!page) return;
    if (UIPageHidden* pages = PageHidden.get()) pages->Show(*page, active);
    else page->setActive(active);
}

void Menu::SetGUIConfig(bool bMenu, bool bControl, bool bSettings, bool bCarSelect, bool bMap, bool bBaycal) {
    showPage(trMenu.get(), bMenu);
    showPage(trControl.get(), bControl);
    showPage(trDayTime.get(), bSettings);
    showPage(trCarSelect.get(), bCarSelect);
    showPage(trMap.get(), bMap);
    showPage(trComplete.get(), bBaycal);
    LastSwitchModeTime = float(time().gameTime);
}

engine::GameObject* Menu::carOnDisplay() const {
    const auto& names = catalogue::T2::CarNames();
    const int index = engine().securePrefs().getInt(keys::kCar, 0);
    if (index < 0 || index >= int(names.size())) return nullptr;
    return engine().find(names[size_t(index)]);
}

std::string Menu::driveLine(int layout, bool english, const std::string& current) {
    switch (layout) {
    case 0: return english ? "DRIVE: Rear-wheele" : "ПРИВОД: задний";
    case 1: return english ? "DRIVE: Front-wheel" : "ПРИВОД: передний";
    case 2: return english ? "DRIVE: All-wheel" : "ПРИВОД: полный";
    default: return current;
    }
}

void Menu::ShowPlayerCarParams() {
    engine::GameObject* car = carOnDisplay();
    if (!car) {
        engine::log("Menu: no car on display to describe");
        return;
    }
    const engine::GameObject* upgradableObject = car->find("Upgradable");
    const tuning::Upgradable* tuned = upgradableObject ? upgradableObject->getComponent<tuning::Upgradable>() : nullptr;
    const auto* drivetrain = car->getComponent<vehicle::Drivetrain>();
    const bool english = catalogue::T2::english();
    setLabel(car_name_label.get(), car->name);

    if (drivetrain) {
        setLabel(engine_caption.get(),
                 catalogue::T2::LangStr("Engine ", "Двигатель ") + number(drivetrain->displacement) +
                     catalogue::T2::LangStr(" l. ", " л.") +
                     (drivetrain->maxBoost > 0.f ? catalogue::T2::LangStr("turbo", "турбо") : ""));
        std::string current;
        if (engine::GameObject* o = drive_label.get())
            if (auto* t = o->getComponent<engine::Text>()) current = t->text;
        setLabel(drive_label.get(), driveLine(int(drivetrain->drive), english, current));
    }
    if (tuned) {
        if (english) {
            setLabel(engine_power.get(), number(tuned->powa) + " hp at " + number(tuned->powa_rpm) + " rpm");
            setLabel(engine_torque.get(), number(tuned->moment) + " NM at" + number(tuned->moment_rpm) + " rpm");
        } else {
            setLabel(engine_power.get(), number(tuned->powa) + " л.с. при " + number(tuned->powa_rpm) + " об/мин");
            setLabel(engine_torque.get(), number(tuned->moment) + " НМ при " + number(tuned->moment_rpm) + " об/мин");
        }
        // The list puts a line break before each part: no empty first line on the page.
        std::string parts = tuned->GetUpgradesList();
        if (!parts.empty() && parts.front() == '\n') parts.erase(0, 1);
        setLabel(specs_label.get(), parts);
    }
    float mass = 0.f;
    if (const auto* sheet = car->getComponent<tuning::KorCarDescription>()) mass = sheet->mass;
    else if (const auto* body = car->getComponent<engine::Rigidbody>()) mass = body->mass;
    setLabel(weight_label.get(), english ? "WEIGHT: " + number(mass) + " kg" : "ВЕС: " + number(mass) + " кг");
}

void Menu::UpdateSelCar(int delta) {
    const int n = int(catalogue::T2::CarNames().size());
    auto step = [&] {
        selCar += delta;
        if (selCar < 0) selCar = n - 1;
        if (selCar > n - 1) selCar = 0;
    };
    step();
    if (catalogue::T2::CarNames()[size_t(selCar)] == "Gelik") step();
    auto& secure = engine().securePrefs();
    secure.setInt(keys::kCar, selCar);
    secure.save();
}

void Menu::ShowVolume() {
    engine::log("ShowVolume");
    const int volume = engine().securePrefs().getInt(kVolume, kDefaultVolume);
    for (size_t i = 0; i < imgVol.size(); ++i)
        if (engine::GameObject* bar = imgVol[i].get()) bar->setActive(int(i) < volume);
}

void Menu::UpdateLangLabels() {
    engine::GameObject* root = engine().find("Canvas");
    if (!root) return;
    for (LangLabel* label : root->getComponentsInChildren<LangLabel>(true)) label->UpdateText();
    for (DropDownLang* popup : root->getComponentsInChildren<DropDownLang>(true)) popup->UpdateLang();
}

void Menu::ReloadLanguage() {
    lang = ui::savedLanguage(engine());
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

} // namespace ui
