// Scripted play files: what each line means, which lines are refused and why, and the
// events reaching the input system on the frame they are due.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Script.h"
#include "controls/ElementRect.h"
#include "engine/input/Input.h"
#include "tests/support/TestEngine.h"

namespace {

using K = app::ScriptEvent::Kind;

TEST(Script, ParsesEveryKindOfLine) {
    const auto events = app::parseScript(R"(# a comment line
at 0.5 pointer down element Accelerator
at 0.75 pointer move element "Steer Wheel" 12 -3 finger 1
frame 90 pointer up 640 360
at 1 key down "Left Shift"   # trailing comment
at 1.5 key up W
at 2 pad down a
at 2 padaxis righttrigger 0.8
at 3 button up Throttle
at 3 axis Horizontal -0.25
at 3.5 axis Horizontal clear

at 60 quit
)",
                                         "t.t2play");
    // Fatal on a mismatch, because the checks below index up to events[10].
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events[0].kind, K::PointerDown);
    EXPECT_TRUE(events[0].onElement);
    EXPECT_EQ(events[0].name, "Accelerator");
    EXPECT_DOUBLE_EQ(events[0].at, 0.5);
    EXPECT_EQ(events[0].line, 2);
    // Quotes let a name contain a space and are not part of the stored name.
    EXPECT_EQ(events[1].name, "Steer Wheel");
    EXPECT_EQ(events[1].point, glm::vec2(12, -3));
    EXPECT_EQ(events[1].finger, 1);
    EXPECT_EQ(events[2].kind, K::PointerUp);
    // A line is due either by seconds, kept in at, or by frame number, kept in frame.
    EXPECT_EQ(events[2].frame, 90);
    EXPECT_FALSE(events[2].onElement);
    EXPECT_EQ(events[2].point, glm::vec2(640, 360));
    EXPECT_EQ(events[3].kind, K::Key);
    EXPECT_TRUE(events[3].down);
    EXPECT_EQ(events[3].name, "Left Shift");
    EXPECT_FALSE(events[4].down);
    EXPECT_EQ(events[5].kind, K::Pad);
    EXPECT_EQ(events[6].kind, K::PadAxis);
    EXPECT_FLOAT_EQ(events[6].value, 0.8f);
    EXPECT_EQ(events[7].kind, K::Button);
    EXPECT_FALSE(events[7].down);
    EXPECT_EQ(events[8].kind, K::Axis);
    EXPECT_FLOAT_EQ(events[8].value, -0.25f);
    EXPECT_TRUE(events[9].clear);
    EXPECT_EQ(events[10].kind, K::Quit);
    EXPECT_EQ(events[10].line, 13);
}

TEST(Script, BadLinesNameTheFileLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Each text breaks one rule, and the words beside it tie the message to that rule. Key and
    // gamepad button names are looked up while parsing, so a misspelt one is refused before
    // anything is played.
    const Case cases[] = {
        {"pointer down 1 2", "a line starts with 'at SECONDS' or 'frame N'"},
        {"at -1 quit", "a time of 0 or more"},
        {"at soon quit", "expected seconds, not 'soon'"},
        {"frame 1.5 quit", "expected a frame number"},
        {"at 1 pointer press 1 2", "expected pointer down, move or up"},
        {"at 1 pointer down 100", "expected y (pixels)"},
        {"at 1 pointer down element", "expected an element name"},
        {"at 1 pointer down 1 2 finger 12", "finger numbers run from 0 to 9"},
        {"at 1 key down NoSuchKey", "unknown key 'NoSuchKey'"},
        {"at 1 key held W", "expected down or up"},
        {"at 1 pad down z", "unknown gamepad button 'z'"},
        {"at 1 padaxis leftx 2", "gamepad axis values run from -1 to 1"},
        {"at 1 axis Throttle full", "expected a value or 'clear'"},
        {"at 1 jump", "unknown action 'jump'"},
        {"at 1 quit now", "unexpected 'now'"},
        {"at 1 pointer down element \"Accel", "a quote is not closed"},
    };
    for (const Case& c : cases) {
        try {
            app::parseScript(std::string("\n\n") + c.text, "t.t2play");
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const app::ScriptError& e) {
            const std::string what = e.what();
            // rfind from position 0 can only match at the very start, so the message has to open
            // with file and line; the problem itself may stand anywhere in it.
            EXPECT_EQ(what.rfind("t.t2play:3: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    // A file that cannot be opened raises the same exception type as a bad line, so one handler
    // serves both.
    EXPECT_THROW(app::loadScript("/no/such/file.t2play"), app::ScriptError);
}

TEST(Script, EventsReachTheInputOnTheFrameTheyAreDue) {
    t2test::TestEngine game;
    engine::Input& input = engine::installInput(*game);
    // With a step of 0.05 s, 'at 0.1' falls on frame 2 and 'at 0.05' on frame 1. The text has them
    // the other way round, so events must play by due frame and not by their place in the script.
    app::ScriptPlayer player(app::parseScript(R"(at 0.1 key down W
frame 2 pad down b
at 0.05 pointer down 100 200
frame 4 axis Horizontal 0.5
frame 5 key up W
frame 5 pad up b
frame 5 pointer up 100 200
frame 7 quit
frame 9 axis Horizontal -1
)",
                                              "t"),
                             0.05);
    // The highest frame named counts, even though the quit on frame 7 ends play before the event
    // on frame 9.
    EXPECT_EQ(player.lastFrame(), 9);
    // touches is compared only as none or some. steer stays at 0.5 after frame 4 because a
    // scripted axis value holds until something changes it.
    struct Expect {
        bool throttle, brake;
        int touches;
        float steer;
    };
    // Frame by frame: W is bound to Throttle, pad b to Brake.
    const Expect expect[] = {{false, false, 0, 0},  {false, false, 1, 0},    {true, true, 1, 0},     {true, true, 1, 0},
                             {true, true, 1, 0.5f}, {false, false, 0, 0.5f}, {false, false, 0, 0.5f}};
    long frame = 0;
    for (const Expect& e : expect) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Events go in before the frame runs, so the game sees them in that same frame: the W
        // pressed for frame 2 already reads as Throttle when frame 2 is checked.
        ASSERT_TRUE(player.beforeFrame(*game, input, frame));
        game->runFrame(0.05);
        EXPECT_EQ(input.getButton("Throttle"), e.throttle);
        EXPECT_EQ(input.getButton("Brake"), e.brake);
        // A finger that has just been lifted can still be listed with the phase Ended, which
        // counts here as no touch.
        EXPECT_EQ(input.touchCount() > 0 && input.touch(0).phase != engine::TouchPhase::Ended, e.touches > 0);
        EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), e.steer);
        ++frame;
    }
    // The seven rows cover frames 0 to 6, so frame is 7 by now and the player signals the end by
    // returning false.
    EXPECT_FALSE(player.beforeFrame(*game, input, frame)) << "quit at frame 7";
}

} // namespace

