// Fingers on the panel's elements through the real widget routing: pedals held and
// released, buttons acting on release, the fade-in and the tint, the steering wheel's
// drag and the gear lever's grab, drag and release.
#include "engine/input/Haptics.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/UiImage.h"
#include "online/KorAds.h"
#include "tests/controls/ControlPanelRig.h"
#include "ui/FaderUI.h"
#include "vehicle/Wheel.h"

namespace {

using t2test::PanelRig;

engine::UiRect screenRect(PanelRig& rig, const std::string& name) {
    return engine::RectTransform::of(rig.element(name)).screenRect();
}
glm::vec2 centre(PanelRig& rig, const std::string& name) { return screenRect(rig, name).center(); }
// A point of an element given as shares of its screen rectangle from the lower left.
glm::vec2 pointOn(PanelRig& rig, const std::string& name, glm::vec2 share) {
    const engine::UiRect r = screenRect(rig, name);
    return r.min() + r.size() * share;
}
glm::vec4 colour(PanelRig& rig, const std::string& name) {
    return rig.element(name).getComponent<engine::UiImage>()->color;
}

void tap(PanelRig& rig, int finger, glm::vec2 at) {
    rig.input->pointerDown(finger, at);
    rig.frames(1);
    rig.input->pointerUp(finger, at);
    rig.frames(1);
}

TEST(TouchElementTest, PedalsAreHeldUntilTheirFingerLifts) {
    PanelRig rig;
    rig.layOut();
    const glm::vec2 accelerator = centre(rig, "Accelerator"), brake = centre(rig, "Brake");
    rig.input->pointerDown(1, accelerator);
    rig.frames(1);
    EXPECT_TRUE(rig.ax->throttle_pedal);
    EXPECT_TRUE(rig.handler("Accelerator").pressed);
    rig.input->pointerDown(2, brake); // a second finger at the same time
    rig.frames(20);
    EXPECT_TRUE(rig.ax->throttle_pedal); // held repeats leave the pedal held
    EXPECT_TRUE(rig.ax->brake_pedal);
    EXPECT_FLOAT_EQ(colour(rig, "Accelerator").r, 0.7f); // tinted while held
    EXPECT_FLOAT_EQ(colour(rig, "Accelerator").g, 1.f);

    rig.input->pointerUp(1, accelerator);
    rig.frames(1);
    EXPECT_FALSE(rig.ax->throttle_pedal);
    EXPECT_TRUE(rig.ax->brake_pedal);
    EXPECT_FLOAT_EQ(colour(rig, "Accelerator").r, 1.f);
    rig.input->pointerUp(2, brake);
    rig.frames(1);
    EXPECT_FALSE(rig.ax->brake_pedal);
}

TEST(TouchElementTest, HandbrakeIsPulledInEveryPhysicsStepWhileHeld) {
    PanelRig rig;
    rig.layOut();
    // What the car's physics step applies: the rear wheels' brake torque.
    auto braking = [&] {
        float most = 0.f;
        for (auto* w : rig.car->getComponentsInChildren<vehicle::Wheel>()) most = std::max(most, w->brakeTorque);
        return most;
    };
    const float pulled = 0.5f * rig.ax->handbrakeTorque; // per rear wheel
    rig.frames(2);
    EXPECT_LT(braking(), 0.1f * pulled);
    rig.input->pointerDown(1, centre(rig, "Handbrake"));
    rig.frames(3);
    EXPECT_GE(braking(), pulled);
    // The release reaches the car through its next input query, so the physics steps
    // of the frame after the release still pull; the one after that no longer does.
    rig.input->pointerUp(1, centre(rig, "Handbrake"));
    rig.frames(3);
    EXPECT_LT(braking(), 0.1f * pulled);
}

TEST(TouchElementTest, ButtonsActOnRelease) {
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", 1); }); // gear buttons
    rig.layOut();
    auto& ax = *rig.ax;
    struct Case {
        const char* element;
        std::function<bool()> requested;
    } cases[] = {
        {"Camera", [&] { return ax.NeedSwitchView; }},
        {"Light", [&] { return ax.NeedSwitchLight; }},
        {"GearUp", [&] { return ax.gearDelta == 1; }},
        {"GearDown", [&] { return ax.gearDelta == -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ax.NeedSwitchView = ax.NeedSwitchLight = false;
        ax.gearDelta = 0;
        const glm::vec2 at = centre(rig, c.element);
        rig.input->pointerDown(1, at);
        rig.frames(1);
        EXPECT_FALSE(c.requested()) << "nothing yet while the finger is down";
        rig.input->pointerUp(1, at);
        rig.frames(1);
        EXPECT_TRUE(c.requested()); // until the car's next input query takes it
    }
}

TEST(TouchElementTest, LeftButtonHoldsTheLeftSteerRequest) {
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", 4); });
    rig.layOut();
    const glm::vec2 left = centre(rig, "Left");
    rig.input->pointerDown(1, left);
    rig.seconds(1.0);
    EXPECT_TRUE(rig.ax->left_pressed);
    EXPECT_FALSE(rig.ax->right_pressed);
    EXPECT_NEAR(rig.ax->si_left, 0.4f, 0.02f); // the controller ramps it by 0.4 a second
    rig.input->pointerUp(1, left);
    rig.frames(1);
    EXPECT_FALSE(rig.ax->left_pressed);
    rig.seconds(1.0);
    EXPECT_EQ(rig.ax->si_left, 0.f); // and lets it fall back
}

TEST(TouchElementTest, ElementsFadeInHoldAndRestAndReplayOnReload) {
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setFloat("opacity", 0.5f); });
    rig.layOut(); // one frame after the load
    auto alpha = [&] { return colour(rig, "Accelerator").a; };
    EXPECT_NEAR(alpha(), 0.01f, 0.011f);
    rig.seconds(0.49);
    EXPECT_NEAR(alpha(), 0.5f, 0.02f);
    rig.seconds(0.7);
    EXPECT_FLOAT_EQ(alpha(), 1.f);
    rig.seconds(1.8);
    EXPECT_NEAR(alpha(), 0.5f, 0.02f);
    const float rest = alpha();
    rig.seconds(2.0);
    EXPECT_EQ(alpha(), rest);                                                // left alone from 3 s on
    EXPECT_EQ(rig.element("Tilt").getComponent<engine::UiImage>(), nullptr); // markers have no picture

    rig.control->UpdateElementsLoadTime();
    rig.frames(1);
    EXPECT_NEAR(alpha(), 0.01f, 0.011f);
    rig.seconds(1.1);
    EXPECT_FLOAT_EQ(alpha(), 1.f);
}

TEST(TouchElementTest, ChatGaugeFillsInTheTwoSecondsAfterAnEntry) {
    PanelRig rig;
    rig.control->online = true;
    rig.layOut(); // the activation counts as the last entry
    auto* front = rig.element("Chat/imChatFront").getComponent<engine::UiImage>();
    auto* back = rig.element("Chat").getComponent<engine::UiImage>();
    rig.seconds(0.99);
    EXPECT_NEAR(front->fillAmount, 0.5f, 0.01f);
    EXPECT_NEAR(back->fillAmount, 0.5f, 0.01f);
    EXPECT_EQ(back->color, glm::vec4(0.f, 0.f, 0.f, front->color.a)); // a dark track under the gauge
    rig.seconds(1.5);
    EXPECT_FLOAT_EQ(front->fillAmount, 1.f);
    EXPECT_FLOAT_EQ(back->fillAmount, 0.f);
}

TEST(TouchElementTest, TowTruckWithoutTheOfferAndWithAdsOffPutsTheCarBackAtOnce) {
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setInt("hide_evacuator_message", 1); });
    auto& ads = rig.eng->createObject("KorAds").addComponent<online::KorAds>();
    ads.has_as = true;
    rig.eng->createObject("vp1").setPosition({2.f, 0.6f, 0.f}); // the lane's marker
    rig.layOut();
    rig.car->setPosition({40.f, 0.5f, 120.f});
    rig.frames(1);
    tap(rig, 1, centre(rig, "Evacuate"));
    const glm::vec3 at = rig.car->position();
    EXPECT_NEAR(at.x, 2.f, 0.1f);
    EXPECT_NEAR(at.z, 120.f, 0.5f); // keeps its distance along the road
}

