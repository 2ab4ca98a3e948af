// The scripted feed (pressButton, setAxisOverride, pointer calls) gives the same
// frame-by-frame states as the real SDL events it stands for.
#include <functional>
#include <sstream>

#include "tests/engine/input/InputTestSupport.h"

using namespace inputtest;

namespace {

const char* kConfig = R"({
  "controls": {
    "Throttle": {"keys": ["Up"], "sensitivity": 2, "gravity": 4},
    "Horizontal": {"keys": ["Right"], "negativeKeys": ["Left"], "axes": [{"gamepad": "leftx"}]},
    "Fire": {"gamepadButtons": ["a"]}
  }
})";

// Everything a frame shows for the names and the fingers, as text to compare.
std::string snapshot(const engine::Input& in) {
    std::ostringstream s;
    for (const char* n : {"Throttle", "Horizontal", "Fire"})
        s << n << ' ' << in.getAxis(n) << ' ' << in.getAxisRaw(n) << ' ' << in.getButton(n) << in.getButtonDown(n)
          << in.getButtonUp(n) << '\n';
    for (const auto& t : in.touches())
        s << "touch " << t.id << ' ' << int(t.phase) << ' ' << t.position.x << ',' << t.position.y << ' ' << t.delta.x
          << ',' << t.delta.y << ' ' << t.pressPosition.x << ',' << t.pressPosition.y << '\n';
    return s.str();
}

using Script = std::vector<std::function<void(InputRig&)>>; // one entry a frame

std::vector<std::string> run(const Script& script) {
    InputRig rig(kConfig);
    std::vector<std::string> frames;
    for (const auto& step : script) {
        step(rig);
        rig.frame();
        frames.push_back(snapshot(rig.in()));
    }
    return frames;
}

} // namespace

TEST(InputScriptedFeed, GivesTheSameStatesAsRealEvents) {
    // Finger positions: SDL's are 0..1 from the top left of the 1280 x 720 window.
    const Script real = {
        [](InputRig& r) {
            r.send(keyEvent(true, SDL_SCANCODE_UP));
            r.send(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
        },
        [](InputRig& r) {
            r.send(finger(SDL_FINGERDOWN, 78, 0.5f, 0.75f));
            r.send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.5f));
        }, // 16383 of 32767
        [](InputRig& r) { r.send(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f)); },
        [](InputRig& r) {
            r.send(keyEvent(false, SDL_SCANCODE_UP));
            r.send(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
        },
        [](InputRig& r) {
            r.send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.f));
            r.send(keyEvent(true, SDL_SCANCODE_UP));
            r.send(keyEvent(false, SDL_SCANCODE_UP));
        },
        [](InputRig& r) { r.send(finger(SDL_FINGERUP, 78, 0.5f, 0.75f)); },
        [](InputRig&) {},
    };
    const Script scripted = {
        [](InputRig& r) {
            r.in().pressButton("Throttle");
            r.in().pointerDown(0, {320, 360});
        },
        [](InputRig& r) {
            r.in().pointerDown(1, {640, 180});
            r.in().setAxisOverride("Horizontal", 16383.f / 32767.f);
        },
        [](InputRig& r) {
            r.in().pointerMove(0, {640, 360});
        },
        [](InputRig& r) {
            r.in().releaseButton("Throttle");
            r.in().pointerUp(0, {640, 360});
        },
        [](InputRig& r) {
            r.in().clearAxisOverride("Horizontal");
            r.in().pressButton("Throttle");
            r.in().releaseButton("Throttle");
        },
        [](InputRig& r) {
            r.in().pointerUp(1, {640, 180});
        },
        [](InputRig&) {},
    };
    const auto a = run(real);
    const auto b = run(scripted);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "frame " << i + 1;
    // The run did exercise the states it compares.
    EXPECT_NE(a[0].find("Throttle 0.2 1 110"), std::string::npos) << a[0];
    EXPECT_NE(a[4].find("Throttle"), std::string::npos);
    EXPECT_NE(a[3].find("touch 0 3"), std::string::npos) << a[3]; // the first finger ended
}

TEST(InputScriptedFeed, ScriptedKeysAndPadsActAsTheDevicesDo) {
    // A script names keys and pad parts as input.json does; no platform event is made up.
    const Script real = {
        [](InputRig& r) {
            r.send(keyEvent(true, SDL_SCANCODE_UP));
            r.send(padButton(true, SDL_CONTROLLER_BUTTON_A));
        },
        [](InputRig& r) { r.send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, -1.f)); },
        [](InputRig& r) {
            r.send(keyEvent(false, SDL_SCANCODE_UP));
            r.send(padButton(false, SDL_CONTROLLER_BUTTON_A));
        },
        [](InputRig& r) { r.send(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 1.f)); },
        [](InputRig&) {},
    };
    const Script scripted = {
        [](InputRig& r) {
            r.in().pressKey("Up", true);
            r.in().pressPadButton("a", true);
        },
        [](InputRig& r) { r.in().movePadAxis("leftx", -1.f); },
        [](InputRig& r) {
            r.in().pressKey("Up", false);
            r.in().pressPadButton("a", false);
        },
        [](InputRig& r) { r.in().movePadAxis("leftx", 1.f); },
        [](InputRig&) {},
    };
    const auto a = run(real);
    const auto b = run(scripted);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "frame " << i + 1;
    EXPECT_NE(a[0].find("Fire 0.3 1 110"), std::string::npos) << a[0];
    EXPECT_NE(a[1].find("Horizontal -1"), std::string::npos) << a[1];

    EXPECT_TRUE(engine::Input::isKeyName("Left Shift"));
    EXPECT_FALSE(engine::Input::isKeyName("NoSuchKey"));
    EXPECT_TRUE(engine::Input::isPadButtonName("dpleft"));
    EXPECT_FALSE(engine::Input::isPadButtonName("Up"));
    EXPECT_TRUE(engine::Input::isPadAxisName("righttrigger"));
    EXPECT_FALSE(engine::Input::isPadAxisName("leftz"));
}

TEST(InputScriptedFeed, MouseAsFingerAndScriptedPointerShareIds) {
    InputRig rig(kConfig);
    rig.send(mouseButton(true, 10, 710));
    rig.in().pointerDown(5, {100, 100});
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 2);
    EXPECT_EQ(rig.in().touch(0).id, 0);
    EXPECT_EQ(rig.in().touch(0).position, glm::vec2(10, 10));
    EXPECT_EQ(rig.in().touch(1).id, 1);
    EXPECT_EQ(rig.in().touch(1).position, glm::vec2(100, 100));
}

TEST(InputScriptedFeed, NamesThatDoNotExistAreIgnored) {
    InputRig rig(kConfig);
    LogCapture logs;
    rig.in().pressButton("Turbo");
    rig.in().setAxisOverride("Turbo", 1.f);
    rig.frame();
    EXPECT_FALSE(rig.in().getButton("Turbo"));
    EXPECT_EQ(logs.count(engine::LogLevel::Warning, "'Turbo'"), 1);
}
