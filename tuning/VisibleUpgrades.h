// Parts the player sees: headlight colour and brightness, the boost gauge, a second
// tachometer, replacement dashboard needles, material swaps and body parts shown or
// hidden. Each Apply takes its flag: set applies, clear reverses.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderComponents.h"
#include "presentation/DashBoard.h"
#include "tuning/UpgradeEffect.h"

namespace tuning {

// Xenon lamps: the near and far beams of the player's controller take this colour and
// intensity; removal gives them the stock ones the car remembered at start.
class UpgradeXenon : public UpgradeEffect {
public:
    glm::vec4 XenonColor{1.f};   // beam colour, RGBA 0..1
    float XenonBrightness = 1.f; // beam intensity

    static void reflect(engine::Fields<UpgradeXenon>& f) {
        f("XenonColor", &UpgradeXenon::XenonColor)("XenonBrightness", &UpgradeXenon::XenonBrightness);
    }
    void Apply(Upgradable& car, bool bSetup) override { InstallXenon(car, this, bSetup); }

    // The headlight step of every part of kind "xenon": applying needs the component,
    // removing restores the stock lights with or without one.
    static void InstallXenon(Upgradable& car, const UpgradeXenon* part, bool bSetup);
};

// A boost gauge: gives the car's dashboard its needle, start angle and degrees per bar.
class UpgradeBoostGauge : public UpgradeEffect {
public:
    engine::Ref<engine::GameObject> boost_arrow; // the gauge's needle object
    float start_angle_boost_arrow = 0.f;         // degrees at zero boost
    float boost_arrow_factor = 0.f;              // degrees per bar

    static void reflect(engine::Fields<UpgradeBoostGauge>& f) {
        f("boost_arrow", &UpgradeBoostGauge::boost_arrow)("start_angle_boost_arrow",
                                                          &UpgradeBoostGauge::start_angle_boost_arrow)(
            "boost_arrow_factor", &UpgradeBoostGauge::boost_arrow_factor);
    }
    void Apply(Upgradable& car, bool bSetup) override { InstallBoostGauge(car, this, bSetup); }

    // The gauge step of every part of kind "boost_gauge": applying needs the component,
    // removing takes the needle off the dashboard with or without one.
    static void InstallBoostGauge(Upgradable& car, const UpgradeBoostGauge* part, bool bSetup);
};

// A second tachometer needle on the car's dashboard.
class UpgradeTacho : public UpgradeEffect {
public:
    engine::Ref<engine::GameObject> tacho_needle; // the second needle's object
    float tacho_needle_start_angle = 0.f;         // degrees at 0 rpm
    float RPMFactor = 0.f;                        // needle degrees per 10 rpm, as the dashboard counts

    static void reflect(engine::Fields<UpgradeTacho>& f) {
        f("tacho_needle", &UpgradeTacho::tacho_needle)(
            "tacho_needle_start_angle", &UpgradeTacho::tacho_needle_start_angle)("RPMFactor", &UpgradeTacho::RPMFactor);
    }
    void Apply(Upgradable& car, bool bSetup) override;
};

// Another set of main needles (a new instrument cluster): the dashboard's needles,
// factors and start angles are kept on apply and given back on removal.
class SwitchDash : public UpgradeEffect {
public:
    engine::Ref<presentation::DashBoard> db; // the dashboard to change
    engine::Ref<engine::GameObject> new_speedo_arrow, new_tacho_arrow;
    // Degrees per 10 rpm, per km/h, and at zero of the speedometer and the tachometer.
    float new_RPMfactor = 0.f, new_speedoFactor = 0.f, new_speedoAngle = 0.f, new_tachoAngle = 0.f;
    // Kept by the apply.
    engine::Ref<engine::GameObject> old_speedo_arrow, old_tacho_arrow;
    float old_RPMfactor = 0.f, old_speedoFactor = 0.f, old_speedoAngle = 0.f, old_tachoAngle = 0.f;

    static void reflect(engine::Fields<SwitchDash>& f);
    void Apply(Upgradable& car, bool bSetup) override;

    void RememberOldDashboardValues();
    void SetNewValuesToDashBoard();
    void ReturnOldValuesToDashboard();
};

// A material swap: the listed meshes wear mtlInstalled with the part, mtlDefault without.
class UpgradeMaterial : public UpgradeEffect {
public:
    std::vector<engine::Ref<engine::MeshRenderer>> parts;
    engine::Material mtlInstalled, mtlDefault;

    static void reflect(engine::Fields<UpgradeMaterial>& f) {
        f("parts", &UpgradeMaterial::parts)("mtlInstalled",
                                            &UpgradeMaterial::mtlInstalled)("mtlDefault", &UpgradeMaterial::mtlDefault);
    }
    void Apply(Upgradable& car, bool bSetup) override;
};

// Body parts: the part shows visibleParts and hides hiddenParts; removal swaps back.
class UpgradeVisibleParts : public UpgradeEffect {
public:
    std::vector<engine::Ref<engine::GameObject>> visibleParts, hiddenParts;

    static void reflect(engine::Fields<UpgradeVisibleParts>& f) {
        f("visibleParts", &UpgradeVisibleParts::visibleParts)("hiddenParts", &UpgradeVisibleParts::hiddenParts);
    }
    void Apply(Upgradable& car, bool bSetup) override;
};

} // namespace tuning
