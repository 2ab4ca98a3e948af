#include <gtest/gtest.h>

#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::Image;

int brightnessOf(glm::u8vec4 p) { return int(p.r) + int(p.g) + int(p.b); }

TEST(ScreenEffect, ChangesItsCamerasPictureBeforeTheOverlay) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    engine::Camera& cam = addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
    addMesh(*e, "box", {0, 0, 3}); // red in the middle, blue round it
    auto& grade = cam.gameObject().addComponent<engine::ScreenEffect>();
    grade.effect = "colorGrade";
    grade.setFloat("saturation", 0.f); // grey: every channel the same
    struct Corner : engine::OverlaySource {
        void buildOverlay(engine::Engine&, engine::OverlayList& l) override { l.rect({56, 0}, {64, 8}, {0, 1, 0, 1}); }
    } corner;
    r.addOverlaySource(&corner);
    Image img = frame(e);
    const glm::u8vec4 mid = img.pixel(32, 24);
    EXPECT_NEAR(mid.r, mid.g, 2);
    EXPECT_NEAR(mid.g, mid.b, 2);
    EXPECT_NEAR(mid.r, 76, 3); // the red's luma
    EXPECT_EQ(r.lastFrame().effects, 1);
    EXPECT_TRUE(closeTo(img.pixel(62, 46), {0, 255, 0, 255}, 0)); // the overlay comes after: still green

    // A second effect runs on the first one's picture: the corners go dark.
    auto& vignette = cam.gameObject().addComponent<engine::ScreenEffect>();
    vignette.effect = "vignette";
    vignette.params = {};
    vignette.setFloat("strength", 1.f);
    img = frame(e);
    EXPECT_NEAR(img.pixel(32, 24).r, 76, 3);
    EXPECT_LT(brightnessOf(img.pixel(0, 0)), 10);
    EXPECT_GT(img.pixel(4, 24).b, 20); // the edge's middle only darkened
    EXPECT_EQ(r.lastFrame().effects, 2);

    r.removeOverlaySource(&corner);
    grade.setEnabled(false);
    vignette.setEnabled(false);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {255, 0, 0, 255}, 0));
    EXPECT_EQ(r.lastFrame().effects, 0);
}

TEST(ScreenEffect, CodeRegistersItsOwnAndBadOnesPassThePictureOn) {
    TestEngine e;
    LogCapture logs;
    engine::Renderer& r = installOffscreen(*e);
    r.registerEffect("invert",
                     "uniform float amount;\n"
                     "void main() { vec3 c = texture(u_source, v_uv).rgb;"
                     " fragColor = vec4(mix(c, 1.0 - c, amount), 1.0); }",
                     {{"amount", 1.f}});
    r.registerEffect("broken", "void main() { fragColor = nonsense; }");
    engine::Camera& cam = addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
    addMesh(*e, "box", {0, 0, 3});
    auto& fx = cam.gameObject().addComponent<engine::ScreenEffect>();
    fx.effect = "invert";
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 255, 255, 255}, 1)); // the default amount
    fx.setFloat("amount", 0.f);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {255, 0, 0, 255}, 1));

    for (const char* name : {"broken", "no_such_effect"}) {
        fx.effect = name;
        EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {255, 0, 0, 255}, 0)) << name;
        frame(e);
    }
    EXPECT_EQ(logs.count("broken"), 1);
    EXPECT_EQ(logs.count("no_such_effect"), 1);
}

TEST(ScreenEffect, KeepsItsLastPictureAndTakesVectors) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    // Each frame: half the camera's picture, half the effect's own last output, times a tint.
    r.registerEffect("trail", "uniform vec4 tint;\n"
                              "void main() { vec3 c = mix(texture(u_source, v_uv).rgb, texture(u_history, v_uv).rgb,"
                              " 0.5) * tint.rgb; fragColor = vec4(c, 1.0); }");
    engine::Camera& cam = addCamera(*e, {0, 0, 0}, {0, 0, 0, 1});
    addMesh(*e, "box", {0, 0, 3}, {1, 1, 1, 1});
    auto& fx = cam.gameObject().addComponent<engine::ScreenEffect>();
    fx.effect = "trail";
    fx.keepHistory = true;
    fx.setVector("tint", {1, 0.5f, 1, 1});
    // White: 0.5, then 0.75, then 0.875 of it; the tint halves green.
    for (int want : {128, 191, 223}) {
        const Image img = frame(e);
        EXPECT_NEAR(img.pixel(32, 24).r, want, 3);
        EXPECT_NEAR(img.pixel(32, 24).b, want, 3);
        EXPECT_LT(img.pixel(32, 24).g, want * 0.75);
    }
    fx.keepHistory = false; // without history u_history reads black: half the picture
    EXPECT_NEAR(frame(e).pixel(32, 24).r, 128, 3);
}

} // namespace

namespace {

// The phone's API runs the same passes: a camera texture, the sky, an effect.
TEST(GlesPasses, TargetSkyAndEffectDrawAsOnTheDesktop) {
    for (auto api : {engine::GpuApi::DesktopGL, engine::GpuApi::GLES}) {
        TestEngine e;
        installOffscreen(*e, 64, 48, api);
        engine::Camera& side = addCamera(*e, {100, 0, 0}, {0, 1, 0, 1});
        side.targetTexture = "side";
        addMesh(*e, "box", {100, 0, 3});
        engine::Camera& cam = addCamera(*e);
        engine::MeshRenderer& dome = addMesh(*e, "sphere", {0, 0, 0}, {1, 1, 1, 1}, "sky", "Sky");
        dome.material.setColor("_Sky1", {0, 0, 1, 1});
        dome.gameObject().layer = 5;
        side.cullingMask = ~(1 << 5); // the side camera sees no sky: its own clear colour
        engine::MeshRenderer& board = addMesh(*e, "plane", {0, 0, 2}, {1, 1, 1, 1}, "unlit");
        board.gameObject().transform.localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(1, 0, 0));
        board.gameObject().transform.localScale = glm::vec3(0.1f);
        board.material.mainTex = "side";
        auto& fx = cam.gameObject().addComponent<engine::ScreenEffect>();
        fx.effect = "colorGrade";
        fx.setFloat("tintG", 0.f); // takes the green out
        const Image img = frame(e);
        const char* name = api == engine::GpuApi::GLES ? "GLES" : "DesktopGL";
        EXPECT_TRUE(closeTo(img.pixel(32, 24), {255, 0, 0, 255}, 8)) << name; // the box through the texture
        EXPECT_TRUE(closeTo(img.pixel(32, 17), {0, 0, 0, 255}, 8)) << name;   // the texture's green, tinted out
        EXPECT_TRUE(closeTo(img.pixel(1, 1), {0, 0, 255, 255}, 1)) << name;   // the sky
    }
}

} // namespace
