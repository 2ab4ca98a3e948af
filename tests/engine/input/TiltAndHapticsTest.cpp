// The device's tilt (accelerometer, or bindings on a desktop) and the haptic tap.
#include "tests/engine/input/InputTestSupport.h"

using namespace inputtest;

namespace {

const char* kTiltConfig = R"({
  "tilt": {"x": "TiltX", "y": "TiltY"},
  "controls": {
    "TiltX": {"keys": ["D"], "negativeKeys": ["A"], "sensitivity": 0, "gravity": 0, "axes": [{"gamepad": "leftx"}]},
    "TiltY": {"axes": [{"gamepad": "lefty", "invert": true}]}
  }
})";

void expectVec(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

SDL_Event accelerometer(float x, float y, float z) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.sensor = SDL_SENSOR_ACCEL;
    e.csensor.data[0] = x;
    e.csensor.data[1] = y;
    e.csensor.data[2] = z;
    return e;
}

// Our own motor: records the pulses it is asked for.
struct RecordingMotor : engine::HapticMotor {
    std::vector<std::pair<float, uint32_t>> pulses;
    bool pulse(float strength, uint32_t ms) override {
        pulses.emplace_back(strength, ms);
        return true;
    }
};

} // namespace

TEST(InputTilt, DesktopTiltComesFromTheBindings) {
    InputRig rig(kTiltConfig);
    rig.frame();
    expectVec(rig.in().acceleration(), {0, 0, -1}); // lying flat
    EXPECT_FALSE(rig.in().hasAccelerometer());

    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        glm::vec3 expected;
    } cases[] = {
        {"key to the right", {keyEvent(true, SDL_SCANCODE_D)}, {1, 0, 0}},
        {"key to the left", {keyEvent(false, SDL_SCANCODE_D), keyEvent(true, SDL_SCANCODE_A)}, {-1, 0, 0}},
        {"stick right", {keyEvent(false, SDL_SCANCODE_A), padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f)}, {0.6f, 0, -0.8f}},
        {"stick up",
         {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.f), padAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.6f)},
         {0, 0.6f, -0.8f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : c.events) rig.send(e);
        rig.frame();
        expectVec(rig.in().acceleration(), c.expected);
    }
}

TEST(InputTilt, AnAccelerometerTakesOverOnceItReports) {
    InputRig rig(kTiltConfig);
    rig.send(keyEvent(true, SDL_SCANCODE_D));
    rig.frame();
    expectVec(rig.in().acceleration(), {1, 0, 0});

    // Held upright and turned a little to the right: SDL reports the push against gravity.
    rig.send(accelerometer(-0.25f * SDL_STANDARD_GRAVITY, 0.9f * SDL_STANDARD_GRAVITY, 0.f));
    rig.frame();
    EXPECT_TRUE(rig.in().hasAccelerometer());
    expectVec(rig.in().acceleration(), {0.25f, -0.9f, 0});
    rig.send(accelerometer(0.f, 0.f, SDL_STANDARD_GRAVITY)); // face up on a table
    rig.frame();
    expectVec(rig.in().acceleration(), {0, 0, -1});
}

TEST(InputTilt, ScriptedTiltOverridesUntilCleared) {
    InputRig rig(kTiltConfig);
    rig.in().setAccelerationOverride(glm::vec3(0.3f, -0.5f, -0.8f));
    rig.frame();
    expectVec(rig.in().acceleration(), {0.3f, -0.5f, -0.8f});
    rig.in().setAccelerationOverride(std::nullopt);
    rig.frame();
    expectVec(rig.in().acceleration(), {0, 0, -1});
}

TEST(InputHaptics, TapsAreCountedWithOrWithoutADevice) {
    InputRig rig(kTiltConfig);
    auto* haptics = rig.engine->get().service<engine::Haptics>();
    ASSERT_NE(haptics, nullptr);
    // No gamepad open: the tap is only counted.
    EXPECT_TRUE(engine::PlatformInput::openControllers(rig.in()).empty());
    haptics->tap();
    EXPECT_EQ(haptics->tapCount(), 1);
    EXPECT_EQ(haptics->playedCount(), 0);

    RecordingMotor motor;
    haptics->setMotor(&motor);
    haptics->tap();
    haptics->tap();
    EXPECT_EQ(haptics->tapCount(), 3);
    EXPECT_EQ(haptics->playedCount(), 2);
    ASSERT_EQ(motor.pulses.size(), 2u);
    EXPECT_EQ(motor.pulses[0].first, engine::Haptics::kTapStrength);
    EXPECT_EQ(motor.pulses[0].second, engine::Haptics::kTapMilliseconds);

    haptics->setMotor(nullptr);
    haptics->tap();
    EXPECT_EQ(haptics->tapCount(), 4);
    EXPECT_EQ(motor.pulses.size(), 2u);
}
