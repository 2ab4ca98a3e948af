// The small buttons: the car choice saves what the game reads when it next builds the
// player's car, the garage button waits for its scene, the panel buttons show and hide.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/support/TestEngine.h"
#include "ui/MenuButton.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Volga", "components": [{"type": "SelectCarButton", "setupCar": "Volga"}]},
  {"name": "Brabus", "components": [{"type": "SelectCarButton", "setupCar": "Brabus"}]},
  {"name": "Garage", "components": [{"type": "BtnLoadGarage"}]},
  {"name": "Row", "position": [2, 1, 3]},
  {"name": "Left", "components": [{"type": "CarPanelScroll", "CarPanel": "Row", "deltaX": -5, "minX": 0, "maxX": 20}]},
  {"name": "Right", "components": [{"type": "CarPanelScroll", "CarPanel": "Row", "deltaX": 5, "minX": 0, "maxX": 20}]},
  {"name": "Window", "children": [{"name": "Box", "children": [{"name": "Close", "components": [{"type": "ButtonHideObject"}]}]}]},
  {"name": "Pause", "components": [{"type": "PauseButton", "MenuPanel": "Panel"}]},
  {"name": "Panel"}]})";

class MenuButtons : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;
    void SetUp() override {
        assets.writeScene("here", nlohmann::json::parse(kScene));
        assets.writeScene("menu", nlohmann::json::parse(R"({"objects": []})"));
        game = std::make_unique<t2test::TestEngine>(assets.path());
        game->get().loadSceneNow("here");
        game->frames(1);
    }
    engine::Engine& eng() { return game->get(); }
    template <class T>
    T& button(const char* name) {
        return *eng().find(name)->getComponent<T>();
    }
};

TEST_F(MenuButtons, CarChoiceSavesTheCarAndItsIndexThenOpensTheMenu) {
    button<ui::SelectCarButton>("Volga").OnClick();
    game->frames(1);
    EXPECT_EQ(eng().sceneName(), "menu");
    game->restart();
    EXPECT_EQ(eng().securePrefs().getString("PlayerCar", ""), "Volga");
    EXPECT_EQ(eng().securePrefs().getInt("car", -1), 9) << "the index the game control builds the car from";
}

TEST_F(MenuButtons, ACarOutsideTheListIsSavedByNameOnly) {
    eng().securePrefs().setInt("car", 2);
    button<ui::SelectCarButton>("Brabus").OnClick();
    EXPECT_EQ(eng().securePrefs().getString("PlayerCar", ""), "Brabus");
    EXPECT_EQ(eng().securePrefs().getInt("car", -1), 2);
}

TEST_F(MenuButtons, GarageButtonSaysSoWhileThereIsNoGarage) {
    std::vector<std::string> lines;
    auto previous = engine::setLogSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    button<ui::BtnLoadGarage>("Garage").OnClick();
    game->frames(20);
    engine::setLogSink(previous);
    EXPECT_EQ(eng().sceneName(), "here");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("(scene \"garage\") is not part") != std::string::npos;
    }));
}

TEST_F(MenuButtons, ScrollStaysWithinItsBoundsAlongLocalXOnly) {
    struct Step {
        const char* button;
        float x;
    } steps[] = {{"Left", 0}, {"Right", 5}, {"Right", 10}, {"Right", 15}, {"Right", 20}, {"Right", 20}, {"Left", 15}};
    for (const Step& s : steps) {
        button<ui::CarPanelScroll>(s.button).OnClick();
        EXPECT_EQ(eng().find("Row")->transform.localPosition, glm::vec3(s.x, 1, 3)) << s.button;
    }
}

TEST_F(MenuButtons, PanelButtonsShowAndHide) {
    button<ui::PauseButton>("Pause").OnClick();
    EXPECT_EQ(eng().find("Panel"), nullptr);
    button<ui::PauseButton>("Pause").OnClick();
    EXPECT_NE(eng().find("Panel"), nullptr);
    button<ui::ButtonHideObject>("Close").OnClick(); // no object named: the root of its own hierarchy
    EXPECT_EQ(eng().find("Window"), nullptr);
}

} // namespace
