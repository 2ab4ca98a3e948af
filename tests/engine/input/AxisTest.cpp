// Axes: keys ramp the smoothed value at the sensitivity rate and let it fall back at
// the gravity rate; the raw value follows at once; sticks pass through their dead zone.
#include <cmath>

#include "tests/engine/input/InputTestSupport.h"

using namespace inputtest;

namespace {

// Horizontal: sensitivity 2, gravity 4 (per second), frames of 0.1 s: +0.2 / -0.4 a frame.
const char* kAxisConfig = R"({
  "controls": {
    "Horizontal": {"keys": ["Right"], "negativeKeys": ["Left"], "sensitivity": 2, "gravity": 4, "snap": true,
                   "axes": [{"gamepad": "leftx", "deadZone": 0.2}]},
    "Drift": {"keys": ["Right"], "negativeKeys": ["Left"], "sensitivity": 2, "gravity": 4, "snap": false},
    "Instant": {"keys": ["Right"], "sensitivity": 0, "gravity": 0},
    "Throttle": {"keys": ["Up"], "axes": [{"gamepad": "righttrigger", "deadZone": 0.1}]},
    "Pitch": {"axes": [{"gamepad": "lefty", "invert": true}]},
    "Flipped": {"keys": ["Right"], "invert": true, "sensitivity": 0, "gravity": 0},
    "Look": {"axes": [{"mouse": "Mouse X", "scale": 0.5}]},
    "LookUp": {"axes": [{"mouse": "Mouse Y"}]},
    "Zoom": {"axes": [{"mouse": "Mouse ScrollWheel", "deadZone": 0.2}]}
  }
})";

struct KeyStep {
    std::vector<std::pair<bool, SDL_Scancode>> keys; // events before the frame
    float axis;                                      // smoothed after the frame
    float raw;
};

struct RampCase {
    const char* name;
    const char* control;
    std::vector<KeyStep> steps;
};

const SDL_Scancode R = SDL_SCANCODE_RIGHT, L = SDL_SCANCODE_LEFT;

} // namespace

TEST(InputAxis, KeysRampAtSensitivityAndFallAtGravity) {
    const std::vector<RampCase> cases = {
        {"press and hold",
         "Horizontal",
         {{{{true, R}}, 0.2f, 1.f}, {{}, 0.4f, 1.f}, {{}, 0.6f, 1.f}, {{}, 0.8f, 1.f}, {{}, 1.f, 1.f}, {{}, 1.f, 1.f}}},
        {"release falls back at gravity",
         "Horizontal",
         {{{{true, R}}, 0.2f, 1.f},
          {{}, 0.4f, 1.f},
          {{}, 0.6f, 1.f},
          {{{false, R}}, 0.2f, 0.f},
          {{}, 0.f, 0.f},
          {{}, 0.f, 0.f}}},
        {"negative key", "Horizontal", {{{{true, L}}, -0.2f, -1.f}, {{}, -0.4f, -1.f}, {{{false, L}}, 0.f, 0.f}}},
        {"opposite keys together cancel and fall at gravity",
         "Horizontal",
         {{{{true, R}}, 0.2f, 1.f},
          {{}, 0.4f, 1.f},
          {{{true, L}}, 0.f, 0.f},
          {{}, 0.f, 0.f},
          {{{false, R}}, -0.2f, -1.f}}},
        {"reversing snaps through zero",
         "Horizontal",
         {{{{true, R}}, 0.2f, 1.f}, {{}, 0.4f, 1.f}, {{}, 0.6f, 1.f}, {{{false, R}, {true, L}}, -0.2f, -1.f}}},
        {"reversing without snap travels back at sensitivity",
         "Drift",
         {{{{true, R}}, 0.2f, 1.f}, {{}, 0.4f, 1.f}, {{}, 0.6f, 1.f}, {{{false, R}, {true, L}}, 0.4f, -1.f}}},
        {"zero rates jump at once", "Instant", {{{{true, R}}, 1.f, 1.f}, {{{false, R}}, 0.f, 0.f}}},
        {"inverted control", "Flipped", {{{{true, R}}, -1.f, -1.f}, {{{false, R}}, 0.f, 0.f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig(kAxisConfig);
        rig.frame();
        EXPECT_EQ(rig.in().getAxis(c.control), 0.f);
        int n = 0;
        for (const auto& step : c.steps) {
            SCOPED_TRACE("frame " + std::to_string(++n));
            for (auto [down, key] : step.keys) rig.send(keyEvent(down, key));
            // Nothing changes before the frame takes the events in.
            rig.frame();
            EXPECT_NEAR(rig.in().getAxis(c.control), step.axis, 1e-5);
            EXPECT_EQ(rig.in().getAxisRaw(c.control), step.raw);
        }
    }
}

TEST(InputAxis, StateChangesOnlyAtTheNextFrame) {
    InputRig rig(kAxisConfig);
    rig.frame();
    rig.send(keyEvent(true, R));
    EXPECT_EQ(rig.in().getAxisRaw("Horizontal"), 0.f);
    EXPECT_FALSE(rig.in().getButton("Horizontal"));
    rig.frame();
    EXPECT_EQ(rig.in().getAxisRaw("Horizontal"), 1.f);
}

TEST(InputAxis, RampFollowsTheFrameTime) {
    InputRig rig(kAxisConfig);
    rig.send(keyEvent(true, R));
    rig.frame(0.25);
    EXPECT_NEAR(rig.in().getAxis("Horizontal"), 0.5f, 1e-5);
    rig.frame(0.05);
    EXPECT_NEAR(rig.in().getAxis("Horizontal"), 0.6f, 1e-5);
    rig.frame(0.0); // a zero-length frame moves nothing
    EXPECT_NEAR(rig.in().getAxis("Horizontal"), 0.6f, 1e-5);
}

TEST(InputAxis, GamepadStickPassesThroughItsDeadZone) {
    // Dead zone 0.2: inside it the stick reads 0; beyond it the travel is rescaled to 0..1.
    const struct {
        float stick;
        float expected;
    } cases[] = {{0.f, 0.f}, {0.1f, 0.f}, {-0.2f, 0.f}, {0.6f, 0.5f}, {-0.6f, -0.5f}, {1.f, 1.f}, {-1.f, -1.f}};
    InputRig rig(kAxisConfig);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stick);
        rig.send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, c.stick));
        rig.frame();
        EXPECT_NEAR(rig.in().getAxis("Horizontal"), c.expected, 1e-3);
        EXPECT_NEAR(rig.in().getAxisRaw("Horizontal"), c.expected, 1e-3); // sticks are not smoothed
        EXPECT_FALSE(rig.in().getButton("Horizontal"));                   // nor are they buttons
    }
}

