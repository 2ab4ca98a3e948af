// Buttons: held while down; down and up reported on exactly one frame per press,
// whichever device the press came from.
#include <functional>

#include "tests/engine/input/InputTestSupport.h"

using namespace inputtest;

namespace {

const char* kButtonConfig = R"({
  "controls": {
    "ShiftUp": {"keys": ["Left Shift", "Q"], "gamepadButtons": ["rightshoulder"], "mouseButtons": ["right"]},
    "Horizontal": {"keys": ["Right"], "negativeKeys": ["Left"]}
  }
})";

struct Counts {
    int down = 0, up = 0, held = 0;
};

} // namespace

TEST(InputButton, DownAndUpExactlyOncePerPressFromEveryDevice) {
    struct Device {
        const char* name;
        std::function<void(InputRig&, bool)> set;
    };
    const std::vector<Device> devices = {
        {"key", [](InputRig& r, bool d) { r.send(keyEvent(d, SDL_SCANCODE_LSHIFT)); }},
        {"gamepad button", [](InputRig& r, bool d) { r.send(padButton(d, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)); }},
        {"mouse button", [](InputRig& r, bool d) { r.send(mouseButton(d, 10, 10, SDL_BUTTON_RIGHT)); }},
        {"scripted press",
         [](InputRig& r, bool d) { d ? r.in().pressButton("ShiftUp") : r.in().releaseButton("ShiftUp"); }},
    };
    for (const auto& dev : devices) {
        SCOPED_TRACE(dev.name);
        InputRig rig(kButtonConfig);
        Counts c;
        auto frame = [&] {
            rig.frame();
            c.down += rig.in().getButtonDown("ShiftUp");
            c.up += rig.in().getButtonUp("ShiftUp");
            c.held += rig.in().getButton("ShiftUp");
        };
        frame();
        dev.set(rig, true);
        frame();
        EXPECT_TRUE(rig.in().getButtonDown("ShiftUp"));
        EXPECT_TRUE(rig.in().getButton("ShiftUp"));
        dev.set(rig, true); // a second down without an up is no new press
        for (int i = 0; i < 4; ++i) frame();
        dev.set(rig, false);
        frame();
        EXPECT_TRUE(rig.in().getButtonUp("ShiftUp"));
        EXPECT_FALSE(rig.in().getButton("ShiftUp"));
        dev.set(rig, false);
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(c.down, 1);
        EXPECT_EQ(c.up, 1);
        EXPECT_EQ(c.held, 5);
    }
}

TEST(InputButton, TwoBindingsOfOneButtonMakeOnePress) {
    InputRig rig(kButtonConfig);
    rig.send(keyEvent(true, SDL_SCANCODE_LSHIFT));
    rig.frame();
    EXPECT_TRUE(rig.in().getButtonDown("ShiftUp"));
    rig.send(keyEvent(true, SDL_SCANCODE_Q));
    rig.frame();
    EXPECT_FALSE(rig.in().getButtonDown("ShiftUp"));
    rig.send(keyEvent(false, SDL_SCANCODE_LSHIFT));
    rig.frame();
    EXPECT_TRUE(rig.in().getButton("ShiftUp")); // Q still holds it
    EXPECT_FALSE(rig.in().getButtonUp("ShiftUp"));
    rig.send(keyEvent(false, SDL_SCANCODE_Q));
    rig.frame();
    EXPECT_TRUE(rig.in().getButtonUp("ShiftUp"));
}

TEST(InputButton, ATapInsideOneFrameIsStillSeen) {
    InputRig rig(kButtonConfig);
    rig.frame();
    rig.send(keyEvent(true, SDL_SCANCODE_LSHIFT));
    rig.send(keyEvent(false, SDL_SCANCODE_LSHIFT));
    rig.frame();
    EXPECT_TRUE(rig.in().getButtonDown("ShiftUp"));
    EXPECT_TRUE(rig.in().getButtonUp("ShiftUp"));
    EXPECT_FALSE(rig.in().getButton("ShiftUp"));
    rig.frame();
    EXPECT_FALSE(rig.in().getButtonDown("ShiftUp"));
    EXPECT_FALSE(rig.in().getButtonUp("ShiftUp"));
}

TEST(InputButton, KeyRepeatIsNoPress) {
    InputRig rig(kButtonConfig);
    rig.send(keyEvent(true, SDL_SCANCODE_LSHIFT));
    rig.frame();
    rig.send(keyEvent(true, SDL_SCANCODE_LSHIFT, true));
    rig.send(keyEvent(true, SDL_SCANCODE_LSHIFT, true));
    rig.frame();
    EXPECT_FALSE(rig.in().getButtonDown("ShiftUp"));
    EXPECT_TRUE(rig.in().getButton("ShiftUp"));
}

TEST(InputButton, NegativeSideMovesTheAxisButIsNoButton) {
    InputRig rig(kButtonConfig);
    rig.send(keyEvent(true, SDL_SCANCODE_LEFT));
    rig.frame();
    EXPECT_EQ(rig.in().getAxisRaw("Horizontal"), -1.f);
    EXPECT_FALSE(rig.in().getButton("Horizontal"));
    EXPECT_FALSE(rig.in().getButtonDown("Horizontal"));
}

TEST(InputButton, KeysByName) {
    InputRig rig(kButtonConfig);
    LogCapture logs;
    rig.send(keyEvent(true, SDL_SCANCODE_SPACE)); // bound to nothing: still a key
    rig.frame();
    EXPECT_TRUE(rig.in().getKey("Space"));
    EXPECT_TRUE(rig.in().getKeyDown("space")); // names are not case sensitive
    EXPECT_FALSE(rig.in().getKey("Left Shift"));
    rig.send(keyEvent(false, SDL_SCANCODE_SPACE));
    rig.frame();
    EXPECT_FALSE(rig.in().getKey("Space"));
    EXPECT_TRUE(rig.in().getKeyUp("Space"));
    EXPECT_FALSE(rig.in().getKey("Spacebar"));
    EXPECT_FALSE(rig.in().getKey("Spacebar"));
    EXPECT_EQ(logs.count(engine::LogLevel::Warning, "'Spacebar'"), 1);
}

TEST(InputButton, LosingFocusLetsGoOfEverything) {
    InputRig rig(kButtonConfig);
    rig.send(keyEvent(true, SDL_SCANCODE_LSHIFT));
    rig.send(padButton(true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    rig.send(keyEvent(true, SDL_SCANCODE_RIGHT));
    rig.frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    rig.send(focus);
    rig.frame();
    EXPECT_FALSE(rig.in().getButton("ShiftUp"));
    EXPECT_TRUE(rig.in().getButtonUp("ShiftUp"));
    EXPECT_EQ(rig.in().getAxisRaw("Horizontal"), 0.f);
    // The pad's release arriving later changes nothing.
    rig.send(padButton(false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    rig.frame();
    EXPECT_FALSE(rig.in().getButtonUp("ShiftUp"));
}

TEST(InputButton, AButtonHeldOnTwoPadsGoesUpWhenBothLetGo) {
    InputRig rig(kButtonConfig);
    rig.send(padButton(true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1));
    rig.send(padButton(true, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 2));
    rig.frame();
    rig.send(padButton(false, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1));
    rig.frame();
    EXPECT_TRUE(rig.in().getButton("ShiftUp"));
    // A pad unplugged while holding it lets go.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 2;
    rig.send(removed);
    rig.frame();
    EXPECT_FALSE(rig.in().getButton("ShiftUp"));
    EXPECT_TRUE(rig.in().getButtonUp("ShiftUp"));
}
