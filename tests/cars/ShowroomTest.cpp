// The showroom drawn off screen at 1280 x 720: ten cars on the ground under the sky,
// each its own silhouette, and their sizes as different as the real cars'. Each car's
// silhouette is where the picture with only that car differs from the empty showroom,
// so the checks do not depend on exact colours or shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "catalogue/T2.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestEngine.h"

namespace {

struct Silhouette {
    std::vector<bool> mask;
    int area = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

Silhouette difference(const engine::Image& a, const engine::Image& empty) {
    Silhouette s;
    s.mask.assign(size_t(a.width) * size_t(a.height), false);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const glm::ivec4 d = glm::abs(glm::ivec4(a.pixel(x, y)) - glm::ivec4(empty.pixel(x, y)));
            if (std::max({d.r, d.g, d.b}) <= 12) continue;
            s.mask[size_t(y) * size_t(a.width) + size_t(x)] = true;
            ++s.area;
            s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
            s.y0 = std::min(s.y0, y), s.y1 = std::max(s.y1, y);
        }
    return s;
}

class Showroom : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;
    t2test::TestEngine eng;
    engine::Renderer* renderer = nullptr;

    void SetUp() override {
        renderer = &engine::installRenderer(eng.get(), engine::RenderMode::offscreen(W, H));
        renderer->setQualityLevel(1); // the cars' shapes alone: no sun shadows joining them
        eng->loadSceneNow("showroom");
        eng.frames(1);
        for (const std::string& name : catalogue::T2::CarNames()) {
            engine::GameObject* o = eng->find(name);
            if (!o) throw std::runtime_error("no " + name + " in the showroom");
            cars[name] = o;
        }
    }
    std::map<std::string, engine::GameObject*> cars;
    engine::Image shot(const std::string& only) {
        for (auto& [name, o] : cars) o->setActive(name == only);
        auto img = renderer->renderImage(eng.get(), {W, H});
        if (!img) throw std::runtime_error("nothing drawn");
        return *img;
    }
};

TEST_F(Showroom, TenDistinctCarsStandOnTheGroundUnderTheSky) {
    const engine::Image empty = shot("");
    // Sky above, ground below.
    const glm::ivec4 sky = empty.pixel(W / 2, 5), ground = empty.pixel(W / 2, H - 5);
    EXPECT_GT(sky.b, sky.r + 30) << "blue sky";
    EXPECT_LT(std::abs(ground.r - ground.g) + std::abs(ground.g - ground.b), 30) << "grey ground";

    std::map<std::string, Silhouette> seen;
    for (const std::string& name : catalogue::T2::CarNames()) {
        Silhouette s = difference(shot(name), empty);
        // Wholly in the picture and big enough to be seen.
        EXPECT_GT(s.area, 4000) << name;
        EXPECT_GT(s.x0, 0) << name;
        EXPECT_LT(s.x1, W - 1) << name;
        EXPECT_GT(s.y0, H / 5) << name << " stands on the ground, under the horizon's sky";
        EXPECT_LT(s.y1, H - 1) << name;
        seen[name] = std::move(s);
    }
    // Each car stands apart: silhouettes barely overlap.
    for (auto& [a, sa] : seen)
        for (auto& [b, sb] : seen) {
            if (a >= b) continue;
            int both = 0;
            for (size_t i = 0; i < sa.mask.size(); ++i) both += sa.mask[i] && sb.mask[i];
            EXPECT_LT(both, std::min(sa.area, sb.area) / 20) << a << " and " << b << " overlap";
        }
    // Cars at about the same distance and angle from the camera: in the front row the
    // little Oka and the long Volga, in the back row the off-roaders and the saloons.
    EXPECT_LT(seen["Oka"].area, seen["Volga"].area * 0.7) << "the Oka looks smaller than the Volga";
    EXPECT_LT(seen["Oka"].width(), seen["Volga"].width() * 0.85);
    EXPECT_GT(seen["Gelik"].height(), seen["Samara2"].height() * 1.15);
    EXPECT_GT(seen["Patriot"].height(), seen["Priora"].height() * 1.15);
}

} // namespace
