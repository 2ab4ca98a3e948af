// The screen fader's timeline: the fade in at every scene start, the fade out before a
// scene change, repeated calls and quitting.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/Engine.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/UiImage.h"
#include "tests/support/TestEngine.h"
#include "ui/FaderUI.h"

namespace {

constexpr double kFrame = 1.0 / 64.0; // exact in binary, so the frame that ends a fade is known

// The overlay starts as a small rectangle away from the corner and under another name, so both the
// stretching and the renaming to "Fader" must come from the component.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Black", "components": [
      {"type": "RectTransform", "sizeDelta": [10, 10], "anchoredPosition": [300, 20]},
      {"type": "Image", "color": [0, 0, 0, 1]}, {"type": "FaderUI", "mode": "fmFadeIn"}]}]}]})";

class FaderTest : public ::testing::Test {
protected:
    // Declared before the engine so that it is destroyed after it; the engine is given the path of
    // these assets.
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;

    void SetUp() override {
        // The three scenes have the same content, and only sceneName() tells which one is loaded.
        for (const char* name : {"start", "next", "other"}) assets.writeScene(name, nlohmann::json::parse(kScene));
        game = std::make_unique<t2test::TestEngine>(assets.path());
        game->get().loadSceneNow("start");
    }
    void frames(int n) { game->frames(n, kFrame); }
    // Looked up anew on each call, because a scene change brings a new object. It works only after
    // the first frame, when the object has taken its name.
    ui::FaderUI& fader() { return *game->get().find("Fader")->getComponent<ui::FaderUI>(); }
    engine::UiImage& overlay() { return *game->get().find("Fader")->getComponent<engine::UiImage>(); }
    float alpha() { return overlay().color.a; }
};

TEST_F(FaderTest, SceneFadesInFromBlackThenSwitchesTheOverlayOff) {
    frames(1);
    ASSERT_NE(game->get().find("Fader"), nullptr) << "the fader names its object";
    const engine::UiRect r = game->get().find("Fader")->getComponent<engine::RectTransform>()->screenRect();
    EXPECT_EQ(r, (engine::UiRect{0, 0, float(game->get().screen().width), float(game->get().screen().height)}))
        << "stretched over the screen";
    // The fade lasts 0.2 s, so one frame leaves 1 - 0.015625 / 0.2, about 0.92. After 7 frames it
    // is about 0.45.
    EXPECT_NEAR(alpha(), 1.f - 1.f / 64.f / 0.2f, 1e-5);
    EXPECT_EQ(overlay().color.r, 0.f);
    frames(6); // 7/64 s
    EXPECT_NEAR(alpha(), 1.f - 7.f / 64.f / 0.2f, 1e-5);
    EXPECT_EQ(fader().mode, ui::FaderUI::UIFaderMode::fmFadeIn);
    frames(6); // 13/64 s > 0.2 s
    EXPECT_EQ(fader().mode, ui::FaderUI::UIFaderMode::fmOff);
    EXPECT_FALSE(overlay().enabled());
}

TEST_F(FaderTest, FadeOutDuringTheFadeInStartsFromNowAndLoadsTheScene) {
    // Stops midway through the fade in, at 6/64 s, with the overlay still about half dark.
    frames(6);
    fader().FadeOut("next");
    EXPECT_TRUE(overlay().enabled());
    EXPECT_FLOAT_EQ(fader().fade_start_time, 6.f / 64.f);
    frames(1);
    // The alpha starts again from zero, about 0.08 after one frame, and does not carry on from the
    // level the fade in had reached.
    EXPECT_NEAR(alpha(), 1.f / 64.f / 0.2f, 1e-5) << "darkens from the call on";
    frames(11); // 12/64 s after the call: not yet
    EXPECT_EQ(game->get().sceneName(), "start");
    EXPECT_NEAR(alpha(), 12.f / 64.f / 0.2f, 1e-5);
    // The 13th frame after the call brings the time to 13/64 = 0.203 s, past the 0.2 s, and the
    // scene changes in that frame.
    frames(1);
    EXPECT_EQ(game->get().sceneName(), "next");
}

TEST_F(FaderTest, SecondFadeOutKeepsTheClockAndChangesTheTarget) {
    // Long enough for the fade in to be over, so the fade out begins with the overlay switched
    // off.
    frames(20);
    fader().FadeOut("next");
    frames(6); // ~0.1 s later
    fader().FadeOut("other");
    EXPECT_FLOAT_EQ(fader().fade_start_time, 20.f / 64.f);
    frames(6); // 12/64 s after the first call
    EXPECT_EQ(game->get().sceneName(), "start");
    // Only 7 frames have passed since the second call. The scene changes now because the time
    // still counts from the first.
    frames(1);
    EXPECT_EQ(game->get().sceneName(), "other");
}

TEST_F(FaderTest, QuitQuitsInsteadOfLoading) {
    frames(1);
    // "Quit" is taken as a command and not as a scene name, and 14 frames are one more than the
    // fade needs.
    fader().FadeOut("Quit");
    frames(14);
    EXPECT_TRUE(game->get().quitRequested());
    EXPECT_EQ(game->get().sceneName(), "start");
}

// Every scene the game opens fades in from black over the whole screen; only the tool
// scenes, which pictures and measurements use from their first frame, go without.
TEST(ShippedScenes, EveryGameSceneFadesIn) {
    const std::set<std::string> toolScenes = {"demo", "dragstrip", "showroom"};
    std::vector<std::string> scenes;
    for (const auto& entry : std::filesystem::directory_iterator(t2test::shippedAssets() / "scenes"))
        if (!toolScenes.count(entry.path().stem().string())) scenes.push_back(entry.path().stem().string());
    // Keeps the test from passing on an empty or misread folder.
    ASSERT_GE(scenes.size(), 3u);
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        // Each scene gets a fresh engine, so its clock starts at zero and the alpha after one
        // frame is known.
        t2test::TestEngine game;
        game->loadSceneNow(scene);
        game.frames(1, kFrame);
        engine::GameObject* object = game->find("Fader");
        ASSERT_NE(object, nullptr);
        const ui::FaderUI& fader = *object->getComponent<ui::FaderUI>();
        const engine::UiImage& overlay = *object->getComponent<engine::UiImage>();
        EXPECT_EQ(fader.mode, ui::FaderUI::UIFaderMode::fmFadeIn);
        EXPECT_NEAR(overlay.color.a, 1.f - 1.f / 64.f / 0.2f, 1e-5);
        EXPECT_EQ(object->getComponent<engine::RectTransform>()->screenRect(),
                  (engine::UiRect{0, 0, float(game->screen().width), float(game->screen().height)}));
        // The last graphic in draw order lies on top, so nothing on this canvas shows through the
        // black.
        EXPECT_EQ(engine::Canvas::of(*object)->rootCanvas()->graphicsInDrawOrder().back(), &overlay)
            << "drawn over the rest of its screen";
        game.frames(13, kFrame);
        EXPECT_FALSE(overlay.enabled()) << "the overlay is off once faded in";
    }
}

} // namespace
