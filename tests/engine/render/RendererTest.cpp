#include <stb/stb_image_write.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/render/GpuContext.h"
#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::GpuApi;
using engine::Image;

constexpr glm::ivec4 kRed{255, 0, 0, 255};
constexpr glm::ivec4 kBlue{0, 0, 255, 255};

class BothApis : public ::testing::TestWithParam<GpuApi> {};

TEST_P(BothApis, RedUnlitBoxFillsTheCentreOnTheBlueClearColour) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e, 64, 48, GetParam());
    ASSERT_EQ(r.context()->api(), GetParam());
    addCamera(*e);
    addMesh(*e, "box", {0, 0, 3});
    const Image img = frame(e);
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 48);
    EXPECT_TRUE(closeTo(img.pixel(32, 24), kRed, 0));
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}}) EXPECT_TRUE(closeTo(img.pixel(x, y), kBlue, 0));
    EXPECT_EQ(r.lastFrame().drawn, 1);
    EXPECT_EQ(r.framesRendered(), 1);
}

INSTANTIATE_TEST_SUITE_P(Apis, BothApis, ::testing::Values(GpuApi::DesktopGL, GpuApi::GLES),
                         [](const auto& info) { return info.param == GpuApi::GLES ? "GLES" : "DesktopGL"; });

TEST(Renderer, PictureKeepsTheSceneAxes) {
    // The camera looks along +Z: +X is the right of the picture and +Y its top.
    struct Case {
        glm::vec3 at;
        int x, y;   // a pixel that must be red
        int ox, oy; // the opposite side, still clear
    };
    for (const Case& c : {Case{{1.2f, 0, 4}, 46, 24, 18, 24}, Case{{-1.2f, 0, 4}, 18, 24, 46, 24},
                          Case{{0, 1.0f, 4}, 32, 12, 32, 36}, Case{{0, -1.0f, 4}, 32, 36, 32, 12}}) {
        TestEngine e;
        installOffscreen(*e);
        addCamera(*e);
        addMesh(*e, "box", c.at);
        const Image img = frame(e);
        EXPECT_TRUE(closeTo(img.pixel(c.x, c.y), kRed, 0)) << c.at.x << "," << c.at.y;
        EXPECT_TRUE(closeTo(img.pixel(c.ox, c.oy), kBlue, 0)) << c.at.x << "," << c.at.y;
    }
}

TEST(Renderer, DrawsTheFrontOfFacesOnly) {
    // A plane facing +Y is seen from above and left out from below.
    for (float height : {2.f, -2.f}) {
        TestEngine e;
        installOffscreen(*e);
        engine::Camera& cam = addCamera(*e, {0, height, 0});
        cam.gameObject().transform.localRotation =
            glm::angleAxis(glm::radians(height > 0 ? 90.f : -90.f), glm::vec3(1, 0, 0));
        ASSERT_NEAR(cam.gameObject().forward().y, height > 0 ? -1.f : 1.f, 1e-5f);
        addMesh(*e, "plane", {0, 0, 0});
        const Image img = frame(e);
        EXPECT_TRUE(closeTo(img.pixel(32, 24), height > 0 ? kRed : kBlue, 0)) << "camera at y " << height;
    }
}

TEST(Renderer, CullingMaskLeavesOutExcludedLayers) {
    struct Case {
        int mask;
        int layer;
        bool drawn;
    };
    const Case cases[] = {
        {-1, 0, true},     {-1, 31, true},     {~(1 << 8), 8, false}, {~(1 << 8), 0, true},
        {1 << 8, 8, true}, {1 << 8, 0, false}, {0, 0, false},         {int(1u << 31), 31, true},
    };
    for (const Case& c : cases) {
        TestEngine e;
        engine::Renderer& r = installOffscreen(*e);
        addCamera(*e).cullingMask = c.mask;
        addMesh(*e, "box", {0, 0, 3}).gameObject().layer = c.layer;
        const Image img = frame(e);
        EXPECT_TRUE(closeTo(img.pixel(32, 24), c.drawn ? kRed : kBlue, 0)) << "mask " << c.mask << " layer " << c.layer;
        EXPECT_EQ(r.lastFrame().drawn, c.drawn ? 1 : 0);
        EXPECT_EQ(r.lastFrame().culled, c.drawn ? 0 : 1);
    }
}

