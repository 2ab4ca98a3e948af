// The player controller's input query: pedals and the speed limit, the three steering
// ways, gear requests from the lever, the panel and the H-shifter, light and view
// requests, and a car driven by the keyboard's named controls alone.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/controls/AxisCarControllerFixture.h"
#include "vehicle/Axles.h"

using controls::AxisCarController;
using t2test::PlayerCar;

namespace {

void setForwardSpeedKmh(PlayerCar& p, float kmh) {
    p.car->getComponent<engine::Rigidbody>()->setVelocity(p.car->forward() * (kmh / 3.6f));
}

} // namespace

TEST(AxisCarController, ThrottlePedalIsCutAtTheSpeedLimit) {
    PlayerCar p;
    p.ctl->throttle_pedal = true;
    const struct {
        float limit, kmh, throttle;
    } cases[] = {
        {120.f, 119.f, 1.f}, // just below
        {120.f, 120.f, 0.f}, // at the limit counts as reached
        {120.f, 150.f, 0.f},
        {0.f, 200.f, 1.f}, // 0: no limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " km/h limit at " << c.kmh);
        p.ctl->veloLimit = c.limit;
        setForwardSpeedKmh(p, c.kmh);
        EXPECT_EQ(p.query().throttle, c.throttle);
    }
    p.ctl->throttle_pedal = false;
    p.ctl->brake_pedal = true;
    const auto q = p.query();
    EXPECT_EQ(q.throttle, 0.f);
    EXPECT_EQ(q.brake, 1.f);
}

TEST(AxisCarController, SteerButtonsRampInAndOut) {
    PlayerCar p;
    p.ctl->steerMode = AxisCarController::smButtons;
    p.ctl->left_pressed = true;
    p.seconds(1.0);
    EXPECT_NEAR(p.ctl->si_left, 0.4f, 1e-3f);
    EXPECT_NEAR(p.query().steer, -0.8f, 2e-3f);

    // Both held: the right ramp catches up with the left once both are full.
    p.ctl->right_pressed = true;
    p.seconds(3.0);
    EXPECT_EQ(p.ctl->si_left, 1.f);
    EXPECT_EQ(p.ctl->si_right, 1.f);
    EXPECT_EQ(p.query().steer, 0.f);

    // Released: back to straight within a second.
    p.ctl->left_pressed = p.ctl->right_pressed = false;
    p.seconds(1.01);
    EXPECT_EQ(p.ctl->si_left, 0.f);
    EXPECT_EQ(p.ctl->si_right, 0.f);

    // Full lock with a strong gain is clamped.
    p.ctl->si_right = 1.f;
    p.ctl->steerK = 3.f;
    EXPECT_EQ(p.query().steer, 1.f);
}

TEST(AxisCarController, SteerKeysRampInAndOutAndReachFullLockWhenStanding) {
    PlayerCar p;
    p.ctl->steerMode = AxisCarController::smRule;
    const float in = p.ctl->keySteerInPerSecond, out = p.ctl->keySteerOutPerSecond;
    p.input->pressButton("SteerKeys"); // right
    p.seconds(0.5 / in);
    EXPECT_NEAR(p.ctl->keySteer, 0.5f, 0.05f);
    EXPECT_NEAR(p.query().steer, p.ctl->keySteer, 1e-6f); // standing: the whole lock
    p.seconds(0.6 / in);
    EXPECT_EQ(p.ctl->keySteer, 1.f);
    EXPECT_EQ(p.query().steer, 1.f);
    p.input->releaseButton("SteerKeys");
    p.seconds(0.5 / out);
    EXPECT_NEAR(p.ctl->keySteer, 0.5f, 0.05f);
    p.seconds(0.6 / out);
    EXPECT_EQ(p.ctl->keySteer, 0.f);
    EXPECT_EQ(p.query().steer, 0.f); // back to the panel's wheel, centred
}

