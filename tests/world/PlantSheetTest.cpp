// The plants' picture sheet and their cards: every card is cut to the outline of its
// picture, and nothing of any picture that shows is left outside its card.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <array>
#include <string>

#include "engine/data/Resources.h"
#include "engine/render/RenderComponents.h"
#include "tests/world/WorldFixture.h"

namespace {

// Whether p lies inside the convex polygon (either turn), edges included.
bool inside(const std::array<glm::vec2, 4>& poly, glm::vec2 p) {
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (std::abs(cross) < 1e-9f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

TEST(PlantSheet, EveryCardHoldsAllOfItsPictureAndTheConesAreCutToTheirOutline) {
    t2test::WorldRig rig;
    std::vector<std::array<glm::vec2, 4>> cards; // each card's corners on the sheet (u, v)
    for (const char* kind : {"Birch", "Pine", "Spruce", "Bush", "Grass"}) {
        engine::GameObject* plant = rig.e->instantiate(std::string("World/Plants/") + kind);
        ASSERT_TRUE(plant) << kind;
        const auto* f = plant->getComponent<engine::MeshFilter>();
        ASSERT_TRUE(f && f->uvs.size() == 4) << kind;
        EXPECT_EQ(plant->getComponent<engine::MeshRenderer>()->sharedMaterial, "World/Materials/Plants") << kind;
        std::array<glm::vec2, 4> card;
        for (size_t i = 0; i < 4; ++i) card[i] = f->uvs[i];
        cards.push_back(card);
        // The cones are cut well inside the rectangle round them.
        float area = 0.f; // the shoelace formula
        glm::vec2 lo(1.f), hi(0.f);
        for (size_t i = 0; i < 4; ++i) {
            area += 0.5f * (card[i].x * card[(i + 1) % 4].y - card[(i + 1) % 4].x * card[i].y);
            lo = glm::min(lo, card[i]), hi = glm::max(hi, card[i]);
        }
        const float share = std::abs(area) / ((hi.x - lo.x) * (hi.y - lo.y));
        if (std::string(kind) == "Spruce" || std::string(kind) == "Pine") { EXPECT_LT(share, 0.8f) << kind; }
    }
    const auto path = rig.e->resources().resourcePath("World/Textures/plants", ".png");
    ASSERT_TRUE(path);
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load(path->string().c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(px);
    int shown = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (px[(size_t(y) * w + x) * 4 + 3] == 0) continue;
            ++shown;
            const glm::vec2 uv((x + 0.5f) / float(w), 1.f - (y + 0.5f) / float(h)); // v runs up from the foot
            bool held = false;
            for (const auto& card : cards) held = held || inside(card, uv);
            outside += !held;
        }
    stbi_image_free(px);
    EXPECT_GT(shown, w * h / 5);
    EXPECT_EQ(outside, 0) << "leaves left outside their card";
}

} // namespace