TEST(TouchElementTest, InactivePanelIsInvisibleAndOnlyTheExitWorks) {
    PanelRig rig;
    auto& fader = rig.eng->createObject("Fader").addComponent<ui::FaderUI>();
    rig.layOut();
    rig.control->active = 0;
    rig.frames(1);
    EXPECT_EQ(colour(rig, "Accelerator"), glm::vec4(0.f));
    rig.input->pointerDown(1, centre(rig, "Accelerator"));
    rig.frames(2);
    EXPECT_FALSE(rig.ax->throttle_pedal);
    rig.input->pointerUp(1, centre(rig, "Accelerator"));
    tap(rig, 2, centre(rig, "Exit"));
    EXPECT_EQ(fader.sceneName, "menu");
}

TEST(TouchElementTest, WheelTurnsWithACirclingFingerUpToItsLimitAndCentresOnRelease) {
    PanelRig rig(true, [](engine::EncryptedStore& s) {
        s.setInt("ActiveSchemeIndex", 0);
        s.setFloat("steering", 1.f); // 1.5 degrees of wheel per degree of finger on a 300 px wheel at 450
    });
    rig.layOut();
    controls::ControlEventHandler& wheel = rig.handler("Rule");
    const glm::vec2 c = wheel.centerPoint;
    const float limit = wheel.maximumSteeringAngle, k = limit * 1.f / wheel._rect.width;
    ASSERT_GT(limit, 0.f);
    auto at = [&](float degreesClockwise) {
        const float r = glm::radians(degreesClockwise);
        return c + 100.f * glm::vec2(std::sin(r), std::cos(r));
    };
    rig.input->pointerDown(1, at(0.f));
    rig.frames(1);
    for (int deg = 10; deg <= 90; deg += 10) {
        rig.input->pointerMove(1, at(float(deg)));
        rig.frames(1);
    }
    EXPECT_NEAR(wheel.wheelAngle, 90.f * k, 0.05f);
    rig.frames(1);
    EXPECT_NEAR(rig.ax->si, wheel.wheelAngle / limit, 1e-4f); // steering follows while held
    EXPECT_NEAR(glm::degrees(glm::roll(rig.element("Rule").transform.localRotation)), -wheel.wheelAngle, 0.05f);

    // Far off the wheel the drag does not count.
    const float before = wheel.wheelAngle;
    rig.input->pointerMove(1, c + glm::vec2(-3.f * wheel._rect.width, 0.f));
    rig.frames(1);
    EXPECT_EQ(wheel.wheelAngle, before);

    rig.input->pointerMove(1, at(90.f));
    rig.frames(1);
    for (int deg = 100; deg <= 360 + 90; deg += 10) {
        rig.input->pointerMove(1, at(float(deg)));
        rig.frames(1);
        EXPECT_LE(wheel.wheelAngle, limit);
    }
    EXPECT_FLOAT_EQ(wheel.wheelAngle, limit); // stopped at the limit

    rig.input->pointerUp(1, at(90.f));
    rig.frames(1);
    EXPECT_EQ(rig.ax->si, 0.f);
    rig.frames(1);
    EXPECT_FLOAT_EQ(wheel.wheelAngle, rig.control->steeringWheelRotation()); // follows the car's wheel back
}

