// Rect geometry: anchors, pivots and sizes against the parent, screen corners, the
// canvas scaler, world positions and the Transform's own scale.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <tuple>

#include "tests/engine/widgets/WidgetTestSupport.h"

namespace {

using engine::RectTransform;
using engine::UiRect;
using widgettest::WidgetRig;

// Compares rects worked out from anchors, pivots, sizes and scales with numbers derived by hand.
// Local rects are measured from the pivot, while screen rects are in pixels from the lower-left
// corner of the screen. Most tests run no frame, because the geometry is worked out when it is
// asked for and follows a change to the parent or the canvas at once. expectRect() allows a small
// rounding error on each of the four values.
void expectRect(const UiRect& got, const UiRect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

TEST(RectTransformTest, AnchorsPivotsAndSizesPlaceTheRect) {
    // The parent covers screen pixels (100, 100) to (300, 200).
    struct Case {
        const char* why;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        // The local rect depends on size and pivot, and the screen rect also on the anchors and
        // position. Pinned to the upper right, the pivot lies at (300 - 5, 200 - 5) = (295, 195),
        // and taking off 40x30 gives the lower left (255, 165). Stretched, the size is the
        // parent's 200x100 plus (-20, -10), so 180x90. A pivot of 2 puts the rect two widths to
        // the left of its position, at 100 - 20 = 80.
        UiRect local, screen;
    } cases[] = {
        {"centred point anchor",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {50, 20},
         {-25, -10, 50, 20},
         {175, 140, 50, 20}},
        {"stretched both ways, inset",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -10},
         {-90, -45, 180, 90},
         {110, 105, 180, 90}},
        {"pinned to the upper right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {40, 30},
         {-40, -30, 40, 30},
         {255, 165, 40, 30}},
        {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 20}, {-100, 0, 200, 20}, {100, 110, 200, 20}},
        {"upper-left pivot", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {30, 30}, {0, -30, 30, 30}, {110, 160, 30, 30}},
        {"pivot outside the rect", {0, 0}, {0, 0}, {2, 0}, {0, 0}, {10, 10}, {-20, 0, 10, 10}, {80, 100, 10, 10}},
    };
    WidgetRig rig;
    auto& parent = rig.box(rig.canvas(), "Panel", {100, 100}, {200, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto& o = parent.createChild(c.why);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.sizeDelta;
        expectRect(rt.rect(), c.local);
        expectRect(rt.screenRect(), c.screen);
        const auto corners = rt.worldCorners(); // lower left, upper left, upper right, lower right
        // On this unscaled canvas world units are screen pixels, so the corners can be compared
        // directly once z is dropped.
        EXPECT_EQ(glm::vec2(corners[0]), c.screen.min());
        EXPECT_EQ(glm::vec2(corners[1]), glm::vec2(c.screen.x, c.screen.y + c.screen.height));
        EXPECT_EQ(glm::vec2(corners[2]), c.screen.max());
        EXPECT_EQ(glm::vec2(corners[3]), glm::vec2(c.screen.x + c.screen.width, c.screen.y));
    }
}

TEST(RectTransformTest, StretchedRectFollowsItsParentsSize) {
    WidgetRig rig;
    auto& parent = rig.box(rig.canvas(), "Panel", {0, 0}, {200, 100});
    auto& child = parent.createChild("Fill").addComponent<RectTransform>();
    child.anchorMin = {0, 0};
    child.anchorMax = {1, 1};
    child.sizeDelta = {0, 0};
    expectRect(child.screenRect(), {0, 0, 200, 100});
    // Only the parent changes here, and the child must report the new size on the next read.
    parent.getComponent<RectTransform>()->sizeDelta = {400, 50};
    expectRect(child.screenRect(), {0, 0, 400, 50});
    child.setSize({100, 20}); // under stretched anchors the size is relative to the span
    // The anchors span 400x50, so a size of 100x20 is stored as 100 - 400 = -300 and 20 - 50 =
    // -30.
    EXPECT_EQ(child.sizeDelta, glm::vec2(-300, -30));
    EXPECT_EQ(child.rect().size(), glm::vec2(100, 20));
}

TEST(RectTransformTest, CanvasScalesWithTheScreenAgainstItsReferenceSize) {
    struct Case {
        float match;
        // Match 0 takes the width ratio 1280 / 800 = 1.6 and match 1 the height ratio 720 / 600 =
        // 1.2. Halfway is the geometric mean, the square root of 1.6 * 1.2, about 1.3856, and not
        // the plain average 1.4.
        float scale; // screen 1280x720 against 800x600
    } cases[] = {{0.f, 1.6f}, {1.f, 1.2f}, {.5f, 1.38564f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match);
        WidgetRig rig;
        auto& root = rig.canvas();
        auto* canvas = root.getComponent<engine::Canvas>();
        canvas->scaleMode = engine::Canvas::ScaleMode::ScaleWithScreenSize;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->size().x, 1280.f / c.scale, 1e-2f);
        // A 100x50 element in the upper-right corner, in canvas units.
        auto& o = root.createChild("Corner");
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
        rt.sizeDelta = {100, 50};
        EXPECT_EQ(rt.canvasSize(), canvas->size());
        // At scale 1.6 the element covers 160x80 pixels and starts at (1120, 640), so it still
        // touches the corner of the screen.
        expectRect(rt.screenRect(), {1280 - 100 * c.scale, 720 - 50 * c.scale, 100 * c.scale, 50 * c.scale});
    }
    WidgetRig rig; // a changed screen moves the canvas and everything on it
    auto& root = rig.canvas();
    auto& rt = rig.box(root, "Box", {10, 10}, {20, 20}).getComponent<RectTransform>()[0];
    rig.e().screen() = {640, 480, 96.f};
    // The scale mode is left at its default here, under which this factor applies: offset and size
    // both double.
    root.getComponent<engine::Canvas>()->constantScale = 2.f;
    expectRect(rt.screenRect(), {20, 20, 40, 40});
}

