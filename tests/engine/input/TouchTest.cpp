// Fingers on the screen: the mouse as one finger, SDL's finger events as many, each
// with its own id, position, movement and phase per frame.
#include "tests/engine/input/InputTestSupport.h"

using namespace inputtest;
using engine::TouchPhase;

namespace {

const char* kConfig = R"({"controls": {"Fire1": {"mouseButtons": ["left"]}}})";

// The rig's screen is 1280 x 720: SDL's y runs down from the top, ours up from the bottom.
constexpr float kH = 720.f;

} // namespace

TEST(InputTouch, MouseActsAsOneFinger) {
    InputRig rig(kConfig);
    rig.frame();
    EXPECT_EQ(rig.in().touchCount(), 0);
    rig.send(mouseMotion(90, 90, 0, 0)); // moving without a button is no touch
    rig.frame();
    EXPECT_EQ(rig.in().touchCount(), 0);

    rig.send(mouseButton(true, 100, 200));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 1);
    EXPECT_EQ(rig.in().touch(0).id, 0);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(rig.in().touch(0).position, glm::vec2(100, kH - 200));
    EXPECT_EQ(rig.in().touch(0).delta, glm::vec2(0));
    EXPECT_TRUE(rig.in().getButtonDown("Fire1")); // and still a mouse button

    rig.send(mouseMotion(110, 195, 10, -5));
    rig.send(mouseMotion(130, 190, 20, -5));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 1);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(rig.in().touch(0).position, glm::vec2(130, kH - 190));
    EXPECT_EQ(rig.in().touch(0).delta, glm::vec2(30, 10));
    EXPECT_EQ(rig.in().touch(0).pressPosition, glm::vec2(100, kH - 200));

    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 1);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(rig.in().touch(0).delta, glm::vec2(0));

    rig.send(mouseButton(false, 135, 190));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 1);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(rig.in().touch(0).delta, glm::vec2(5, 0));

    rig.frame();
    EXPECT_EQ(rig.in().touchCount(), 0);
}

TEST(InputTouch, OnlyTheLeftButtonTouches) {
    InputRig rig(kConfig);
    rig.send(mouseButton(true, 10, 10, SDL_BUTTON_RIGHT));
    rig.frame();
    EXPECT_EQ(rig.in().touchCount(), 0);
}

TEST(InputTouch, TwoFingersAtOnceAreTwoTouches) {
    InputRig rig(kConfig);
    // SDL's finger ids are arbitrary numbers; the touches get small ones.
    rig.send(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f));
    rig.send(finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 2);
    const auto& a = rig.in().touch(0);
    const auto& b = rig.in().touch(1);
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(a.position, glm::vec2(320, 360));
    EXPECT_EQ(b.position, glm::vec2(960, 540));
    EXPECT_EQ(a.phase, TouchPhase::Began);
    EXPECT_EQ(b.phase, TouchPhase::Began);

    // Only the second moves.
    rig.send(finger(SDL_FINGERMOTION, 42, 0.8f, 0.25f));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 2);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(rig.in().touch(1).phase, TouchPhase::Moved);
    EXPECT_NEAR(rig.in().touch(1).delta.x, 64.f, 1e-3);

    // The first lifts; the second keeps its id; a new finger takes the free id 0.
    rig.send(finger(SDL_FINGERUP, 9001, 0.25f, 0.5f));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 2);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Ended);
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 1);
    EXPECT_EQ(rig.in().touch(0).id, 1);
    rig.send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 2);
    EXPECT_EQ(rig.in().touch(1).id, 0);
    EXPECT_EQ(rig.in().touch(1).phase, TouchPhase::Began);
}

TEST(InputTouch, SameFingerIdOnTwoTouchDevicesIsTwoFingers) {
    InputRig rig(kConfig);
    rig.send(finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, 1));
    rig.send(finger(SDL_FINGERDOWN, 0, 0.9f, 0.9f, 2));
    rig.frame();
    EXPECT_EQ(rig.in().touchCount(), 2);
}

TEST(InputTouch, AQuickTapBeginsThenEnds) {
    InputRig rig(kConfig);
    rig.send(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    rig.send(finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 1);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Began);
    rig.frame();
    ASSERT_EQ(rig.in().touchCount(), 1);
    EXPECT_EQ(rig.in().touch(0).phase, TouchPhase::Ended);
    rig.frame();
    EXPECT_EQ(rig.in().touchCount(), 0);
}

TEST(InputTouch, EventsSdlMirrorsBetweenMouseAndTouchAreNotCountedTwice) {
    InputRig rig(kConfig);
    // A phone: SDL adds a mouse click for the finger.
    rig.send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    rig.send(mouseButton(true, 640, 360, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    // A desktop: SDL adds a finger for the mouse.
    rig.send(finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
    rig.frame();
    EXPECT_EQ(rig.in().touchCount(), 1);
    EXPECT_FALSE(rig.in().getButton("Fire1"));
}

TEST(InputTouch, FingersFollowTheWindowSize) {
    InputRig rig(kConfig);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 800;
    resized.window.data2 = 400;
    rig.send(resized);
    rig.send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f));
    rig.send(mouseButton(true, 100, 100));
    rig.frame();
    EXPECT_EQ(rig.in().screenSize(), glm::ivec2(800, 400));
    ASSERT_EQ(rig.in().touchCount(), 2);
    EXPECT_EQ(rig.in().touch(0).position, glm::vec2(400, 300));
    EXPECT_EQ(rig.in().touch(1).position, glm::vec2(100, 300));
}

TEST(InputTouch, TheMouseCanBeLeftOutOfTheTouches) {
    InputRig rig(R"({"mouseActsAsTouch": false, "controls": {"Fire1": {"mouseButtons": ["left"]}}})");
    rig.send(mouseButton(true, 100, 100));
    rig.send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    rig.frame();
    EXPECT_TRUE(rig.in().getButton("Fire1"));
    EXPECT_EQ(rig.in().mousePosition(), glm::vec2(100, 620));
    ASSERT_EQ(rig.in().touchCount(), 1); // only the real finger
    EXPECT_EQ(rig.in().touch(0).position, glm::vec2(640, 360));
}