TEST(Renderer, InactiveObjectsAndDisabledRenderersAreNotDrawn) {
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e);
    engine::MeshRenderer& box = addMesh(*e, "box", {0, 0, 3});
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), kRed, 0));
    box.gameObject().setActive(false);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), kBlue, 0));
    box.gameObject().setActive(true);
    box.setEnabled(false);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), kBlue, 0));
}

TEST(Renderer, NearerObjectsHideFartherOnesWhateverTheirOrder) {
    for (bool nearFirst : {true, false}) {
        TestEngine e;
        installOffscreen(*e);
        addCamera(*e);
        if (nearFirst) addMesh(*e, "box", {0, 0, 3}, {0, 1, 0, 1});
        addMesh(*e, "box", {0, 0, 10}, {1, 0, 0, 1}).gameObject().transform.localScale = glm::vec3(8.f);
        if (!nearFirst) addMesh(*e, "box", {0, 0, 3}, {0, 1, 0, 1});
        const Image img = frame(e);
        EXPECT_TRUE(closeTo(img.pixel(32, 24), {0, 255, 0, 255}, 0));
        EXPECT_TRUE(closeTo(img.pixel(8, 24), kRed, 0)); // the big far box around it
    }
}

TEST(Renderer, CamerasDrawInDepthOrderLaterOverEarlier) {
    for (float greenDepth : {1.f, -1.f}) {
        TestEngine e;
        installOffscreen(*e);
        addCamera(*e, {0, 0, 0}, {0, 1, 0, 1}).depth = greenDepth;
        addCamera(*e, {0, 0, 0}, {0, 0, 1, 1}).depth = 0.f;
        const Image img = frame(e);
        EXPECT_TRUE(closeTo(img.pixel(32, 24), greenDepth > 0 ? glm::ivec4{0, 255, 0, 255} : kBlue, 0));
    }
}

TEST(Renderer, FieldOfViewAndClipPlanes) {
    struct Case {
        float fov, nearClip, farClip;
        bool centreRed, edgeRed;
    };
    // A unit box 3 away covers the centre; a narrow view makes it fill the picture;
    // clip planes in front of or behind it leave it out.
    const Case cases[] = {
        {60.f, 0.3f, 1000.f, true, false},
        {10.f, 0.3f, 1000.f, true, true},
        {60.f, 4.2f, 1000.f, false, false},
        {60.f, 0.3f, 2.f, false, false},
    };
    for (const Case& c : cases) {
        TestEngine e;
        installOffscreen(*e);
        engine::Camera& cam = addCamera(*e);
        cam.fieldOfView = c.fov;
        cam.nearClip = c.nearClip;
        cam.farClip = c.farClip;
        addMesh(*e, "box", {0, 0, 3.5f});
        const Image img = frame(e);
        EXPECT_TRUE(closeTo(img.pixel(32, 24), c.centreRed ? kRed : kBlue, 0))
            << "fov " << c.fov << " near " << c.nearClip;
        EXPECT_TRUE(closeTo(img.pixel(1, 24), c.edgeRed ? kRed : kBlue, 0)) << "fov " << c.fov;
    }
}

int brightness(glm::u8vec4 p) { return int(p.r) + int(p.g) + int(p.b); }