namespace {

TEST(Script, ElementPointsAreTheCentresOfTheirRectangles) {
    t2test::TestAssets assets;
    assets.writeScene("ui", nlohmann::json::parse(R"({"objects": [{"name": "Canvas", "children": [
      {"name": "Pedal", "position": [1100, 80, 0], "components": [{"type": "RectTransform", "size": [120, 200]}]},
      {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "Bare"}]}]})"));
    t2test::TestEngine game(assets.path());
    game->loadSceneNow("ui");
    game.frames(1);
    auto centre = app::elementCentre(*game, "Pedal");
    ASSERT_TRUE(centre);
    glm::vec2 local;
    // Taking the screen point back into the pedal's own space allows a comparison with its local
    // rectangle whatever scale the canvas applies. local holds no value until this call succeeds,
    // hence the fatal check.
    ASSERT_TRUE(controls::screenToLocal(*game->find("Pedal"), *centre, local));
    const controls::LocalRect r = controls::localRect(*game->find("Pedal"));
    EXPECT_NEAR(local.x, r.x + r.width / 2.f, 1e-3);
    EXPECT_NEAR(local.y, r.y + r.height / 2.f, 1e-3);
    EXPECT_FALSE(app::elementCentre(*game, "Hidden")) << "not on screen";
    EXPECT_FALSE(app::elementCentre(*game, "Bare")) << "no rectangle";
    EXPECT_FALSE(app::elementCentre(*game, "Nowhere"));
}

} // namespace

namespace {

TEST(ScriptCommandLine, CarScriptAndDumpFlags) {
    std::string error;
    auto cl = app::parseCommandLine({"--car", "gelik", "--script", "run.t2play", "--dump-ui"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->car, "gelik");
    // The name is kept as typed and the lookup ignores case, so gelik finds Gelik.
    EXPECT_EQ(*app::carIndexByName(cl->car), 6);
    EXPECT_EQ(cl->script, "run.t2play");
    EXPECT_TRUE(cl->dumpUi);

    // A refusal is an empty result, with the reason left in error.
    EXPECT_FALSE(app::parseCommandLine({"--car", "Lada"}, error));
    EXPECT_NE(error.find("--car needs one of Niva, Oka,"), std::string::npos) << error;
    EXPECT_NE(error.find("not 'Lada'"), std::string::npos) << error;
    EXPECT_FALSE(app::parseCommandLine({"--script"}, error));
}

TEST(ScriptCommandLine, DayTimeTakesATimeOfDayFromZeroToOne) {
    std::string error;
    // Both ends of the range are accepted.
    for (const char* good : {"0", "0.5", "1"}) {
        auto cl = app::parseCommandLine({"--day-time", good}, error);
        ASSERT_TRUE(cl) << good << ": " << error;
        EXPECT_FLOAT_EQ(*cl->dayTime, std::stof(good));
    }
    EXPECT_FALSE(app::parseCommandLine({}, error)->dayTime) << "the saved time stays without the option";
    // nan reads as a number but compares false with both bounds, so a plain test for below 0 or
    // above 1 would let it through.
    for (const char* bad : {"1.5", "-0.1", "noon", "nan"}) {
        EXPECT_FALSE(app::parseCommandLine({"--day-time", bad}, error)) << bad;
        EXPECT_NE(error.find("--day-time needs a time of day"), std::string::npos) << error;
    }
}

} // namespace
