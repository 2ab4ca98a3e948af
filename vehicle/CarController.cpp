#include "vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/AeroDrag.h"
#include "vehicle/Axles.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Wheel.h"
#include "vehicle/WheelMath.h"

namespace vehicle {
namespace {

// At or below this speed (m/s) the automatic gearbox takes the car as standing and
// picks reverse or first from the pedals.
constexpr float kStandstillSpeed = 0.5f;
// Without a set downshift revs the automatic changes down below this share of the rev
// limit: well under where a change up lands, so it does not hunt between two gears.
constexpr float kDownshiftShareOfLimit = 0.35f;

float approach(float value, float target, float maxStep) {
    return value < target ? std::min(value + maxStep, target) : std::max(value - maxStep, target);
}

// Share of the drive torque each wheel of an axle gets: an open differential on each
// driven axle, and a fixed front/rear split for all-wheel drive.
float driveShare(const Drivetrain& d, const Axles& axles, const Axle& axle) {
    const bool front = &axle == &axles.frontAxle, rear = &axle == &axles.rearAxle;
    switch (d.drive) {
    case DriveLayout::Front: return front ? kWheelShareOfAxle : 0.f;
    case DriveLayout::Rear: return rear ? kWheelShareOfAxle : 0.f;
    case DriveLayout::All:
        return front  ? kWheelShareOfAxle * d.frontTorqueShare
               : rear ? kWheelShareOfAxle * (1.f - d.frontTorqueShare)
                      : 0.f;
    }
    return 0.f;
}

} // namespace

void CarController::findParts() {
    engine::GameObject& root = gameObject();
    drivetrain_ = root.getComponent<Drivetrain>();
    axles_ = root.getComponent<Axles>();
    body_ = root.getComponent<engine::Rigidbody>();
    sound_ = root.getComponent<CarSound>();
    aero_ = root.getComponent<AeroDrag>();
    world_ = engine().service<engine::PhysicsWorld>();
}

void CarController::start() {
    findParts();
    if (drivetrain_) {
        drivetrain_->running = drivetrain_->startsRunning;
        drivetrain_->rpm = drivetrain_->running ? drivetrain_->idleRpm : 0.f;
    }
}

void CarController::GetInput(float& t, float& b, float& s, float& h, float& c, bool& startEngine, int&) {
    // No driver: nothing pressed, the gear stays.
    t = b = s = h = c = 0.f;
    startEngine = false;
}

void CarController::CheckMufflerVolume() {
    if (sound_) sound_->exhaustVolume = muffler_vol_out_car;
}

void CarController::refreshSlots() {
    slots_.clear();
    shareSum_ = 0.f;
    if (!drivetrain_ || !axles_) return;
    axles_->forEachAxle([&](Axle& a) {
        const float share = driveShare(*drivetrain_, *axles_, a);
        for (Wheel* w : {a.leftWheel.get(), a.rightWheel.get()}) {
            if (!w) continue;
            if (slots_.size() == kMaxWheels) {
                // Files are checked on load; only axles added by code get here.
                if (!reportedWheelLimit_)
                    engine::logError("CarController: '" + gameObject().name + "' has more than " +
                                     std::to_string(kMaxWheels) + " wheels; the rest are not simulated");
                reportedWheelLimit_ = true;
                continue;
            }
            slots_.push_back({w, &a, share});
            shareSum_ += share;
        }
    });
}

float CarController::drivenWheelSpeed() const {
    float speed = 0.f;
    for (const Slot& s : slots_) speed += s.share * s.wheel->angularVelocity;
    return shareSum_ > 0.f ? speed / shareSum_ : 0.f;
}

void CarController::copySettingsFrom(const CarController& o) {
    maxBrakeTorque = o.maxBrakeTorque;
    handbrakeTorque = o.handbrakeTorque;
    steerSpeed = o.steerSpeed;
    steeringWheel = o.steeringWheel.get();
    steeringWheelMaxAngle = o.steeringWheelMaxAngle;
    veloLimit = o.veloLimit;
    muffler_vol_in_car = o.muffler_vol_in_car;
    muffler_vol_out_car = o.muffler_vol_out_car;
    isShadow = o.isShadow;
}

float CarController::speed() const {
    if (!body_) return 0.f;
    return glm::dot(body_->velocity(), gameObject().forward());
}

void CarController::update() {
    if (!drivetrain_) findParts();
    if (!drivetrain_) return;
    Drivetrain& d = *drivetrain_;
    float t = 0.f, b = 0.f, s = 0.f, h = 0.f, c = 0.f;
    bool startRequest = false;
    int target = d.gear;
    GetInput(t, b, s, h, c, startRequest, target);

    if (!d.shifting() && target != d.gear) d.shiftTo(target);
    if (d.automatic && d.autoReverse && !d.shifting()) {
        // At a standstill the brake selects reverse and the throttle first.
        const float v = std::abs(speed());
        if (b > 0.f && v <= kStandstillSpeed && d.gear != 0) d.shiftTo(0);
        else if (t > 0.f && v <= kStandstillSpeed && d.gear < 2) d.shiftTo(2);
    }
    reversing = d.automatic && d.autoReverse && d.gear == 0;
    if (reversing) std::swap(t, b);

    throttle = std::clamp(t, 0.f, 1.f);
    brake = std::clamp(b, 0.f, 1.f);
    steer = std::clamp(s, -1.f, 1.f);
    handbrake = std::clamp(h, 0.f, 1.f);
    clutchInput = std::clamp(c, 0.f, 1.f);
    startEngine = startRequest;
    acceleratorKey = t > 0.f;
    brakeKey = b > 0.f;
}

void CarController::fixedUpdate() {
    if (!drivetrain_ || !axles_) findParts();
    if (!drivetrain_ || !axles_ || !body_ || !world_) return;
    const float dt = time().fixedDeltaTime;
    Drivetrain& d = *drivetrain_;
    refreshSlots();

    if (startEngine && !d.running) {
        d.running = true;
        d.rpm = std::max(d.rpm, d.idleRpm);
    }
    d.shiftTimer = std::max(0.f, d.shiftTimer - dt);

    // The automatic gearbox changes up near the limiter and down when the revs sag,
    // judged by the revs the road speed makes in this gear: neither a slipping clutch
    // nor spinning wheels fool it.
    if (d.automatic && !d.shifting() && d.gear >= 2 && !onDyno && !slots_.empty()) {
        const float down = d.downshiftRpm > 0.f ? d.downshiftRpm : kDownshiftShareOfLimit * d.revLimit;
        float radius = 0.f;
        for (const Slot& s : slots_)
            if (s.share > 0.f) radius = std::max(radius, s.wheel->radius);
        const float inputRpm = radius > 0.f ? std::abs(speed() / radius * d.currentRatio()) / kRpmToRad : 0.f;
        if (d.gear < d.lastGear() && d.wantsUpshift(inputRpm)) d.shiftTo(d.gear + 1);
        else if (inputRpm < down && d.gear > 2 && throttle > 0.f) d.shiftTo(d.gear - 1);
    }

    // Steering follows its input at a limited rate.
    steerAngle = approach(steerAngle, steer, steerSpeed * dt);
    for (const Slot& s : slots_) s.wheel->steerAngle = steerAngle * s.axle->maxSteerAngle;

    stepWheels(dt);
    steppedFrame_ = time().frameCount;

    if (aero_) body_->addForce(aero_->force(body_->velocity()));

    if (sound_) {
        sound_->rpm = d.rpm;
        sound_->load = d.throttle;
        sound_->boost = d.boost;
        sound_->limiter = d.limiter;
        sound_->blowOffCount = d.blowOffCount;
    }
}

void CarController::lateUpdate() {
    if (steppedFrame_ != time().frameCount) return;
    if (engine::GameObject* sw = steeringWheel.get())
        sw->transform.localRotation =
            glm::angleAxis(glm::radians(-steerAngle * steeringWheelMaxAngle), glm::vec3(0, 0, 1));
    poseWheels();
}

} // namespace vehicle