TEST(TouchElementTest, GearLeverGrabsOnlyInTheCurrentGearsCellAndChoosesWhereReleased) {
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", 0); });
    rig.drivetrain().automatic = false;
    rig.drivetrain().gear = 3; // second
    rig.layOut();
    controls::ControlEventHandler& lever = rig.handler("Gearbox");
    auto* haptics = rig.eng->service<engine::Haptics>();
    ASSERT_NE(haptics, nullptr);
    auto cell = [&](glm::vec2 share) { return pointOn(rig, "Gearbox", share); };
    auto knob = [&] { return engine::RectTransform::of(rig.element("Gearbox/Handle")).anchoredPosition; };
    const glm::vec2 half = lever.defSize * lever.slits / 2.f;
    EXPECT_NEAR(knob().x, -half.x, 0.01f);
    EXPECT_NEAR(knob().y, -half.y, 0.01f);

    // The third-gear cell while in second: no grab, no gear.
    tap(rig, 1, cell({0.5f, 0.9f}));
    EXPECT_FALSE(lever.dragGear);
    EXPECT_EQ(haptics->tapCount(), 0);
    EXPECT_EQ(rig.ax->NewGear, -2);

    // The second-gear cell grabs the knob; it follows the finger; released in third.
    rig.input->pointerDown(1, cell({0.1f, 0.1f}));
    rig.frames(1);
    EXPECT_TRUE(lever.dragGear);
    EXPECT_EQ(haptics->tapCount(), 1);
    rig.input->pointerMove(1, cell({0.45f, 0.75f}));
    rig.frames(1);
    EXPECT_NEAR(knob().x, 0.f, 0.01f);
    EXPECT_NEAR(knob().y, half.y / 2.f, 0.01f);
    rig.input->pointerMove(1, cell({0.5f, 0.9f}));
    rig.input->pointerUp(1, cell({0.5f, 0.9f}));
    rig.frames(1);
    EXPECT_FALSE(lever.dragGear);
    EXPECT_EQ(haptics->tapCount(), 2);
    EXPECT_EQ(rig.ax->NewGear, 4);
}

