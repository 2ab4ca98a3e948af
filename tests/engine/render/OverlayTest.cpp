/*
 * Checks that quads listed by an overlay source reach the picture in order, blended, clipped,
 * textured and scaled. HandSource hands the renderer whatever a test's lambda lists and counts how
 * often it is asked. A test registers the source by address, draws a frame, which calls
 * buildOverlay, and reads pixels back. The source is destroyed before the engine, so each test
 * removes it at the end.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/Overlay.h"
#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::Image;
using engine::OverlayList;

// A source that draws whatever the test puts in `build`.
struct HandSource : engine::OverlaySource {
    std::function<void(OverlayList&)> build;
    // Counts calls of buildOverlay, to show that a source is asked once a frame and no more after
    // its removal.
    int asked = 0;
    void buildOverlay(engine::Engine&, OverlayList& out) override {
        ++asked;
        // Calling an empty std::function throws, so a source without a lambda adds nothing.
        if (build) build(out);
    }
};

// Runs the blending test once for each graphics API.
class OverlayApis : public ::testing::TestWithParam<engine::GpuApi> {};

TEST_P(OverlayApis, QuadsBlendInListOrderWithinTheirClip) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e, 64, 48, GetParam());
    addCamera(*e); // clears blue
    HandSource src;
    src.build = [](OverlayList& l) {
        l.rect({0, 0}, {32, 48}, {0, 1, 0, 1});    // left half green
        l.rect({0, 0}, {32, 48}, {1, 0, 0, 0.5f}); // then half-transparent red over it
        l.rect({40, 0}, {64, 48}, {1, 1, 1, 1});   // white on the right, clipped to y 0..24
        // Applies to the white quad, the last one added. Overlay y runs down from the top while
        // picture rows run up: row 40 is overlay y 7, inside the clip, and row 8 is y 39, outside
        // it.
        l.quads.back().clip = {0, 0, 64, 24};
    };
    r.addOverlaySource(&src);
    r.addOverlaySource(&src); // one entry
    const Image img = frame(e);
    EXPECT_EQ(src.asked, 1);
    EXPECT_TRUE(closeTo(img.pixel(10, 24), {128, 128, 0, 255}, 3));   // red blended over green
    EXPECT_TRUE(closeTo(img.pixel(36, 24), {0, 0, 255, 255}, 0));     // between the quads: the camera's picture
    EXPECT_TRUE(closeTo(img.pixel(50, 40), {255, 255, 255, 255}, 0)); // lower half of the screen (top rows last)
    EXPECT_TRUE(closeTo(img.pixel(50, 8), {0, 0, 255, 255}, 0));      // upper half clipped away
    // The clipped quad counts too.
    EXPECT_EQ(r.lastFrame().overlayQuads, 3);

    r.removeOverlaySource(&src);
    EXPECT_TRUE(closeTo(frame(e).pixel(10, 24), {0, 0, 255, 255}, 0));
    EXPECT_EQ(src.asked, 1);
}

INSTANTIATE_TEST_SUITE_P(Apis, OverlayApis, ::testing::Values(engine::GpuApi::DesktopGL, engine::GpuApi::GLES),
                         [](const auto& info) { return info.param == engine::GpuApi::GLES ? "GLES" : "DesktopGL"; });

TEST(Overlay, InMemoryPicturesAreUploadedAgainWhenTheirVersionChanges) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e, 32, 32);
    addCamera(*e);
    // Two pixels stretched over 32: their centres fall near x 8 and 24, so samples at 2 and 29 are
    // clear of any mixing between them.
    Image picture{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}}; // red, green
    uint64_t version = 1;
    HandSource src;
    // Captures by reference, so that later changes to the picture and its version are seen in the
    // next frame.
    src.build = [&](OverlayList& l) {
        const int t = l.texture({"", &picture, version});
        l.rect({0, 0}, {32, 32}, {1, 1, 1, 1}, t);
    };
    r.addOverlaySource(&src);
    Image img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(2, 16), {255, 0, 0, 255}, 4));
    EXPECT_TRUE(closeTo(img.pixel(29, 16), {0, 255, 0, 255}, 4));

    // Same address and same size, so nothing but the version can tell the renderer that the pixels
    // are new. Whoever edits a picture in place must raise it.
    picture.rgba = {0, 0, 0, 255, 255, 255, 255, 255};
    img = frame(e); // same version: the old upload stays
    EXPECT_TRUE(closeTo(img.pixel(2, 16), {255, 0, 0, 255}, 4));
    ++version;
    img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(2, 16), {0, 0, 0, 255}, 4));
    EXPECT_TRUE(closeTo(img.pixel(29, 16), {255, 255, 255, 255}, 4));
    r.removeOverlaySource(&src);
}

TEST(Overlay, ScreenshotsOfAnotherSizeShowTheOverlayScaled) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e, 40, 20);
    addCamera(*e);
    HandSource src;
    src.build = [](OverlayList& l) { l.rect({20, 0}, {40, 20}, {1, 1, 0, 1}); }; // right half yellow
    r.addOverlaySource(&src);
    e.frames(1);
    // The screenshot below has another size than this screen, for which the overlay is laid out.
    EXPECT_EQ(e->screen().width, 40);
    auto shot = engine::Screenshot::capture(*e, {80, 40});
    ASSERT_TRUE(shot);
    // At twice the size the quad covers x 40 to 80. Left unscaled it would cover 20 to 40, and
    // both of these pixels would come out the other way round.
    EXPECT_TRUE(closeTo(shot->pixel(75, 20), {255, 255, 0, 255}, 0));
    EXPECT_TRUE(closeTo(shot->pixel(35, 20), {0, 0, 255, 255}, 0));
    r.removeOverlaySource(&src);
}

} // namespace
