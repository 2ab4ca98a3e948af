#include "tuning/DrivetrainUpgrades.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tuning/Upgradable.h"
#include "vehicle/Drivetrain.h"

// --- gearbox -----------------------------------------------------------------------

namespace tuning {

void UpgradeGearbox::reflect(engine::Fields<UpgradeGearbox>& f) {
    using G = UpgradeGearbox;
    f("new_gears", &G::new_gears)("new_final_drive", &G::new_final_drive)("new_shift_time", &G::new_shift_time)(
        "old_gears", &G::old_gears)("old_final_drive", &G::old_final_drive)("old_shift_time", &G::old_shift_time);
}

void UpgradeGearbox::Apply(Upgradable& car, bool bSetup) {
    vehicle::Drivetrain* d = car.drivetrain();
    if (!d) return;
    const bool gears = !new_gears.empty(), finalDrive = new_final_drive > 0.f, shift = new_shift_time > 0.f;
    if (bSetup) {
        old_shift_time = d->shiftTime;
        old_gears = d->gearRatios;
        old_final_drive = d->finalDriveRatio;
        stored_ = true;
        if (gears && new_gears.size() != d->gearRatios.size())
            engine::logWarning("UpgradeGearbox '" + gameObject().name + "': " + std::to_string(new_gears.size()) +
                               " ratios for " + std::to_string(d->gearRatios.size()) + " gear slots");
        // Slots without a new ratio keep theirs; extra ratios have no slot.
        const size_t n = std::min(new_gears.size(), d->gearRatios.size());
        std::copy_n(new_gears.begin(), n, d->gearRatios.begin());
        if (finalDrive) d->finalDriveRatio = new_final_drive;
        if (shift) d->shiftTime = new_shift_time;
    } else {
        if (!stored_) return; // nothing of ours to put back
        // Only what the apply changed: another part may have changed the rest since.
        if (shift) d->shiftTime = old_shift_time;
        if (finalDrive) d->finalDriveRatio = old_final_drive;
        if (gears) d->gearRatios = old_gears;
    }
}

// --- torque curve scaling ----------------------------------------------------------

void UpgradeEngine::reflect(engine::Fields<UpgradeEngine>& f) {
    f("perfomance_k", &UpgradeEngine::perfomance_k)("engine_v", &UpgradeEngine::engine_v)("new_volume",
                                                                                          &UpgradeEngine::new_volume);
}

glm::vec2 UpgradeEngine::factorsAt(float d) const {
    // The first pair whose range holds d wins, so a point on an inner boundary is
    // scaled once, not by both pairs that meet there.
    for (size_t j = 0; j + 1 < perfomance_k.size(); ++j) {
        const glm::vec3 a = perfomance_k[j], b = perfomance_k[j + 1];
        if (!(a.z <= d && d <= b.z)) continue;
        const float t = b.z > a.z ? (d - a.z) / (b.z - a.z) : 0.f;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    return {1.f, 1.f};
}

void UpgradeEngine::InstallEngineUpgrade(Upgradable& car, bool bSetup) {
    vehicle::Drivetrain* d = car.drivetrain();
    if (!d) return;
    if (new_volume) d->displacement = bSetup ? engine_v : d->stockDisplacement;

    std::vector<glm::vec2>& curve = d->torqueCurve;
    // Each point's position comes from the stock curve (the car remembers it), not from
    // the curve as earlier parts left it: so parts that move revs stack the same in any
    // order, and a reload, which fits them in the car's own order, gives the same car.
    const std::vector<float> positions = car.curvePositions();
    auto factorsOf = [&](size_t i) { return i < positions.size() ? factorsAt(positions[i]) : glm::vec2(1.f); };

    if (bSetup) {
        applied_.clear();
        for (size_t i = 0; i < curve.size(); ++i) {
            const glm::vec2 k = factorsOf(i);
            curve[i] *= k;
            applied_.push_back(k);
        }
        return;
    }
    // Divide by what the apply used; a curve replaced in between (another point count)
    // takes the factors of its own positions.
    const bool same = applied_.size() == curve.size();
    for (size_t i = 0; i < curve.size(); ++i) {
        const glm::vec2 k = same ? applied_[i] : factorsOf(i);
        if (k.x != 0.f) curve[i].x /= k.x;
        if (k.y != 0.f) curve[i].y /= k.y;
    }
    applied_.clear();
}

// --- engine inertia ------------------------------------------------------------------

void UpgradeLPack::reflect(engine::Fields<UpgradeLPack>& f) { f("k_engine_enercia", &UpgradeLPack::k_engine_enercia); }

void UpgradeLPack::Apply(Upgradable& car, bool bSetup) {
    vehicle::Drivetrain* d = car.drivetrain();
    if (!d) return;
    if (bSetup) d->engineInertia *= k_engine_enercia;
    else if (k_engine_enercia != 0.f) d->engineInertia /= k_engine_enercia;
}

// --- injectors -------------------------------------------------------------------------

void UpgradeNozzles::reflect(engine::Fields<UpgradeNozzles>& f) {
    using N = UpgradeNozzles;
    f("nozzle_count", &N::nozzle_count)("nozzle_perfomance", &N::nozzle_perfomance)(
        "old_nozzle_count", &N::old_nozzle_count)("old_nozzle_perfomance", &N::old_nozzle_perfomance);
}

void UpgradeNozzles::Apply(Upgradable& car, bool bSetup) {
    // The drivetrain's maximum power follows count and flow (Drivetrain::injectorMaxPower).
    vehicle::Drivetrain* d = car.drivetrain();
    if (!d) return;
    if (bSetup) {
        old_nozzle_count = d->injectorCount;
        old_nozzle_perfomance = d->injectorFlow;
        stored_ = true;
        d->injectorCount = nozzle_count;
        d->injectorFlow = float(nozzle_perfomance);
    } else if (stored_) {
        d->injectorCount = old_nozzle_count;
        d->injectorFlow = old_nozzle_perfomance;
    }
}

// --- torque curve replacement ------------------------------------------------------------

void NewPerfomance::reflect(engine::Fields<NewPerfomance>& f) {
    f("perfomance", &NewPerfomance::perfomance)("old_perfomance", &NewPerfomance::old_perfomance);
}

void NewPerfomance::Apply(Upgradable& car, bool bSetup) {
    vehicle::Drivetrain* d = car.drivetrain();
    if (!d) return;
    if (bSetup) {
        old_perfomance = d->torqueCurve;
        stored_ = true;
        d->torqueCurve = perfomance;
    } else {
        if (!stored_) return;
        d->torqueCurve = old_perfomance;
    }
    // The rev limit follows the new curve through the car (Upgradable::followTorqueCurve).
}

} // namespace tuning
