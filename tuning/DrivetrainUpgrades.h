// Parts that change the engine and gearbox: gear ratios, torque curve scaling and
// replacement, engine inertia and injectors.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/data/Reflect.h"
#include "tuning/UpgradeEffect.h"

namespace tuning {

// New gear ratios (one per gear slot, reverse and neutral included), final drive and
// shift time; the replaced values are kept for the removal. A part changes only what it
// sets: no ratios, or a final drive or shift time of 0, leave the car's own, so a
// shorter final drive does not undo a quicker shifter fitted before it.
class UpgradeGearbox : public UpgradeEffect {
public:
    std::vector<float> new_gears; // ratio per gear slot; empty: keeps the car's
    float new_final_drive = 0.f;  // 0: keeps the car's
    float new_shift_time = 0.f;   // s; 0: keeps the car's
    // Stored on apply.
    std::vector<float> old_gears;
    float old_final_drive = 0.f; // the car's final drive before the apply
    float old_shift_time = 0.f;  // s, the car's shift time before the apply

    static void reflect(engine::Fields<UpgradeGearbox>& f);
    void Apply(Upgradable& car, bool bSetup) override;

private:
    bool stored_ = false; // the old_ values come from an apply, not from the scene
};

// Scales the torque curve: each scaling point is (factor on revs, factor on torque,
// position in percent of the curve's last revs), in order of position. A curve point
// takes the factors interpolated in the first pair of scaling points around its
// position, which is measured on the stock curve (Upgradable::curvePositions).
class UpgradeEngine : public UpgradeEffect {
public:
    std::vector<glm::vec3> perfomance_k; // scaling points: revs factor, torque factor, percent
    float engine_v = 1.f;                // displacement installed when new_volume is set
    bool new_volume = false;             // the part also sets the displacement to engine_v

    static void reflect(engine::Fields<UpgradeEngine>& f);
    void Apply(Upgradable& car, bool bSetup) override { InstallEngineUpgrade(car, bSetup); }
    void InstallEngineUpgrade(Upgradable& car, bool bSetup);

    // Revs and torque factors for a point at d percent of the rev limit, or (1, 1)
    // when no pair of scaling points covers d.
    glm::vec2 factorsAt(float d) const;

private:
    // The factors the last apply used on each curve point, so the removal divides by
    // exactly those even where the revs factors moved a point to another position.
    std::vector<glm::vec2> applied_;
};

// Lightweight flywheel and pistons: a factor on the engine's rotational inertia.
class UpgradeLPack : public UpgradeEffect {
public:
    float k_engine_enercia = 1.f; // factor on the engine's rotational inertia

    static void reflect(engine::Fields<UpgradeLPack>& f);
    void Apply(Upgradable& car, bool bSetup) override;
};

// Injectors: count and flow limit per injector, which cap the engine's power.
class UpgradeNozzles : public UpgradeEffect {
public:
    int nozzle_count = 4;        // injectors
    int nozzle_perfomance = 300; // cc/min per injector
    // Stored on apply.
    int old_nozzle_count = 0;
    float old_nozzle_perfomance = 0.f; // cc/min, the car's before the apply

    static void reflect(engine::Fields<UpgradeNozzles>& f);
    void Apply(Upgradable& car, bool bSetup) override;

private:
    bool stored_ = false;
};

// Replaces the torque curve (revs, torque); the car's rev limit then follows its last point.
class NewPerfomance : public UpgradeEffect {
public:
    std::vector<glm::vec2> perfomance;     // torque curve: rpm, N m
    std::vector<glm::vec2> old_perfomance; // stored on apply

    static void reflect(engine::Fields<NewPerfomance>& f);
    void Apply(Upgradable& car, bool bSetup) override;

private:
    bool stored_ = false;
};

} // namespace tuning
