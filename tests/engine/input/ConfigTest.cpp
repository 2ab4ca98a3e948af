// Bindings from input.json: the shipped defaults, the data folder's replacements,
// and what a broken file does.
#include <fstream>

#include "tests/engine/input/InputTestSupport.h"

using namespace inputtest;

namespace {

std::string shippedInputJson() {
    std::ifstream in(t2test::shippedAssets() / "config" / "input.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(InputConfig, ShippedDefaultsLoadCleanAndNameEveryDrivingControl) {
    LogCapture logs;
    t2test::TestEngine t; // the shipped assets
    auto& in = engine::installInput(t.get());
    EXPECT_EQ(logs.errors(), 0);
    for (const char* name :
         {"Throttle",  "Brake",       "Horizontal", "SteerKeys", "Handbrake", "Clutch",           "ShiftUp",
          "ShiftDown", "StartEngine", "reverse",    "neutral",   "first",     "second",           "third",
          "fourth",    "fifth",       "sixth",      "Mouse X",   "Mouse Y",   "Mouse ScrollWheel"})
        EXPECT_TRUE(in.hasControl(name)) << name;
    EXPECT_EQ(&engine::installInput(t.get()), &in); // installed once
    EXPECT_EQ(t->service<engine::Input>(), &in);
    EXPECT_NE(t->service<engine::Haptics>(), nullptr);
}

TEST(InputConfig, ShippedKeysDriveTheCar) {
    t2test::TestEngine t;
    auto& in = engine::installInput(t.get());
    const struct {
        SDL_Scancode key;
        const char* control;
        float raw;
    } cases[] = {
        {SDL_SCANCODE_UP, "Throttle", 1.f},     {SDL_SCANCODE_W, "Throttle", 1.f},
        {SDL_SCANCODE_DOWN, "Brake", 1.f},      {SDL_SCANCODE_S, "Brake", 1.f},
        {SDL_SCANCODE_LEFT, "SteerKeys", -1.f}, {SDL_SCANCODE_D, "SteerKeys", 1.f},
        {SDL_SCANCODE_SPACE, "Handbrake", 1.f}, {SDL_SCANCODE_C, "Clutch", 1.f},
        {SDL_SCANCODE_LSHIFT, "ShiftUp", 1.f},  {SDL_SCANCODE_LCTRL, "ShiftDown", 1.f},
        {SDL_SCANCODE_E, "StartEngine", 1.f},   {SDL_SCANCODE_R, "reverse", 1.f},
        {SDL_SCANCODE_N, "neutral", 1.f},       {SDL_SCANCODE_1, "first", 1.f},
        {SDL_SCANCODE_4, "fourth", 1.f},        {SDL_SCANCODE_6, "sixth", 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        engine::feedSdlEvent(in, keyEvent(true, c.key));
        t.frames(1);
        EXPECT_EQ(in.getAxisRaw(c.control), c.raw);
        engine::feedSdlEvent(in, keyEvent(false, c.key));
        t.frames(1);
        EXPECT_EQ(in.getAxisRaw(c.control), 0.f);
    }
    // Steering keys are on/off: the driver's controller ramps them, the stick stays analogue.
    engine::feedSdlEvent(in, keyEvent(true, SDL_SCANCODE_D));
    t.frames(1);
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 0.f);
    engine::feedSdlEvent(in, keyEvent(false, SDL_SCANCODE_D));
    // The pad: triggers for the pedals, shoulders for the gears, D-pad down and the left
    // stick's click for reverse and neutral, the D-pad's sides steer, y starts the engine.
    engine::feedSdlEvent(in, padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.f));
    engine::feedSdlEvent(in, padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.f));
    engine::feedSdlEvent(in, padButton(true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    engine::feedSdlEvent(in, padButton(true, SDL_CONTROLLER_BUTTON_Y));
    engine::feedSdlEvent(in, padButton(true, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    engine::feedSdlEvent(in, padButton(true, SDL_CONTROLLER_BUTTON_LEFTSTICK));
    engine::feedSdlEvent(in, padButton(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    engine::feedSdlEvent(in, padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.5f));
    t.frames(1);
    EXPECT_NEAR(in.getAxis("Throttle"), 1.f, 1e-3);
    EXPECT_NEAR(in.getAxis("Brake"), 1.f, 1e-3);
    EXPECT_TRUE(in.getButtonDown("ShiftUp"));
    EXPECT_TRUE(in.getButton("StartEngine"));
    EXPECT_TRUE(in.getButtonDown("reverse"));
    EXPECT_TRUE(in.getButtonDown("neutral"));
    EXPECT_EQ(in.getAxisRaw("SteerKeys"), -1.f);
    EXPECT_GT(in.getAxis("Horizontal"), 0.f);
    EXPECT_LT(in.getAxis("Horizontal"), 0.5f); // past the dead zone, rescaled
}

TEST(InputConfig, DataFolderFileReplacesABindingAndKeepsTheRest) {
    InputRig rig(shippedInputJson(), R"({"controls": {"Throttle": {"keys": ["T"], "sensitivity": 0}}})");
    rig.send(keyEvent(true, SDL_SCANCODE_UP));
    rig.send(keyEvent(true, SDL_SCANCODE_DOWN));
    rig.frame();
    EXPECT_EQ(rig.in().getAxisRaw("Throttle"), 0.f); // Up no longer throttles
    EXPECT_EQ(rig.in().getAxisRaw("Brake"), 1.f);    // untouched entries stay
    rig.send(keyEvent(true, SDL_SCANCODE_T));
    rig.frame();
    EXPECT_EQ(rig.in().getAxisRaw("Throttle"), 1.f);
    EXPECT_EQ(rig.in().getAxis("Throttle"), 1.f); // and its own settings came along
}

TEST(InputConfig, UnknownNamesAreClearLogLinesAndTheRestWorks) {
    const struct {
        const char* json;
        const char* logged;
    } cases[] = {
        {R"({"controls": {"Throttle": {"keys": ["Upp", "Up"]}}})",
         "control 'Throttle': unknown key name 'Upp' in keys"},
        {R"({"controls": {"Throttle": {"keys": ["Up"], "gamepadButtons": ["triangle"]}}})",
         "control 'Throttle': unknown gamepad button 'triangle'"},
        {R"({"controls": {"Throttle": {"keys": ["Up"], "axes": [{"gamepad": "rightz"}]}}})",
         "control 'Throttle': unknown gamepad axis 'rightz'"},
        {R"({"controls": {"Throttle": {"keys": ["Up"], "axes": [{"mouse": "Mouse Z"}]}}})",
         "control 'Throttle': unknown mouse axis 'Mouse Z'"},
        {R"({"controls": {"Throttle": {"keys": ["Up"], "mouseButtons": ["fourth"]}}})",
         "control 'Throttle': unknown mouse button"},
        {R"({"controls": {"Throttle": {"keys": ["Up"], "sensitivty": 2}}})", "unknown field 'sensitivty'"},
        {R"({"controls": {"Throttle": {"keys": ["Up"], "gravity": "fast"}}})", "gravity: expected a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture logs;
        InputRig rig(c.json);
        EXPECT_EQ(logs.count(engine::LogLevel::Error, c.logged), 1);
        // The line names the file it came from.
        EXPECT_EQ(logs.count(engine::LogLevel::Error, "input.json"), logs.errors());
        rig.send(keyEvent(true, SDL_SCANCODE_UP));
        rig.frame();
        EXPECT_EQ(rig.in().getAxisRaw("Throttle"), 1.f);
    }
}

TEST(InputConfig, BrokenFilesAreLoggedAndSkipped) {
    {
        SCOPED_TRACE("malformed override keeps the defaults");
        LogCapture logs;
        InputRig rig(R"({"controls": {"Throttle": {"keys": ["Up"]}}})", "{ not json");
        EXPECT_EQ(logs.count(engine::LogLevel::Error, "is not valid JSON"), 1);
        rig.send(keyEvent(true, SDL_SCANCODE_UP));
        rig.frame();
        EXPECT_EQ(rig.in().getAxisRaw("Throttle"), 1.f);
    }
    {
        SCOPED_TRACE("a control that is not an object");
        LogCapture logs;
        InputRig rig(R"({"controls": {"Throttle": ["Up"], "Brake": {"keys": ["Down"]}}})");
        EXPECT_EQ(logs.count(engine::LogLevel::Error, "control 'Throttle': expected an object"), 1);
        EXPECT_FALSE(rig.in().hasControl("Throttle"));
        EXPECT_TRUE(rig.in().hasControl("Brake"));
    }
    {
        SCOPED_TRACE("no file at all");
        LogCapture logs;
        t2test::TestAssets assets; // has no config/input.json
        t2test::TestEngine t(assets.path());
        auto& in = engine::installInput(t.get());
        EXPECT_EQ(logs.count(engine::LogLevel::Error, "no bindings"), 1);
        t.frames(1);
        EXPECT_EQ(in.getAxis("Throttle"), 0.f);
    }
}
