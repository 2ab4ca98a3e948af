// The car's physics step at the wheels: suspension from ray casts, then the engine,
// clutch, spinning wheels and tyres in sub-steps, then the tyre forces on the body. The
// sums themselves are the phases of WheelPhases.h; this file reads them off the car's
// wheels and body and writes the results back.
#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/Axles.h"
#include "vehicle/CarController.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Tyres.h"
#include "vehicle/WheelMath.h"
#include "vehicle/WheelPhases.h"

namespace vehicle {
namespace {

SuspensionSpec suspensionOf(const Wheel& w) {
    return {w.suspensionTravel, w.springRate, w.bumpRate, w.reboundRate, w.fastBumpFactor, w.fastReboundFactor};
}

Suspension suspensionStateOf(const Wheel& w) { return {w.grounded, w.compression, w.compressionSpeed, w.load}; }

} // namespace

void CarController::stepWheels(float dt) {
    Drivetrain& d = *drivetrain_;
    const glm::quat rot = gameObject().rotation();
    const glm::vec3 up = rot * glm::vec3(0, 1, 0);
    const glm::vec3 carForward = rot * glm::vec3(0, 0, 1);
    const size_t n = slots_.size(); // at most kMaxWheels, checked by refreshSlots

    // --- suspension: a ray from the top of each wheel's travel down to the ground ---
    // (none for a wheel on the rollers), all cast together.
    std::array<engine::PhysicsWorld::Ray, kMaxWheels> rays{};
    std::array<std::optional<engine::RaycastHit>, kMaxWheels> hits{};
    for (size_t i = 0; i < n; ++i) {
        const Wheel* w = slots_[i].wheel;
        rays[i] = {w->gameObject().position(), -up, w->onDyno ? 0.f : suspensionReach(suspensionOf(*w), w->radius)};
    }
    world_->raycastAll(std::span(rays.data(), n), std::span(hits.data(), n), engine::kDefaultRaycastMask, body_);
    int grounded = 0;
    for (size_t i = 0; i < n; ++i) {
        Wheel* w = slots_[i].wheel;
        const std::optional<engine::RaycastHit>& hit = hits[i];
        const Suspension s = suspensionForce(suspensionOf(*w), w->radius, w->compression,
                                             hit ? std::optional<float>(hit->distance) : std::nullopt, dt);
        w->grounded = s.grounded;
        w->compression = s.compression;
        w->compressionSpeed = s.compressionSpeed;
        w->load = s.load;
        if (!hit) continue;
        w->contactPoint = hit->point;
        w->contactNormal = hit->normal;
        ++grounded;
    }
    axles_->forEachAxle([](Axle& a) {
        Wheel* l = a.leftWheel.get();
        Wheel* r = a.rightWheel.get();
        if (!l || !r) return;
        const AxleLoads loads = antiRoll(a.antiRollRate, suspensionStateOf(*l), suspensionStateOf(*r));
        l->load = loads.left;
        r->load = loads.right;
    });
    for (const Slot& slot : slots_) {
        Wheel* w = slot.wheel;
        if (!w->grounded) continue;
        w->load = std::max(0.f, w->load);
        // The ground pushes back along its normal, whatever the body's pitch: along the
        // tilted body axis a car set nose-up or nose-down would push itself along.
        body_->addForceAtPosition(w->contactNormal * w->load, w->contactPoint);
    }

    // --- brakes, tyre frames and side forces, once for the step ---
    const float carMass = std::max(body_->mass, 1.f);
    const float massPerWheel = carMass / float(std::max(grounded, 1));
    std::array<DriveWheel, kMaxWheels> drive{};
    std::array<TyreFrame, kMaxWheels> frames{};
    std::array<float, kMaxWheels> sideForces{};
    float drivenInertia = 0.f;
    for (size_t i = 0; i < n; ++i) {
        Wheel* w = slots_[i].wheel;
        const Axle& axle = *slots_[i].axle;
        const TyreParams& tp = tyreParams(w->tyreType);
        w->brakeTorque = wheelBrakeTorque({.brake = brake,
                                           .handbrake = handbrake,
                                           .maxBrakeTorque = maxBrakeTorque,
                                           .handbrakeTorque = handbrakeTorque,
                                           .axleBrakeShare = axle.brakeShare,
                                           .handbrakeAxle = axle.handbrake,
                                           .grounded = w->grounded,
                                           .rollingResistance = tp.rollingResistance,
                                           .load = w->load,
                                           .radius = w->radius});
        DriveWheel& dw = drive[i];
        dw.share = slots_[i].share;
        dw.inertia = wheelInertia(*w);
        dw.radius = w->radius;
        dw.brakeTorque = w->brakeTorque;
        dw.load = w->load;
        dw.gripFactor = w->forwardGripFactor;
        dw.tyre = &tp;
        dw.angularVelocity = w->angularVelocity;
        dw.slipRatio = w->slipRatio;
        drivenInertia += dw.share > 0.f ? dw.inertia : 0.f;
        if (!w->grounded) continue;
        const std::optional<TyreFrame> frame = tyreFrame(up, carForward, w->steerAngle, w->contactNormal);
        if (!frame) continue;
        frames[i] = *frame;
        const glm::vec3 vc = body_->pointVelocity(w->contactPoint);
        dw.vLong = glm::dot(vc, frame->forward);
        dw.onRoad = true;
        // A side push at the contact also turns the body, so it moves the contact more
        // than the car's mass alone would say.
        const glm::vec3 r = w->contactPoint - body_->worldCenterOfMass();
        const glm::vec3 side = frame->side;
        const SideForce sf =
            sideForce({.vLong = dw.vLong,
                       .vLat = glm::dot(vc, side),
                       .load = w->load,
                       .gripFactor = w->sidewaysGripFactor,
                       .tyre = &tp,
                       .dt = dt,
                       .groundedWheels = grounded,
                       .carMass = carMass,
                       .turning = glm::dot(side, glm::cross(body_->applyInverseInertia(glm::cross(r, side)), r))});
        w->slipAngle = sf.slipAngle;
        sideForces[i] = sf.fy;
    }

    // --- engine, clutch, wheels and tyres in sub-steps, the car's motion carried along ---
    const Fuel fuel = engineFuel(d.running, d.shifting(), d.rpm, d.revLimit, throttle);
    d.limiter = fuel.limiter;
    d.throttle = fuel.throttle;
    const float fullTorque = d.running ? d.stepEngineTorque(dt, throttle > 0.f, engine().random()) : 0.f;
    const DrivelineResult line = drivelineSubsteps(d.settings(),
                                                   {.running = d.running,
                                                    .fuel = fuel.throttle,
                                                    .fullTorque = fullTorque,
                                                    .ratio = d.currentRatio(),
                                                    .clutchPedal = clutchInput,
                                                    .shareSum = shareSum_,
                                                    .drivenInertia = drivenInertia,
                                                    .massPerWheel = massPerWheel,
                                                    .onDyno = onDyno,
                                                    .dynoWheelSpeed = dynoWheelSpeed,
                                                    .h = dt / float(kWheelSubSteps)},
                                                   d.rpm * kRpmToRad, std::span(drive.data(), n));
    d.engineTorque = line.engineTorque;
    d.clutch = line.clutch;
    d.rpm = line.engineSpeed / kRpmToRad;
    if (!d.running) d.rpm = std::max(0.f, d.rpm);
    dynoWheelTorque = line.dynoTorqueSum / float(kWheelSubSteps);

    // --- the tyres' mean force on the body, within one grip budget ---
    for (size_t i = 0; i < n; ++i) {
        Wheel* w = slots_[i].wheel;
        const DriveWheel& dw = drive[i];
        w->angularVelocity = dw.angularVelocity;
        w->driveTorque = dw.driveTorque;
        w->spinAngle += w->angularVelocity * dt;
        if (!dw.onRoad) {
            w->slipRatio = w->slipAngle = w->longitudinalForce = w->lateralForce = 0.f;
            continue;
        }
        w->slipRatio = dw.slipRatio;
        const TyreParams& tp = *dw.tyre;
        const TyreForce f =
            frictionBudget({dw.fxSum / float(kWheelSubSteps), sideForces[i]},
                           tp.peakGrip * w->forwardGripFactor * w->load, tp.peakGrip * w->sidewaysGripFactor * w->load);
        w->longitudinalForce = f.fx;
        w->lateralForce = f.fy;
        body_->addForceAtPosition(contactForce(frames[i], f), w->contactPoint);
    }
}

// The visual wheels as the last physics step left them: seen once a frame, so posed
// once a frame rather than every step.
void CarController::poseWheels() {
    for (const Slot& slot : slots_) {
        Wheel* w = slot.wheel;
        engine::GameObject* m = w->model.get();
        if (!m) continue;
        const WheelPose pose = wheelPose(*w);
        m->transform.localPosition = pose.position;
        m->transform.localRotation = pose.rotation;
    }
}

} // namespace vehicle
