// Buttons: clicks bound in scene data to named operations (with and without an
// argument), the log line of a call that cannot be made, interactable and tints.
#include <gtest/gtest.h>

#include "engine/widgets/Button.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace {

using widgettest::LogCapture;
using widgettest::WidgetRig;

// Stands in for a game component with operations that buttons call.
struct MenuStub : engine::Component {
    // One entry per call, in call order, so the tests can check both which operations ran and
    // their sequence.
    std::vector<std::string> calls;
    void ButonClick(const std::string& command) { calls.push_back("ButonClick " + command); }
    void OnClick() { calls.push_back("OnClick"); }
    int SetLevel(int level) {
        calls.push_back("SetLevel " + std::to_string(level));
        return level;
    }
    void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v)); }
};

// Anchors and pivot at zero put Play over 0..200 by 0..80, so a tap at (100, 40) hits its middle
// and (300, 40) misses. Of its seven bindings six target Menu and one Canvas; "Missing", the
// argument "three" and the Canvas one are there to fail.
const char* kScene = R"({"objects": [
  {"name": "Menu", "components": [{"type": "MenuStub"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 80]},
      {"type": "Image", "color": [1, 1, 1, 0.5]},
      {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1], "onClick": [
        {"target": "Menu", "method": "MenuStub.ButonClick", "argument": "play"},
        {"target": "Menu", "method": "OnClick"},
        {"target": "Menu", "method": "MenuStub.Missing"},
        {"target": "Menu", "method": "SetLevel", "argument": 3},
        {"target": "Menu", "method": "SetLevel", "argument": "three"},
        {"target": "Menu", "method": "SetVolume", "argument": 1},
        {"target": "Canvas", "method": "OnClick"}]}]}]}
]})";

struct ButtonRig : WidgetRig {
    MenuStub* menu = nullptr;
    engine::Button* play = nullptr;
    // MenuStub has to be registered before the scene loads, since the scene names that type. The
    // pointers are looked up in the loaded scene, so menu must not be used once its object is
    // destroyed.
    ButtonRig() {
        auto& r = e().registry();
        r.add<MenuStub>("MenuStub");
        r.addOperation<MenuStub>("ButonClick", &MenuStub::ButonClick);
        r.addOperation<MenuStub>("OnClick", &MenuStub::OnClick);
        r.addOperation<MenuStub>("SetLevel", &MenuStub::SetLevel);
        r.addOperation<MenuStub>("SetVolume", &MenuStub::SetVolume);
        assets.writeScene("menu", nlohmann::json::parse(kScene));
        e().loadSceneNow("menu");
        frame();
        menu = e().find("Menu")->getComponent<MenuStub>();
        play = e().find("Canvas/Play")->getComponent<engine::Button>();
    }
    void tap(glm::vec2 at) {
        down(0, at);
        up(0, at);
    }
};

TEST(ButtonTest, ClickCallsTheBoundOperationsAndLogsTheOnesItCannot) {
    ButtonRig rig;
    LogCapture log;
    rig.tap({100, 40});
    // Calls run in binding order, and one that fails does not stop those after it: SetVolume comes
    // after two that cannot be made. Its whole-number argument 1 is accepted as a float, which
    // to_string prints with six decimals.
    EXPECT_EQ(rig.menu->calls,
              (std::vector<std::string>{"ButonClick play", "OnClick", "SetLevel 3", "SetVolume 1.000000"}));
    EXPECT_EQ(log.count("Canvas/Play: no operation 'MenuStub.Missing' on object 'Menu'"), 1);
    EXPECT_EQ(log.count("Canvas/Play: call of 'SetLevel' on object 'Menu' skipped: it takes a whole number"), 1);
    EXPECT_EQ(log.count("Canvas/Play: no operation 'OnClick' on object 'Canvas'"), 1);
    // One line for each of the three failed calls, and none for the four that worked.
    EXPECT_EQ(log.lines.size(), 3u);

    rig.menu->calls.clear();
    rig.tap({300, 40}); // beside the button
    EXPECT_TRUE(rig.menu->calls.empty());
}

TEST(ButtonTest, TargetGoneIsOneLineAndListenersStillRun) {
    ButtonRig rig;
    int heard = 0;
    rig.play->onClick.addListener([&] { ++heard; });
    rig.e().destroy(&rig.menu->gameObject());
    // Lets the engine finish the removal before the tap, and before the log capture starts.
    rig.frame();
    LogCapture log;
    rig.tap({100, 40});
    EXPECT_EQ(heard, 1);
    // The "Missing" and "three" bindings count here too: a gone target is reported ahead of any
    // problem with the method or argument.
    EXPECT_EQ(log.count("target object is gone"), 6); // one per call bound to Menu
}

TEST(ButtonTest, NotInteractableIgnoresClicksAndTintsTheImage) {
    ButtonRig rig;
    auto* image = rig.e().find("Canvas/Play")->getComponent<engine::UiImage>();
    rig.down(0, {100, 40});
    EXPECT_EQ(image->tint, glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
    // Colour and tint multiply per channel: (1, 1, 1, 0.5) by (0.5, 0.5, 0.5, 1) gives 0.5
    // throughout, alpha included.
    EXPECT_EQ(image->drawColor(), glm::vec4(0.5f, 0.5f, 0.5f, 0.5f)); // the colour itself stays
    EXPECT_TRUE(rig.play->pressed());
    rig.up(0, {100, 40});
    EXPECT_EQ(image->tint, glm::vec4(1.f));
    EXPECT_EQ(image->color, glm::vec4(1, 1, 1, 0.5f));

    rig.play->interactable = false;
    // The press and release above was a full click and has filled the list.
    rig.menu->calls.clear();
    rig.tap({100, 40});
    EXPECT_TRUE(rig.menu->calls.empty());
    EXPECT_EQ(image->tint, rig.play->disabledColor);
}

TEST(ButtonTest, BadBindingInTheSceneFileIsALoadError) {
    WidgetRig rig;
    // The operations can stay unregistered: an unknown method is logged at click time and does not
    // stop a load, as ButtonRig's scene shows.
    rig.e().registry().add<MenuStub>("MenuStub");
    auto doc = nlohmann::json::parse(kScene);
    // The path leads to Canvas, its child Play, the third component (the Button) and its first
    // binding.
    doc["objects"][1]["children"][0]["components"][2]["onClick"][0]["target"] = "Nowhere";
    rig.assets.writeScene("bad", doc);
    EXPECT_THROW(rig.e().loadSceneNow("bad"), engine::DataError);
    // The target is made valid again so that the argument, now the array [1, 2], is the one thing
    // left for the load to reject.
    doc["objects"][1]["children"][0]["components"][2]["onClick"][0]["target"] = "Menu";
    doc["objects"][1]["children"][0]["components"][2]["onClick"][0]["argument"] = {1, 2};
    rig.assets.writeScene("bad2", doc);
    EXPECT_THROW(rig.e().loadSceneNow("bad2"), engine::DataError);
}

} // namespace
