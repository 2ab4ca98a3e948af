// The quality setting changes the picture a player sees: the shipped showroom drawn at
// the lowest and the highest quality, same frame, off screen.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/widgets/Dropdown.h"
#include "presentation/RenderQuality.h"
#include "tests/engine/render/RenderFixture.h"
#include "ui/Menu.h"
#include "ui/SettingsWidgets.h"
#include "world/NightSwitch.h"
#include "world/Sky.h"

namespace {

struct Diff {
    int changed = 0;     // pixels moved by more than rasterising noise
    double darker = 0.0; // mean luminance lost, 0..255
};

Diff compare(const engine::Image& low, const engine::Image& high) {
    Diff d;
    double lost = 0.0;
    for (int y = 0; y < low.height; ++y)
        for (int x = 0; x < low.width; ++x) {
            const glm::ivec4 a(low.pixel(x, y)), b(high.pixel(x, y));
            const glm::ivec4 delta = glm::abs(a - b);
            if (std::max({delta.r, delta.g, delta.b}) > 12) ++d.changed;
            lost += (a.r + a.g + a.b - b.r - b.g - b.b) / 3.0;
        }
    d.darker = lost / double(low.width * low.height);
    return d;
}

} // namespace

TEST(QualityPictures, TheTopQualityDrawsTheSunsShadowsAndSmoothEdgesThatTheLowestLeavesOut) {
    t2test::TestEngine e;
    engine::Renderer& r = t2test::installOffscreen(*e, 320, 180);
    e->loadSceneNow("showroom");
    e.frames(3);
    auto picture = [&](int quality) {
        r.setQualityLevel(quality);
        return *engine::Screenshot::capture(*e, {320, 180});
    };
    const engine::Image q0 = picture(0), q1 = picture(1), top = picture(engine::kQualityLevels - 1);
    const Diff shine = compare(q0, q1);
    EXPECT_GT(shine.changed, 320 * 180 / 200) << "from quality 1 the paint, glass and chrome shine";
    EXPECT_LT(shine.darker, 0.0) << "highlights and the mirrored sky lighten";
    const Diff d = compare(q1, top);
    EXPECT_GT(d.changed, 320 * 180 / 50) << "the cars' shadows on the ground";
    EXPECT_GT(d.darker, 0.1) << "shadows darken, they do not lighten";
    EXPECT_GT(r.lastFrame().shadowCasters, 10);
    EXPECT_GT(r.lastFrame().effects, 0); // the edge smoothing
}

// The player's path: the options' drop-down in the menu, then a drive on the test ground
// in a later run of the game; the same frame differs between "Fastest" and "Best".
TEST(QualityPictures, TheMenusQualityChoiceChangesTheTestGroundInTheNextRun) {
    std::vector<engine::Image> pictures;
    for (int choice : {0, engine::kQualityLevels - 1}) {
        SCOPED_TRACE(choice);
        t2test::TestEngine game;
        engine::Renderer& menu = t2test::installOffscreen(*game, 320, 180);
        game->loadSceneNow("menu");
        game.frames(30);
        // The options: the time of day page, then its options tab.
        game->find("Menu")->getComponent<ui::Menu>()->ButonClick("daytime");
        game.frames(30);
        ASSERT_TRUE(game->find("OptionsTab"));
        game->find("OptionsTab")->getComponent<ui::BtnTimeSelMode>()->OnClick();
        engine::GameObject* dropdown = game->find("Quality");
        ASSERT_TRUE(dropdown && dropdown->getComponent<engine::Dropdown>());
        dropdown->getComponent<engine::Dropdown>()->pick(choice);
        EXPECT_EQ(menu.qualityLevel(), choice) << "applied at once";

        game.restart();
        engine::Renderer& drive = t2test::installOffscreen(*game, 320, 180);
        game->loadSceneNow("polygon");
        game.frames(3);
        EXPECT_EQ(drive.qualityLevel(), choice) << "the saved choice, read by the driving scene";
        ASSERT_TRUE(game->find("Quality")->getComponent<presentation::KorFPS>()->useLight)
            << "the frame-rate level has the sky's sun to work on";
        pictures.push_back(*engine::Screenshot::capture(*game, {320, 180}));
    }
    EXPECT_GT(compare(pictures[0], pictures[1]).changed, 320 * 180 / 100);
}

// The sun's shadows on the test ground from quality 2: still there once the frame-rate
// controller has measured a few windows, and dark enough to see on the road and grass.
TEST(QualityPictures, TheTestGroundKeepsVisibleSunShadowsFromQualityTwo) {
    t2test::TestEngine e;
    engine::Renderer& r = t2test::installOffscreen(*e, 320, 180);
    e->loadSceneNow("polygon");
    e.frames(90); // three of the controller's half-second windows
    auto picture = [&](int quality) {
        r.setQualityLevel(quality);
        return *engine::Screenshot::capture(*e, {320, 180});
    };
    const engine::Image low = picture(1), shadowed = picture(2);
    EXPECT_GT(r.lastFrame().shadowCasters, 0);
    const Diff d = compare(low, shadowed);
    EXPECT_GT(d.changed, 320 * 180 / 100);
    EXPECT_GT(d.darker, 0.3);
}

// At the top quality the lamps bloom at night: the test ground's camera runs the glow on
// top of the edge smoothing after dark, and only the smoothing by day.
TEST(QualityPictures, TheTestGroundsLampsBloomAtNightAtTheTopQuality) {
    t2test::TestEngine e;
    engine::Renderer& r = t2test::installOffscreen(*e, 320, 180);
    r.setQualityLevel(engine::kQualityLevels - 1);
    e->loadSceneNow("polygon");
    world::Sky* sky = world::sceneSky(*e);
    ASSERT_TRUE(sky);
    for (auto [dayTime, effects] : {std::pair{0.02f, 2}, std::pair{0.5f, 1}}) {
        sky->DayTime = dayTime;
        e.frames(3);
        engine::Screenshot::capture(*e, {320, 180});
        EXPECT_EQ(r.lastFrame().effects, effects) << dayTime;
    }
}
