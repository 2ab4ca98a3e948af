// The engine-power model: torque from the curve, the boost model with and without a
// turbo graph, the injector limit and the torque factor.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "vehicle/Drivetrain.h"

using vehicle::Drivetrain;

namespace {

// A 1.6-litre engine: 140 N m at 3000 rpm, no injector limit to speak of.
void engine16(Drivetrain& d) {
    // Points are (rpm, N m) in rising rpm. At 4500, halfway along the second segment, the torque
    // is 130, the figure many tests below start from.
    d.torqueCurve = {{1000.f, 100.f}, {3000.f, 140.f}, {6000.f, 120.f}};
    d.revLimit = 6000.f;
    d.displacement = d.stockDisplacement = 1.6f;
    d.injectorCount = 4;
    d.injectorFlow = 1000.f; // far above what the engine makes
    // The gear in which the built-in model's target applies in full; gear 1 gets far less, as
    // BoostTargetByGearAndThrottle shows.
    d.gear = 2;
}

} // namespace

TEST(EnginePower, CurveTorqueInterpolatesAndIsZeroOutside) {
    const std::vector<glm::vec2> curve = {{1000.f, 100.f}, {3000.f, 140.f}, {6000.f, 120.f}};
    struct Case {
        float rpm, torque;
    };
    // Both end points belong to the curve, but one rpm beyond either gives 0 instead of the
    // nearest torque. Between points it is linear: 2000 lies halfway from 1000 to 3000, so 100 and
    // 140 give 120.
    for (const Case c : {Case{999.f, 0.f}, Case{1000.f, 100.f}, Case{2000.f, 120.f}, Case{3000.f, 140.f},
                         Case{4500.f, 130.f}, Case{6000.f, 120.f}, Case{6001.f, 0.f}, Case{0.f, 0.f}})
        EXPECT_FLOAT_EQ(vehicle::curveTorque(curve, c.rpm), c.torque) << c.rpm;
    EXPECT_FLOAT_EQ(vehicle::curveTorque({}, 3000.f), 0.f);
}

TEST(EnginePower, NoTurboMeansNoBoostAndTheCurvesTorque) {
    Drivetrain d;
    engine16(d);
    engine::Random rnd(1);
    d.rpm = 4500.f;
    d.boost = 0.3f; // left from before: kept, never updated without a turbo
    d.maxBoost = 0.f;
    const float t = d.stepEngineTorque(0.01f, true, rnd);
    EXPECT_FLOAT_EQ(d.boost, 0.3f);
    // A leftover boost still counts without a turbo: 130 x 1.3 = 169 N m.
    EXPECT_FLOAT_EQ(t, 130.f * (1.f + 0.3f));
}

TEST(EnginePower, BuiltInBoostStartsAt3375OnA16WithA18Turbo) {
    Drivetrain d;
    engine16(d);
    d.maxBoost = 1.f;
    d.displacementFor3000 = 1.8f;
    // s = 3000 * 1.8 / 1.6 = 3375, e = 0.95 * 1.8 * 6000 / 1.6 = 6412.5
    struct Case {
        float rpm, target;
    };
    // The target is 0 below s - 1000 = 2375, then climbs 0.5 over 1000 rpm, so 2875 gives 500 /
    // 1000 x 0.5 = 0.25. From s to e it climbs the other half: 4893.75 is the midpoint, hence
    // 0.75.
    for (const Case c : {Case{2000.f, 0.f}, Case{2374.f, 0.f}, Case{2875.f, 0.25f}, Case{3375.f, 0.5f},
                         Case{4893.75f, 0.75f}, Case{6412.5f, 1.f}})
        EXPECT_NEAR(vehicle::builtInTargetBoost(d, c.rpm, -9.f), c.target, 1e-4) << c.rpm;
    // The last argument is the current target, returned when no range applies; -9 is a value the
    // model would not produce itself.
    EXPECT_FLOAT_EQ(vehicle::builtInTargetBoost(d, 2375.f, -9.f), -9.f) << "exactly at s - 1000 the target stays";
    // Past e the target falls by the relative overshoot: 587.5 / 6412.5 is about 0.092, leaving
    // about 0.908.
    EXPECT_NEAR(vehicle::builtInTargetBoost(d, 7000.f, 0.f), 1.f - (7000.f - 6412.5f) / 6412.5f, 1e-5);

    engine::Random rnd(1);
    d.rpm = 3375.f;
    d.stepEngineTorque(0.01f, true, rnd);
    EXPECT_FLOAT_EQ(d.turboStartRpm, 3375.f);
    EXPECT_FLOAT_EQ(d.targetBoost, 0.5f);
    EXPECT_FLOAT_EQ(d.boost, 0.5f * 0.02f) << "spools by spool speed x step";
}

TEST(EnginePower, BoostTargetByGearAndThrottle) {
    struct Case {
        int gear;
        bool throttle;
        float expected;
    };
    // At 3375 rpm the full target is 0.5, and gear 1 gets a twentieth of it. Off the throttle the
    // target goes negative in gears 0 and 3, while gear 1 keeps the 0.123 set beforehand.
    for (const Case c : {Case{2, true, 0.5f}, Case{1, true, 0.025f}, Case{0, false, -0.8f}, Case{3, false, -1.f},
                         Case{1, false, 0.123f}}) {
        Drivetrain d;
        engine16(d);
        d.maxBoost = 1.f;
        d.displacementFor3000 = 1.8f;
        d.rpm = 3375.f;
        d.gear = c.gear;
        d.targetBoost = 0.123f;
        engine::Random rnd(1);
        d.stepEngineTorque(0.01f, c.throttle, rnd);
        EXPECT_FLOAT_EQ(d.targetBoost, c.expected) << c.gear << c.throttle;
    }
}

