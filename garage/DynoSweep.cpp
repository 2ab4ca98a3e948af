#include "garage/DynoSweep.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "vehicle/Axles.h"
#include "vehicle/Drivetrain.h"

namespace garage {

namespace {
constexpr float kRpmToRad = 2.f * 3.14159265f / 60.f;
constexpr double kHoldSeconds = 3.0;
constexpr float kSweepRate = 250.f; // rpm per second, slow enough for the turbo to follow
} // namespace

DynoSweep::DynoSweep(engine::Engine& engine, const std::string& car, const PartChanges& changes)
    : engine_(engine), pc_(prepareProvingCar(engine, car, changes)) {
    engine.service<engine::PhysicsWorld>()->setGravity(glm::vec3(0.f)); // the car sits on the rollers' frame
    vehicle::Drivetrain& d = *pc_.drivetrain;
    vehicle::CarController& ctl = *pc_.driver;

    // The gear nearest to direct drive, as dyno runs are made.
    int gear = 2;
    for (int g = 2; g <= d.lastGear(); ++g)
        if (std::abs(d.gearRatios[size_t(g)] - 1.f) < std::abs(d.gearRatios[size_t(gear)] - 1.f)) gear = g;
    d.automatic = false;
    d.onDyno = true;
    pc_.driver->dynoGear = gear;
    pc_.driver->phase = ProvingDriver::Phase::Dyno;
    ctl.onDyno = true;
    if (auto* axles = pc_.root->getComponent<vehicle::Axles>())
        for (vehicle::Wheel* w : axles->allWheels()) w->onDyno = true;

    dt_ = engine.time().fixedDeltaTime;
    ratio_ = d.gearRatios[size_t(gear)] * d.finalDriveRatio;
    startRpm_ = std::max(d.idleRpm + 400.f, d.torqueCurve.empty() ? 1000.f : d.torqueCurve.front().x + 200.f);
    endRpm_ = d.revLimit - 20.f;
    rollerRpm_ = startRpm_;
    ctl.dynoWheelSpeed = rollerRpm_ * kRpmToRad / ratio_;
    lastRpm_ = d.rpm;
    pc_.driver->afterStep = [this] { record(); };
}

DynoSweep::~DynoSweep() {
    if (pc_.driver) pc_.driver->afterStep = nullptr;
}

void DynoSweep::record() {
    const vehicle::Drivetrain& d = *pc_.drivetrain;
    // As on a real roller dyno, the torque that went into spinning the engine itself up
    // is added back, so the reading is the engine's.
    const float spinUp = d.engineInertia * (d.rpm - lastRpm_) * kRpmToRad / float(dt_);
    lastRpm_ = d.rpm;
    // Only while the clutch holds the engine to the rollers (a locked engine runs a few
    // rpm ahead of them): before that, at full throttle, it runs ahead on a slipping
    // clutch at revs of its own.
    if (phase_ != Phase::Sweep || std::abs(d.rpm - rollerRpm_) > 30.f) return;
    const float torque = pc_.driver->dynoWheelTorque / (ratio_ * d.drivetrainEfficiency) + spinUp;
    auto& bin = bins_[int(std::lround(d.rpm / 100.f))];
    bin.first += torque;
    bin.second += 1;
}

bool DynoSweep::advance(int steps) {
    for (int i = 0; i < steps && phase_ != Phase::Done; ++i) {
        if (phase_ == Phase::Hold) {
            // Hold the start revs until the clutch has closed and the boost settled.
            engine_.runFrame(dt_);
            held_ += dt_;
            if (held_ >= kHoldSeconds) phase_ = Phase::Sweep;
        } else if (rollerRpm_ < endRpm_) {
            rollerRpm_ = std::min(endRpm_, rollerRpm_ + kSweepRate * float(dt_));
            pc_.driver->dynoWheelSpeed = rollerRpm_ * kRpmToRad / ratio_;
            engine_.runFrame(dt_);
        } else {
            finish();
        }
    }
    if (phase_ == Phase::Sweep && rollerRpm_ >= endRpm_) finish();
    return done();
}

float DynoSweep::progress() const {
    if (phase_ == Phase::Done) return 1.f;
    const double sweep = std::max(0.f, endRpm_ - startRpm_) / kSweepRate;
    const double total = kHoldSeconds + sweep;
    const double doneSeconds = phase_ == Phase::Hold ? held_ : kHoldSeconds + (rollerRpm_ - startRpm_) / kSweepRate;
    return total > 0.0 ? float(std::clamp(doneSeconds / total, 0.0, 0.999)) : 0.f;
}

void DynoSweep::finish() {
    phase_ = Phase::Done;
    pc_.driver->afterStep = nullptr;
    // Only bins the locked sweep crossed whole: a part-filled one at either end would
    // stand for revs it did not see.
    const int fullBin = int(100.0 / (kSweepRate * dt_));
    result_ = {};
    for (auto& [bin, acc] : bins_) {
        if (acc.second < fullBin * 9 / 10) continue;
        const double rpm = bin * 100.0, torque = acc.first / acc.second;
        const double hp = rpm * torque / 7021.3237;
        result_.curve.emplace_back(float(rpm), float(torque), float(hp));
        if (hp > result_.max_power_hp) result_.max_power_hp = hp, result_.max_power_rpm = rpm;
        if (torque > result_.max_torque_nm) result_.max_torque_nm = torque, result_.max_torque_rpm = rpm;
    }
}

} // namespace garage