// Steer buttons and keys may only turn the wheels as far as gives a held one a sideways
// pull of digitalSteerLateralAccel; the stick, the wheel and the tilt keep their lock.
TEST(AxisCarController, OnOffSteeringLosesLockWithSpeed) {
    PlayerCar p;
    const float maxSteer = glm::radians(p.ctl->axles()->frontAxle.maxSteerAngle);
    ASSERT_GT(maxSteer, 0.f);
    float wheelbase = 0.f;
    for (float kmh : {0.f, 10.f, 30.f, 60.f, 140.f, 200.f}) {
        SCOPED_TRACE(testing::Message() << kmh << " km/h");
        setForwardSpeedKmh(p, kmh);
        const float lock = p.ctl->digitalSteerLock();
        const float v = kmh / 3.6f;
        if (kmh <= 10.f) {
            EXPECT_EQ(lock, 1.f); // parking: full lock
        } else {
            EXPECT_LT(lock, 1.f);
            // The pull a held key asks for at this speed is the set one, for one wheelbase.
            const float base = v * v * std::tan(lock * maxSteer) / p.ctl->digitalSteerLateralAccel;
            if (wheelbase == 0.f) wheelbase = base;
            EXPECT_GT(base, 2.f);
            EXPECT_NEAR(base, wheelbase, 1e-2f);
        }
        p.ctl->steerMode = AxisCarController::smButtons;
        p.ctl->si_right = 1.f;
        EXPECT_NEAR(p.query().steer, lock, 1e-5f);
        p.ctl->si_right = 0.f;
        p.ctl->steerMode = AxisCarController::smRule;
        p.ctl->si = 0.5f;
        EXPECT_NEAR(p.query().steer, 1.f, 1e-5f); // the on-screen wheel: as written
        p.ctl->si = 0.f;
        p.input->setAxisOverride("Horizontal", 0.5f);
        p.frames(1);
        setForwardSpeedKmh(p, kmh);
        EXPECT_NEAR(p.query().steer, 0.5f, 1e-5f); // the stick: as written
        p.input->clearAxisOverride("Horizontal");
        p.frames(1);
    }
    setForwardSpeedKmh(p, 140.f);
    EXPECT_LT(p.ctl->digitalSteerLock(), 0.05f);
}

TEST(AxisCarController, SteeringByWheelAndTilt) {
    PlayerCar p;
    const struct {
        AxisCarController::SteerMode mode;
        float si, tilt, accelForce, steerK, steer;
    } cases[] = {
        {AxisCarController::smRule, 0.5f, 0.f, 0.33f, 1.f, 0.33f}, // half the wheel's limit
        {AxisCarController::smRule, -0.25f, 0.f, 1.f, 1.f, -0.5f},
        {AxisCarController::smRule, 0.5f, 0.9f, 1.f, 0.5f, 0.5f}, // the wheel mode ignores tilt
        {AxisCarController::smHyro, 0.9f, 0.25f, 1.f, 1.f, 0.5f}, // tilt replaces the wheel's value
        {AxisCarController::smHyro, 0.f, -0.1f, 2.f, 1.5f, -0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " si " << c.si << " tilt " << c.tilt);
        p.input->setAccelerationOverride(glm::vec3(c.tilt, 0.f, -1.f));
        p.frames(1);
        p.ctl->steerMode = c.mode;
        p.ctl->si = c.si;
        p.ctl->AccelForce = c.accelForce;
        p.ctl->steerK = c.steerK;
        EXPECT_NEAR(p.query().steer, c.steer, 1e-5f);
    }
    EXPECT_NEAR(p.ctl->si, -0.1f, 1e-6f); // the tilt is left in si for whoever reads it
}

TEST(AxisCarController, SavedSettingsAreReadAtStartAndInit) {
    PlayerCar p;
    EXPECT_EQ(p.ctl->AccelForce, 1.f); // nothing saved
    EXPECT_EQ(p.ctl->sens, 1.f);
    EXPECT_TRUE(p.ctl->useHands);
    p.eng->securePrefs().setFloat("steering", 0.5f);
    p.eng->securePrefs().setFloat("SENS", 2.f);
    p.eng->securePrefs().setBool("hands", false);
    engine::GameObject* other = p.eng->instantiate("Vaz2107");
    auto& ctl = vehicle::replaceController<AxisCarController>(*other);
    p.frames(1);
    ctl.Init();
    EXPECT_EQ(ctl.AccelForce, 0.5f);
    EXPECT_EQ(ctl.sens, 2.f);
    EXPECT_FALSE(ctl.useHands);
    EXPECT_TRUE(ctl.isPlayable);
    EXPECT_FALSE(ctl.camOff);
    EXPECT_EQ(ctl.NewGear, -2);
}

