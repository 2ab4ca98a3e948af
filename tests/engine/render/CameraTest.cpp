#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::Image;

constexpr glm::ivec4 kRed{255, 0, 0, 255};
constexpr glm::ivec4 kBlue{0, 0, 255, 255};

TEST(Camera, EachLayerIsDrawnOnlyWithinItsDistance) {
    struct Case {
        std::vector<float> distances;
        int layer;
        float at; // the box's distance from the camera
        bool drawn;
        const char* why;
    };
    const Case cases[] = {
        {{}, 17, 20.f, true, "no list: the far plane"},
        {std::vector<float>(32, 0.f), 17, 20.f, true, "0: the far plane"},
        {[] {
             std::vector<float> d(32, 0.f);
             d[17] = 30.f;
             return d;
         }(),
         17, 20.f, true, "within"},
        {[] {
             std::vector<float> d(32, 0.f);
             d[17] = 10.f;
             return d;
         }(),
         17, 20.f, false, "beyond"},
        {[] {
             std::vector<float> d(32, 0.f);
             d[17] = 10.f;
             return d;
         }(),
         18, 20.f, true, "another layer"},
        {{5.f}, 17, 20.f, true, "a short list leaves the rest at the far plane"},
    };
    for (const Case& c : cases) {
        TestEngine e;
        engine::Renderer& r = installOffscreen(*e);
        addCamera(*e).layerCullDistances = c.distances;
        engine::MeshRenderer& box = addMesh(*e, "box", {0, 0, c.at});
        box.gameObject().layer = c.layer;
        box.gameObject().transform.localScale = glm::vec3(8.f);
        EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), c.drawn ? kRed : kBlue, 0)) << c.why;
        EXPECT_EQ(r.lastFrame().distanceCulled, c.drawn ? 0 : 1) << c.why;
    }
}

TEST(Camera, DrawsIntoANamedTextureThatAMaterialShows) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    // The mirror camera looks at a red box on green, far off to the side of the scene.
    engine::Camera& mirror = addCamera(*e, {100, 0, 0}, {0, 1, 0, 1});
    mirror.targetTexture = "__MirrorReflection1";
    mirror.targetWidth = mirror.targetHeight = 32;
    mirror.depth = 5; // drawn first whatever its depth: the screen's cameras need its picture
    addMesh(*e, "box", {100, 0, 3});
    // The screen camera sees a board showing that texture.
    addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
    engine::MeshRenderer& board = addMesh(*e, "plane", {0, 0, 2}, {1, 1, 1, 1}, "unlit");
    board.gameObject().transform.localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(1, 0, 0));
    board.gameObject().transform.localScale = glm::vec3(0.1f); // 1 x 1 m, a small square in the middle
    board.material.setTexture("_MainTex", "__MirrorReflection1");

    const Image img = frame(e);
    EXPECT_EQ(r.lastFrame().cameras, 2);
    EXPECT_TRUE(closeTo(img.pixel(32, 24), kRed, 8)); // the box in the middle of the mirror
    EXPECT_GT(img.pixel(32, 17).g, 200);              // the mirror's own clear colour round it
    EXPECT_TRUE(closeTo(img.pixel(2, 2), kBlue, 0));  // the screen camera's clear colour outside
    EXPECT_FALSE(e->service<engine::Renderer>()->texture("__MirrorReflection1")); // not a procedural picture

    // Switched off, the mirror keeps its last picture a while, then reads black (not a
    // missing file); switched on again it draws anew.
    LogCapture logs;
    mirror.setEnabled(false);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), kRed, 8));
    e.frames(600);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 0, 0, 255}, 0));
    EXPECT_EQ(logs.lines.size(), 0u);
    mirror.setEnabled(true);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), kRed, 8));
}

TEST(Camera, AMirroredProjectionSwapsLeftAndRightAndKeepsFacesVisible) {
    for (bool mirrored : {false, true}) {
        TestEngine e;
        installOffscreen(*e);
        engine::Camera& cam = addCamera(*e);
        // One-sided: culling the wrong faces would leave nothing to see.
        engine::MeshRenderer& board = addMesh(*e, "plane", {1.2f, 0, 4});
        board.gameObject().transform.localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(1, 0, 0));
        board.gameObject().transform.localScale = glm::vec3(0.1f);
        if (mirrored) {
            const float aspect = 64.f / 48.f;
            cam.setProjection(cam.perspective(aspect) * glm::scale(glm::mat4(1.f), glm::vec3(-1, 1, 1)));
            cam.invertCulling = true;
        }
        const Image img = frame(e);
        const int boxSide = mirrored ? 18 : 46, otherSide = mirrored ? 46 : 18;
        EXPECT_TRUE(closeTo(img.pixel(boxSide, 24), kRed, 0)) << "mirrored " << mirrored;
        EXPECT_TRUE(closeTo(img.pixel(otherSide, 24), kBlue, 0)) << "mirrored " << mirrored;
        cam.resetProjection();
        cam.invertCulling = false;
        EXPECT_TRUE(closeTo(frame(e).pixel(46, 24), kRed, 0)) << "reset";
    }
}

TEST(Camera, ScenesSetTheNewFields) {
    TestAssets assets;
    assets.writeScene("cams", nlohmann::json::parse(R"({"objects": [{"name": "Mirror", "components": [
        {"type": "Camera", "targetTexture": "mirror", "targetWidth": 128, "targetHeight": 64, "invertCulling": true,
         "layerCullDistances": [0, 0, 50]},
        {"type": "ScreenEffect", "effect": "vignette", "params": {"strength": 0.7}, "vectors": {"_CenterPos": [1, 2, 3, 4]},
         "keepHistory": true}]}]})"));
    TestEngine e(assets.path());
    engine::registerRenderComponents(e->registry());
    e->loadSceneNow("cams");
    const auto* c = e->find("Mirror")->getComponent<engine::Camera>();
    EXPECT_EQ(c->targetTexture, "mirror");
    EXPECT_EQ(c->targetWidth, 128);
    EXPECT_EQ(c->targetHeight, 64);
    EXPECT_TRUE(c->invertCulling);
    EXPECT_FLOAT_EQ(c->cullDistance(2), 50.f);
    EXPECT_FLOAT_EQ(c->cullDistance(31), 0.f);
    const auto* fx = e->find("Mirror")->getComponent<engine::ScreenEffect>();
    EXPECT_EQ(fx->effect, "vignette");
    EXPECT_FLOAT_EQ(fx->params.at("strength"), 0.7f);
    EXPECT_EQ(fx->vectors.at("_CenterPos"), glm::vec4(1, 2, 3, 4));
    EXPECT_TRUE(fx->keepHistory);
}

} // namespace