TEST(TouchElementTest, GearLeverReleasedBetweenCellsKeepsTheRequest) {
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", 0); });
    rig.drivetrain().automatic = false;
    rig.drivetrain().gear = 1;
    rig.layOut();
    auto cell = [&](glm::vec2 share) { return pointOn(rig, "Gearbox", share); };
    rig.input->pointerDown(1, cell({0.5f, 0.5f})); // neutral: grabbed
    rig.frames(1);
    ASSERT_TRUE(rig.handler("Gearbox").dragGear);
    rig.input->pointerMove(1, cell({0.1f, 0.5f}));
    rig.input->pointerUp(1, cell({0.1f, 0.5f})); // left column's middle: no cell
    rig.frames(1);
    EXPECT_FALSE(rig.handler("Gearbox").dragGear);
    EXPECT_EQ(rig.ax->NewGear, -2);
}

TEST(TouchElementTest, InSixthTheKnobRestsAtTheCentreAndCannotBeGrabbed) {
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", 0); });
    rig.drivetrain().automatic = false;
    rig.drivetrain().gearRatios.push_back(0.7f);
    rig.drivetrain().gear = 7;
    rig.layOut();
    rig.frames(1);
    EXPECT_EQ(engine::RectTransform::of(rig.element("Gearbox/Handle")).anchoredPosition, glm::vec2(0.f));
    rig.input->pointerDown(1, pointOn(rig, "Gearbox", {0.5f, 0.5f}));
    rig.frames(1);
    EXPECT_FALSE(rig.handler("Gearbox").dragGear);
}

// The whole path of a driving scene: the game control creates the player's car and
// has the panel lay itself out; with the gear button and the accelerator the car drives.
TEST(TouchElementTest, AcceleratorDrivesThePlayersCarInADrivingScene) {
    t2test::TestEngine eng;
    auto* input = &engine::installInput(eng.get());
    eng->loadSceneNow("dragstrip");
    eng->securePrefs().setInt("ActiveSchemeIndex", 1); // wheel and gear buttons: a manual gearbox
    ASSERT_NE(eng->instantiate("GUI/DriveControls"), nullptr);
    eng->createObject("Cam").addComponent<engine::Camera>();
    eng->createObject("StartPos");
    auto& gc = eng->createObject("GameControl").addComponent<modes::GameControl>();
    const double step = eng->time().fixedDeltaTime;
    eng.frames(1, step);
    ASSERT_TRUE(gc.car);
    auto* control = eng->find("Control")->getComponent<controls::Control>();
    auto* ax = gc.car->getComponent<controls::AxisCarController>();
    ASSERT_EQ(control->ax.get(), ax);
    EXPECT_EQ(ax->steerMode, controls::AxisCarController::smRule); // the saved scheme's wheel

    auto centreOf = [&](const char* name) {
        return engine::RectTransform::of(*control->gameObject().child(name)).screenRect().center();
    };
    auto* drivetrain = gc.car->getComponent<vehicle::Drivetrain>();
    EXPECT_FALSE(drivetrain->automatic);
    ASSERT_EQ(drivetrain->gear, 1);
    input->pointerDown(1, centreOf("GearUp"));
    eng.frames(1, step);
    input->pointerUp(1, centreOf("GearUp"));
    eng.frames(int(1.0 / step), step);
    EXPECT_EQ(drivetrain->gear, 2); // first

    const glm::vec2 at = centreOf("Accelerator");
    input->pointerDown(1, at);
    eng.frames(int(3.0 / step), step);
    EXPECT_TRUE(ax->throttle_pedal);
    EXPECT_GT(ax->speedKmh(), 10.f);
    input->pointerUp(1, at);
    eng.frames(1, step);
    EXPECT_FALSE(ax->throttle_pedal);
}

} // namespace