TEST(AxisCarController, GearRequests) {
    PlayerCar p;
    vehicle::Drivetrain& d = p.drivetrain();
    d.automatic = false;
    d.gear = 3;
    EXPECT_EQ(p.query().gear, 3); // nothing asked: the gear stays

    // The lever's choice holds; a panel step applies once on top of the current gear.
    p.ctl->NewGear = 4;
    EXPECT_EQ(p.query().gear, 4);
    d.gear = 4;
    p.ctl->gearDelta = 1;
    EXPECT_EQ(p.query().gear, 5);
    EXPECT_EQ(p.ctl->gearDelta, 0);
    EXPECT_EQ(p.query().gear, 4);

    // Shift buttons step from the current gear once per press; the lever still wins.
    p.input->pressButton("ShiftUp");
    p.frames(1);
    EXPECT_EQ(d.gear, 4);
    p.ctl->NewGear = -2;
    EXPECT_EQ(p.query().gear, 5);
    p.input->releaseButton("ShiftUp");
    p.frames(1);
    EXPECT_EQ(p.query().gear, 4);
    p.input->pressButton("ShiftDown");
    p.frames(1);
    EXPECT_EQ(d.gear, 3);
    p.frames(1);
    EXPECT_EQ(d.gear, 3); // held, not pressed again
    p.input->releaseButton("ShiftDown");
    p.seconds(1.0); // the change is over

    // Gears outside the box are passed on; the gearbox ignores them and the car keeps its gear.
    d.gear = 1;
    p.ctl->gearDelta = -5;
    p.frames(1);
    EXPECT_EQ(d.gear, 1);
}

// Without the H-shifter a manual gearbox takes the gear keys as choices: a press picks
// the gear, which stays after the key is let go, and shifting on from it still works.
TEST(AxisCarController, GearKeysPickAGearWheneverTheGearboxIsManual) {
    PlayerCar p;
    vehicle::Drivetrain& d = p.drivetrain();
    ASSERT_FALSE(d.hShifter);
    auto press = [&](const char* button) {
        p.input->pressButton(button);
        p.frames(1);
        p.input->releaseButton(button);
        p.seconds(1.0); // the change is over
    };
    press("third"); // automatic: the box keeps choosing
    EXPECT_NE(d.gear, 4);

    d.automatic = false;
    d.gear = 1;
    const struct {
        const char* button;
        int gear;
    } steps[] = {
        {"third", 4},   {"ShiftUp", 5}, {"first", 2}, {"reverse", 0},
        {"neutral", 1}, {"fifth", 6},   {"sixth", 6}, // a five-speed box has no sixth: the car keeps its gear
        {"second", 3},
    };
    ASSERT_EQ(d.lastGear(), 6);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        press(s.button);
        EXPECT_EQ(d.gear, s.gear);
    }

    // A key pressed while a change is under way is carried out once it is over.
    d.shiftTo(4);
    ASSERT_TRUE(d.shifting());
    press("first");
    EXPECT_EQ(d.gear, 2);

    // A key replaces the lever's standing choice.
    p.ctl->NewGear = 5;
    p.frames(1);
    p.seconds(1.0);
    ASSERT_EQ(d.gear, 5);
    press("second");
    EXPECT_EQ(d.gear, 3);
    EXPECT_EQ(p.ctl->NewGear, -2);
}