TEST(Renderer, LitSphereIsBrighterOnTheLightsSide) {
    struct Case {
        engine::LightType type;
        glm::vec3 lightAt;
    };
    // Every light comes from +X, the right of the picture.
    for (GpuApi api : {GpuApi::DesktopGL, GpuApi::GLES})
        for (const Case& c : {Case{engine::LightType::Directional, {0, 0, 0}},
                              Case{engine::LightType::Point, {3, 0, 4}}, Case{engine::LightType::Spot, {3, 0, 4}}}) {
            SCOPED_TRACE(api == GpuApi::GLES ? "GLES" : "desktop GL");
            TestEngine e;
            engine::Renderer& r = installOffscreen(*e, 64, 48, api);
            r.settings().ambientColor = glm::vec3(0.1f);
            addCamera(*e, {0, 0, 0}, {0, 0, 0, 1});
            addMesh(*e, "sphere", {0, 0, 4}, {1, 1, 1, 1}, "lit").gameObject().transform.localScale = glm::vec3(2.f);
            engine::GameObject& lo = e->createObject("Light");
            lo.transform.localPosition = c.lightAt;
            lo.transform.localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(0, 1, 0));
            ASSERT_NEAR(lo.forward().x, -1.f, 1e-5f);
            auto& light = lo.addComponent<engine::Light>();
            light.type = c.type;
            light.range = 10.f;
            light.spotAngle = 60.f;
            const Image img = frame(e);
            const int lightSide = brightness(img.pixel(40, 24)), farSide = brightness(img.pixel(24, 24));
            EXPECT_GT(lightSide, farSide + 100) << "light type " << int(c.type);
            // The far side keeps the ambient light: dark, not black.
            EXPECT_TRUE(closeTo(img.pixel(24, 24), {26, 26, 26, 255}, 3)) << "light type " << int(c.type);
        }
}

TEST(Renderer, LitSurfacesWithoutLightsShowAmbientAndEmission) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    r.settings().ambientColor = glm::vec3(0.2f, 0.4f, 0.6f);
    addCamera(*e);
    addMesh(*e, "box", {-0.8f, 0, 3}, {1, 1, 1, 1}, "lit");
    addMesh(*e, "box", {0.8f, 0, 3}, {1, 0.5f, 0, 1}, "lit").material.emission = 0.5f;
    const Image img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {51, 102, 153, 255}));
    // 0.2 ambient + 0.5 emission on red; 0.4 + 0.5 on half green.
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {179, 115, 0, 255}));
}

TEST(Renderer, FogBlendsDistantSurfacesTowardsTheFogColour) {
    struct Case {
        float distance; // of the box's front face from the camera
        float keep;     // how much of the surface colour stays
    };
    // A small box takes the fog per vertex, a wall wider than the fog's depth per pixel:
    // both show the same.
    for (GpuApi api : {GpuApi::DesktopGL, GpuApi::GLES})
        for (const bool wide : {false, true})
            for (const Case& c :
                 {Case{5.f, 1.f}, Case{10.f, 1.f}, Case{15.f, 0.5f}, Case{17.5f, 0.25f}, Case{25.f, 0.f}}) {
                SCOPED_TRACE(api == GpuApi::GLES ? "GLES" : "desktop GL");
                SCOPED_TRACE(wide ? "a wide wall" : "a small box");
                TestEngine e;
                engine::Renderer& r = installOffscreen(*e, 64, 48, api);
                r.settings().fog = true;
                r.settings().fogColor = {0, 1, 0};
                r.settings().fogStart = 10.f;
                r.settings().fogEnd = 20.f;
                addCamera(*e);
                // A wall 60 m wide and high is one quad at the front: its corners far off in the fog.
                addMesh(*e, "box", {0, 0, c.distance + 0.5f}).gameObject().transform.localScale =
                    wide ? glm::vec3(60.f, 60.f, 1.f) : glm::vec3(1.f);
                const Image img = frame(e);
                const int red = int(std::lround(255 * c.keep));
                EXPECT_TRUE(closeTo(img.pixel(32, 24), {red, 255 - red, 0, 255})) << "at " << c.distance;
                // Fog is the surfaces', not the clear colour's.
                if (!wide) { EXPECT_TRUE(closeTo(img.pixel(0, 0), kBlue, 0)); }
            }
}

