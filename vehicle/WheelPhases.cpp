/*
 * Turns suspension travel, pedal inputs and contact speeds into wheel torques and tyre forces,
 * keeping no state between calls. The load from the spring, damper and anti-roll bar sets both the
 * rolling resistance and the grip limits, so it has to be settled first. Side force is found once
 * per physics step, while drivelineSubsteps repeats engine, clutch, wheel spin and tread, carrying
 * speeds forward in omegaE and each DriveWheel. The summed tread force is averaged by the caller
 * and then meets the side force in frictionBudget.
 */
#include "vehicle/WheelPhases.h"

#include <algorithm>
#include <cmath>

#include "vehicle/Axles.h"
#include "vehicle/WheelMath.h"

namespace vehicle {
namespace {

// A tyre frame closer than this (squared length) to the ground normal points into the
// ground and has no direction on it.
constexpr float kDegenerateFrame = 1e-8f;
// Below these contact speeds (m/s) the slips are taken against the speed itself, so a
// slow or standing wheel does not read huge slips from tiny motions.
constexpr float kSlipAngleMinSpeed = 0.5f;
constexpr float kSlipRatioMinSpeed = 1.f;
// Engine friction: this share of engineBrakeTorque at standstill revs, rising with the
// revs to all of it at the rev limit and on to 1.5 times it past the limit.
constexpr float kIdleFrictionShare = 0.3f;
constexpr float kRevFrictionShare = 0.7f;
// The cap is on revs over limit, so friction levels out at 0.3 + 0.7 * 1.5 = 1.35 times
// engineBrakeTorque.
constexpr float kMaxOverRevShare = 1.5f;
// The idle governor opens the idle air fully this many rpm below the idle revs.
constexpr float kIdleGovernorRpm = 200.f;
// Keeps the clutch's closing band finite when launch and idle revs meet, rpm.
constexpr float kMinClutchBandRpm = 1.f;

} // namespace

Suspension suspensionForce(const SuspensionSpec& s, float wheelRadius, float previousCompression,
                           std::optional<float> groundDistance, float dt) {
    Suspension out;
    // With no ground the wheel goes to full droop within this step: compression and load stay 0,
    // and the speed reports the drop from the previous compression. dt must be above 0.
    if (!groundDistance) {
        out.compressionSpeed = -previousCompression / dt;
        return out;
    }
    // With travel 0.2 and radius 0.3 the reach is 0.5, so ground at 0.4 gives 0.1 m of
    // compression. Ground nearer than the radius is held at full bump.
    const float compression = std::clamp(suspensionReach(s, wheelRadius) - *groundDistance, 0.f, s.travel);
    out.grounded = true;
    out.compressionSpeed = (compression - previousCompression) / dt;
    out.compression = compression;
    // Spring, then a damper that softens above the fast-motion speed.
    const float v = std::abs(out.compressionSpeed);
    const bool bump = out.compressionSpeed > 0.f;
    const float rate = bump ? s.bumpRate : s.reboundRate;
    const float fast = bump ? s.fastBumpFactor : s.fastReboundFactor;
    // At 0.5 m/s with rate 3000 and fast factor 0.3, damping is 3000 * (0.3 + 0.3 * 0.2) = 1080 N
    // instead of 1500 N. Splitting the speed keeps the force continuous at the threshold.
    const float slowPart = std::min(v, kFastDamperSpeed);
    const float damping = rate * (slowPart + fast * (v - slowPart));
    // A fast rebound can outweigh the spring and make this negative; stepWheels floors it at 0
    // only after antiRoll has used it.
    out.load = s.springRate * compression + (bump ? damping : -damping);
    return out;
}

AxleLoads antiRoll(float rate, const Suspension& left, const Suspension& right) {
    AxleLoads out{left.load, right.load};
    if (rate <= 0.f) return out;
    // At 10000 N/m, compressions of 0.10 and 0.06 move 400 N onto the left wheel. A wheel in the
    // air counts as compression 0, so the grounded one still feels the bar.
    const float transfer = rate * (left.compression - right.compression);
    if (left.grounded) out.left += transfer;
    if (right.grounded) out.right -= transfer;
    return out;
}

float wheelBrakeTorque(const BrakeInput& in) {
    float torque = in.brake * in.maxBrakeTorque * in.axleBrakeShare * kWheelShareOfAxle;
    if (in.handbrakeAxle) torque += in.handbrake * in.handbrakeTorque * kWheelShareOfAxle;
    // Rolling resistance joins the brake torque so that spinSubstep makes it oppose the spin
    // without ever reversing the wheel.
    if (in.grounded) torque += in.rollingResistance * in.load * in.radius;
    return torque;
}

std::optional<TyreFrame> tyreFrame(glm::vec3 carUp, glm::vec3 carForward, float steerDegrees, glm::vec3 n) {
    const glm::vec3 steered = glm::angleAxis(glm::radians(steerDegrees), carUp) * carForward;
    // Removing the part along the normal lays the steered direction on the ground plane. The
    // length test must come before normalize, which would divide by almost nothing.
    const glm::vec3 fwd = steered - n * glm::dot(steered, n);
    if (glm::dot(fwd, fwd) < kDegenerateFrame) return std::nullopt;
    TyreFrame f;
    f.forward = glm::normalize(fwd);
    f.side = glm::cross(n, f.forward);
    return f;
}

SideForce sideForce(const SideSlipInput& in) {
    const TyreParams& tp = *in.tyre;
    SideForce out;
    // The speed floor tames slow wheels: 0.1 m/s sideways at standstill reads as atan(0.1 / 0.5),
    // about 0.2 rad, not a right angle.
    out.slipAngle = std::atan2(in.vLat, std::max(std::abs(in.vLong), kSlipAngleMinSpeed));
    const float fyCurve = -tp.peakGrip * in.gripFactor * in.load *
                          frictionCurve(out.slipAngle / tp.peakSlipAngle, tp.slidingGrip / tp.peakGrip);
    // Without the turning term a body set nose-down or nose-up rocks from side to side
    // a little every step.
    const float fyCancel = -in.vLat / (in.dt * float(std::max(in.groundedWheels, 1)) * (1.f / in.carMass + in.turning));
    // The smaller magnitude wins, so a slight slide is stopped rather than reversed. For 0.01 m/s,
    // dt 0.01, four wheels, 1200 kg and no turning term, the cancelling force is 300 N per wheel.
    out.fy = std::abs(fyCurve) < std::abs(fyCancel) ? fyCurve : fyCancel;
    return out;
}

Fuel engineFuel(bool running, bool shifting, float rpm, float revLimit, float throttle) {
    Fuel out;
    out.throttle = running && !shifting ? throttle : 0.f;
    out.limiter = running && rpm >= revLimit;
    if (out.limiter) out.throttle = 0.f;
    return out;
}

float engineTorqueAt(const DrivetrainSettings& s, bool running, float fuel, float fullTorque, float rpm) {
    const float friction =
        s.engineBrakeTorque *
        (kIdleFrictionShare + kRevFrictionShare * std::clamp(rpm / std::max(s.revLimit, 1.f), 0.f, kMaxOverRevShare));
    // Fuel blends drive and friction: at 0.25 fuel, 200 N m full torque and 40 N m friction give
    // 50 - 30 = 20 N m.
    float torque = fuel * fullTorque - (1.f - fuel) * friction;
    // The idle governor opens the idle air to hold the idle revs, below the curve too.
    if (running && rpm < s.idleRpm && !s.torqueCurve.empty())
        torque += std::clamp((s.idleRpm - rpm) / kIdleGovernorRpm, 0.f, 1.f) * (s.torqueCurve.front().y + friction);
    return torque;
}

float clutchEngagement(const DrivetrainSettings& s, float engineRpm, float inputSpeed, float ratio, float pedal) {
    auto closing = [&](float rpm) {
        const float x = std::clamp((rpm - s.idleRpm) / std::max(s.launchRpm - s.idleRpm, kMinClutchBandRpm), 0.f, 1.f);
        return x * x;
    };
    float engagement = 0.f;
    // Taking the faster side keeps the clutch closed on a rolling car even if the engine revs sag.
    // Halfway from idle to launch revs the squared curve gives 0.25. Neutral leaves it open.
    if (ratio != 0.f) engagement = std::max(closing(engineRpm), closing(std::abs(inputSpeed) / kRpmToRad));
    return engagement * (1.f - pedal);
}

float clutchCompliance(const DrivetrainSettings& s, float ratio, float drivenInertia, float h) {
    // The ratio counts twice: it multiplies the torque reaching the wheels, then multiplies their
    // speed change back at the gearbox input.
    return h * (1.f / s.engineInertia + ratio * ratio / drivenInertia);
}

float clutchTorqueWith(const DrivetrainSettings& s, float engagement, float speedGap, float drivenInertia,
                       float compliance) {
    // drivelineSubsteps passes compliance 0 when nothing is driven, so this exit also prevents a
    // division by zero.
    if (engagement <= 0.f || drivenInertia <= 0.f) return 0.f;
    const float cap = engagement * s.clutchMaxTorque;
    // The torque is negative when the wheels outrun the engine, which lets engine friction slow
    // the car.
    return std::clamp(speedGap / compliance, -cap, cap);
}

float clutchTorque(const DrivetrainSettings& s, float engagement, float engineSpeed, float inputSpeed, float ratio,
                   float drivenInertia, float h) {
    if (engagement <= 0.f || drivenInertia <= 0.f) return 0.f;
    return clutchTorqueWith(s, engagement, engineSpeed - inputSpeed, drivenInertia,
                            clutchCompliance(s, ratio, drivenInertia, h));
}

void spinSubstep(DriveWheel& w, float h) {
    w.angularVelocity += w.driveTorque / w.inertia * h;
    const float brakeStep = w.brakeTorque / w.inertia * h;
    // A brake step at least as large as the remaining speed ends at exactly 0. Since drive torque
    // was added first, brakes stronger than the drive hold a standing wheel still.
    w.angularVelocity = std::abs(w.angularVelocity) <= brakeStep
                            ? 0.f
                            : w.angularVelocity - std::copysign(brakeStep, w.angularVelocity);
}

TreadStep treadStep(const DriveWheel& w, float h, float massPerWheel) {
    const TyreParams& tp = *w.tyre;
    // cancelDivisor adds both answers to 1 N: the tread slows by radius squared over inertia, and
    // the car's share of mass speeds up. Load, grip factor, radius and inertia must be set
    // beforehand.
    return {.grip = tp.peakGrip * w.gripFactor * w.load,
            .slidingOverPeak = tp.slidingGrip / tp.peakGrip,
            .cancelDivisor = h * (w.radius * w.radius / w.inertia + 1.f / massPerWheel),
            .h = h,
            .massPerWheel = massPerWheel};
}

void treadSubstep(DriveWheel& w, const TreadStep& k) {
    const TyreParams& tp = *w.tyre;
    const float slipVel = w.angularVelocity * w.radius - w.vLong;
    w.slipRatio = slipVel / std::max(std::abs(w.vLong), kSlipRatioMinSpeed);
    const float fxMax = k.grip * std::abs(frictionCurve(w.slipRatio / tp.peakSlipRatio, k.slidingOverPeak));
    const float fxCancel = slipVel / k.cancelDivisor;
    // fxCancel carries the sign and the friction curve only limits its size, so tiny slips get a
    // tiny force.
    const float fx = std::clamp(fxCancel, -fxMax, fxMax);
    w.angularVelocity -= fx * w.radius / w.inertia * k.h;
    // The next sub-step must see the car's reply; the real body is pushed only afterwards, with
    // the mean of fxSum.
    w.vLong += fx / k.massPerWheel * k.h;
    w.fxSum += fx;
}

void treadSubstep(DriveWheel& w, float h, float massPerWheel) { treadSubstep(w, treadStep(w, h, massPerWheel)); }

DrivelineResult drivelineSubsteps(const DrivetrainSettings& s, const DrivelineInput& in, float omegaE,
                                  std::span<DriveWheel> wheels) {
    DrivelineResult out;
    const float h = in.h;
    const float compliance = in.drivenInertia > 0.f ? clutchCompliance(s, in.ratio, in.drivenInertia, h) : 0.f;
    for (DriveWheel& w : wheels) {
        w.torqueShare = in.shareSum > 0.f ? w.share / in.shareSum : 0.f;
        if (w.onRoad) w.tread = treadStep(w, h, in.massPerWheel);
    }
    for (int step = 0; step < kWheelSubSteps; ++step) {
        // These revs are read before the engine torque acts and also decide the clutch engagement,
        // while the speed gap below uses the updated omegaE.
        const float rpm = omegaE / kRpmToRad;
        out.engineTorque = engineTorqueAt(s, in.running, in.fuel, in.fullTorque, rpm);
        omegaE += out.engineTorque / s.engineInertia * h;
        // Friction alone would otherwise turn a stopped engine backwards.
        if (!in.running) omegaE = std::max(0.f, omegaE);

        float wheelSpeed = 0.f;
        for (const DriveWheel& w : wheels) wheelSpeed += w.share * w.angularVelocity;
        // The gearbox input turns at the share-weighted mean of the wheel speeds times the ratio;
        // undriven wheels have share 0 and drop out.
        const float inputSpeed = in.shareSum > 0.f ? wheelSpeed / in.shareSum * in.ratio : 0.f; // rad/s
        out.clutch = clutchEngagement(s, rpm, inputSpeed, in.ratio, in.clutchPedal);
        const float torque = clutchTorqueWith(s, out.clutch, omegaE - inputSpeed, in.drivenInertia, compliance);
        omegaE -= torque / s.engineInertia * h;
        if (in.running && omegaE < 0.f) omegaE = 0.f;

        for (DriveWheel& w : wheels) {
            w.driveTorque = torque * in.ratio * s.drivetrainEfficiency * w.torqueShare;
            if (in.onDyno && w.share > 0.f) {
                // The rollers hold the wheel's speed; what the drivetrain pushes is measured.
                w.angularVelocity = in.dynoWheelSpeed;
                out.dynoTorqueSum += w.driveTorque;
                continue;
            }
            // Drive and brakes come before the tread so that its slip includes the speed change
            // they just made.
            spinSubstep(w, h);
            if (w.onRoad) treadSubstep(w, w.tread);
        }
    }
    out.engineSpeed = omegaE;
    return out;
}

TyreForce frictionBudget(TyreForce f, float gx, float gy) {
    if (gx > 0.f && gy > 0.f) {
        // With both grips at 4000 N, forces of 3000 and 4000 N use 1.25 of the budget and shrink
        // to 2400 and 3200 N, keeping their direction.
        const float use = std::sqrt((f.fx / gx) * (f.fx / gx) + (f.fy / gy) * (f.fy / gy));
        if (use > 1.f) {
            f.fx /= use;
            f.fy /= use;
        }
    }
    return f;
}

WheelPose wheelPose(const WheelPoseInput& in) {
    const float side = in.rightSide ? 1.f : -1.f;
    WheelPose out;
    out.position = glm::vec3(0.f, -(in.travel - in.compression) - in.drop, 0.f);
    // The rightmost turn acts first: spin about the axle, then camber mirrored by side, then
    // steering. fmod keeps the ever-growing spin angle small for the trigonometry.
    out.rotation = glm::angleAxis(glm::radians(in.steerDegrees), glm::vec3(0, 1, 0)) *
                   glm::angleAxis(glm::radians(in.camberDegrees * side), glm::vec3(0, 0, 1)) *
                   glm::angleAxis(std::fmod(in.spinAngle, 2.f * kPi), glm::vec3(1, 0, 0));
    return out;
}

} // namespace vehicle
