// The canvases as screen quads: order, colours, textures, fills, text glyphs and clips,
// and one picture through the real renderer off screen.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/widgets/PointerRouter.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetOverlay.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace {

using engine::OverlayList;
using widgettest::WidgetRig;

// Turns the widgets of a rig into a list of screen quads and checks their corners, texture
// coordinates, colours and clips. build() asks the overlay service for a fresh list each time, so
// a test can change a field and build again without running a frame. A quad refers to its texture
// by index into the same list, with -1 for none. Corner 0 is the lower left and corner 2 the upper
// right, except in radial fills, where corner 0 is the centre. The last test runs a whole frame
// through the renderer and reads the pixels back.
OverlayList build(WidgetRig& rig) {
    OverlayList list;
    rig.e().service<engine::WidgetOverlay>()->buildOverlay(rig.e(), list);
    return list;
}

TEST(OverlayBuildTest, CanvasesDrawInSortingOrderWithColoursAndTextures) {
    WidgetRig rig;
    // This canvas is made first but sorts second, so drawing in order of creation would fail the
    // test.
    auto& top = rig.canvas("Top", 2);
    auto& front = rig.box(top, "Front", {10, 10}, {20, 20});
    front.getComponent<engine::UiImage>()->color = {1, 0, 0, 0.5f};
    auto& bottom = rig.canvas("Bottom", 1);
    auto& back = rig.box(bottom, "Back", {0, 0}, {100, 50});
    back.getComponent<engine::UiImage>()->sprite = "GUI/panel";
    rig.box(back, "Hidden", {0, 0}, {5, 5}).getComponent<engine::UiImage>()->color.a = 0; // invisible: not drawn
    auto& off = rig.box(bottom, "Off", {0, 0}, {5, 5});
    off.setActive(false);

    const OverlayList list = build(rig);
    ASSERT_EQ(list.quads.size(), 2u);
    const auto& b = list.quads[0]; // the lower canvas first
    EXPECT_EQ(b.corners[0], glm::vec2(0, 0));
    EXPECT_EQ(b.corners[2], glm::vec2(100, 50));
    // The index must be checked before it is used to look into the texture list.
    ASSERT_GE(b.texture, 0);
    EXPECT_EQ(list.textures[size_t(b.texture)].resource, "GUI/panel");
    const auto& f = list.quads[1];
    EXPECT_EQ(f.corners[0], glm::vec2(10, 10));
    EXPECT_EQ(f.color, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(f.texture, -1); // no sprite: plain colour
}

TEST(OverlayBuildTest, FilledImagesShowTheirPart) {
    WidgetRig rig;
    auto& o = rig.box(rig.canvas(), "Gauge", {0, 0}, {100, 40});
    auto& image = *o.getComponent<engine::UiImage>();
    image.type = engine::UiImage::Type::Filled;
    image.fillAmount = 0.25f;

    image.fillMethod = engine::UiImage::FillMethod::Horizontal;
    OverlayList list = build(rig);
    ASSERT_EQ(list.quads.size(), 1u);
    // A quarter of the width is 25, and the texture stops at 0.25 as well, so the picture is
    // cropped and not squeezed.
    EXPECT_EQ(list.quads[0].corners[2], glm::vec2(25, 40));
    EXPECT_EQ(list.quads[0].uvs[2], glm::vec2(0.25f, 1));

    image.fillMethod = engine::UiImage::FillMethod::Vertical;
    image.fillOrigin = 1; // from the top down
    list = build(rig);
    // Filled from the top, the quarter covers y from 30 to 40 of the 40 pixels, so its lower edge
    // takes texture height 0.75.
    EXPECT_EQ(list.quads[0].corners[0], glm::vec2(0, 30));
    EXPECT_EQ(list.quads[0].uvs[0], glm::vec2(0, 0.75f));

    // Radial from the bottom, clockwise: a quarter covers the lower-left part, a fan
    // of triangles through the lower-left corner.
    image.fillMethod = engine::UiImage::FillMethod::Radial360;
    image.fillOrigin = 0;
    list = build(rig);
    // The quarter turn passes a corner of the rect, so it is split there into two pieces that
    // share the centre.
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[0].corners[0], glm::vec2(50, 20)); // the centre
    EXPECT_NEAR(list.quads[0].corners[1].x, 50.f, 1e-3f);   // starts straight down
    EXPECT_NEAR(list.quads[0].corners[1].y, 0.f, 1e-3f);
    EXPECT_NEAR(list.quads[1].corners[1].x, 0.f, 1e-3f); // through the corner
    EXPECT_NEAR(list.quads[1].corners[1].y, 0.f, 1e-3f);
    EXPECT_NEAR(list.quads[1].corners[2].x, 0.f, 1e-3f); // ends straight left
    EXPECT_NEAR(list.quads[1].corners[2].y, 20.f, 1e-3f);
    image.fillAmount = 1.f;
    // The turn starts in the middle of the bottom edge, so that edge gives two pieces and the
    // other three edges one each.
    EXPECT_EQ(build(rig).quads.size(), 5u); // four corners cut the full turn into five
    image.fillAmount = 0.f;
    EXPECT_TRUE(build(rig).quads.empty());
}

