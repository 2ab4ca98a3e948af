// The quality setting changes the picture a player sees: the shipped showroom drawn at
// the lowest and the highest quality, same frame, off screen.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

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
    EXPECT_EQ(compare(q0, q1).changed, 0) << "no shadows and no smoothing at either";
    const Diff d = compare(q0, top);
    EXPECT_GT(d.changed, 320 * 180 / 50) << "the cars' shadows on the ground";
    EXPECT_GT(d.darker, 0.1) << "shadows darken, they do not lighten";
    EXPECT_GT(r.lastFrame().shadowCasters, 10);
    EXPECT_GT(r.lastFrame().effects, 0); // the edge smoothing
}
