// Closing the message box: the scene's panels come back, the backdrop goes, and what was
// asked for on close runs.
#include <gtest/gtest.h>

#include "controls/ControlEventHandler.h"
#include "engine/core/Engine.h"
#include "modes/GameControl.h"
#include "tests/support/TestEngine.h"
#include "ui/FaderUI.h"
#include "ui/MessageSystem.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "GameControl", "components": [{"type": "GameControl"}]},
  {"name": "UI", "children": [
    {"name": "Control", "active": false, "components": [{"type": "Control"}], "children": [
      {"name": "Accel", "components": [{"type": "ControlEventHandler"}]}]},
    {"name": "Dash", "active": false},
    {"name": "Backdrop"},
    {"name": "Shop"},
    {"name": "MessageSystem", "components": [
      {"type": "MessageSystem", "background": "UI/Backdrop", "wndUpgrades": "UI/Shop"}]},
    {"name": "Black", "components": [{"type": "Text"}, {"type": "FaderUI"}]}]}]})";

class MessageSystemTest : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;

    void SetUp() override {
        assets.writeScene("drive", nlohmann::json::parse(kScene));
        game = std::make_unique<t2test::TestEngine>(assets.path());
        game->get().loadSceneNow("drive");
        game->frames(1);
    }
    engine::GameObject& ui(const char* name) { return *game->get().scene().find("UI")->child(name); }
    ui::MessageSystem& messages() { return *ui("MessageSystem").getComponent<ui::MessageSystem>(); }
    ui::FaderUI& fader() { return *ui("Fader").getComponent<ui::FaderUI>(); }
};

TEST_F(MessageSystemTest, HideRestoresPanelsAndHidesTheBackdrop) {
    game->frames(30);
    game->get().find("GameControl")->getComponent<modes::GameControl>()->HideMessage();
    EXPECT_TRUE(ui("Control").activeSelf());
    EXPECT_TRUE(ui("Dash").activeSelf());
    EXPECT_FALSE(ui("Backdrop").activeSelf());
    EXPECT_TRUE(ui("MessageSystem").activeSelf());
    EXPECT_FLOAT_EQ(ui("Control").child("Accel")->getComponent<controls::ControlEventHandler>()->load_time,
                    float(game->get().time().gameTime))
        << "the controls fade in again";
    EXPECT_NE(fader().mode, ui::FaderUI::UIFaderMode::fmFadeOut) << "no scene to go to";
}

TEST_F(MessageSystemTest, HideRunsDoLastAndFadesToTheSceneAndKeepsBoth) {
    int calls = 0;
    messages().doLast = [&] { ++calls; };
    messages().optionalSceneLoad = "map";
    messages().Hide();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fader().mode, ui::FaderUI::UIFaderMode::fmFadeOut);
    EXPECT_EQ(fader().sceneName, "map");
    EXPECT_EQ(messages().optionalSceneLoad, "map");
    messages().Hide();
    EXPECT_EQ(calls, 2);
}

TEST_F(MessageSystemTest, UpgradeWindowShowsAndHides) {
    messages().ShowHideUpgrades(false);
    EXPECT_FALSE(ui("Shop").activeSelf());
    messages().ShowHideUpgrades(true);
    EXPECT_TRUE(ui("Shop").activeSelf());
}

} // namespace
