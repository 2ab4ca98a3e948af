// The shop and the garage as the player sees them, drawn by the real renderer off screen
// in both languages: the shop's buttons carry their coloured icons, the dyno chart shows
// its red and blue curves once measured, and the garage board's texts change with the
// language while the five cars stand above it.
#include <filesystem>
#include <iostream>
#include <set>

#include "engine/render/Screenshot.h"
#include "garage/ShopDyno.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/garage/ShopFixture.h"

namespace {

using engine::Image;
constexpr int W = 1280, H = 720;

struct Box {
    int x0, y0, x1, y1; // picture pixels, top row first
};

// Screen pixels of an interface object's rect, as the picture's top-first rows.
Box boxOf(engine::GameObject& o) {
    const auto r = engine::RectTransform::of(o).screenRect();
    return {int(r.x), H - int(r.y + r.height), int(r.x + r.width), H - int(r.y)};
}

template <class F>
int count(const Image& img, Box b, F pass) {
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(img.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(img.width, b.x1); ++x) n += pass(img.pixel(x, y));
    return n;
}
bool saturated(glm::u8vec4 p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 90; }
bool bright(glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool red(glm::u8vec4 p) { return p.r > 180 && p.g < 140 && p.b < 120; }
bool blue(glm::u8vec4 p) { return p.b > 180 && p.r < 150; }
// Which of twelve hue sectors a strongly coloured pixel falls in.
int hue(glm::u8vec4 p) {
    const float r = p.r, g = p.g, b = p.b, mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float h = mx == r ? (g - b) / (mx - mn) : mx == g ? 2.f + (b - r) / (mx - mn) : 4.f + (r - g) / (mx - mn);
    return int(std::floor((h < 0 ? h + 6.f : h) * 2.f)) % 12;
}
int differing(const Image& a, const Image& b, Box box) {
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const glm::ivec4 d = glm::abs(glm::ivec4(a.pixel(x, y)) - glm::ivec4(b.pixel(x, y)));
            n += std::max({d.r, d.g, d.b}) > 40;
        }
    return n;
}

void save(const Image& img, const std::string& name) {
    const auto file = std::filesystem::path(::testing::TempDir()) / ("t2-" + name + ".png");
    EXPECT_TRUE(engine::Screenshot::writePng(file, img)) << file;
    std::cout << "picture: " << file.string() << std::endl;
}

class ShopPictures : public ShopFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShopPictures, ShowIconsAndTheDynoChart) {
    const std::string lang = GetParam();
    engine::Renderer& renderer = t2test::installOffscreen(*e, W, H);
    open(lang);
    driveInto(true);
    click("injector");
    while (garage::ShopDyno::inScene(*e)->measuring()) e.frames(1);
    e.frames(2);
    auto img = renderer.renderImage(*e);
    ASSERT_TRUE(img);
    save(*img, "shop-" + lang);

    // Every button's icon: a coloured tile, the families in many colours.
    std::set<int> hues;
    engine::GameObject* list = e->find("UpgradeButtonsList");
    ASSERT_TRUE(list);
    for (auto& b : list->children()) {
        const Box icon = boxOf(*b->find("Icon"));
        const int area = (icon.x1 - icon.x0) * (icon.y1 - icon.y0);
        // The tile: away from the button's own dark blue-grey.
        EXPECT_GT(
            count(*img, icon,
                  [](glm::u8vec4 p) { return std::abs(p.r - 34) + std::abs(p.g - 38) + std::abs(p.b - 51) > 80; }),
            area / 2)
            << b->name;
        EXPECT_GT(count(*img, icon, bright), area / 20) << b->name << ": the picture on the tile";
        for (int y = icon.y0; y < icon.y1; y += 4)
            for (int x = icon.x0; x < icon.x1; x += 4)
                if (saturated(img->pixel(x, y))) hues.insert(hue(img->pixel(x, y)));
    }
    EXPECT_GE(hues.size(), 5u);
    // The chart: both quantities' curves.
    const Box chart = boxOf(*e->find("DynoChart"));
    EXPECT_GT(count(*img, chart, red), 300);
    EXPECT_GT(count(*img, chart, blue), 300);
    // Text on the buttons and under the chart.
    EXPECT_GT(count(*img, boxOf(*e->find("DynoFigures")), bright), 150);
}
INSTANTIATE_TEST_SUITE_P(Languages, ShopPictures, ::testing::Values("EN", "RU"));

TEST(GaragePictures, TheBoardSpeaksTheSavedLanguageUnderTheFiveCars) {
    Image pictures[2];
    Box board[5];
    for (int i = 0; i < 2; ++i) {
        t2test::TestEngine e;
        engine::Renderer& renderer = t2test::installOffscreen(*e, W, H);
        e->prefs().setString("Lang", i == 0 ? "EN" : "RU");
        e->loadSceneNow("garage");
        e.frames(2);
        e->find("Fader")->setActive(false); // as it is once faded in
        e.frames(1);
        auto img = renderer.renderImage(*e);
        ASSERT_TRUE(img);
        pictures[i] = *img;
        save(*img, std::string("garage-") + (i == 0 ? "EN" : "RU"));
        int k = 0;
        for (const char* label : {"l2101", "l2106", "l2107", "l2115", "lUaz"}) board[k++] = boxOf(*e->find(label));
    }
    for (const Box& b : board) {
        EXPECT_GT(count(pictures[0], b, bright), 200) << "figures written";
        EXPECT_GT(differing(pictures[0], pictures[1], b), 200) << "and in the other language";
    }
    // The cars stand above the board: much more than the floor's grey there.
    const Box cars{0, H * 3 / 10, W, H * 6 / 10};
    EXPECT_GT(count(pictures[0], cars, saturated), W * H / 80);
}

} // namespace