TEST(AxisCarController, HShifterTakesTheHeldGearButton) {
    PlayerCar p;
    vehicle::Drivetrain& d = p.drivetrain();
    d.automatic = false;
    d.hShifter = true;
    d.gear = 4;
    p.ctl->NewGear = 5; // a lever choice or step does not survive the H-shifter
    p.ctl->gearDelta = 1;
    const struct {
        std::vector<const char*> held;
        int gear;
    } cases[] = {
        {{}, 1}, // nothing held: neutral
        {{"third"}, 4},
        {{"sixth"}, 7},
        {{"first", "fourth"}, 2},  // the first in order wins
        {{"third", "reverse"}, 0}, // reverse before all
        {{"neutral", "second"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " held, expecting " << c.gear);
        for (const char* b : c.held) p.input->pressButton(b);
        p.frames(1);
        EXPECT_EQ(p.query().gear, c.gear);
        EXPECT_EQ(p.query().gear, c.gear); // in every frame, not once
        for (const char* b : c.held) p.input->releaseButton(b);
    }
    // A network shadow's gears are not the local lever's.
    p.ctl->isShadow = true;
    p.ctl->NewGear = -2;
    d.gear = 4;
    EXPECT_EQ(p.query().gear, 4);
}

TEST(AxisCarController, LightAndViewRequestsAreConsumedByTheQuery) {
    PlayerCar p;
    p.ctl->NeedSwitchLight = true;
    p.query();
    EXPECT_FALSE(p.ctl->NeedSwitchLight);
    EXPECT_EQ(p.ctl->lightMode, 1);

    // A shadow car drops the light request without changing the lights, and leaves the view alone.
    p.ctl->isShadow = true;
    p.ctl->NeedSwitchLight = true;
    p.ctl->NeedSwitchView = true;
    p.query();
    EXPECT_FALSE(p.ctl->NeedSwitchLight);
    EXPECT_EQ(p.ctl->lightMode, 1);
    EXPECT_EQ(p.ctl->mode, AxisCarController::InsideCar);
    p.ctl->isShadow = false;
    p.query();
    EXPECT_FALSE(p.ctl->NeedSwitchView);
    EXPECT_EQ(p.ctl->mode, AxisCarController::FlyOutside);
}

TEST(AxisCarController, HandbrakeClutchAndStarterFollowTheirControls) {
    PlayerCar p;
    auto q = p.query();
    EXPECT_EQ(q.handbrake, 0.f);
    EXPECT_EQ(q.clutch, 0.f);
    EXPECT_FALSE(q.startEngine);
    // The panel's held handbrake and key survive the frame's query.
    p.ctl->handbrakeInput = 1.f;
    p.ctl->start_engine = true;
    p.frames(2);
    q = p.query();
    EXPECT_EQ(q.handbrake, 1.f);
    EXPECT_EQ(p.ctl->handbrake, 1.f); // what the car brakes with
    EXPECT_TRUE(q.startEngine);
    p.ctl->handbrakeInput = 0.f;
    p.ctl->start_engine = false;
    for (const char* b : {"Handbrake", "Clutch", "StartEngine"}) p.input->pressButton(b);
    p.frames(1);
    q = p.query();
    EXPECT_EQ(q.handbrake, 1.f);
    EXPECT_EQ(q.clutch, 1.f);
    EXPECT_TRUE(q.startEngine);
}

TEST(AxisCarController, CarStandsStillWithoutInput) {
    PlayerCar p;
    p.seconds(3.0);
    EXPECT_LT(std::abs(p.ctl->speedKmh()), 0.5f);
    EXPECT_EQ(p.ctl->throttle, 0.f);
}

// A player with only a keyboard: the named controls drive, steer, brake, switch the
// view and the lights.
TEST(AxisCarController, KeyboardAloneDrivesTheCar) {
    PlayerCar p;
    const glm::vec3 start = p.car->position();
    p.input->pressButton("Throttle");
    p.seconds(4.0);
    EXPECT_GT(p.ctl->speedKmh(), 20.f);
    EXPECT_GT(glm::dot(p.car->position() - start, glm::vec3(0, 0, 1)), 10.f);
    EXPECT_GE(p.drivetrain().gear, 2);

    p.input->pressButton("SteerKeys"); // steer right
    p.seconds(1.0);
    EXPECT_GT(p.ctl->steer, 0.3f);
    EXPECT_GT(p.car->forward().x, 0.02f);
    p.input->releaseButton("SteerKeys");

    p.input->releaseButton("Throttle");
    p.input->pressButton("Brake");
    float slowest = p.ctl->speedKmh();
    for (int i = 0; i < 400; ++i) {
        p.frames(1);
        slowest = std::min(slowest, std::abs(p.ctl->speedKmh()));
    }
    EXPECT_LT(slowest, 2.f); // stopped, and then the automatic backs up while the brake is held
    EXPECT_EQ(p.drivetrain().gear, 0);
    EXPECT_LT(p.ctl->speedKmh(), -1.f);
    p.input->releaseButton("Brake");

    p.input->pressButton("SwitchLight");
    p.input->pressButton("SwitchView");
    p.frames(1);
    p.input->releaseButton("SwitchLight");
    p.input->releaseButton("SwitchView");
    p.frames(1);
    EXPECT_EQ(p.ctl->lightMode, 1);
    EXPECT_EQ(p.ctl->mode, AxisCarController::FlyOutside);
}
