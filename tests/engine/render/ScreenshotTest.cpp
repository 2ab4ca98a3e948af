#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    glm::u8vec4 at(int x, int y) const {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

Decoded decode(const std::filesystem::path& file) {
    Decoded d;
    int n = 0;
    stbi_uc* px = stbi_load(file.c_str(), &d.w, &d.h, &n, 4);
    if (px) {
        d.rgba.assign(px, px + size_t(d.w) * size_t(d.h) * 4);
        stbi_image_free(px);
    }
    return d;
}

TEST(Screenshot, WritesAPngOfTheFrameAtTheAskedSize) {
    TempDir dir;
    struct Case {
        glm::ivec2 size, want;
    };
    // 0 x 0 takes the renderer's own size.
    for (const Case& c : {Case{{80, 60}, {80, 60}}, Case{{17, 101}, {17, 101}}, Case{{0, 0}, {64, 48}}}) {
        TestEngine e;
        installOffscreen(*e, 64, 48);
        addCamera(*e);
        addMesh(*e, "box", {0, 0, 3});
        e.frames(1);
        const auto file = dir.path() / "shot.png";
        ASSERT_TRUE(engine::Screenshot::save(*e, file, c.size));
        const Decoded d = decode(file);
        ASSERT_EQ(d.w, c.want.x);
        ASSERT_EQ(d.h, c.want.y);
        EXPECT_TRUE(closeTo(d.at(d.w / 2, d.h / 2), {255, 0, 0, 255}, 0));
        EXPECT_TRUE(closeTo(d.at(0, 0), {0, 0, 255, 255}, 0));
        EXPECT_TRUE(closeTo(d.at(d.w - 1, d.h - 1), {0, 0, 255, 255}, 0));
    }
}

TEST(Screenshot, TopOfTheFileIsTheTopOfThePicture) {
    TempDir dir;
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e);
    addMesh(*e, "box", {0, 1.0f, 4});
    const auto file = dir.path() / "up.png";
    ASSERT_TRUE(engine::Screenshot::save(*e, file, {64, 48}));
    const Decoded d = decode(file);
    EXPECT_TRUE(closeTo(d.at(32, 12), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(closeTo(d.at(32, 36), {0, 0, 255, 255}, 0));
}

TEST(Screenshot, PicturesAreOpaqueWhereTransparentSurfacesBlended) {
    TempDir dir;
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e);
    auto& glass = addMesh(*e, "box", {0, 0, 3}, {1, 0, 0, 0.5f});
    glass.material.transparent = true;
    const auto file = dir.path() / "glass.png";
    ASSERT_TRUE(engine::Screenshot::save(*e, file));
    EXPECT_TRUE(closeTo(decode(file).at(32, 24), {128, 0, 128, 255}));
}

TEST(Screenshot, FailuresAreLoggedNotThrown) {
    LogCapture logs;
    {
        TestEngine e; // no renderer at all
        EXPECT_FALSE(engine::Screenshot::save(*e, "/tmp/never.png"));
        EXPECT_EQ(logs.count("no renderer installed"), 1);
    }
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e);
    EXPECT_FALSE(engine::Screenshot::save(*e, "/nonexistent-folder/shot.png"));
    EXPECT_EQ(logs.count("could not write /nonexistent-folder/shot.png"), 1);
    std::string error;
    EXPECT_FALSE(engine::Screenshot::writePng("/tmp/empty.png", engine::Image{}, &error));
    EXPECT_EQ(error, "the picture is empty");
}

