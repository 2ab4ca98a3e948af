// The phases of the wheel step, each alone over plain values: suspension and anti-roll,
// brakes, tyre frames and side force, the driveline sub-steps, the grip budget and the
// visual pose.
#include <cmath>

#include <gtest/gtest.h>

#include "vehicle/WheelMath.h"
#include "vehicle/WheelPhases.h"

using namespace vehicle;

namespace {

// Calls the wheel step's functions on hand-built structs, with no engine or scene, and compares
// the results with numbers that can be worked out by hand. The tests share only the step length
// and the vector comparison, so each one stands alone. Load links the phases: the suspension
// yields it, anti-roll shifts it between the wheels of an axle, and the brakes, side force and
// tread sub-step take it as input. Clutch, spin and tread are checked one sub-step at a time
// before the driveline test runs a whole step of them.
constexpr float kDt = 1.f / 60.f;

::testing::AssertionResult near(glm::vec3 a, glm::vec3 b, float tol = 1e-5f) {
    // The tolerance is on the distance between the points. A NaN in either vector makes this
    // comparison false, so the check fails.
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

} // namespace

// Compression is what the reach has left over above the ground, 0.5 - 0.4 = 0.1 m, and the spring
// turns that into 3000 N. Its change over kDt is the damper's speed, positive in bump.
TEST(WheelPhases, SuspensionSpringDamperAndAirborne) {
    const SuspensionSpec s{.travel = 0.2f,
                           .springRate = 30000.f,
                           .bumpRate = 3000.f,
                           .reboundRate = 5000.f,
                           .fastBumpFactor = 0.5f,
                           .fastReboundFactor = 0.25f};
    const float radius = 0.3f; // the ray reaches 0.5 m
    struct Case {
        const char* what;
        float previous;
        std::optional<float> ground;
        bool grounded;
        float compression, speed, load;
    };
    // The fast bump comes to 3000 + 3000 x 3.15 = 12450 N. Past full bump, 0.5 - 0.1 = 0.4 m is
    // clamped to 0.2 m before the speed is taken, so the damper adds nothing. In the air the speed
    // is still -0.05 x 60 = -3 m/s, but the load is zero, not a pull on the ground.
    const Case cases[] = {
        {"at rest", 0.1f, 0.4f, true, 0.1f, 0.f, 3000.f},
        // 0.1 m in one step is 6 m/s of bump: 0.3 m/s at the full rate, the rest at half.
        {"fast bump", 0.f, 0.4f, true, 0.1f, 6.f, 3000.f + 3000.f * (0.3f + 0.5f * 5.7f)},
        {"slow rebound", 0.102f, 0.4f, true, 0.1f, -0.12f, 3000.f - 5000.f * 0.12f},
        {"past full bump the wheel stops at its travel", 0.2f, 0.1f, true, 0.2f, 0.f, 6000.f},
        {"nothing within reach: the wheel drops to full droop", 0.05f, std::nullopt, false, 0.f, -3.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Suspension out = suspensionForce(s, radius, c.previous, c.ground, kDt);
        EXPECT_EQ(out.grounded, c.grounded);
        EXPECT_NEAR(out.compression, c.compression, 1e-6f);
        EXPECT_NEAR(out.compressionSpeed, c.speed, 1e-3f);
        EXPECT_NEAR(out.load, c.load, 0.5f);
    }
}

TEST(WheelPhases, AntiRollMovesLoadToTheMoreCompressedGroundedWheel) {
    const Suspension left{true, 0.12f, 0.f, 3600.f}, right{true, 0.08f, 0.f, 2400.f};
    // The bar's force is its rate times the difference in compression: 20000 x (0.12 - 0.08) = 800
    // N.
    AxleLoads l = antiRoll(20000.f, left, right);
    EXPECT_FLOAT_EQ(l.left, 3600.f + 800.f);
    EXPECT_FLOAT_EQ(l.right, 2400.f - 800.f);
    EXPECT_FLOAT_EQ(l.left + l.right, left.load + right.load) << "a bar moves load, it makes none";

    // The bar now gives 20000 x 0.12 = 2400 N to the left wheel alone. Taking it off the right one
    // would make that load negative, so the sum is not kept here.
    const Suspension airborne{false, 0.f, 0.f, 0.f};
    l = antiRoll(20000.f, left, airborne);
    EXPECT_FLOAT_EQ(l.left, 3600.f + 2400.f);
    EXPECT_FLOAT_EQ(l.right, 0.f) << "a wheel in the air takes no load";

    l = antiRoll(0.f, left, right);
    EXPECT_FLOAT_EQ(l.left, 3600.f);
    EXPECT_FLOAT_EQ(l.right, 2400.f);
}

TEST(WheelPhases, BrakeTorqueSplitsByAxleAndRollsOnlyOnTheGround) {
    // The handbrake is fully on from the start but counts for nothing until handbrakeAxle is set.
    // Each later call changes one field and keeps the rest.
    BrakeInput in{.brake = 0.5f,
                  .handbrake = 1.f,
                  .maxBrakeTorque = 2400.f,
                  .handbrakeTorque = 1800.f,
                  .axleBrakeShare = 0.6f,
                  .handbrakeAxle = false,
                  .grounded = false,
                  .rollingResistance = 0.015f,
                  .load = 4000.f,
                  .radius = 0.3f};
    EXPECT_FLOAT_EQ(wheelBrakeTorque(in), 0.5f * 2400.f * 0.6f / 2.f);
    in.handbrakeAxle = true;
    // The handbrake does not go through axleBrakeShare: half of 1800 Nm joins the foot brake's 360
    // Nm.
    EXPECT_FLOAT_EQ(wheelBrakeTorque(in), 360.f + 900.f);
    in.grounded = true;
    // Rolling resistance is 0.015 x 4000 = 60 N at the tread, or 18 Nm at 0.3 m. The load was set
    // in the airborne calls too, so it is the grounded flag that lets it in.
    EXPECT_FLOAT_EQ(wheelBrakeTorque(in), 1260.f + 0.015f * 4000.f * 0.3f);
}

TEST(WheelPhases, TyreFrameFollowsSteerAndGround) {
    const glm::vec3 up(0, 1, 0), fwd(0, 0, 1);
    auto f = tyreFrame(up, fwd, 0.f, up);
    ASSERT_TRUE(f);
    EXPECT_TRUE(near(f->forward, fwd));
    EXPECT_TRUE(near(f->side, glm::vec3(1, 0, 0)));
    // Steered 90 degrees about up: the tread runs along +x, its side along -z.
    f = tyreFrame(up, fwd, 90.f, up);
    ASSERT_TRUE(f);
    EXPECT_TRUE(near(f->forward, glm::vec3(1, 0, 0)));
    EXPECT_TRUE(near(f->side, glm::vec3(0, 0, -1)));
    // On a slope the frame lies in the ground's plane.
    const glm::vec3 slope = glm::normalize(glm::vec3(0, 1, -0.5f));
    // Taking the part along the normal out of (0, 0, 1) leaves (0, 0.4, 0.8), which is then scaled
    // back to length 1.
    f = tyreFrame(up, fwd, 0.f, slope);
    ASSERT_TRUE(f);
    EXPECT_NEAR(glm::dot(f->forward, slope), 0.f, 1e-6f);
    EXPECT_NEAR(glm::length(f->forward), 1.f, 1e-6f);
    EXPECT_GT(f->forward.y, 0.f) << "uphill";
    // Here the projection has no length and cannot be normalised, so the result is empty and
    // callers must test it before using the axes.
    EXPECT_FALSE(tyreFrame(up, fwd, 0.f, fwd)) << "a wheel pointing into the ground has no frame";
}

TEST(WheelPhases, SideForceCancelsASmallSlideAndIsCappedByTheCurveOnABigOne) {
    const TyreParams& tp = tyreParams(TyreType::TouringFront);
    // A slow car: the tyre could push far more than stops the slide.
    SideSlipInput in{.vLong = 1.f,
                     .vLat = 0.01f,
                     .load = 4000.f,
                     .gripFactor = 1.f,
                     .tyre = &tp,
                     .dt = kDt,
                     .groundedWheels = 4,
                     .carMass = 1000.f,
                     .turning = 0.f};
    SideForce f = sideForce(in);
    // The four wheels share the work: 0.01 m/s x 1000 kg / (4 x 1/60 s) = 150 N each. More than
    // that would push the car past zero and start it sliding the other way.
    EXPECT_NEAR(f.fy, -0.01f / (kDt * 4.f / 1000.f), 1e-3f) << "exactly what stops the slide, no more";
    EXPECT_NEAR(f.slipAngle, std::atan2(0.01f, 1.f), 1e-7f);

    in.turning = 1.f / 1000.f; // the push also turns the body: half the force cancels the slide
    EXPECT_NEAR(sideForce(in).fy, f.fy / 2.f, 1e-3f);

    in = {.vLong = 20.f,
          .vLat = -8.f,
          .load = 4000.f,
          .gripFactor = 0.5f,
          .tyre = &tp,
          .dt = kDt,
          .groundedWheels = 4,
          .carMass = 1000.f,
          .turning = 0.f};
    f = sideForce(in);
    EXPECT_GT(f.fy, 0.f) << "against the slide";
    // Stopping 8 m/s in one step would take 120000 N a wheel, so the curve decides here. Its cap
    // scales with gripFactor, and 1.0001 leaves room for rounding.
    EXPECT_LE(f.fy, tp.peakGrip * 0.5f * 4000.f * 1.0001f) << "never more than the tyre's grip";

    in.vLong = 0.f;
    in.vLat = 0.2f;
    // The angle uses at least 0.5 m/s of forward speed. Without that floor atan2(0.2, 0) would
    // read 90 degrees for the slightest sideways creep; with it the angle is about 22 degrees.
    EXPECT_NEAR(sideForce(in).slipAngle, std::atan2(0.2f, 0.5f), 1e-6f)
        << "a standing wheel reads slip against walking pace";
}

TEST(WheelPhases, EngineFuelFrictionAndIdleGovernor) {
    DrivetrainSettings s;
    s.torqueCurve = {{1000.f, 100.f}, {6000.f, 120.f}};
    s.revLimit = 6000.f;
    s.idleRpm = 850.f;
    s.engineBrakeTorque = 20.f;

    EXPECT_FLOAT_EQ(engineFuel(true, false, 3000.f, 6000.f, 0.7f).throttle, 0.7f);
    EXPECT_FLOAT_EQ(engineFuel(true, true, 3000.f, 6000.f, 0.7f).throttle, 0.f) << "lifted for a gear change";
    // Exactly at the limit already counts as over it.
    const Fuel cut = engineFuel(true, false, 6000.f, 6000.f, 1.f);
    EXPECT_TRUE(cut.limiter);
    EXPECT_FLOAT_EQ(cut.throttle, 0.f);
    EXPECT_FALSE(engineFuel(false, false, 6500.f, 6000.f, 1.f).limiter) << "a stopped engine has no limiter";

    struct Case {
        const char* what;
        bool running;
        float fuel, full, rpm, torque;
    };
    // Friction is 20 x (0.3 + 0.7 x rpm / revLimit), weighted by how far the throttle is closed.
    // The rpm ratio stops at 1.5, so 12000 rpm costs 27 Nm, not 34. Idle air acts like fuel: at
    // one half it halves the 7.75 Nm of friction and adds 50 Nm, about 46.1 Nm in all.
    const Case cases[] = {
        {"full throttle: the curve's torque, no friction", true, 1.f, 110.f, 3000.f, 110.f},
        {"off throttle at the limit: all of the engine brake", true, 0.f, 110.f, 6000.f, -20.f},
        {"off throttle at 3000 rpm: 0.3 + 0.7 x half", true, 0.f, 110.f, 3000.f, -20.f * 0.65f},
        {"far past the limit the friction stops rising", true, 0.f, 0.f, 12000.f, -20.f * (0.3f + 0.7f * 1.5f)},
        // 100 rpm under idle: half the idle air, worth half the curve's first torque plus friction.
        {"the idle governor below idle", true, 0.f, 0.f, 750.f, -20.f * (0.3f + 0.7f * 0.125f) * 0.5f + 0.5f * 100.f},
        {"a stopped engine gets no idle air", false, 0.f, 0.f, 750.f, -20.f * (0.3f + 0.7f * 0.125f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engineTorqueAt(s, c.running, c.fuel, c.full, c.rpm), c.torque, 1e-4f) << c.what;
}

TEST(WheelPhases, SelfActingClutchClosesWithRevsAndCarriesItsCap) {
    DrivetrainSettings s;
    s.idleRpm = 1000.f;
    s.launchRpm = 3000.f;
    s.clutchMaxTorque = 300.f;
    s.engineInertia = 0.2f;
    const float ratio = 12.f;
    EXPECT_FLOAT_EQ(clutchEngagement(s, 1000.f, 0.f, ratio, 0.f), 0.f) << "open at idle";
    // (2000 - 1000) / (3000 - 1000) = 0.5, and the engagement is its square.
    EXPECT_FLOAT_EQ(clutchEngagement(s, 2000.f, 0.f, ratio, 0.f), 0.25f) << "half way: a quarter closed";
    EXPECT_FLOAT_EQ(clutchEngagement(s, 3500.f, 0.f, ratio, 0.f), 1.f);
    // The engine is only at idle here; the gear side turning at 3000 rpm closes the clutch by
    // itself.
    EXPECT_FLOAT_EQ(clutchEngagement(s, 1000.f, 3000.f * kRpmToRad, ratio, 0.f), 1.f) << "a rolling car closes it too";
    EXPECT_FLOAT_EQ(clutchEngagement(s, 3500.f, 0.f, ratio, 0.75f), 0.25f) << "the pedal opens it";
    EXPECT_FLOAT_EQ(clutchEngagement(s, 3500.f, 0.f, 0.f, 0.f), 0.f) << "neutral";

    const float h = kDt / 8.f;
    // Each Nm closes the gap at 1 / 0.2 + 12 x 12 / 2 = 77 rad/s², so meeting within h = 1/480 s
    // would take about 1870 Nm. The cap of 300 holds instead.
    EXPECT_FLOAT_EQ(clutchTorque(s, 1.f, 300.f, 0.f, ratio, 2.f, h), 300.f) << "a big speed gap: the cap";
    EXPECT_FLOAT_EQ(clutchTorque(s, 0.5f, 0.f, 300.f, ratio, 2.f, h), -150.f)
        << "the cap shrinks with engagement, both ways";
    // A small gap: exactly what brings both sides to one speed in the sub-step.
    const float t = clutchTorque(s, 1.f, 100.5f, 100.f, ratio, 2.f, h);
    // The ratio counts twice, once on the torque going to the wheels and once on their speed seen
    // from the engine. For this gap t is about 3.1 Nm and both sides end near 100.47 rad/s.
    EXPECT_NEAR(100.5f - t / s.engineInertia * h, 100.f + t * ratio * ratio / 2.f * h, 1e-3f);
    EXPECT_FLOAT_EQ(clutchTorque(s, 0.f, 300.f, 0.f, ratio, 2.f, h), 0.f);
    // Zero inertia would be a divisor in that sum, so it has to give no torque.
    EXPECT_FLOAT_EQ(clutchTorque(s, 1.f, 300.f, 0.f, ratio, 0.f, h), 0.f) << "nothing driven";
}

TEST(WheelPhases, SpinAndTreadSubsteps) {
    const TyreParams& tp = tyreParams(TyreType::TouringRear);
    const float h = kDt / 8.f;
    // Brakes hold the wheel, never turn it backwards.
    DriveWheel w{.inertia = 1.f, .brakeTorque = 1e6f, .angularVelocity = 5.f};
    // Applied as a plain torque, this brake would reverse the wheel within h. The speed must stop
    // at exactly zero.
    spinSubstep(w, h);
    EXPECT_EQ(w.angularVelocity, 0.f);
    w = {.inertia = 1.f, .brakeTorque = 60.f, .angularVelocity = -5.f};
    // The brake works against the direction of turning: 60 / 480 = 0.125 rad/s, from -5 to -4.875.
    spinSubstep(w, h);
    EXPECT_NEAR(w.angularVelocity, -5.f + 60.f * h, 1e-5f);
    w = {.inertia = 2.f, .angularVelocity = 1.f, .driveTorque = 480.f};
    spinSubstep(w, h);
    EXPECT_NEAR(w.angularVelocity, 1.f + 240.f * h, 1e-5f);

    // A wheel rolling at road speed pushes nothing.
    w = {.inertia = 1.f,
         .radius = 0.25f,
         .onRoad = true,
         .load = 4000.f,
         .tyre = &tp,
         .angularVelocity = 60.f,
         .vLong = 15.f};
    // 60 x 0.25 is exactly 15 in floats, so the slip is a true zero and the force can be compared
    // exactly.
    treadSubstep(w, h, 250.f);
    EXPECT_EQ(w.fxSum, 0.f);
    // A small slip of a slow wheel is cancelled in one sub-step: tread and road meet.
    w = {.inertia = 1.f,
         .radius = 0.3f,
         .onRoad = true,
         .load = 4000.f,
         .tyre = &tp,
         .angularVelocity = 0.5f / 0.3f + 0.01f,
         .vLong = 0.5f};
    // The tread is 0.01 x 0.3 = 0.003 m/s faster than the road. A force larger than what closes
    // that gap would flip the slip's sign from one sub-step to the next.
    treadSubstep(w, h, 250.f);
    EXPECT_GT(w.fxSum, 0.f);
    EXPECT_NEAR(w.angularVelocity * w.radius, w.vLong, 1e-4f);
    // A wheel spinning hard on the spot is held to the tyre's grip.
    w = {.inertia = 1.f, .radius = 0.3f, .onRoad = true, .load = 4000.f, .tyre = &tp, .angularVelocity = 100.f};
    treadSubstep(w, h, 250.f);
    EXPECT_GT(w.fxSum, 0.f);
    EXPECT_LE(w.fxSum, tp.peakGrip * 4000.f * 1.0001f);
    EXPECT_GT(w.angularVelocity * w.radius, w.vLong) << "still spinning";
}

TEST(WheelPhases, DrivelineRevsAFreeEngineAndMeasuresOnTheRollers) {
    DrivetrainSettings s;
    s.torqueCurve = {{800.f, 100.f}, {6000.f, 100.f}};
    const TyreParams& tp = tyreParams(TyreType::TouringRear);
    // Each case needs fresh wheels, because drivelineSubsteps changes the array it is given. Only
    // wheels 2 and 3 are driven, each with half the torque.
    auto wheels = [&] {
        std::array<DriveWheel, 4> w{};
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = {.share = i >= 2 ? 0.5f : 0.f, .inertia = 1.f, .radius = 0.3f, .tyre = &tp};
        return w;
    };
    const float h = kDt / float(kWheelSubSteps);

    // Neutral at full throttle: only the engine's own inertia takes the torque.
    auto w = wheels();
    DrivelineInput in{.fuel = 1.f, .fullTorque = 100.f, .ratio = 0.f, .shareSum = 1.f, .drivenInertia = 2.f, .h = h};
    DrivelineResult r = drivelineSubsteps(s, in, 3000.f * kRpmToRad, w);
    EXPECT_FLOAT_EQ(r.clutch, 0.f);
    // The curve is flat and full fuel leaves no friction, so the sub-steps all add the same speed
    // and together cover kDt, not h.
    EXPECT_NEAR(r.engineSpeed, 3000.f * kRpmToRad + 100.f / s.engineInertia * kDt, 1e-2f);
    for (const DriveWheel& x : w) EXPECT_EQ(x.angularVelocity, 0.f);

    // On the rollers in a gear: the driven wheels keep the rollers' speed and the torque
    // they take is measured; the free wheels are left alone.
    w = wheels();
    in.ratio = 4.f;
    in.onDyno = true;
    in.dynoWheelSpeed = 50.f;
    // At ratio 4 the rollers' 50 rad/s is 200 rad/s on the gear side, against about 419 for the
    // engine, so the clutch drives the rollers and the torque is positive.
    r = drivelineSubsteps(s, in, 4000.f * kRpmToRad, w);
    EXPECT_FLOAT_EQ(r.clutch, 1.f);
    EXPECT_GT(r.dynoTorqueSum, 0.f);
    EXPECT_EQ(w[2].angularVelocity, 50.f);
    EXPECT_EQ(w[3].angularVelocity, 50.f);
    EXPECT_EQ(w[0].angularVelocity, 0.f);
    EXPECT_FLOAT_EQ(w[2].driveTorque, w[3].driveTorque) << "the open differential splits evenly";
    EXPECT_FLOAT_EQ(w[0].driveTorque, 0.f);

    // A stopped engine never turns backwards.
    w = wheels();
    in = {.running = false, .ratio = 4.f, .shareSum = 1.f, .drivenInertia = 2.f, .h = h};
    // Friction keeps its fixed part at 0 rpm, so plain integration would take the speed below
    // zero.
    r = drivelineSubsteps(s, in, 0.f, w);
    EXPECT_GE(r.engineSpeed, 0.f);
}

TEST(WheelPhases, FrictionBudgetScalesOntoTheGripEllipse) {
    // Each force is measured against its own limit: 0.3 and 0.4 make 0.5, inside the ellipse, so
    // nothing changes.
    TyreForce f = frictionBudget({300.f, 400.f}, 1000.f, 1000.f);
    EXPECT_FLOAT_EQ(f.fx, 300.f);
    EXPECT_FLOAT_EQ(f.fy, 400.f);
    // 3000 / 1000 and 4000 / 2000 make a length of about 3.61. Dividing both forces by it gives
    // about 832 and -1109 N.
    f = frictionBudget({3000.f, -4000.f}, 1000.f, 2000.f);
    EXPECT_NEAR(std::hypot(f.fx / 1000.f, f.fy / 2000.f), 1.f, 1e-6f);
    EXPECT_NEAR(f.fx / f.fy, 3000.f / -4000.f, 1e-6f) << "the direction stays";
    f = frictionBudget({3000.f, 4000.f}, 0.f, 1000.f);
    EXPECT_FLOAT_EQ(f.fx, 3000.f) << "no budget without load: nothing to scale";

    const TyreFrame frame{glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)};
    EXPECT_TRUE(near(contactForce(frame, {10.f, -2.f}), glm::vec3(-2.f, 0.f, 10.f)));
}

TEST(WheelPhases, WheelPoseHangsSteersAndCambersBySide) {
    WheelPoseInput in{.travel = 0.2f,
                      .compression = 0.05f,
                      .drop = 0.01f,
                      .steerDegrees = 0.f,
                      .camberDegrees = 3.f,
                      .spinAngle = 0.f,
                      .rightSide = true};
    WheelPose right = wheelPose(in);
    // The wheel hangs by the travel not used up, 0.2 - 0.05 = 0.15 m, plus the 0.01 m drop.
    EXPECT_TRUE(near(right.position, glm::vec3(0.f, -0.16f, 0.f)));
    in.rightSide = false;
    WheelPose left = wheelPose(in);
    // The tops of both wheels lean the same way relative to the car's centre line.
    const glm::vec3 topR = right.rotation * glm::vec3(0, 1, 0), topL = left.rotation * glm::vec3(0, 1, 0);
    EXPECT_NEAR(topR.x, -topL.x, 1e-6f);
    EXPECT_NE(topR.x, 0.f);
    // A full turn of spin looks like none.
    in.spinAngle = 2.f * kPi + 0.5f;
    const glm::quat a = wheelPose(in).rotation;
    in.spinAngle = 0.5f;
    // A quaternion and its negative are the same rotation, and a full turn can flip the sign, so
    // only the size of the dot product counts.
    EXPECT_NEAR(std::abs(glm::dot(a, wheelPose(in).rotation)), 1.f, 1e-5f);
    in.steerDegrees = 90.f;
    in.camberDegrees = 0.f;
    in.spinAngle = 0.f;
    // This is the same turning sense as tyreFrame at 90 degrees, so the visible wheel points where
    // the tyre rolls.
    EXPECT_TRUE(near(wheelPose(in).rotation * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)));
}
