// Interface buttons of a scene file bound to the panel's one-step operations and to a
// language button, clicked with a finger through the real widget routing.
#include <fstream>

#include "engine/core/Log.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "tests/controls/ControlPanelRig.h"
#include "ui/FaderUI.h"

namespace {

// A button of the scene file: a 100 x 40 pixel box at (x, 40) on a canvas of its own
// above the driving panel, calling one operation on one object.
nlohmann::json button(const std::string& name, float x, const std::string& target, const std::string& method,
                      const nlohmann::json& argument = nullptr) {
    nlohmann::json call = {{"target", target}, {"method", method}};
    // An operation without an argument gets no argument entry at all, rather than a null one, so
    // the two kinds of call stay distinct in the scene data.
    if (!argument.is_null()) call["argument"] = argument;
    // With anchors and pivot at zero, anchoredPosition is the box's own corner, so neighbours 110
    // apart and 100 wide keep a gap of 10 pixels and a tap at a centre hits one button.
    return {{"name", name},
            {"components",
             {{{"type", "RectTransform"},
               {"anchorMin", {0, 0}},
               {"anchorMax", {0, 0}},
               {"pivot", {0, 0}},
               {"anchoredPosition", {x, 40}},
               {"sizeDelta", {100, 40}}},
              {{"type", "Image"}},
              {{"type", "Button"}, {"onClick", {call}}}}}};
}

// Collects the log's lines while it lives.
struct LogLines {
    std::vector<std::string> lines;
    engine::LogSink previous;
    // The sink keeps the this pointer, so the object must stay where it was built; while it lives,
    // lines go here and not to the earlier sink.
    LogLines() {
        previous = engine::setLogSink([this](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogLines() { engine::setLogSink(previous); }
    // Counts the lines that contain the part, so a line holding it twice counts once.
    int count(const std::string& part) const {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};

// An assets folder with the shipped resources and settings and one scene of the test's own.
struct SceneAssets {
    t2test::TestAssets assets;
    explicit SceneAssets(const std::string& scene, const nlohmann::json& doc) {
        const auto shipped = t2test::shippedAssets();
        // Resources are linked, so templates such as GUI/DriveControls come straight from the
        // shipped folder; the two config files are copied into the test's own folder.
        std::filesystem::create_directory_symlink(shipped / "resources", assets.path() / "resources");
        for (const char* file : {"config/settings.json", "config/input.json"}) {
            std::ifstream in(shipped / file, std::ios::binary);
            assets.writeFile(file, std::string(std::istreambuf_iterator<char>(in), {}));
        }
        assets.writeScene(scene, doc);
    }
};

glm::vec2 centreOf(engine::Engine& e, const std::string& path) {
    return engine::RectTransform::of(*e.find(path)).screenRect().center();
}

// A finger's tap, and the frame after it in which the car carries out what was asked.
void click(engine::Input& input, t2test::TestEngine& eng, glm::vec2 at) {
    // Press and release fall in separate frames, so the widget sees the finger go down before it
    // lifts. Two frames follow the release: one for the click, one for the car to act on the
    // request.
    input.pointerDown(0, at);
    eng.frames(1, eng->time().fixedDeltaTime);
    input.pointerUp(0, at);
    eng.frames(2, eng->time().fixedDeltaTime);
}

TEST(SceneButtonBindingTest, PanelOperationsAreReachableFromButtonsOfTheSceneData) {
    nlohmann::json scene;
    std::ifstream(t2test::shippedAssets() / "scenes/dragstrip.json") >> scene;
    auto& objects = scene["objects"];
    objects.push_back({{"name", "GameControl"}, {"components", {{{"type", "GameControl"}}}}});
    objects.push_back({{"name", "Cam"}, {"components", {{{"type", "Camera"}}}}});
    objects.push_back({{"name", "Fader"}, {"components", {{{"type", "FaderUI"}}}}});
    // The template's root is named Canvas here, which is where the path in the next line starts;
    // the buttons' targets depend on it.
    objects.push_back({{"template", "GUI/DriveControls"}, {"name", "Canvas"}});
    const char* panel = "Canvas/Control";
    nlohmann::json buttons = nlohmann::json::array({
        button("Camera", 0, panel, "Control.SwitchCamera"),
        button("Light", 110, panel, "Control.SwitchLight"),
        button("GearUp", 220, panel, "Control.SwitchGear", 1),
        button("SteerHalf", 330, panel, "Control.Steer", 225.5),
        button("StopSteer", 440, panel, "Control.StopSteer"),
        button("Key", 550, panel, "Control.SetIgnitionKey", true),
        button("Scheme2", 660, panel, "Control.SetActiveSchemeIndex", 2),
        button("Auto", 770, panel, "Control.SetAutoGearbox"),
        button("Online", 880, panel, "Control.ActivateOnline"),
        button("Exit", 990, panel, "Control.ExitGame"),
    });
    objects.push_back(
        {{"name", "Buttons"}, {"components", {{{"type", "Canvas"}, {"sortingOrder", 20}}}}, {"children", buttons}});
    SceneAssets files("buttons", scene);

    t2test::TestEngine eng(files.assets.path());
    engine::Input& input = engine::installInput(eng.get());
    // Saved before the scene loads, because the panel reads its settings once per load; a later
    // write would leave it on the default scheme 3.
    eng->securePrefs().setInt("ActiveSchemeIndex", 1); // the wheel and gear buttons: a manual gearbox
    eng->loadSceneNow("buttons");
    const double step = eng->time().fixedDeltaTime;
    // The game control creates the car in these frames, so everything fetched from it below must
    // come after them.
    eng.frames(2, step);
    auto* gc = eng->find("GameControl")->getComponent<modes::GameControl>();
    ASSERT_TRUE(gc->car);
    auto& ax = *gc->car->getComponent<controls::AxisCarController>();
    auto& drivetrain = *gc->car->getComponent<vehicle::Drivetrain>();
    auto& control = *eng->find(panel)->getComponent<controls::Control>();
    // The Auto case needs a manual gearbox to have something to change; this and the wheel
    // steering below confirm that the saved scheme 1 was laid out.
    ASSERT_FALSE(drivetrain.automatic);
    ASSERT_EQ(ax.steerMode, controls::AxisCarController::smRule);

    LogLines log;
    const int gear = drivetrain.gear;
    // Order matters: StopSteer can only be seen to act because SteerHalf left si off zero, and
    // Exit is last because it starts the fade to the menu. The fraction in 225.5 shows that the
    // argument is not cut to a whole number: at a limit of 450 it gives 0.5011, where 225 would
    // give 0.5, far outside the 1e-5 tolerance.
    const struct {
        const char* button;
        std::function<bool()> done;
    } cases[] = {
        {"Camera", [&] { return ax.mode != controls::AxisCarController::InsideCar; }},
        {"Light", [&] { return ax.lightMode == 1; }},
        {"GearUp", [&] { return drivetrain.gear == gear + 1; }},
        {"SteerHalf", [&] { return std::abs(ax.si - 225.5f / control.max_rule_angle) < 1e-5f; }},
        {"StopSteer", [&] { return ax.si == 0.f; }},
        {"Key", [&] { return ax.start_engine; }},
        {"Scheme2", [&] { return eng->securePrefs().getInt("ActiveSchemeIndex", 3) == 2; }},
        {"Auto", [&] { return drivetrain.automatic; }},
        {"Online", [&] { return log.count("Control.ActivateOnline") == 1; }},
        {"Exit", [&] { return eng->find("Fader")->getComponent<ui::FaderUI>()->sceneName == "menu"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Checked before the click too, so a state that already held cannot pass as the button's
        // effect.
        EXPECT_FALSE(c.done());
        click(input, eng, centreOf(*eng, std::string("Buttons/") + c.button));
        EXPECT_TRUE(c.done());
    }
    EXPECT_EQ(log.count("no operation"), 0);
    EXPECT_EQ(log.count("skipped"), 0);
}

TEST(SceneButtonBindingTest, LanguageButtonSwitchesTheLanguageAndTheLabels) {
    auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "components": [{"type": "Text"}, {"type": "LangLabel", "RU": "Играть", "EN": "Play"}]}]},
      {"name": "Menu", "components": [{"type": "Menu"}]}]})");
    for (const auto& [name, lang, x] : {std::tuple{"Ru", "RU", 0.f}, std::tuple{"En", "EN", 110.f}}) {
        // Each button targets itself: a click on Canvas/Ru calls OnClick on the LangButton that
        // the next line adds to the same object.
        auto b = button(name, x, std::string("Canvas/") + name, "LangButton.OnClick");
        b["components"].push_back({{"type", "LangButton"}, {"lang", lang}});
        scene["objects"][0]["children"].push_back(b);
    }
    t2test::TestAssets assets;
    assets.writeFile("config/input.json", R"({"mouseActsAsTouch": true, "controls": {}})");
    assets.writeScene("langs", scene);
    t2test::TestEngine eng(assets.path());
    engine::Input& input = engine::installInput(eng.get());
    eng->loadSceneNow("langs");
    eng.frames(1, eng->time().fixedDeltaTime);
    // Looks the text up at each call, so it gives the label as it stands after the latest click.
    auto title = [&] { return eng->find("Canvas/Title")->getComponent<engine::Text>()->text; };
    EXPECT_EQ(title(), "Play"); // nothing saved: English

    LogLines log;
    // Russian comes first because English is already showing; the En click then has something to
    // change back.
    click(input, eng, centreOf(*eng, "Canvas/Ru"));
    EXPECT_EQ(eng->prefs().getString("Lang", ""), "RU");
    EXPECT_EQ(title(), "Играть");
    click(input, eng, centreOf(*eng, "Canvas/En"));
    EXPECT_EQ(eng->prefs().getString("Lang", ""), "EN");
    EXPECT_EQ(title(), "Play");
    EXPECT_EQ(log.count("no operation"), 0);
}

} // namespace
