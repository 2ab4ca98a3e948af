// The panel's settings, its action dispatch onto the player car controller and its
// single-step operations.
#include "tests/controls/ControlPanelRig.h"

#include "engine/core/Log.h"
#include "online/KorAds.h"
#include "ui/FaderUI.h"

namespace {

using t2test::PanelRig;
using A = controls::Control::ControlActionType;
using E = controls::ControlElement;

// The four values are stored before the panel exists, and each differs from the default in the
// next test (0.5 against 0.3, scheme 1 against 3, 1 against 0, 0.8 against 0.33), so falling back
// to a default cannot pass.
TEST(ControlPanelTest, ActivateReadsTheSavedSettingsOnce) {
    PanelRig rig(false, [](engine::EncryptedStore& s) {
        s.setFloat("opacity", 0.5f);
        s.setInt("ActiveSchemeIndex", 1);
        s.setInt("hide_evacuator_message", 1);
        s.setFloat("steering", 0.8f);
    });
    controls::Control& c = *rig.control;
    EXPECT_EQ(c.active, 0);
    rig.frames(3);
    c.Activate();
    EXPECT_EQ(c.active, 1);
    EXPECT_TRUE(c.awake);
    EXPECT_FLOAT_EQ(c.opacity, 0.5f);
    EXPECT_EQ(c.ActiveSchemeIndex, 1);
    EXPECT_EQ(c.hide_evacuator_message, 1);
    EXPECT_FLOAT_EQ(c.steering, 0.8f);
    EXPECT_FLOAT_EQ(c.lastChatEnterTime, float(rig.now()));

    // A different scheme in the store shows whether the second call reads again: 1 must stay, 4
    // would mean that it did.
    rig.eng->securePrefs().setInt("ActiveSchemeIndex", 4);
    c.Activate(); // once per scene load
    EXPECT_EQ(c.ActiveSchemeIndex, 1);
}

TEST(ControlPanelTest, DefaultsWithNothingSaved) {
    PanelRig rig(false);
    rig.control->Activate();
    EXPECT_FLOAT_EQ(rig.control->opacity, 0.3f);
    EXPECT_EQ(rig.control->ActiveSchemeIndex, 3);
    EXPECT_EQ(rig.control->hide_evacuator_message, 0);
    EXPECT_FLOAT_EQ(rig.control->steering, 0.33f);
}

// CallAction is called directly and no frame runs, so the controller has no chance to consume a
// request and each field holds just what the dispatch wrote.
TEST(ControlPanelTest, ActionsBecomeRequestsOnThePlayerCar) {
    PanelRig rig(false);
    controls::Control& c = *rig.control;
    c.InitAx();
    ASSERT_EQ(c.ax.get(), rig.ax);
    auto& ax = *rig.ax;
    struct Read {
        const char* what;
        std::function<float()> value;
    };
    const Read throttle{"throttle_pedal", [&] { return float(ax.throttle_pedal); }};
    const Read brake{"brake_pedal", [&] { return float(ax.brake_pedal); }};
    const Read handbrake{"handbrakeInput", [&] { return ax.handbrakeInput; }};
    const Read key{"start_engine", [&] { return float(ax.start_engine); }};
    const Read left{"left_pressed", [&] { return float(ax.left_pressed); }};
    const Read right{"right_pressed", [&] { return float(ax.right_pressed); }};
    struct Case {
        E::ceType element;
        const Read* field;
        float down, pressed, up; // the field after each action in turn
    } cases[] = {
        {E::ceAccelerator, &throttle, 1, 1, 0}, // held repeats leave the pedal as it is
        {E::ceBrake, &brake, 1, 1, 0},          {E::ceHandbrake, &handbrake, 0, 1, 0},
        {E::ceIgnitionKey, &key, 0, 1, 0},      {E::ceLeft, &left, 0, 1, 0},
        {E::ceRight, &right, 0, 1, 0},
    };
    // Pedals run 1, 1, 0: the press itself sets them. The handbrake, key and steering buttons run
    // 0, 1, 0: the press writes nothing and the held repeat sets them. Each case ends released, so
    // no request leaks into the checks after the loop.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field->what);
        c.CallAction(k.element, controls::Control::caDown);
        EXPECT_EQ(k.field->value(), k.down);
        c.CallAction(k.element, controls::Control::caPressed);
        EXPECT_EQ(k.field->value(), k.pressed);
        c.CallAction(k.element, controls::Control::caUp);
        EXPECT_EQ(k.field->value(), k.up);
    }
    // A pedal that is not held stays released through repeats.
    c.CallAction(E::ceAccelerator, controls::Control::caPressed);
    // The table cannot tell a repeat that sets the pedal from one that leaves it, as both read 1
    // after a press. Starting from released, only the second kind keeps it at 0.
    EXPECT_FALSE(ax.throttle_pedal);
    // Buttons act on release in their handler; the dispatch leaves the car alone.
    for (E::ceType other : {E::ceCamera, E::ceLight, E::ceGearBoxUp, E::ceExit, E::ceGearboxAll, E::ceRule})
        for (A a : {controls::Control::caDown, controls::Control::caPressed, controls::Control::caUp})
            c.CallAction(other, a);
    EXPECT_FALSE(ax.NeedSwitchView || ax.NeedSwitchLight || ax.throttle_pedal || ax.brake_pedal);
    EXPECT_EQ(ax.gearDelta, 0);
}

