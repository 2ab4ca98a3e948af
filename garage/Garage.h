// The garage's comparison board: five cars standing in one scene, each with its power,
// torque, weight and drive and the list of its fitted parts, in English or Russian.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "tuning/Upgradable.h"

namespace garage {

class Garage : public engine::Component {
public:
    std::string lang; // "EN" or "RU", read when the scene starts
    engine::Ref<tuning::Upgradable> u2107, u2115, uUaz, u2101, u2106;

    Garage() { skipFramePasses(); }

    void start() override;

    static void reflect(engine::Fields<Garage>& f) {
        f("lang", &Garage::lang)("u2107", &Garage::u2107)("u2115", &Garage::u2115)("uUaz", &Garage::uUaz)(
            "u2101", &Garage::u2101)("u2106", &Garage::u2106);
    }
};

// The factory missions' progress bar: the fill covers missions done out of 15.
class ShowFactoryStatus : public engine::Component {
public:
    int mission = 0;                            // missions done, saved as "FactoryMission"
    engine::Ref<engine::GameObject> image_back; // the bar's back
    engine::Ref<engine::GameObject> image;      // the fill
    float wb = 0.f;                             // width of the back, canvas units

    ShowFactoryStatus() { skipFramePasses(); }

    void start() override;

    static void reflect(engine::Fields<ShowFactoryStatus>& f) {
        f("mission", &ShowFactoryStatus::mission)("image_back", &ShowFactoryStatus::image_back)(
            "image", &ShowFactoryStatus::image)("wb", &ShowFactoryStatus::wb);
    }
};

} // namespace garage
