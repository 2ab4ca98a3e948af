#include "vehicle/Drivetrain.h"

#include <algorithm>

namespace vehicle {
namespace {

// The automatic changes up this far past peak power, and at the latest this short of
// the limiter, so it never sits on the cut.
constexpr float kUpshiftPastPeakPower = 1.05f;
constexpr float kUpshiftBelowLimiterRpm = 150.f;

// The built-in boost model: a turbo sized for displacementFor3000 litres builds from
// 3000 rpm on such an engine (earlier on a bigger one), half of its boost comes over the
// first 1000 rpm and the rest by 95 % of the rev limit's share.
constexpr float kTurboSizedRpm = 3000.f;
constexpr float kTurboLeadInRpm = 1000.f;
constexpr float kTurboFullBoostShare = 0.95f;
// Boost aimed for without throttle: in neutral the turbo idles at a twentieth of its
// target; off throttle in reverse or a forward gear the manifold pulls a vacuum (bar).
constexpr float kNeutralBoostShare = 0.05f;
constexpr float kReverseLiftBoost = -0.8f;
constexpr float kForwardLiftBoost = -1.f;
// A drop from above this boost (bar) to a vacuum lets the blow-off valve sound.
constexpr float kBlowOffBoost = 0.5f;

// The injector cap wavers by up to a tenth of the excess power, so the power hovers
// just under the cap instead of sitting on it.
constexpr float kCapWaver = 0.1f;
constexpr float kCapWaverFloorHp = 1.05f;

} // namespace

void Drivetrain::reflect(engine::Fields<Drivetrain>& f) {
    using D = Drivetrain;
    f("gearRatios", &D::gearRatios)("finalDriveRatio", &D::finalDriveRatio)("shiftTime", &D::shiftTime)(
        "automatic", &D::automatic)("autoReverse", &D::autoReverse)("hShifter", &D::hShifter)(
        "upshiftRpm", &D::upshiftRpm)("downshiftRpm", &D::downshiftRpm)("drive", &D::drive)("frontTorqueShare",
                                                                                            &D::frontTorqueShare)(
        "drivetrainEfficiency", &D::drivetrainEfficiency)("torqueCurve", &D::torqueCurve)("revLimit", &D::revLimit)(
        "idleRpm", &D::idleRpm)("engineInertia", &D::engineInertia)("engineBrakeTorque", &D::engineBrakeTorque)(
        "clutchMaxTorque", &D::clutchMaxTorque)("launchRpm", &D::launchRpm)("stockDisplacement", &D::stockDisplacement)(
        "displacement", &D::displacement)("injectorCount", &D::injectorCount)("injectorFlow", &D::injectorFlow)(
        "startsRunning", &D::startsRunning)("maxBoost", &D::maxBoost)("displacementFor3000", &D::displacementFor3000)(
        "turboLoss", &D::turboLoss)("spoolSpeed", &D::spoolSpeed)("suppressBlowOff", &D::suppressBlowOff)(
        "torqueFactor", &D::torqueFactor);
}

float Drivetrain::currentRatio() const {
    if (shifting() || gear < 0 || gear > lastGear()) return 0.f;
    return gearRatios[size_t(gear)] * finalDriveRatio;
}

float Drivetrain::peakPowerRpm() const {
    if (!peakKnown_ || revLimit != peakRevLimit_ || torqueCurve != peakCurve_) {
        peakRpm_ = findPeakPowerRpm();
        peakRevLimit_ = revLimit;
        peakCurve_ = torqueCurve;
        peakKnown_ = true;
    }
    return peakRpm_;
}

float Drivetrain::findPeakPowerRpm() const {
    // Power n x T(n) on a straight segment T = a + b n peaks at a point or at -a / 2b.
    float best = revLimit, bestPower = -1.f;
    auto consider = [&](float n) {
        const float p = n * curveTorque(torqueCurve, n);
        if (n > 0.f && n <= revLimit && p > bestPower) bestPower = p, best = n;
    };
    for (size_t i = 0; i < torqueCurve.size(); ++i) {
        consider(torqueCurve[i].x);
        if (i + 1 == torqueCurve.size()) break;
        const glm::vec2 p = torqueCurve[i], q = torqueCurve[i + 1];
        if (q.x <= p.x) continue;
        const float b = (q.y - p.y) / (q.x - p.x), a = p.y - b * p.x;
        if (b < 0.f) {
            const float n = -a / (2.f * b);
            if (n > p.x && n < q.x) consider(n);
        }
    }
    return best;
}

bool Drivetrain::wantsUpshift(float inputRpm) const {
    if (gear < 2 || gear >= lastGear()) return false;
    if (upshiftRpm > 0.f) return inputRpm >= upshiftRpm;
    return inputRpm >= std::min(peakPowerRpm() * kUpshiftPastPeakPower, revLimit - kUpshiftBelowLimiterRpm);
}

void Drivetrain::setTurboGraph(engine::Component* owner, const std::vector<glm::vec2>* graph) {
    graphOwner_ = owner;
    graph_ = owner ? graph : nullptr;
}

void Drivetrain::shiftTo(int g) {
    if (g < 0 || g > lastGear() || g == gear) return;
    targetGear = g;
    gear = g;
    shiftTimer = shiftTime;
}

float curveTorque(const std::vector<glm::vec2>& curve, float rpm) {
    // Linear between neighbouring points; a point's own revs give its own torque (the
    // curve has no holes at its points); outside the curve the engine makes nothing.
    if (curve.empty() || rpm < curve.front().x || rpm > curve.back().x) return 0.f;
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        const glm::vec2 a = curve[i], b = curve[i + 1];
        if (rpm >= a.x && rpm <= b.x) {
            if (b.x <= a.x) return a.y;
            return a.y + (b.y - a.y) * (rpm - a.x) / (b.x - a.x);
        }
    }
    return curve.size() == 1 ? curve.front().y : 0.f;
}