TEST(RectTransformTest, WorldPositionMovesTheAnchoredPosition) {
    WidgetRig rig;
    auto& parent = rig.box(rig.canvas(), "Panel", {100, 100}, {200, 100});
    auto& o = parent.createChild("Knob");
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 0}; // the parent's lower-right corner: (300, 100)
    // The anchor point is at (300, 100), so this position is stored as the offset (20, 50).
    rt.setWorldPosition({320, 150, 0});
    EXPECT_NEAR(rt.anchoredPosition.x, 20.f, 1e-3f);
    EXPECT_NEAR(rt.anchoredPosition.y, 50.f, 1e-3f);
    EXPECT_NEAR(rt.worldPosition().x, 320.f, 1e-3f);

    // Moving the object's Transform directly is taken into anchoredPosition too.
    o.transform.localPosition.x += 5.f;
    // This is the only call between the edit and the check of anchoredPosition, so it must carry
    // the 5 across into that field.
    EXPECT_NEAR(rt.worldPosition().x, 325.f, 1e-3f);
    EXPECT_NEAR(rt.anchoredPosition.x, 25.f, 1e-3f);
}

TEST(RectTransformTest, TransformScaleAndScreenPointsToLocal) {
    WidgetRig rig;
    auto& o = rig.box(rig.canvas(), "Wheel", {100, 100}, {100, 100});
    auto& rt = *o.getComponent<RectTransform>();
    rt.pivot = {.5f, .5f};
    // The new pivot alone would shift the box, and this position puts it back over pixels 100 to
    // 200.
    rt.anchoredPosition = {150, 150}; // centre at (150, 150)
    o.transform.localScale = {2, 2, 1};
    // Scaling works outwards from the pivot: 100 pixels each way from 150 gives 50 to 250.
    expectRect(rt.screenRect(), {50, 50, 200, 200});
    glm::vec2 local;
    ASSERT_TRUE(rt.screenPointToLocal({250, 150}, local));
    // The point is 100 pixels right of the pivot, which is 50 local units at scale 2.
    EXPECT_NEAR(local.x, 50.f, 1e-3f);
    EXPECT_NEAR(local.y, 0.f, 1e-3f);
    EXPECT_TRUE(rt.containsScreenPoint({60, 240}));
    EXPECT_FALSE(rt.containsScreenPoint({40, 150}));
    o.transform.localRotation = engine::quatFromEulerDegrees({90, 0, 0}); // seen edge-on
    // A rect seen edge-on has no single local point under a screen point, so the conversion
    // reports failure.
    EXPECT_FALSE(rt.screenPointToLocal({150, 150}, local));
}

TEST(RectTransformTest, PreservedAspectFitsTheSpriteByThePivot) {
    WidgetRig rig;
    for (auto [name, w, h] : {std::tuple{"tall", 50, 100}, {"wide", 100, 25}}) {
        std::vector<uint8_t> pixels(size_t(w * h * 4), 255);
        // The path under resources, without its extension, is the name the sprite is later asked
        // for by.
        const auto file = rig.assets.path() / "resources" / "GUI" / (std::string(name) + ".png");
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(stbi_write_png(file.string().c_str(), w, h, 4, pixels.data(), w * 4));
    }
    auto& o = rig.box(rig.canvas(), "Icon", {0, 0}, {200, 100});
    auto& image = *o.getComponent<engine::UiImage>();
    o.getComponent<RectTransform>()->pivot = {0.5f, 0.f};
    // Half of the width 200 lies left of the pivot, hence -100.
    expectRect(image.drawnRect(), {-100, 0, 200, 100}); // no sprite: the whole rect
    image.preserveAspect = true;
    image.sprite = "GUI/tall"; // taller than the rect: full height, centred by the pivot's x
    EXPECT_EQ(image.spriteSize(), glm::vec2(50, 100));
    // The height already fits at scale 1, so the picture stays 50 wide with 25 on each side of the
    // pivot.
    expectRect(image.drawnRect(), {-25, 0, 50, 100});
    image.sprite = "GUI/wide"; // wider: full width, at the bottom as the pivot's y is 0
    // The width allows a scale of 2 and the height 4. The smaller one wins and gives 200x50.
    expectRect(image.drawnRect(), {-100, 0, 200, 50});
    image.preserveAspect = false;
    expectRect(image.drawnRect(), {-100, 0, 200, 100});
}

} // namespace