TEST(EnginePower, BlowOffWhenLiftingOnBoostUnlessSuppressed) {
    for (bool suppress : {false, true}) {
        Drivetrain d;
        engine16(d);
        d.maxBoost = 1.f;
        d.displacementFor3000 = 1.8f;
        d.rpm = 5000.f;
        // Boost is already up and the throttle argument below is false, which together make the
        // lift that should count one blow-off.
        d.boost = 0.8f;
        d.suppressBlowOff = suppress;
        engine::Random rnd(1);
        d.stepEngineTorque(0.01f, false, rnd);
        EXPECT_EQ(d.blowOffCount, suppress ? 0 : 1);
    }
}

TEST(EnginePower, TurboGraphReplacesTheBuiltInModel) {
    Drivetrain d;
    engine16(d);
    d.maxBoost = 1.f;
    d.displacementFor3000 = 1.8f;
    engine::Component owner;
    const std::vector<glm::vec2> graph = {{2000.f, 0.2f}, {4000.f, 0.6f}};
    d.setTurboGraph(&owner, &graph);
    engine::Random rnd(1);
    d.rpm = 3000.f;
    d.stepEngineTorque(0.01f, true, rnd);
    // 3000 is halfway between the graph's points, so 0.2 and 0.6 give 0.4. The built-in model
    // would give 0.3125 here, so the two cannot be confused.
    EXPECT_FLOAT_EQ(d.targetBoost, 0.4f);
    d.rpm = 4000.f; // on a point: no segment strictly encloses it, the target stays
    d.stepEngineTorque(0.01f, true, rnd);
    EXPECT_FLOAT_EQ(d.targetBoost, 0.4f);
    // Below the graph's first point the target passed in comes back unchanged.
    EXPECT_FLOAT_EQ(vehicle::graphTargetBoost(graph, 1000.f, 0.7f), 0.7f);
}

TEST(EnginePower, BoostRaisesTorqueLessTheTurboLoss) {
    Drivetrain d;
    engine16(d);
    d.maxBoost = 1.f;
    d.displacementFor3000 = 1.8f;
    d.turboLoss = 0.25f;
    d.boost = 0.8f;
    d.spoolSpeed = 0.f; // hold the boost where it is
    d.rpm = 4500.f;
    engine::Random rnd(1);
    // A loss of 0.25 leaves 0.8 x 0.75 = 0.6 of boost, so 130 x 1.6 = 208 N m. The factor below
    // halves the final torque to 104.
    EXPECT_FLOAT_EQ(d.stepEngineTorque(0.01f, true, rnd), 130.f * (1.f + 0.8f * 0.75f));
    d.torqueFactor = 0.5f;
    EXPECT_FLOAT_EQ(d.stepEngineTorque(0.01f, true, rnd), 0.5f * 130.f * (1.f + 0.8f * 0.75f));
}

TEST(EnginePower, InjectorsCapThePowerJustBelowTheirLimit) {
    Drivetrain d;
    engine16(d);
    d.injectorCount = 4;
    d.injectorFlow = 550.f;
    // Four injectors at 550 give 429, or 0.195 per injector and unit of flow; at 100 the same rate
    // gives 78.
    EXPECT_NEAR(d.injectorMaxPower(), 429.f, 1e-3);
    d.injectorFlow = 100.f; // 78 hp, while the curve makes 130 N m x 4500 rpm = 83 hp
    d.rpm = 4500.f;
    // A fixed seed makes the wavering cap repeat exactly on every run.
    engine::Random rnd(5);
    float lo = 1e9f, hi = 0.f;
    for (int i = 0; i < 2000; ++i) {
        const float hp = d.rpm * d.stepEngineTorque(0.01f, true, rnd) / 7021.3237f;
        lo = std::min(lo, hp);
        hi = std::max(hi, hp);
    }
    const float pmax = 78.f, p = 4500.f * 130.f / 7021.3237f;
    EXPECT_LE(hi, pmax + 1e-3f);
    // With p about 83.3 the bound is (1 - 8.33 / 76.95) x 78, about 69.6 hp, so each step must
    // land between that and 78.
    EXPECT_GE(lo, (1.f - 0.1f * p / (pmax - 1.05f)) * pmax - 1e-3f);
    EXPECT_GT(hi - lo, 1.f) << "the cap wavers from step to step";
}

TEST(EnginePower, PeakPowerRevsFollowTheCurveAndTheLimitAsTheyChange) {
    Drivetrain d;
    engine16(d);
    EXPECT_FLOAT_EQ(d.peakPowerRpm(), 6000.f) << "the power still rises at the limit";
    // A part changes the curve in place: the torque falls off past 3000 rpm.
    d.torqueCurve.back().y = 60.f;
    // From 3000 to 6000 rpm the torque now drops from 140 to 60, which is 220 - rpm x 80 / 3000.
    // Multiplied by rpm, that peaks at 220 x 3000 / 160 = 4125.
    EXPECT_NEAR(d.peakPowerRpm(), 4125.f, 0.5f) << "the peak of the falling segment's power";
    d.revLimit = 4000.f;
    EXPECT_FLOAT_EQ(d.peakPowerRpm(), 3000.f);
    d.torqueCurve.clear();
    EXPECT_FLOAT_EQ(d.peakPowerRpm(), 4000.f) << "no curve: the limit";
}