TEST(ControlPanelTest, SingleStepOperations) {
    PanelRig rig(false);
    controls::Control& c = *rig.control;
    auto& ax = *rig.ax;
    // The steering setters find the car themselves and centre the steering.
    ax.si = 0.4f;
    c.SetScreenSteering();
    EXPECT_EQ(ax.steerMode, controls::AxisCarController::smRule);
    EXPECT_EQ(ax.si, 0.f);
    c.SetButtonsSteering();
    EXPECT_EQ(ax.steerMode, controls::AxisCarController::smButtons);
    c.SetHyroSteering();
    EXPECT_EQ(ax.steerMode, controls::AxisCarController::smHyro);

    // The panel was not laid out, so its limit is given by hand: 225 of 450 degrees is half of
    // full lock, and si becomes 0.5.
    c.max_rule_angle = 450.f;
    c.Steer(225.f);
    EXPECT_FLOAT_EQ(ax.si, 0.5f);
    c.StopSteer();
    EXPECT_EQ(ax.si, 0.f);
    c.SwitchGear(-1);
    EXPECT_EQ(ax.gearDelta, -1);
    c.SwitchCamera();
    c.SwitchLight();
    EXPECT_TRUE(ax.NeedSwitchView);
    EXPECT_TRUE(ax.NeedSwitchLight);
    c.SetIgnitionKey(true);
    EXPECT_TRUE(ax.start_engine);

    rig.drivetrain().automatic = false;
    c.SetAutoGearbox();
    EXPECT_TRUE(rig.drivetrain().automatic);
}

TEST(ControlPanelTest, SteeringWithoutAKnownLimitStaysStraight) {
    PanelRig rig(false);
    rig.control->InitAx();
    rig.control->max_rule_angle = 0.f; // no car was laid out yet
    // Dividing 90 by a limit of zero would give an infinite steering value; a panel without a
    // limit has to leave the steering straight.
    rig.control->Steer(90.f);
    EXPECT_EQ(rig.ax->si, 0.f);
}

TEST(ControlPanelTest, ExitFadesIntoTheMenuAndAsksForAnAd) {
    PanelRig rig(false);
    auto& faderObject = rig.eng->createObject("Fader");
    auto& fader = faderObject.addComponent<ui::FaderUI>();
    rig.eng->createObject("KorAds").addComponent<online::KorAds>();
    std::vector<std::string> lines;
    auto previous = engine::setLogSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    rig.control->ExitGame();
    // The sink writes into the local lines by reference, so the earlier sink goes back before the
    // test ends and lines is destroyed.
    engine::setLogSink(previous);
    EXPECT_EQ(fader.sceneName, "menu");
    EXPECT_EQ(fader.mode, ui::FaderUI::UIFaderMode::fmFadeOut);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "KorAds.PossibleAdShow"), lines.end());
}

TEST(ControlPanelTest, ExitRaisesItsEventAndLeavesAtOnceWhenNothingIsWired) {
    // No game control here: what leaving sets off comes from the scene data alone.
    t2test::TestAssets assets;
    // One event entry: call FaderUI.FadeOut on the object Fader with menu as its argument. Only
    // the wired scene carries it, so the bare one shows what ExitGame does by itself.
    const nlohmann::json fadeOut = {{"target", "Fader"}, {"method", "FaderUI.FadeOut"}, {"argument", "menu"}};
    assets.writeScene("wired",
                      {{"objects",
                        {{{"name", "Fader"}, {"components", {{{"type", "FaderUI"}}}}},
                         {{"name", "Control"}, {"components", {{{"type", "Control"}, {"onExitGame", {fadeOut}}}}}}}}});
    assets.writeScene("bare", {{"objects", {{{"name", "Control"}, {"components", {{{"type", "Control"}}}}}}}});
    t2test::TestEngine eng(assets.path());
    eng->loadSceneNow("wired");
    eng->find("Control")->getComponent<controls::Control>()->ExitGame();
    EXPECT_EQ(eng->find("Fader")->getComponent<ui::FaderUI>()->sceneName, "menu");
    EXPECT_FALSE(eng->sceneLoadPending()); // the fade loads the menu when it is dark

    eng->loadSceneNow("bare");
    eng->find("Control")->getComponent<controls::Control>()->ExitGame();
    // The bare scene has neither fader nor event, so ExitGame asks for the scene load itself. The
    // request is still pending because no frame has run since.
    EXPECT_TRUE(eng->sceneLoadPending());
}

// Differs from the bare scene in that a game control is connected to the panel here; with no Fader
// object, leaving must still request a load.
TEST(ControlPanelTest, ExitWithoutAFaderStillLeaves) {
    PanelRig rig(false);
    rig.control->ExitGame();
    EXPECT_TRUE(rig.eng->sceneLoadPending());
}

} // namespace