TEST(Renderer, TransparentSurfacesBlendOverWhatIsBehind) {
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e);
    engine::MeshRenderer& glass = addMesh(*e, "box", {0, 0, 3}, {1, 0, 0, 0.5f});
    glass.material.transparent = true;
    addMesh(*e, "box", {0, 0, 6}, {0, 1, 0, 1}).gameObject().transform.localScale = glm::vec3(4.f);
    const Image img = frame(e);
    // Half of each colour; the picture stays opaque where it was (a camera's texture is
    // shown as it looks).
    EXPECT_TRUE(closeTo(img.pixel(32, 24), {128, 128, 0, 255}));
}

TEST(Renderer, MissingTextureLogsOnceAndDrawsTheFallbackColour) {
    LogCapture logs;
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e);
    addMesh(*e, "box", {0, 0, 3}, {1, 1, 1, 1}, "unlit", "Crate").material.mainTex = "textures/no_such_texture";
    const Image img = frame(e, 3);
    EXPECT_TRUE(closeTo(img.pixel(32, 24), {255, 0, 255, 255}, 0));
    EXPECT_EQ(logs.count("texture 'textures/no_such_texture' could not be loaded"), 1);
    EXPECT_EQ(logs.count("'Crate'"), 1);
    EXPECT_EQ(logs.count("assets/resources/textures/no_such_texture.png"), 1);
}

TEST(Renderer, TexturesComeFromThePngsOfTheResources) {
    TestAssets assets;
    const uint8_t px[4 * 4] = {0, 200, 100, 255, 0, 200, 100, 255, 0, 200, 100, 255, 0, 200, 100, 255};
    std::filesystem::create_directories(assets.path() / "resources/textures");
    for (const char* name : {"resources/textures/paint.png", "resources/textures/broken.png"})
        ASSERT_TRUE(stbi_write_png((assets.path() / name).c_str(), 2, 2, 4, px, 8));
    assets.writeFile("resources/textures/broken.png", "not a picture");
    for (auto [name, want] : {std::pair{"textures/paint", glm::ivec4{0, 200, 100, 255}},
                              std::pair{"textures/paint.png", glm::ivec4{0, 200, 100, 255}},
                              std::pair{"textures/broken", glm::ivec4{255, 0, 255, 255}},
                              std::pair{"../outside", glm::ivec4{255, 0, 255, 255}}}) {
        LogCapture logs;
        TestEngine e(assets.path());
        installOffscreen(*e);
        addCamera(*e);
        addMesh(*e, "box", {0, 0, 3}, {1, 1, 1, 1}).material.mainTex = name;
        EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), want, 1)) << name;
        EXPECT_EQ(logs.count("fallback"), want.r == 255 ? 1 : 0) << name;
    }
}