TEST(OverlayBuildTest, SlicedImageKeepsItsBorder) {
    WidgetRig rig;
    auto& o = rig.box(rig.canvas(), "Panel", {0, 0}, {200, 100});
    auto& image = *o.getComponent<engine::UiImage>();
    image.type = engine::UiImage::Type::Sliced;
    // The order is left, bottom, right, top: the middle ends at 200 - 30 = 170 across and 100 - 40
    // = 60 up.
    image.border = {10, 20, 30, 40}; // no readable sprite: texture fractions of a 1-pixel picture
    OverlayList list = build(rig);
    ASSERT_EQ(list.quads.size(), 9u);
    EXPECT_EQ(list.quads[0].corners[2], glm::vec2(10, 20)); // lower-left corner at its own size
    EXPECT_EQ(list.quads[4].corners[0], glm::vec2(10, 20)); // the middle
    EXPECT_EQ(list.quads[4].corners[2], glm::vec2(170, 60));
    EXPECT_EQ(list.quads[8].corners[0], glm::vec2(170, 60));        // upper-right corner
    o.getComponent<engine::RectTransform>()->sizeDelta = {20, 100}; // narrower than the borders
    list = build(rig);
    EXPECT_EQ(list.quads.size(), 6u); // no middle column
    // The side borders need 10 + 30 = 40 but only 20 is there, so both are halved and the left one
    // becomes 5. Nothing is left between them, which removes three of the nine quads.
    EXPECT_EQ(list.quads[0].corners[2].x, 5.f);
}

TEST(OverlayBuildTest, TextGlyphsComeFromTheAtlasAndMasksClip) {
    WidgetRig rig;
    auto& canvas = rig.canvas();
    // The masked frame is 60 wide and the label inside it 400, so most of the label lies outside
    // the clip.
    auto& frame = rig.box(canvas, "Frame", {0, 0}, {60, 100}, false);
    frame.addComponent<engine::RectMask>();
    auto& label = rig.box(frame, "Label", {0, 0}, {400, 100}, false);
    auto& text = label.addComponent<engine::Text>();
    text.text = "Ж и";
    text.fontSize = 40;
    text.color = {0, 1, 0, 1};

    const OverlayList list = build(rig);
    ASSERT_EQ(list.quads.size(), 2u); // the space has no pixels
    const auto& t = list.textures[size_t(list.quads[0].texture)];
    ASSERT_NE(t.pixels, nullptr);
    // The list points at the font's own atlas and holds no copy, so the font must live as long as
    // the list is used. The version tells which state of the atlas the quads were built for.
    EXPECT_EQ(t.pixels, &text.resolvedFont()->atlas());
    EXPECT_EQ(t.version, text.resolvedFont()->atlasVersion());
    EXPECT_EQ(list.quads[0].color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(list.quads[0].clip, glm::vec4(0, 0, 60, 100));
    EXPECT_LT(list.quads[0].corners[0].x, list.quads[1].corners[0].x);
    EXPECT_GT(list.quads[0].corners[2].y, 50.f) << "upper-left alignment: near the top";

    // A touch on the masked-away part of the label reaches nothing.
    EXPECT_EQ(engine::PointerRouter::raycastAll(rig.e(), {200, 90}).size(), 0u);
    EXPECT_EQ(engine::PointerRouter::raycastAll(rig.e(), {30, 90}).size(), 1u);
}

TEST(OverlayBuildTest, LabelWithoutARectGetsOneAndIsDrawn) {
    WidgetRig rig;
    auto& label = rig.canvas().createChild("laMaxSpeed");
    label.addComponent<engine::Text>().text = "120";
    rig.frame();
    auto* rt = label.getComponent<engine::RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->rect().size(), glm::vec2(100, 100));
    // One quad for each digit.
    EXPECT_EQ(build(rig).quads.size(), 3u);
}

TEST(OverlayBuildTest, RendererDrawsImagesAndTextOffScreen) {
    WidgetRig rig;
    // The target is split into two squares of 64, the left one for the image and the right one for
    // the letter.
    engine::Renderer& renderer = t2test::installOffscreen(rig.e(), 128, 64);
    t2test::addCamera(rig.e(), {0, 0, 0}, {0, 0, 0, 1}); // clears black
    auto& canvas = rig.canvas();
    rig.box(canvas, "Red", {0, 0}, {64, 64}).getComponent<engine::UiImage>()->color = {1, 0, 0, 1};
    auto& label = rig.box(canvas, "Label", {64, 0}, {64, 64}, false);
    auto& text = label.addComponent<engine::Text>();
    text.text = "Ж";
    text.fontSize = 48;
    text.color = {1, 1, 1, 1};
    text.alignment = engine::TextAnchor::MiddleCenter;
    rig.frame();
    const engine::Image img = *renderer.readTarget();
    EXPECT_TRUE(t2test::closeTo(img.pixel(20, 20), {255, 0, 0, 255}, 1));
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 64; x < 128; ++x) lit += img.pixel(x, y).r > 200 && img.pixel(x, y).g > 200;
    EXPECT_GT(lit, 100) << "the letter's strokes are drawn white";
    EXPECT_LT(lit, 64 * 64 / 2) << "but not the whole box";
    // One quad for the image and one for the single letter.
    EXPECT_EQ(renderer.lastFrame().overlayQuads, 2);
}

} // namespace
