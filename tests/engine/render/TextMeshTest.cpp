#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/widgets/TextMesh.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::Image;

struct Ink {
    int count = 0;
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

// Pixels that are mostly red on the black clear colour.
Ink redInk(const Image& img) {
    Ink ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const glm::u8vec4 p = img.pixel(x, y);
            if (p.r < 100 || p.g > 60 || p.b > 60) continue;
            ++ink.count;
            ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
        }
    return ink;
}

TEST(TextMesh, DrawsItsLettersInTheWorldRightAndBelowItsOrigin) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e, 96, 64);
    addCamera(*e, {0, 0, 0}, {0, 0, 0, 1});
    engine::GameObject& sign = e->createObject("Sign");
    sign.transform.localPosition = {0, 0, 3}; // the middle of the picture
    auto& text = sign.addComponent<engine::TextMesh>();
    text.fontSize = 32;
    text.characterSize = 1.f / 32.f; // an em is a metre
    text.color = {1, 0, 0, 1};

    // One sign changing its words frame to frame: each frame shows the words it has now,
    // not the quads of the ones before.
    std::map<std::string, int> widths;
    for (const char* words : {"", "   ", "T2", "ЖИГУЛИ", "T2", ""}) {
        text.text = words;
        e.frames(1);
        const Ink ink = redInk(*r.readTarget());
        if (std::string(words).find_first_not_of(' ') == std::string::npos) {
            EXPECT_EQ(ink.count, 0) << words;
            continue;
        }
        EXPECT_GT(ink.count, 30) << words;
        EXPECT_GE(ink.x0, 47) << words; // starts at the origin and runs right
        EXPECT_GE(ink.y0, 31) << words; // hangs below it
        EXPECT_EQ(r.lastFrame().texts, 1);
        auto [it, first] = widths.emplace(words, ink.x1 - ink.x0);
        if (!first) { EXPECT_EQ(ink.x1 - ink.x0, it->second) << words << " drawn again"; }
    }
    EXPECT_GT(widths["ЖИГУЛИ"], widths["T2"] * 2);

    // Too far to read, or behind the camera: not drawn at all.
    text.text = "T2";
    for (const glm::vec3& at : {glm::vec3(0, 0, 400), glm::vec3(0, 0, -3)}) {
        sign.transform.localPosition = at;
        e.frames(1);
        EXPECT_EQ(r.lastFrame().texts, 0) << at.z;
    }
    sign.transform.localPosition = {0, 0, 3};

    // Behind something opaque it is hidden.
    addMesh(*e, "box", {0.8f, -0.4f, 2}, {0, 0, 1, 1}).gameObject().transform.localScale = glm::vec3(2.f);
    e.frames(1);
    EXPECT_EQ(redInk(*r.readTarget()).count, 0);
}

} // namespace
