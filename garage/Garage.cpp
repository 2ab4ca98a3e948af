/*
 * Fills the board's text labels once, as the scene starts, and sizes a mission progress bar in the
 * same way. The cars load their upgrades first; a table then ties each car reference to its label
 * name and fixed text, and the figures are written out in the saved language. Labels are looked up
 * by object name, and an unset car or an absent label is skipped rather than stopping the rest.
 */
#include "garage/Garage.h"

#include <cstdio>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "tuning/Upgradable.h"

namespace garage {

namespace {

// Plain decimal text, shortest form: 75, 5600, 116.5.
std::string plain(float v) {
    // %g keeps six significant digits, so 5600 prints as it is but 1000000 would print as 1e+06.
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
}

// The car is a member pointer, so one constant table serves whichever Garage is starting. The
// tails open with the rev unit because the text put before them ends on the torque revs.
struct Row {
    engine::Ref<tuning::Upgradable> Garage::*car;
    const char* label;
    const char* tailEN;
    const char* tailRU;
};

// clang-format off
const Row kRows[] = {
    {&Garage::u2101, "l2101", "rpm\nWEIGHT:955kg\nDRIVE:RWD", "об\nВЕС:955кг\nПРИВОД:ЗАДНИЙ"},
    {&Garage::u2107, "l2107", "rpm\nWEIGHT:1060kg\nDRIVE:RWD", "об\nВЕС:1060кг\nПРИВОД:ЗАДНИЙ"},
    {&Garage::u2106, "l2106", "rpm\nWEIGHT:1045kg\nDRIVE:RWD", "об\nВЕС:1045кг\nПРИВОД:ЗАДНИЙ"},
    {&Garage::uUaz, "lUaz", "rpm\nWEIGHT:2070kg\nDRIVE:AWD", "об\nВЕС:2070кг\nПРИВОД:ПОЛНЫЙ\nБОРТОВОЙ КОМПЬЮТЕР"},
    {&Garage::u2115, "l2115", "rpm\nWEIGHT:1100kg\nDRIVE:FWD\nON-BOARD COMP", "об\nВЕС:1100кг\nПРИВОД:ПЕРЕДНИЙ\nБОРТОВОЙ КОМПЬЮТЕР"},
};
// clang-format on

engine::Text* label(engine::Engine& e, const std::string& name) {
    engine::GameObject* o = e.find(name);
    engine::Text* t = o ? o->getComponent<engine::Text>() : nullptr;
    if (!t) engine::logWarning("Garage: no label " + name);
    return t;
}

} // namespace

void Garage::start() {
    lang = engine().prefs().getString(keys::kLang, "RU");
    // Loading comes before the label loop, which reads the list, power and torque fields it fills
    // the texts from.
    for (tuning::Upgradable* u : {u2106.get(), u2101.get(), u2107.get(), u2115.get(), uUaz.get()})
        if (u) u->LoadUpgrades();
    for (const Row& row : kRows) {
        tuning::Upgradable* u = (this->*row.car).get();
        if (!u) continue;
        if (engine::Text* t = label(engine(), std::string(row.label) + "u")) t->text = u->list;
        engine::Text* t = label(engine(), row.label);
        if (!t) continue;
        // With any other language code the label keeps the text it already has.
        if (lang == "EN")
            t->text = "POWER:" + plain(u->powa) + "bhp/" + plain(u->powa_rpm) + "rpm\nTORQUE:" + plain(u->moment) +
                      "NM/" + plain(u->moment_rpm) + row.tailEN;
        else if (lang == "RU")
            t->text = "МОЩЬ:" + plain(u->powa) + "л.с/" + plain(u->powa_rpm) + "об\nМОМЕНТ:" + plain(u->moment) +
                      "НМ/" + plain(u->moment_rpm) + row.tailRU;
    }
}

void ShowFactoryStatus::start() {
    mission = engine().securePrefs().getInt("FactoryMission", 0);
    if (!image_back || !image) return;
    wb = engine::RectTransform::of(*image_back).rect().width;
    auto& fill = engine::RectTransform::of(*image);
    // The fill stretches across the back: its right edge moves in by the missions to go.
    fill.sizeDelta.x = -wb * float(15 - mission) / 15.f;
    fill.sizeDelta.y = 0.f;
    // Shifting by the pivot's share keeps the left edge still: with a back 300 wide, 5 missions
    // and a pivot of 0.5, the size change is -200 and the shift -100.
    fill.anchoredPosition = glm::vec2(fill.sizeDelta.x * fill.pivot.x, 0.f);
}

} // namespace garage
