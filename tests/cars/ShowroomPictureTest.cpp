// The showroom as the player first sees it, taken as a screenshot and checked by pixel
// statistics that small rendering differences do not upset: a picture with something
// in it, text where the labels are, the slider's fill, and a car where a car stands.
#include <stb/stb_image.h>

#include <set>

#include <gtest/gtest.h>

#include "engine/render/Screenshot.h"
#include "engine/widgets/RectTransform.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::Image;

constexpr int W = 960, H = 540; // not the canvas's 1280 x 720: its layout scales

int luma(glm::u8vec4 p) { return (299 * p.r + 587 * p.g + 114 * p.b) / 1000; }

class ShowroomPicture : public ::testing::Test {
protected:
    TestEngine e;
    TempDir dir;

    void SetUp() override {
        installOffscreen(*e, W, H);
        e->loadSceneNow("showroom");
        e.frames(3);
    }
    // Through the PNG file, as the command line's --screenshot writes it.
    Image shot() {
        const auto file = dir.path() / "showroom.png";
        EXPECT_TRUE(engine::Screenshot::save(*e, file));
        int w = 0, h = 0, n = 0;
        stbi_uc* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
        EXPECT_TRUE(px);
        Image img{w, h, std::vector<uint8_t>(px, px + size_t(w) * size_t(h) * 4)};
        stbi_image_free(px);
        return img;
    }
    // A widget's box in picture pixels (top row first).
    glm::ivec4 boxOf(const std::string& path) {
        engine::GameObject* o = e->find(path);
        EXPECT_TRUE(o) << path;
        const engine::UiRect r = o->getComponent<engine::RectTransform>()->screenRect();
        return {int(r.x), H - int(r.y + r.height), int(r.x + r.width), H - int(r.y)};
    }
    // Share of a box's pixels that pass a test.
    template <class F>
    static float share(const Image& img, glm::ivec4 box, F pass) {
        int n = 0, all = 0;
        for (int y = std::max(box.y, 0); y < std::min(box.w, img.height); ++y)
            for (int x = std::max(box.x, 0); x < std::min(box.z, img.width); ++x, ++all) n += pass(img.pixel(x, y));
        return all ? float(n) / float(all) : 0.f;
    }
    // Where a point of the world lands in the picture of the camera "Cam".
    glm::ivec2 project(glm::vec3 world) {
        engine::GameObject& cam = *e->find("Cam");
        const glm::quat q = cam.rotation();
        const glm::vec3 d = world - cam.position();
        const glm::vec3 c(glm::dot(q * glm::vec3(1, 0, 0), d), glm::dot(q * glm::vec3(0, 1, 0), d),
                          glm::dot(q * glm::vec3(0, 0, 1), d));
        const float t = std::tan(glm::radians(cam.getComponent<engine::Camera>()->fieldOfView) * 0.5f);
        const glm::vec2 ndc(c.x / (c.z * t * float(W) / float(H)), c.y / (c.z * t));
        return {int((ndc.x + 1.f) * 0.5f * float(W)), int((1.f - ndc.y) * 0.5f * float(H))};
    }
};

TEST_F(ShowroomPicture, IsNotBlank) {
    const Image img = shot();
    ASSERT_EQ(img.width, W);
    ASSERT_EQ(img.height, H);
    std::set<int> colours;
    for (int y = 0; y < H; y += 3)
        for (int x = 0; x < W; x += 3) {
            const glm::u8vec4 p = img.pixel(x, y);
            colours.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
        }
    EXPECT_GT(colours.size(), 60u);
    const glm::u8vec4 sky = img.pixel(W / 2, 4), ground = img.pixel(W / 2, H - 120);
    EXPECT_GT(sky.b, sky.r + 30);                           // blue above
    EXPECT_LT(std::abs(int(ground.r) - int(ground.b)), 30); // grey below
}

TEST_F(ShowroomPicture, LabelsShowTheirTextInBothLanguages) {
    const Image img = shot();
    auto bright = [](glm::u8vec4 p) { return luma(p) > 170; };
    for (const char* label : {"ShowroomCanvas/TitlePanel/TitleEN", "ShowroomCanvas/TitlePanel/TitleRU"}) {
        const glm::ivec4 box = boxOf(label);
        ASSERT_GT(box.z - box.x, 100) << label;
        // The text starts at the left of its box and leaves the right end to the panel.
        const glm::ivec4 start{box.x, box.y, box.x + (box.z - box.x) / 2, box.w};
        const glm::ivec4 end{box.z - (box.z - box.x) / 6, box.y, box.z, box.w};
        EXPECT_GT(share(img, start, bright), 0.04f) << label;
        EXPECT_LT(share(img, start, bright), 0.6f) << label; // letters, not a white block
        EXPECT_EQ(share(img, end, bright), 0.f) << label;
    }
    // The button: dark letters on orange.
    const glm::ivec4 button = boxOf("ShowroomCanvas/DriveButton");
    EXPECT_GT(share(img, button, [](glm::u8vec4 p) { return p.r > 200 && p.g > 100 && p.g < 180 && p.b < 80; }), 0.6f);
    EXPECT_GT(share(img, button, [](glm::u8vec4 p) { return luma(p) < 80; }), 0.02f);
}

TEST_F(ShowroomPicture, TheSliderIsFilledToItsHandle) {
    const Image img = shot();
    const glm::ivec4 track = boxOf("ShowroomCanvas/QualitySlider/Track");
    const int y = (track.y + track.w) / 2, width = track.z - track.x;
    auto at = [&](float f) { return img.pixel(track.x + int(f * float(width)), y); };
    EXPECT_GT(at(0.3f).g, at(0.3f).r + 60); // green fill
    EXPECT_LT(luma(at(0.85f)), 80);         // dark track past the handle
    EXPECT_GT(luma(at(0.6f)), 200);         // the white handle
}

TEST_F(ShowroomPicture, ACarStandsWhereItIsPlaced) {
    // The same picture without the car: the car's place differs, the ground beside it not.
    engine::GameObject* car = e->find("Vaz2106");
    ASSERT_TRUE(car);
    const glm::ivec2 at = project(car->position() + glm::vec3(0, 0.7f, 0));
    ASSERT_GT(at.x, 0);
    ASSERT_LT(at.y, H);
    const Image with = shot();
    car->setActive(false);
    e.frames(1);
    const Image without = shot();
    auto changed = [&](glm::ivec2 centre) {
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const glm::ivec4 d = glm::abs(glm::ivec4(with.pixel(centre.x + dx, centre.y + dy)) -
                                              glm::ivec4(without.pixel(centre.x + dx, centre.y + dy)));
                n += std::max({d.r, d.g, d.b}) > 20;
            }
        return n;
    };
    EXPECT_GT(changed(at), 70);                                            // of 81
    EXPECT_EQ(changed(project(car->position() + glm::vec3(0, 0, -6))), 0); // open ground in front
}

} // namespace
