// Turbocharger and engine control unit.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "tuning/UpgradeEffect.h"

// A turbocharger: maximum boost, the displacement at which it builds boost from
// 3000 rpm, losses, sound, and optionally its own boost graph (revs, pressure) that
// replaces the drivetrain's built-in boost model while installed.
class UpgradeTurbo : public UpgradeEffect {
public:
    float maxPressure = 0.f;
    float engine_capacity_for_3000rpm_start = 0.f;
    bool custom_graph = false;
    std::vector<glm::vec2> RPM_Pressure;
    float spool_speed = 2.f;
    float turbo_loss = 0.f;
    float turbo_sound_k = 1.f;
    float old_turbo_k = 1.f; // stored on apply: the sound factor replaced

    static void reflect(engine::Fields<UpgradeTurbo>& f);
    void Apply(Upgradable& car, bool bSetup) override;
};

// Engine control unit: the controller's speed limit, and more boost, either on the
// maximum pressure or on the graphs of the turbo parts it requires.
class UpgradeECU : public UpgradeEffect {
public:
    float new_velo_limit_kmh = 0.f;
    float default_limit_kmh = 0.f;
    float boost_factor = 1.f;
    bool turbo_graph_update = false;
    float boost_k = 1.f;

    static void reflect(engine::Fields<UpgradeECU>& f);
    void Apply(Upgradable& car, bool bSetup) override;

private:
    // The turbo graphs the apply multiplied, which are exactly the ones the removal
    // divides (a required turbo that was not installed was never touched).
    std::vector<engine::Ref<UpgradeTurbo>> boosted_;
};