namespace {

// The screen changes size after the layout (a window resize, full screen): on the next
// frame the elements take their places again and the wheel and the lever measure
// themselves again, so a finger circles the wheel's new centre and the knob sits in its
// gear's cell of the lever as drawn now.
TEST(TouchElementTest, WheelAndLeverFollowAScreenSizeChangeAfterTheLayout) {
    PanelRig rig(true, [](engine::EncryptedStore& s) {
        s.setInt("ActiveSchemeIndex", 0); // wheel and gear lever
        s.setFloat("steering", 1.f);
    });
    rig.drivetrain().automatic = false;
    rig.drivetrain().gear = 3; // second
    rig.layOut();
    for (const glm::ivec2 size : {glm::ivec2(1920, 1080), glm::ivec2(1000, 800), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        rig.eng->screen().width = size.x;
        rig.eng->screen().height = size.y;
        rig.input->setScreenSize(size.x, size.y);
        rig.frames(2);

        // Every element keeps its share of the screen, the handbrake its place on the brake.
        const glm::vec2 screen(size);
        const engine::UiRect accelerator = screenRect(rig, "Accelerator"), brake = screenRect(rig, "Brake");
        EXPECT_NEAR(accelerator.max().x, 0.985f * screen.x, 0.5f);
        EXPECT_NEAR(accelerator.min().y, 0.03f * screen.y, 0.5f);
        EXPECT_NEAR(brake.max().x, 0.88f * screen.x, 0.5f);
        EXPECT_NEAR(screenRect(rig, "Handbrake").min().x, brake.min().x, 0.5f);
        EXPECT_NEAR(screenRect(rig, "Handbrake").min().y, brake.max().y + 0.02f * screen.y, 0.5f);
        EXPECT_NEAR(screenRect(rig, "Camera").max().x, 0.985f * screen.x, 0.5f);

        controls::ControlEventHandler& wheel = rig.handler("Rule");
        const engine::UiRect drawn = screenRect(rig, "Rule");
        EXPECT_NEAR(drawn.center().x, 0.16f * screen.x, 0.5f);
        EXPECT_NEAR(drawn.center().y, 0.32f * screen.y, 0.5f);
        EXPECT_NEAR(wheel.centerPoint.x, drawn.center().x, 0.5f);
        EXPECT_NEAR(wheel.centerPoint.y, drawn.center().y, 0.5f);
        EXPECT_NEAR(wheel._rect.width, drawn.width, 0.5f);
        // A quarter turn clockwise about the drawn centre turns the wheel by what a
        // quarter turn is worth on a wheel of the drawn width.
        const glm::vec2 c = drawn.center();
        const float r = 0.3f * drawn.width;
        rig.input->pointerDown(1, c + glm::vec2(0.f, r));
        rig.frames(1);
        for (int deg = 10; deg <= 90; deg += 10) {
            const float a = glm::radians(float(deg));
            rig.input->pointerMove(1, c + r * glm::vec2(std::sin(a), std::cos(a)));
            rig.frames(1);
        }
        EXPECT_NEAR(wheel.wheelAngle, 90.f * wheel.maximumSteeringAngle / drawn.width, 0.05f);
        rig.input->pointerUp(1, c + glm::vec2(r, 0.f));
        rig.frames(30); // the wheel swings back with the car's steering

        // The knob rests in the second-gear cell: left column, bottom row of the gate.
        const engine::UiRect lever = screenRect(rig, "Gearbox");
        const glm::vec2 knob = (centre(rig, "Gearbox/Handle") - lever.min()) / lever.size();
        EXPECT_NEAR(knob.x, 0.5f - 0.72f / 2.f, 0.01f);
        EXPECT_NEAR(knob.y, 0.5f - 0.775f / 2.f, 0.01f);
    }
}

} // namespace
