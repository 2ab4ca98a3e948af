// Menu pages wait off screen and snap into place a physics step after they are shown.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/widgets/RectTransform.h"
#include "tests/support/TestEngine.h"
#include "ui/UIPageAlignToScreen.h"
#include "ui/UIPageHidden.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Garage", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [15, 25]}, {"type": "UIPageAlignToScreen"}]},
    {"name": "Options", "components": [{"type": "RectTransform", "anchoredPosition": [5, 5]}]}]},
  {"name": "Menu", "components": [{"type": "UIPageHidden", "pages": ["Canvas/Garage", "Canvas/Options"]}]}]})";

TEST(MenuPages, ParkedOffScreenThenAlignedOneStepAfterShowing) {
    t2test::TestAssets assets;
    assets.writeScene("menu", nlohmann::json::parse(kScene));
    t2test::TestEngine game(assets.path());
    game->loadSceneNow("menu");
    game.frames(1);
    engine::GameObject& canvas = *game->find("Canvas");
    engine::GameObject& garage = *canvas.child("Garage");
    auto pos = [](engine::GameObject& o) { return o.getComponent<engine::RectTransform>()->anchoredPosition; };
    EXPECT_EQ(pos(garage), glm::vec2(-2000, -2000)) << "parked though inactive";
    EXPECT_EQ(pos(*canvas.child("Options")), glm::vec2(-2000, -2000));

    ui::UIPageHidden& pages = *game->find("Menu")->getComponent<ui::UIPageHidden>();
    pages.Show(garage, true);
    EXPECT_TRUE(garage.activeSelf());
    game->runFrame(0.005); // not yet 0.01 s since it was shown
    EXPECT_EQ(pos(garage), glm::vec2(-2000, -2000));
    game->runFrame(0.01);
    EXPECT_EQ(pos(garage), glm::vec2(0, 0));
    EXPECT_TRUE(garage.getComponent<ui::UIPageAlignToScreen>()->activated);

    pages.Show(garage, false);
    EXPECT_FALSE(garage.activeSelf());
    garage.getComponent<engine::RectTransform>()->anchoredPosition = {-2000, -2000};
    pages.Show(garage, true); // shown again: waits again
    EXPECT_FALSE(garage.getComponent<ui::UIPageAlignToScreen>()->activated);
    game.frames(2);
    EXPECT_EQ(pos(garage), glm::vec2(0, 0));
}

} // namespace