float builtInTargetBoost(const DrivetrainSettings& d, float n, float previous) {
    if (d.displacement <= 0.f) return 0.f;
    const float pmax = d.maxBoost;
    const float s = kTurboSizedRpm * d.displacementFor3000 / d.displacement;                    // boost starts building
    const float e = kTurboFullBoostShare * d.displacementFor3000 * d.revLimit / d.displacement; // full boost
    if (n < s - kTurboLeadInRpm) return 0.f;
    if (n == s - kTurboLeadInRpm) return previous;
    if (n <= s) return 0.5f * pmax * (n - (s - kTurboLeadInRpm)) / kTurboLeadInRpm;
    if (n <= e) return 0.5f * pmax + 0.5f * pmax * (n - s) / (e - s);
    return pmax - pmax * (n - e) / e;
}

float graphTargetBoost(const std::vector<glm::vec2>& graph, float n, float previous) {
    for (size_t i = 0; i + 1 < graph.size(); ++i) {
        const glm::vec2 a = graph[i], b = graph[i + 1];
        if (n > a.x && n < b.x) return a.y + (b.y - a.y) * (n - a.x) / (b.x - a.x);
    }
    return previous;
}

float Drivetrain::stepEngineTorque(float dt, bool throttlePressed, engine::Random& random) {
    // Boost builds only on cars with a turbo.
    if (maxBoost > 0.f) {
        if (displacement > 0.f) {
            turboStartRpm = kTurboSizedRpm * displacementFor3000 / displacement;
            turboEndRpm = kTurboFullBoostShare * displacementFor3000 * revLimit / displacement;
        }
        if (throttlePressed || onDyno) {
            const auto* graph = turboGraph();
            targetBoost =
                graph ? graphTargetBoost(*graph, rpm, targetBoost) : builtInTargetBoost(*this, rpm, targetBoost);
            if (gear == 1) targetBoost *= kNeutralBoostShare;
        } else if (gear == 0) {
            targetBoost = kReverseLiftBoost;
        } else if (gear >= 2) {
            targetBoost = kForwardLiftBoost;
        }
        if (targetBoost < 0.f && boost > kBlowOffBoost && !suppressBlowOff) ++blowOffCount;
        boost += (targetBoost - boost) * std::min(1.f, spoolSpeed * dt);
    }

    float torque = curveTorque(torqueCurve, rpm);
    if (boost > 0.f) torque *= 1.f + boost * (1.f - turboLoss);

    // The injectors cap the power; the cap wavers a little so the power hovers below it.
    constexpr float kHpFactor = 7021.3237f; // rpm x N m / kHpFactor = hp
    const float pmax = injectorMaxPower();
    if (rpm > 0.f) {
        const float p = rpm * torque / kHpFactor;
        if (p > pmax) {
            const float low =
                pmax > kCapWaverFloorHp ? std::clamp(1.f - kCapWaver * p / (pmax - kCapWaverFloorHp), 0.f, 1.f) : 0.f;
            torque = random.range(low, 1.f) * pmax * kHpFactor / rpm;
        }
    }
    return torque * torqueFactor;
}

} // namespace vehicle
