/*
 * Fits a turbocharger and an engine control unit to a car and undoes them, with bSetup choosing
 * the direction. The turbo writes fixed values into the drivetrain, while the control unit scales
 * what is already there, so the turbo has to go on first: 0.8 bar times 1.25 gives 1.0, but in the
 * other order the turbo's own 0.8 replaces the product. In graph mode the control unit instead
 * scales the RPM_Pressure points inside the required turbo parts and remembers which ones it
 * touched.
 */
#include "tuning/BoostUpgrades.h"

#include "engine/core/GameObject.h"
#include "tuning/Upgradable.h"
#include "tuning/Upgrade.h"
#include "vehicle/CarController.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"

namespace tuning {

namespace {
constexpr float kStockSpoolSpeed = 2.f; // the drivetrain's own spool speed
} // namespace

void UpgradeTurbo::reflect(engine::Fields<UpgradeTurbo>& f) {
    using T = UpgradeTurbo;
    f("maxPressure", &T::maxPressure)("engine_capacity_for_3000rpm_start", &T::engine_capacity_for_3000rpm_start)(
        "custom_graph", &T::custom_graph)("RPM_Pressure", &T::RPM_Pressure)("spool_speed", &T::spool_speed)(
        "turbo_loss", &T::turbo_loss)("turbo_sound_k", &T::turbo_sound_k)("old_turbo_k", &T::old_turbo_k);
}

void UpgradeTurbo::Apply(Upgradable& car, bool bSetup) {
    vehicle::Drivetrain* d = car.drivetrain();
    vehicle::CarSound* s = car.sound();
    if (bSetup) {
        if (s) {
            // The old factor is read before it is overwritten. A second apply without a removal in
            // between would store the part's own factor as the old one.
            old_turbo_k = s->turboSoundFactor;
            s->turboSoundFactor = turbo_sound_k;
        }
        if (!d) return;
        d->maxBoost = maxPressure;
        d->displacementFor3000 = engine_capacity_for_3000rpm_start;
        d->turboLoss = turbo_loss;
        if (custom_graph) {
            d->setTurboGraph(this, &RPM_Pressure);
            d->spoolSpeed = spool_speed;
        }
        return;
    }
    if (s) s->turboSoundFactor = old_turbo_k;
    if (!d) return;
    // Removal writes fixed no-turbo values; unlike the sound factor, nothing was stored for them.
    d->maxBoost = 0.f;
    d->displacementFor3000 = 0.f;
    d->setTurboGraph(nullptr, nullptr);
    d->spoolSpeed = kStockSpoolSpeed;
    d->turboLoss = 0.f;
}

void UpgradeECU::reflect(engine::Fields<UpgradeECU>& f) {
    using E = UpgradeECU;
    f("new_velo_limit_kmh", &E::new_velo_limit_kmh)("default_limit_kmh", &E::default_limit_kmh)(
        "boost_factor", &E::boost_factor)("turbo_graph_update", &E::turbo_graph_update)("boost_k", &E::boost_k);
}

void UpgradeECU::Apply(Upgradable& car, bool bSetup) {
    // The limit is set before the early returns below, so it changes even on a car without a
    // drivetrain.
    if (vehicle::CarController* ac = car.ac.get()) ac->veloLimit = bSetup ? new_velo_limit_kmh : default_limit_kmh;

    if (turbo_graph_update) {
        if (bSetup) {
            const Upgrade* record = gameObject().getComponent<Upgrade>();
            const engine::GameObject* parts = gameObject().parent();
            if (!record || !parts) return;
            // A name listed twice is scaled twice and also stored twice, so the removal still
            // divides as often as the apply multiplied.
            for (const std::string& name : record->requireList)
                for (const auto& sibling : parts->children()) {
                    const Upgrade* r = sibling->getComponent<Upgrade>();
                    UpgradeTurbo* turbo = sibling->getComponent<UpgradeTurbo>();
                    if (sibling->name != name || !r || !r->installed || !turbo) continue;
                    for (glm::vec2& p : turbo->RPM_Pressure) p.y *= boost_k;
                    boosted_.emplace_back(turbo);
                }
        } else {
            for (const auto& ref : boosted_)
                if (UpgradeTurbo* turbo = ref.get(); turbo && boost_k != 0.f)
                    for (glm::vec2& p : turbo->RPM_Pressure) p.y /= boost_k;
            boosted_.clear();
        }
        return;
    }
    vehicle::Drivetrain* d = car.drivetrain();
    if (!d) return;
    if (bSetup) d->maxBoost *= boost_factor;
    else if (boost_factor != 0.f) d->maxBoost /= boost_factor;
}

} // namespace tuning