TEST(InputAxis, TheLargerOfKeyAndStickWins) {
    InputRig rig(kAxisConfig);
    rig.send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.6f)); // -0.5 after the dead zone
    rig.send(keyEvent(true, R));
    rig.frame();
    EXPECT_NEAR(rig.in().getAxis("Horizontal"), -0.5f, 1e-3); // the key's ramp is at 0.2
    EXPECT_EQ(rig.in().getAxisRaw("Horizontal"), 1.f);
    rig.frame();
    rig.frame();
    EXPECT_NEAR(rig.in().getAxis("Horizontal"), 0.6f, 1e-3);
}

TEST(InputAxis, TriggersInversionAndSeveralPads) {
    InputRig rig(kAxisConfig);
    rig.send(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.55f, 3));
    rig.send(padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.4f, 3)); // stick pushed down
    rig.frame();
    EXPECT_NEAR(rig.in().getAxis("Throttle"), 0.5f, 1e-3);
    EXPECT_NEAR(rig.in().getAxis("Pitch"), -0.4f, 1e-3);

    // A second pad pressing harder wins; when it goes away the first one counts again.
    rig.send(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f, 7));
    rig.frame();
    EXPECT_NEAR(rig.in().getAxis("Throttle"), 1.f, 1e-3);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    rig.send(removed);
    rig.frame();
    EXPECT_NEAR(rig.in().getAxis("Throttle"), 0.5f, 1e-3);
}

TEST(InputAxis, MouseAxesAreThisFramesMotion) {
    InputRig rig(kAxisConfig);
    rig.send(mouseMotion(100, 100, 4, 2));
    rig.send(mouseMotion(106, 98, 6, -2));
    rig.send(mouseMotion(106, 90, 0, -8));
    rig.send(mouseWheel(1.f));
    rig.frame();
    EXPECT_NEAR(rig.in().getAxis("Look"), 5.f, 1e-5);   // (4 + 6) * 0.5
    EXPECT_NEAR(rig.in().getAxis("LookUp"), 8.f, 1e-5); // upwards is positive
    EXPECT_NEAR(rig.in().getAxis("Zoom"), 1.f, 1e-5);
    rig.frame(); // no motion this frame
    EXPECT_EQ(rig.in().getAxis("Look"), 0.f);
    EXPECT_EQ(rig.in().getAxis("LookUp"), 0.f);
    rig.send(mouseWheel(0.1f)); // below the wheel's dead zone
    rig.frame();
    EXPECT_EQ(rig.in().getAxis("Zoom"), 0.f);
}

TEST(InputAxis, UnknownNameReadsZeroAndIsLoggedOnce) {
    InputRig rig(kAxisConfig);
    LogCapture logs;
    rig.frame();
    EXPECT_EQ(rig.in().getAxis("Hovercraft"), 0.f);
    EXPECT_EQ(rig.in().getAxisRaw("Hovercraft"), 0.f);
    EXPECT_FALSE(rig.in().getButton("Hovercraft"));
    EXPECT_EQ(logs.count(engine::LogLevel::Warning, "'Hovercraft'"), 1);
}