TEST(Renderer, SceneFilesNameTheComponentsAndTheirFields) {
    TestAssets assets;
    assets.writeScene("look", nlohmann::json::parse(R"({"objects": [
        {"name": "Cam", "layer": 0, "components": [{"type": "Camera", "fieldOfView": 50, "nearClip": 0.1,
            "farClip": 100, "clearColor": [0, 0, 1, 1], "cullingMask": -1, "depth": 2}]},
        {"name": "Lamp", "components": [{"type": "Light", "lightType": "spot", "color": [1, 0.5, 0.25],
            "intensity": 2, "range": 30, "spotAngle": 45}]},
        {"name": "Box", "position": [0, 0, 3], "components": [
            {"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "material": {"shader": "unlit", "_Color": [0, 1, 0, 1], "_MainTex": "",
                                                  "_EmissionLM": 0, "transparent": false}}]},
        {"name": "Tri", "position": [0, 1.2, 3], "components": [
            {"type": "MeshFilter", "vertices": [[-1, -0.3, 0], [0, 0.3, 0], [1, -0.3, 0]], "triangles": [0, 1, 2]},
            {"type": "MeshRenderer", "material": {"shader": "unlit", "_Color": [1, 1, 0, 1]}}]}
    ]})"));
    TestEngine e(assets.path());
    installOffscreen(*e);
    e->loadSceneNow("look");
    engine::Camera* cam = e->find("Cam")->getComponent<engine::Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 50.f);
    EXPECT_FLOAT_EQ(cam->farClip, 100.f);
    EXPECT_FLOAT_EQ(cam->depth, 2.f);
    engine::Light* lamp = e->find("Lamp")->getComponent<engine::Light>();
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->type, engine::LightType::Spot);
    EXPECT_EQ(lamp->color, glm::vec3(1, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(lamp->spotAngle, 45.f);
    const Image img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(32, 24), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(closeTo(img.pixel(32, 8), {255, 255, 0, 255}, 0)); // the inline triangle above the box
}

TEST(Renderer, SceneFilesWithUnknownRenderFieldsFailToLoad) {
    TestAssets assets;
    for (auto [name, component] : {std::pair{"a", R"({"type": "Camera", "fov": 50})"},
                                   std::pair{"b", R"({"type": "Light", "lightType": "laser"})"},
                                   std::pair{"c", R"({"type": "MeshRenderer", "material": {"colour": [1, 0, 0, 1]}})"},
                                   std::pair{"d", R"({"type": "MeshFilter", "vertices": [[0, 0]]})"}}) {
        assets.writeScene(
            name, nlohmann::json{{"objects", {{{"name", "X"}, {"components", {nlohmann::json::parse(component)}}}}}});
        TestEngine e(assets.path());
        engine::registerRenderComponents(e->registry());
        EXPECT_ANY_THROW(e->loadSceneNow(name)) << component;
    }
}

TEST(Renderer, EditedVertexListsAreDrawnAsTheyAreNow) {
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e);
    engine::MeshRenderer& r = addMesh(*e, "", {0, 0, 3});
    auto* f = r.gameObject().getComponent<engine::MeshFilter>();
    f->vertices = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    f->triangles = {0, 1, 2};
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), kRed, 0));
    for (auto& v : f->vertices) v.x += 1.5f; // off to the right
    const Image moved = frame(e);
    EXPECT_TRUE(closeTo(moved.pixel(32, 24), kBlue, 0));
    EXPECT_TRUE(closeTo(moved.pixel(52, 30), kRed, 0));
    // Long after, with the old lists' upload freed, the new ones still draw.
    EXPECT_TRUE(closeTo(frame(e, 200).pixel(52, 30), kRed, 0));
}

TEST(Renderer, BadMeshesAreLoggedOnceAndSkipped) {
    LogCapture logs;
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e);
    addMesh(*e, "teapot", {0, 0, 3}, {1, 0, 0, 1}, "unlit", "Pot");
    engine::MeshRenderer& tri = addMesh(*e, "", {0, 0, 3}, {1, 0, 0, 1}, "unlit", "Tri");
    auto* f = tri.gameObject().getComponent<engine::MeshFilter>();
    f->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    f->triangles = {0, 1, 5};
    engine::GameObject& bare = e->createObject("Bare");
    bare.addComponent<engine::MeshRenderer>();
    const Image img = frame(e, 3);
    EXPECT_TRUE(closeTo(img.pixel(32, 24), kBlue, 0));
    EXPECT_EQ(r.lastFrame().drawn, 0);
    EXPECT_EQ(logs.count("no mesh named 'teapot'"), 1);
    EXPECT_EQ(logs.count("triangle index 5"), 1);
    EXPECT_EQ(logs.count("'Bare' has no MeshFilter"), 1);
}

TEST(Renderer, NullModeRunsFramesWithoutAnyContext) {
    LogCapture logs;
    TestEngine e;
    engine::registerRenderComponents(e->registry());
    engine::Renderer& r = engine::installRenderer(*e, engine::RenderMode::null());
    EXPECT_EQ(e->service<engine::Renderer>(), &r);
    addCamera(*e);
    addMesh(*e, "box", {0, 0, 3}).material.mainTex = "missing";
    e.frames(10);
    EXPECT_FALSE(r.drawing());
    EXPECT_EQ(r.context(), nullptr);
    EXPECT_EQ(r.framesRendered(), 0);
    EXPECT_FALSE(r.readTarget());
    EXPECT_FALSE(engine::Screenshot::capture(*e));
    EXPECT_EQ(logs.count("Null mode"), 1);
    EXPECT_EQ(logs.count("texture"), 0); // nothing is loaded for drawing that never happens
    // What game code sets works the same without drawing.
    r.materials().get("Night")->setFloat("_EmissionLM", 2.f);
    EXPECT_FLOAT_EQ(r.materials().get("Night")->emission, 2.f);
    r.setTexture("plate", Image{1, 1, {1, 2, 3, 4}});
    ASSERT_TRUE(r.texture("plate"));
    EXPECT_EQ(r.texture("plate")->rgba[2], 3);
    r.setQualityLevel(4);
    EXPECT_EQ(r.qualityLevel(), 4);
}