TEST(Screenshot, ParsesSizes) {
    struct Case {
        const char* text;
        std::optional<glm::ivec2> want;
    };
    const Case cases[] = {
        {"1280x720", glm::ivec2(1280, 720)},
        {"1x1", glm::ivec2(1, 1)},
        {"16384x2", glm::ivec2(16384, 2)},
        {"0x720", std::nullopt},
        {"16385x2", std::nullopt},
        {"1280", std::nullopt},
        {"1280x", std::nullopt},
        {"x720", std::nullopt},
        {"-5x5", std::nullopt},
        {"12x34x5", std::nullopt},
        {"1280X720", std::nullopt},
        {" 1x1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Screenshot::parseSize(c.text), c.want) << c.text;
}

engine::MeshRenderer& part(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                           const std::string& mesh, glm::vec3 at, glm::vec3 scale, glm::vec4 color) {
    engine::GameObject& o = parent.createChild(name);
    o.transform.localPosition = at;
    o.transform.localScale = scale;
    o.addComponent<engine::MeshFilter>().mesh = mesh;
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.material.color = color;
    return r;
}

// A picture to look at: ground, a car of boxes on four wheels, the sun, sky and fog.
TEST(Screenshot, DemoPicture) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e, 640, 360);
    r.settings().ambientColor = {0.35f, 0.38f, 0.45f};
    r.settings().fog = true;
    r.settings().fogColor = {0.62f, 0.75f, 0.88f};
    r.settings().fogStart = 8.f;
    r.settings().fogEnd = 60.f;

    engine::Camera& cam = addCamera(*e, {-4.2f, 2.3f, 6.f}, {0.53f, 0.75f, 0.95f, 1.f});
    cam.fieldOfView = 45.f;
    cam.gameObject().transform.localRotation = engine::quatFromEulerDegrees({15.f, 145.f, 0.f});

    engine::GameObject& sun = e->createObject("Sun");
    sun.transform.localRotation = engine::quatFromEulerDegrees({50.f, -30.f, 0.f});
    auto& light = sun.addComponent<engine::Light>();
    light.color = {1.f, 0.96f, 0.88f};
    light.intensity = 0.9f;

    engine::GameObject& ground = e->createObject("Ground");
    ground.transform.localScale = {12.f, 1.f, 12.f};
    ground.addComponent<engine::MeshFilter>().mesh = "plane";
    ground.addComponent<engine::MeshRenderer>().material.color = {0.36f, 0.55f, 0.3f, 1.f};

    engine::GameObject& car = e->createObject("Car");
    const glm::vec4 paint{0.75f, 0.12f, 0.1f, 1.f};
    part(*e, car, "Body", "box", {0, 0.55f, 0}, {1.7f, 0.55f, 4.1f}, paint);
    part(*e, car, "Cabin", "box", {0, 1.08f, -0.25f}, {1.5f, 0.5f, 2.1f}, paint);
    part(*e, car, "Windscreen", "box", {0, 1.08f, 0.83f}, {1.4f, 0.42f, 0.06f}, {0.15f, 0.2f, 0.25f, 1.f});
    part(*e, car, "Bumper", "box", {0, 0.35f, 2.08f}, {1.72f, 0.16f, 0.1f}, {0.8f, 0.8f, 0.82f, 1.f});
    for (float side : {-1.f, 1.f}) {
        part(*e, car, "Lamp", "box", {0.55f * side, 0.62f, 2.06f}, {0.3f, 0.14f, 0.04f}, {1.f, 1.f, 0.85f, 1.f})
            .material.emission = 0.8f;
        for (float end : {-1.f, 1.f})
            part(*e, car, "Wheel", "wheel", {0.82f * side, 0.33f, 1.3f * end}, glm::vec3(0.66f),
                 {0.1f, 0.1f, 0.1f, 1.f});
    }
    // Something in the distance for the fog.
    for (int i = 0; i < 6; ++i)
        part(*e, car, "Post", "cylinder", {6.f - 3.f * float(i), 0.5f, -4.f - 5.f * float(i)}, {0.3f, 0.5f, 0.3f},
             {0.9f, 0.9f, 0.85f, 1.f});

    e.frames(2);
    ASSERT_TRUE(engine::Screenshot::save(*e, "/tmp/render-demo.png"));
    const Decoded d = decode("/tmp/render-demo.png");
    ASSERT_EQ(d.w, 640);
    ASSERT_EQ(d.h, 360);
    // The sky is at the top, the ground (green most) at the bottom.
    const glm::u8vec4 sky = d.at(320, 2), grass = d.at(40, 355);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
}

} // namespace
