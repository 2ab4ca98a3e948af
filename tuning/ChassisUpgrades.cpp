/*
 * Changes a car's mass, drag, springs and wheel positions when a part goes on, and reverses that
 * when it comes off. Mass, drag and wheel shifts are relative, so the removal applies the inverse
 * and several parts can stack. The axle settings are overwritten instead, and come back from the
 * stock values the car holds, not from the part. Only the wheels' camber and drop are stored in
 * the part, so an apply must come before the removal that restores them.
 */
#include "tuning/ChassisUpgrades.h"

#include "engine/physics/Rigidbody.h"
#include "tuning/KorCarDescription.h"
#include "tuning/Upgradable.h"
#include "vehicle/AeroDrag.h"
#include "vehicle/Axles.h"

// --- weight --------------------------------------------------------------------------

namespace tuning {

void UpgradeWeight::Apply(Upgradable& car, bool bSetup) {
    // With weight_minus 50 the apply adds -50 and the removal +50, to the body and the data sheet
    // independently, as either may be absent.
    const float delta = bSetup ? -weight_minus : weight_minus;
    if (engine::Rigidbody* body = car.carRoot().getComponent<engine::Rigidbody>()) body->setMass(body->mass + delta);
    if (KorCarDescription* desc = car.description()) desc->mass += delta;
}

// --- aero ------------------------------------------------------------------------------

void UpgradeAero::InstallAero(bool bSetup) {
    // The car comes from tunedCar() and not from Apply's argument; with no car or no drag
    // component nothing changes.
    Upgradable* car = tunedCar();
    vehicle::AeroDrag* aero = car ? car->carRoot().getComponent<vehicle::AeroDrag>() : nullptr;
    if (!aero) return;
    if (bSetup) {
        aero->dragCoefficient *= cx_k;
        aero->frontalArea *= area_k;
    } else {
        // Division undoes the factor, so 0.9 turns 0.30 into 0.27 and back. A zero factor is
        // skipped to avoid dividing by it.
        if (cx_k != 0.f) aero->dragCoefficient /= cx_k;
        if (area_k != 0.f) aero->frontalArea /= area_k;
    }
}

// --- suspension ------------------------------------------------------------------------

void UpgradeSuspension::reflect(engine::Fields<UpgradeSuspension>& f) {
    using S = UpgradeSuspension;
    f("suspension_travel", &S::suspension_travel)("suspension_rate", &S::suspension_rate)("bump_rate", &S::bump_rate)(
        "rebound_rate", &S::rebound_rate)("fast_bump_factor", &S::fast_bump_factor)(
        "fast_rebound_factor", &S::fast_rebound_factor)("delta_wheel_position", &S::delta_wheel_position)(
        "delta_forward_wheel_position_dx", &S::delta_forward_wheel_position_dx)(
        "delta_rear_wheel_position_dx", &S::delta_rear_wheel_position_dx)("azelow_front_delta", &S::azelow_front_delta)(
        "azelow_back_delta", &S::azelow_back_delta)("razval", &S::razval)("down", &S::down)("old_camber_drop",
                                                                                            &S::old_camber_drop);
}

namespace {

// +1 on the right of the car and on the centre line, -1 on the left.
float sideOf(const vehicle::Wheel& w) { return w.gameObject().transform.localPosition.x >= 0.f ? 1.f : -1.f; }

// Moves a wheel along its own axes.
void moveWheel(vehicle::Wheel& w, const glm::vec3& delta) {
    // The shift is turned by the wheel's rotation, so the opposite shift cancels it only while
    // that rotation is unchanged.
    engine::Transform& t = w.gameObject().transform;
    t.localPosition += t.localRotation * delta;
}

} // namespace

void UpgradeSuspension::Apply(Upgradable& car, bool bSetup) {
    vehicle::Axles* axles = car.axles();
    if (!axles) return;
    if (bSetup) {
        for (vehicle::Axle* a : {&axles->frontAxle, &axles->rearAxle}) {
            a->suspensionRate = suspension_rate;
            a->suspensionTravel = suspension_travel;
            a->fastBumpFactor = fast_bump_factor;
            a->fastReboundFactor = fast_rebound_factor;
            a->bumpRate = bump_rate;
            a->reboundRate = rebound_rate;
        }
    } else {
        car.restoreStockSuspension();
    }
    const std::vector<vehicle::Wheel*> wheels = axles->allWheels();
    // The stored pairs are matched to wheels by index alone, so they are used only after an apply
    // on this object and with an unchanged wheel count.
    const bool restoreLooks = !bSetup && stored_ && old_camber_drop.size() == wheels.size();
    if (bSetup) {
        old_camber_drop.clear();
        for (const vehicle::Wheel* w : wheels) old_camber_drop.push_back({w->camberExtra, w->drop});
        stored_ = true;
    }
    for (size_t i = 0; i < wheels.size(); ++i) {
        vehicle::Wheel* w = wheels[i];
        const bool front = w->isFront();
        const float dx = front ? delta_forward_wheel_position_dx : delta_rear_wheel_position_dx;
        const float lower = front ? azelow_front_delta : azelow_back_delta;
        const float s = sideOf(*w);
        if (bSetup) {
            // Inwards means against the side's sign: with dx 0.02 an unrotated wheel at 0.75 goes
            // to 0.73 and one at -0.75 to -0.73.
            moveWheel(*w, {-s * dx, delta_wheel_position - lower, 0.f});
            w->camberExtra = razval * sideOf(*w);
            w->drop = down;
        } else {
            moveWheel(*w, {s * dx, lower - delta_wheel_position, 0.f});
            if (restoreLooks) {
                w->camberExtra = old_camber_drop[i].x;
                w->drop = old_camber_drop[i].y;
            }
        }
    }
    // Needed in both directions, since the axle values were changed above either way.
    axles->applyAxleSettingsToWheels();
}

} // namespace tuning