TEST(Renderer, TheQualityLevelComesFromTheSettings) {
    struct Case {
        const char* setting;
        int level, shadowMap;
    };
    for (const Case& c : {Case{"", engine::kDefaultQuality, 1024}, Case{"0", 0, 0}, Case{"1", 1, 0}, Case{"2", 2, 512},
                          Case{"5", 5, 2048}, Case{"99", 5, 2048}, Case{"-3", 0, 0}}) {
        TestAssets assets;
        if (*c.setting)
            assets.writeFile("config/settings.json",
                             std::string(R"({"prefs": {"encryption_key": "k"}, "render": {"quality": )") + c.setting +
                                 "}}");
        TestEngine e(assets.path());
        engine::registerRenderComponents(e->registry());
        engine::Renderer& r = engine::installRenderer(*e, engine::RenderMode::null());
        EXPECT_EQ(r.qualityLevel(), c.level) << c.setting;
        EXPECT_EQ(r.settings().shadowMapSize, c.shadowMap) << c.setting;
    }
}

TEST(Renderer, OneRendererPerEngine) {
    TestEngine e;
    engine::installRenderer(*e, engine::RenderMode::null());
    EXPECT_THROW(engine::installRenderer(*e, engine::RenderMode::null()), std::logic_error);
}

TEST(Renderer, WithoutCamerasTheFrameIsBlack) {
    TestEngine e;
    installOffscreen(*e);
    addMesh(*e, "box", {0, 0, 3});
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 0, 0, 255}, 0));
}

TEST(OffscreenContext, ResizesItsTarget) {
    auto ctx = engine::createOffscreenContext({16, 8});
    EXPECT_EQ(ctx->drawableSize(), glm::ivec2(16, 8));
    ctx->resize({40, 30});
    EXPECT_EQ(ctx->drawableSize(), glm::ivec2(40, 30));
    ctx->resize({0, -3});
    EXPECT_EQ(ctx->drawableSize(), glm::ivec2(1, 1));
    EXPECT_NE(ctx->description().find("EGL"), std::string::npos);
}

} // namespace

namespace {

// Needs a display server (an X server such as Xvfb); skipped without one.
TEST(WindowContext, OpensAWindowWithAnOpenGL33CoreContext) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    t2test::TestEngine e;
    engine::registerRenderComponents(e->registry());
    engine::WindowOptions options;
    options.width = 96;
    options.height = 64;
    options.vsync = false;
    engine::Renderer& r = engine::installRenderer(*e, engine::RenderMode::windowed(options));
    EXPECT_EQ(r.context()->api(), engine::GpuApi::DesktopGL);
    EXPECT_EQ(r.context()->drawableSize(), glm::ivec2(96, 64));
    EXPECT_EQ(r.context()->framebuffer(), 0u);
    t2test::addCamera(*e);
    t2test::addMesh(*e, "box", {0, 0, 3});
    e.frames(2);
    EXPECT_EQ(r.framesRendered(), 2);
    EXPECT_FALSE(e->quitRequested());
    // Pictures of a window's frame are drawn off screen at any size.
    auto img = r.renderImage(*e, {40, 30});
    ASSERT_TRUE(img);
    EXPECT_TRUE(t2test::closeTo(img->pixel(20, 15), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(t2test::closeTo(img->pixel(0, 0), {0, 0, 255, 255}, 0));
}

} // namespace
