// Menu page elements that slide out and back in with the menu's page transition, from
// scene data: out by kd, back to their rest place, from the other side with back_inverse;
// outside the menu scene they stay put and say so in the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/widgets/RectTransform.h"
#include "tests/support/TestEngine.h"
#include "ui/Menu.h"
#include "ui/UIOut.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Same", "components": [
      {"type": "RectTransform", "anchoredPosition": [10, 20]}, {"type": "UIOut", "kd": [-400, 0]}]},
    {"name": "Inverse", "components": [
      {"type": "RectTransform", "anchoredPosition": [30, -40]},
      {"type": "UIOut", "kd": [0, 300], "back_inverse": true}]}]},
  {"name": "Menu", "components": [{"type": "Menu"}]}]})";

class UIOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = engine::setLogSink([this](engine::LogLevel, std::string_view line) { logged.emplace_back(line); });
        for (const char* name : {"menu", "garage"}) assets.writeScene(name, nlohmann::json::parse(kScene));
    }
    void TearDown() override { engine::setLogSink(previous); }

    glm::vec2 pos(const char* element) {
        return game->find(std::string("Canvas/") + element)->getComponent<engine::RectTransform>()->anchoredPosition;
    }
    ui::Menu& menu() { return *game->find("Menu")->getComponent<ui::Menu>(); }
    // One frame long enough for a physics step, with the menu's transition at (out, delta).
    void step(float out, float delta) {
        menu().modeout = out;
        menu().modeoutdelta = delta;
        game.frames(1);
    }
    std::size_t logCount(const std::string& line) const { return std::count(logged.begin(), logged.end(), line); }

    std::vector<std::string> logged;
    engine::LogSink previous;
    t2test::TestAssets assets;
    t2test::TestEngine game{assets.path()};
};

TEST_F(UIOutTest, SlidesOutAndBackWithTheMenusTransition) {
    game->loadSceneNow("menu");
    game.frames(1);
    EXPECT_EQ(pos("Same"), glm::vec2(10, 20)) << "idle menu: at rest";
    EXPECT_EQ(logCount("has no garage"), 0u);

    step(0.5f, 1.f); // going out, half way
    EXPECT_EQ(pos("Same"), glm::vec2(10 - 200, 20));
    EXPECT_EQ(pos("Inverse"), glm::vec2(30, -40 + 150));
    step(1.f, 1.f);
    EXPECT_EQ(pos("Inverse"), glm::vec2(30, -40 + 300));

    step(0.25f, -1.f); // coming back in: the inverse one from the other side
    EXPECT_EQ(pos("Same"), glm::vec2(10 - 100, 20));
    EXPECT_EQ(pos("Inverse"), glm::vec2(30, -40 - 75));
    EXPECT_EQ(game->find("Canvas/Inverse")->getComponent<ui::UIOut>()->k, -1.f);

    step(0.f, 0.f); // idle again: both back at rest
    EXPECT_EQ(pos("Same"), glm::vec2(10, 20));
    EXPECT_EQ(pos("Inverse"), glm::vec2(30, -40));
    const ui::UIOut& out = *game->find("Canvas/Same")->getComponent<ui::UIOut>();
    EXPECT_TRUE(out.awakeDone);
    EXPECT_EQ(out.sc.get(), game->find("Canvas")->getComponent<engine::Canvas>());
}

TEST_F(UIOutTest, OutsideTheMenuSceneElementsStayAndTheLogSaysSo) {
    game->loadSceneNow("garage");
    game.frames(1);
    EXPECT_EQ(logCount("has no garage"), 2u) << "one line per element enabled without a menu";
    step(0.5f, 1.f);
    EXPECT_EQ(pos("Same"), glm::vec2(10, 20));
    EXPECT_EQ(game->find("Canvas/Same")->getComponent<ui::UIOut>()->m.get(), nullptr);

    engine::GameObject& same = *game->find("Canvas/Same");
    same.setActive(false);
    same.setActive(true);
    EXPECT_EQ(logCount("has no garage"), 3u) << "and again each time it is enabled";
}

} // namespace
