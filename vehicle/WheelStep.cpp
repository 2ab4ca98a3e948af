// The car's physics step at the wheels: suspension from ray casts, then the engine,
// clutch, spinning wheels and tyres in sub-steps, then the tyre forces on the body.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/Axles.h"
#include "vehicle/CarController.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Tyres.h"
#include "vehicle/WheelMath.h"

namespace vehicle {

void CarController::stepWheels(float dt) {
    Drivetrain& d = *drivetrain_;
    const glm::quat rot = gameObject().rotation();
    const glm::vec3 up = rot * glm::vec3(0, 1, 0);
    const glm::vec3 carForward = rot * glm::vec3(0, 0, 1);

    // --- suspension: a ray from the top of each wheel's travel down to the ground ---
    int grounded = 0;
    for (const Slot& slot : slots_) {
        Wheel* w = slot.wheel;
        engine::RaycastHit hit;
        const glm::vec3 origin = w->gameObject().position();
        const float reach = w->suspensionTravel + w->radius;
        const bool touching = !w->onDyno && world_->raycast(origin, -up, reach, hit, engine::kDefaultRaycastMask, body_);
        if (!touching) {
            w->grounded = false;
            w->compressionSpeed = -w->compression / dt;
            w->compression = 0.f;
            w->load = 0.f;
            continue;
        }
        const float compression = std::clamp(reach - hit.distance, 0.f, w->suspensionTravel);
        w->compressionSpeed = (compression - w->compression) / dt;
        w->compression = compression;
        w->contactPoint = hit.point;
        w->contactNormal = hit.normal;
        w->grounded = true;
        ++grounded;
        // Spring, then a damper that softens above the fast-motion speed.
        const float v = std::abs(w->compressionSpeed);
        const bool bump = w->compressionSpeed > 0.f;
        const float rate = bump ? w->bumpRate : w->reboundRate;
        const float fast = bump ? w->fastBumpFactor : w->fastReboundFactor;
        const float slowPart = std::min(v, Wheel::kFastDamperSpeed);
        const float damping = rate * (slowPart + fast * (v - slowPart));
        w->load = w->springRate * compression + (bump ? damping : -damping);
    }
    // Anti-roll bars move load from the less to the more compressed side.
    axles_->forEachAxle([](Axle& a) {
        Wheel* l = a.leftWheel.get();
        Wheel* r = a.rightWheel.get();
        if (!l || !r || a.antiRollRate <= 0.f) return;
        const float transfer = a.antiRollRate * (l->compression - r->compression);
        if (l->grounded) l->load += transfer;
        if (r->grounded) r->load -= transfer;
    });
    for (const Slot& slot : slots_) {
        Wheel* w = slot.wheel;
        if (!w->grounded) continue;
        w->load = std::max(0.f, w->load);
        // The ground pushes back along its normal, whatever the body's pitch: along the
        // tilted body axis a car set nose-up or nose-down would push itself along.
        body_->addForceAtPosition(w->contactNormal * w->load, w->contactPoint);
    }

    // --- engine, clutch, wheels and tyres ---
    // The engine, the clutch and the spinning wheels are stiff against each other and
    // against the road, so they run in sub-steps with the car's motion carried along;
    // the tyres' mean force then goes to the body once.
    constexpr int kSubSteps = 8;
    const float h = dt / float(kSubSteps);
    const float ratio = d.currentRatio();
    const float shareSum = shareSum_;
    float drivenInertia = 0.f;
    for (const Slot& slot : slots_) drivenInertia += slot.share > 0.f ? wheelInertia(*slot.wheel) : 0.f;

    // Fuel: the driver's throttle (lifted during a gear change), cut by the limiter.
    float fuel = d.running && !d.shifting() ? throttle : 0.f;
    d.limiter = d.running && d.rpm >= d.revLimit;
    if (d.limiter) fuel = 0.f;
    d.throttle = fuel;
    const float fullTorque = d.running ? d.stepEngineTorque(dt, throttle > 0.f, engine().random()) : 0.f;

    // The self-acting clutch closes as the engine (or the gearbox input) gets past idle
    // towards the launch revs; the pedal and a gear change open it.
    auto closing = [&](float rpm) {
        const float x = std::clamp((rpm - d.idleRpm) / std::max(d.launchRpm - d.idleRpm, 1.f), 0.f, 1.f);
        return x * x;
    };

    // Each wheel's tyre frame on the ground, its brakes and its side force for the step.
    const float carMass = std::max(body_->mass, 1.f);
    const float massPerWheel = carMass / float(std::max(grounded, 1));
    struct Contact {
        glm::vec3 fwd{0.f}, side{0.f};
        float vLong = 0.f, fxSum = 0.f, fy = 0.f;
        bool ok = false;
    };
    Contact contacts[16];
    const size_t n = std::min(slots_.size(), size_t(16));
    for (size_t i = 0; i < n; ++i) {
        Wheel* w = slots_[i].wheel;
        float brakeTorque = brake * maxBrakeTorque * slots_[i].axle->brakeShare * 0.5f;
        if (slots_[i].axle->handbrake) brakeTorque += handbrake * handbrakeTorque * 0.5f;
        if (w->grounded) brakeTorque += tyreParams(w->tyreType).rollingResistance * w->load * w->radius;
        w->brakeTorque = brakeTorque;
        if (!w->grounded) continue;
        const glm::vec3 nrm = w->contactNormal;
        const glm::vec3 steered = glm::angleAxis(glm::radians(w->steerAngle), up) * carForward;
        glm::vec3 fwd = steered - nrm * glm::dot(steered, nrm);
        if (glm::dot(fwd, fwd) < 1e-8f) continue;
        Contact& c = contacts[i];
        c.fwd = glm::normalize(fwd);
        c.side = glm::cross(nrm, c.fwd);
        const glm::vec3 vc = body_->pointVelocity(w->contactPoint);
        c.vLong = glm::dot(vc, c.fwd);
        const float vLat = glm::dot(vc, c.side);
        const TyreParams& tp = tyreParams(w->tyreType);
        // Lateral: the slip angle makes the force, never more than cancels the sliding.
        w->slipAngle = std::atan2(vLat, std::max(std::abs(c.vLong), 0.5f));
        const float fyCurve = -tp.peakGrip * w->sidewaysGripFactor * w->load *
                              frictionCurve(w->slipAngle / tp.peakSlipAngle, tp.slidingGrip / tp.peakGrip);
        // What cancels the sliding in one step: the wheel's share of the car, as felt at
        // the contact, where a side push also turns the body (yaw and roll) and so moves
        // the contact more than the car's mass alone would say. Without the turning a
        // body set nose-down or nose-up rocks from side to side a little every step.
        const glm::vec3 r = w->contactPoint - body_->worldCenterOfMass();
        const float turning = glm::dot(c.side, glm::cross(body_->applyInverseInertia(glm::cross(r, c.side)), r));
        const float fyCancel = -vLat / (dt * float(std::max(grounded, 1)) * (1.f / carMass + turning));
        c.fy = std::abs(fyCurve) < std::abs(fyCancel) ? fyCurve : fyCancel;
        c.ok = true;
    }

    float omegaE = d.rpm * kRpmToRad;
    float dynoTorqueSum = 0.f;
    for (int step = 0; step < kSubSteps; ++step) {
        const float rpm = omegaE / kRpmToRad;
        const float friction = d.engineBrakeTorque * (0.3f + 0.7f * std::clamp(rpm / std::max(d.revLimit, 1.f), 0.f, 1.5f));
        float engineTorque = fuel * fullTorque - (1.f - fuel) * friction;
        // The idle governor opens the idle air to hold the idle revs, below the curve too.
        if (d.running && rpm < d.idleRpm && !d.torqueCurve.empty())
            engineTorque += std::clamp((d.idleRpm - rpm) / 200.f, 0.f, 1.f) * (d.torqueCurve.front().y + friction);
        d.engineTorque = engineTorque;
        omegaE += engineTorque / d.engineInertia * h;
        if (!d.running) omegaE = std::max(0.f, omegaE);

        float wheelSpeed = 0.f;
        for (size_t i = 0; i < n; ++i) wheelSpeed += slots_[i].share * slots_[i].wheel->angularVelocity;
        const float inputSpeed = shareSum > 0.f ? wheelSpeed / shareSum * ratio : 0.f; // gearbox input, rad/s
        float engagement = 0.f;
        if (ratio != 0.f) engagement = std::max(closing(rpm), closing(std::abs(inputSpeed) / kRpmToRad));
        engagement *= 1.f - clutchInput;
        d.clutch = engagement;

        // Clutch torque: what would bring both sides to one speed in this sub-step, up
        // to what the clutch carries.
        float clutchTorque = 0.f;
        if (engagement > 0.f && drivenInertia > 0.f) {
            const float k = h * (1.f / d.engineInertia + ratio * ratio / drivenInertia);
            const float cap = engagement * d.clutchMaxTorque;
            clutchTorque = std::clamp((omegaE - inputSpeed) / k, -cap, cap);
        }
        omegaE -= clutchTorque / d.engineInertia * h;
        if (d.running && omegaE < 0.f) omegaE = 0.f;

        for (size_t i = 0; i < n; ++i) {
            Wheel* w = slots_[i].wheel;
            const float share = slots_[i].share;
            const float inertia = wheelInertia(*w);
            w->driveTorque = clutchTorque * ratio * d.drivetrainEfficiency * (shareSum > 0.f ? share / shareSum : 0.f);
            if (onDyno && share > 0.f) {
                // The rollers hold the wheel's speed; what the drivetrain pushes is measured.
                w->angularVelocity = dynoWheelSpeed;
                dynoTorqueSum += w->driveTorque;
                continue;
            }
            w->angularVelocity += w->driveTorque / inertia * h;
            // Brakes hold the wheel, never turn it backwards.
            const float brakeStep = w->brakeTorque / inertia * h;
            w->angularVelocity = std::abs(w->angularVelocity) <= brakeStep
                                     ? 0.f
                                     : w->angularVelocity - std::copysign(brakeStep, w->angularVelocity);
            Contact& c = contacts[i];
            if (!c.ok) continue;
            // Longitudinal: the slip between tread and road makes the force, never more
            // than would cancel the slip (so a standing car does not jitter).
            const TyreParams& tp = tyreParams(w->tyreType);
            const float slipVel = w->angularVelocity * w->radius - c.vLong;
            w->slipRatio = slipVel / std::max(std::abs(c.vLong), 1.f);
            const float fxMax = tp.peakGrip * w->forwardGripFactor * w->load *
                                std::abs(frictionCurve(w->slipRatio / tp.peakSlipRatio, tp.slidingGrip / tp.peakGrip));
            const float fxCancel = slipVel / (h * (w->radius * w->radius / inertia + 1.f / massPerWheel));
            const float fx = std::clamp(fxCancel, -fxMax, fxMax);
            w->angularVelocity -= fx * w->radius / inertia * h;
            c.vLong += fx / massPerWheel * h; // the car answers the push within the step
            c.fxSum += fx;
        }
    }
    d.rpm = omegaE / kRpmToRad;
    if (!d.running) d.rpm = std::max(0.f, d.rpm);
    dynoWheelTorque = dynoTorqueSum / float(kSubSteps);

    for (size_t i = 0; i < n; ++i) {
        Wheel* w = slots_[i].wheel;
        w->spinAngle += w->angularVelocity * dt;
        const Contact& c = contacts[i];
        if (!c.ok) {
            w->slipRatio = w->slipAngle = w->longitudinalForce = w->lateralForce = 0.f;
            continue;
        }
        float fx = c.fxSum / float(kSubSteps), fy = c.fy;
        // Both directions share one grip budget.
        const TyreParams& tp = tyreParams(w->tyreType);
        const float gx = tp.peakGrip * w->forwardGripFactor * w->load;
        const float gy = tp.peakGrip * w->sidewaysGripFactor * w->load;
        if (gx > 0.f && gy > 0.f) {
            const float use = std::sqrt((fx / gx) * (fx / gx) + (fy / gy) * (fy / gy));
            if (use > 1.f) {
                fx /= use;
                fy /= use;
            }
        }
        w->longitudinalForce = fx;
        w->lateralForce = fy;
        body_->addForceAtPosition(c.fwd * fx + c.side * fy, w->contactPoint);
    }

    // The visual wheels: hang at the suspension's extension, steered and spinning.
    for (const Slot& slot : slots_) {
        Wheel* w = slot.wheel;
        engine::GameObject* m = w->model.get();
        if (!m) continue;
        const float side = w->gameObject().transform.localPosition.x >= 0.f ? 1.f : -1.f;
        m->transform.localPosition = glm::vec3(0.f, -(w->suspensionTravel - w->compression) - w->drop, 0.f);
        m->transform.localRotation = glm::angleAxis(glm::radians(w->steerAngle), glm::vec3(0, 1, 0)) *
                                     glm::angleAxis(glm::radians(w->camberExtra * side), glm::vec3(0, 0, 1)) *
                                     glm::angleAxis(std::fmod(w->spinAngle, 2.f * kPi), glm::vec3(1, 0, 0));
    }
}

} // namespace vehicle
