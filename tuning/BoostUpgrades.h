// Turbocharger and engine control unit.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "tuning/UpgradeEffect.h"

namespace tuning {

// A turbocharger: maximum boost, the displacement at which it builds boost from
// 3000 rpm, losses, sound, and optionally its own boost graph (revs, pressure) that
// replaces the drivetrain's built-in boost model while installed.
class UpgradeTurbo : public UpgradeEffect {
public:
    float maxPressure = 0.f;                       // bar of boost at full spool
    float engine_capacity_for_3000rpm_start = 0.f; // litres: displacement at which boost builds from 3000 rpm
    bool custom_graph = false;                     // RPM_Pressure replaces the built-in boost model
    std::vector<glm::vec2> RPM_Pressure;           // boost graph: rpm, bar
    float spool_speed = 2.f;                       // 1/s, how fast boost follows its target (with custom_graph)
    float turbo_loss = 0.f;                        // fraction 0..1 of the boost's gain lost
    float turbo_sound_k = 1.f;                     // factor on the turbo's sound
    float old_turbo_k = 1.f;                       // stored on apply: the sound factor replaced

    static void reflect(engine::Fields<UpgradeTurbo>& f);
    void Apply(Upgradable& car, bool bSetup) override;
};

// Engine control unit: the controller's speed limit, and more boost, either on the
// maximum pressure or on the graphs of the turbo parts it requires.
class UpgradeECU : public UpgradeEffect {
public:
    float new_velo_limit_kmh = 0.f;  // km/h: the controller's speed limit while installed
    float default_limit_kmh = 0.f;   // km/h: the speed limit given back on removal
    float boost_factor = 1.f;        // factor on the maximum boost
    bool turbo_graph_update = false; // also scale the boost graphs of the required turbos by boost_k
    float boost_k = 1.f;             // factor on those graphs' pressures

    static void reflect(engine::Fields<UpgradeECU>& f);
    void Apply(Upgradable& car, bool bSetup) override;

private:
    // The turbo graphs the apply multiplied, which are exactly the ones the removal
    // divides (a required turbo that was not installed was never touched).
    std::vector<engine::Ref<UpgradeTurbo>> boosted_;
};

} // namespace tuning
