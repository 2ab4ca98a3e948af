// Parts that change the body and chassis: weight, aero and suspension.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/Reflect.h"
#include "tuning/UpgradeEffect.h"

namespace tuning {

// Takes mass off the car: its rigid body (when it has one) and its data sheet.
class UpgradeWeight : public UpgradeEffect {
public:
    float weight_minus = 0.f; // kg

    static void reflect(engine::Fields<UpgradeWeight>& f) { f("weight_minus", &UpgradeWeight::weight_minus); }
    void Apply(Upgradable& car, bool bSetup) override;
};

// Factors on the drag coefficient and frontal area of the car's aerodynamic drag.
class UpgradeAero : public UpgradeEffect {
public:
    float cx_k = 1.f;   // factor on the drag coefficient
    float area_k = 1.f; // factor on the frontal area

    static void reflect(engine::Fields<UpgradeAero>& f) {
        f("cx_k", &UpgradeAero::cx_k)("area_k", &UpgradeAero::area_k);
    }
    void Apply(Upgradable& car, bool bSetup) override { InstallAero(bSetup); }
    void InstallAero(bool bSetup);
};

// Springs and dampers for both axles, and the wheels moved, cambered and dropped.
// The removal puts the axles back to the stock values the car remembered at start
// and the wheels back where they were; camber and drop stay.
class UpgradeSuspension : public UpgradeEffect {
public:
    float suspension_travel = 0.2f;              // m, both axles
    float suspension_rate = 30000.f;             // spring rate, N/m
    float bump_rate = 3000.f;                    // damping in compression, N s/m
    float rebound_rate = 3000.f;                 // damping in extension, N s/m
    float fast_bump_factor = 0.3f;               // damping factor above the fast-motion speed
    float fast_rebound_factor = 0.3f;            // the same in extension
    float delta_wheel_position = 0.f;            // vertical wheel shift
    float delta_forward_wheel_position_dx = 0.f; // sideways shift of the front wheels, inwards
    float delta_rear_wheel_position_dx = 0.f;    // and of the rear wheels
    float azelow_front_delta = 0.f;              // extra lowering of the front wheels
    float azelow_back_delta = 0.f;               // and of the rear wheels
    float razval = 0.f;                          // camber degrees, signed by side
    float down = 0.f;                            // drop of the visual wheel models
    // Stored on apply: each wheel's extra camber and drop before the kit, in the order of
    // the car's wheel list, given back on removal so the stock car looks stock again.
    std::vector<glm::vec2> old_camber_drop;

    static void reflect(engine::Fields<UpgradeSuspension>& f);
    void Apply(Upgradable& car, bool bSetup) override;

private:
    bool stored_ = false;
};

} // namespace tuning
