#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::GpuApi;
using engine::Image;

int brightness(glm::u8vec4 p) { return int(p.r) + int(p.g) + int(p.b); }

// Seen from 10 m straight above: grey ground, a box floating 2 m up, and the sun
// shining down at 45 degrees towards +X, so the box's shadow falls 2 m to its right.
struct ShadowScene {
    TestEngine e;
    engine::Renderer& r;
    engine::Light* sun = nullptr;

    explicit ShadowScene(GpuApi api) : r(installOffscreen(*e, 64, 48, api)) {
        engine::Camera& cam = addCamera(*e, {0, 10, 0});
        cam.gameObject().transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0));
        engine::GameObject& s = e->createObject("Sun");
        s.transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)) *
                                    glm::angleAxis(glm::radians(45.f), glm::vec3(1, 0, 0));
        sun = &s.addComponent<engine::Light>();
        addMesh(*e, "plane", {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, "lit", "Ground").gameObject().transform.localScale =
            glm::vec3(3.f);
        addMesh(*e, "box", {0, 2, 0}, {0.8f, 0.8f, 0.8f, 1}, "lit", "Box");
    }
    // Ground where the shadow falls, and as far on the other side.
    std::pair<int, int> groundAtPlusAndMinus2m() {
        const Image img = frame(e);
        return {brightness(img.pixel(40, 24)), brightness(img.pixel(24, 24))};
    }
};

class ShadowApis : public ::testing::TestWithParam<GpuApi> {};

TEST_P(ShadowApis, TheSunsShadowDarkensTheGroundUnderABoxOnlyWhenOn) {
    ShadowScene s(GetParam());
    const auto [offUnder, offAside] = s.groundAtPlusAndMinus2m(); // the sun casts none by default
    EXPECT_NEAR(offUnder, offAside, 6);
    EXPECT_EQ(s.r.lastFrame().shadowCasters, 0);

    for (auto kind : {engine::LightShadows::Hard, engine::LightShadows::Soft}) {
        s.sun->shadows = kind;
        const auto [under, aside] = s.groundAtPlusAndMinus2m();
        EXPECT_LT(under, aside / 3) << "kind " << int(kind);
        EXPECT_NEAR(aside, offAside, 6) << "the lit ground keeps its light";
        EXPECT_GT(s.r.lastFrame().shadowCasters, 0);
    }

    s.sun->shadowStrength = 0.5f; // half the sun kept out
    const auto [half, aside] = s.groundAtPlusAndMinus2m();
    EXPECT_GT(half, aside / 3);
    EXPECT_LT(half, aside - 30);
    s.sun->shadowStrength = 1.f;

    s.r.setQualityLevel(1); // the low quality levels draw no shadows at all
    EXPECT_EQ(s.r.settings().shadowMapSize, 0);
    const auto [lowUnder, lowAside] = s.groundAtPlusAndMinus2m();
    EXPECT_NEAR(lowUnder, lowAside, 6);
    s.r.setQualityLevel(4);
    EXPECT_EQ(s.r.settings().shadowMapSize, 2048);
    EXPECT_EQ(s.r.qualityLevel(), 4);
    EXPECT_LT(s.groundAtPlusAndMinus2m().first, lowAside / 3);
}

TEST_P(ShadowApis, CopiesOfOneMeshCastTogetherInOneDrawEachWhereItStands) {
    ShadowScene s(GetParam());
    s.sun->shadows = engine::LightShadows::Hard;
    addMesh(*s.e, "box", {3, 2, 0}, {0.8f, 0.8f, 0.8f, 1}, "lit", "Box2"); // its shadow 4-6 m right
    const Image img = frame(s.e);
    const int lit = brightness(img.pixel(24, 24));
    EXPECT_LT(brightness(img.pixel(40, 24)), lit / 3);
    EXPECT_LT(brightness(img.pixel(54, 24)), lit / 3);
    EXPECT_EQ(s.r.lastFrame().shadowCasters, 3);
    EXPECT_EQ(s.r.lastFrame().shadowDraws, 2) << "the ground, and both boxes in one";
    frame(s.e);
    EXPECT_EQ(s.r.lastFrame().shadowDraws, 0) << "the kept map draws nothing";
}

TEST(Shadows, AnOpenRoofCastsWithTheSideItTurnsToTheSun) {
    ShadowScene s(GpuApi::DesktopGL);
    s.sun->shadows = engine::LightShadows::Hard;
    const int lit = s.groundAtPlusAndMinus2m().second;
    s.e->find("Box")->setActive(false);
    engine::GameObject& roof = addMesh(*s.e, "plane", {0, 2, 0}, {0.8f, 0.8f, 0.8f, 1}, "lit", "Roof").gameObject();
    roof.transform.localScale = glm::vec3(0.1f); // 1 x 1 m, facing up
    EXPECT_LT(s.groundAtPlusAndMinus2m().first, lit / 3);
}

TEST(Shadows, AStillSceneKeepsItsMapAndAMovedCasterTakesItsShadowAlong) {
    ShadowScene s(GpuApi::DesktopGL);
    s.sun->shadows = engine::LightShadows::Hard;
    const auto [under, aside] = s.groundAtPlusAndMinus2m();
    EXPECT_LT(under, aside / 3);
    EXPECT_FALSE(s.r.lastFrame().shadowKept);
    EXPECT_LT(s.groundAtPlusAndMinus2m().first, aside / 3); // nothing moved: the same map
    EXPECT_TRUE(s.r.lastFrame().shadowKept);
    EXPECT_EQ(s.r.lastFrame().shadowCasters, 2);

    s.e->find("Box")->transform.localPosition.x = -1.f; // its shadow moves 1 m left
    const auto [movedUnder, movedAside] = s.groundAtPlusAndMinus2m();
    EXPECT_FALSE(s.r.lastFrame().shadowKept);
    EXPECT_NEAR(movedUnder, aside, 6) << "the old shadow is gone";
    s.e->find("Box")->transform.localPosition.x = 0.f;
    s.r.setQualityLevel(5); // a map of another size is drawn anew
    EXPECT_LT(s.groundAtPlusAndMinus2m().first, aside / 3);
    EXPECT_FALSE(s.r.lastFrame().shadowKept);
}

TEST(Shadows, ACasterSettlingByLessThanATexelKeepsTheMapUntilTheCreepAddsUp) {
    ShadowScene s(GpuApi::DesktopGL); // the default map: 6 cm a texel at 50 m
    s.sun->shadows = engine::LightShadows::Hard;
    const int aside = s.groundAtPlusAndMinus2m().second;
    engine::Transform& box = s.e->find("Box")->transform;
    box.localPosition.y += 0.002f; // a car's springs settling by 2 mm
    box.localRotation = glm::angleAxis(glm::radians(0.1f), glm::vec3(0, 0, 1));
    EXPECT_LT(s.groundAtPlusAndMinus2m().first, aside / 3);
    EXPECT_TRUE(s.r.lastFrame().shadowKept);
    int kept = 0;
    for (int i = 0; i < 40 && s.r.lastFrame().shadowKept; ++i) { // 2 mm a frame
        box.localPosition.x -= 0.002f;
        s.e.frames(1);
        kept += s.r.lastFrame().shadowKept;
    }
    EXPECT_FALSE(s.r.lastFrame().shadowKept) << "8 cm of creep is more than a texel";
    EXPECT_GT(kept, 5);
    EXPECT_LT(kept, 20);
}

INSTANTIATE_TEST_SUITE_P(Apis, ShadowApis, ::testing::Values(GpuApi::DesktopGL, GpuApi::GLES),
                         [](const auto& info) { return info.param == GpuApi::GLES ? "GLES" : "DesktopGL"; });

TEST(Shadows, ASurfaceCanRefuseToCastOrReceive) {
    ShadowScene s(GpuApi::DesktopGL);
    s.sun->shadows = engine::LightShadows::Soft;
    auto& box = *s.e->find("Box")->getComponent<engine::MeshRenderer>();
    auto& ground = *s.e->find("Ground")->getComponent<engine::MeshRenderer>();
    box.castShadows = false;
    auto [under, aside] = s.groundAtPlusAndMinus2m();
    EXPECT_NEAR(under, aside, 6);
    box.castShadows = true;
    ground.receiveShadows = false;
    std::tie(under, aside) = s.groundAtPlusAndMinus2m();
    EXPECT_NEAR(under, aside, 6);
}

TEST(Shadows, ASoftSunAveragesItsLookupsOnlyAtTheTopQualityLevels) {
    ShadowScene s(GpuApi::DesktopGL);
    auto picture = [&](engine::LightShadows kind, int quality) {
        s.sun->shadows = kind;
        s.r.setQualityLevel(quality);
        return frame(s.e).rgba;
    };
    // Below the top levels a soft sun costs one lookup and draws as a hard one does.
    EXPECT_EQ(picture(engine::LightShadows::Soft, engine::kSoftShadowFrom - 1),
              picture(engine::LightShadows::Hard, engine::kSoftShadowFrom - 1));
    EXPECT_NE(picture(engine::LightShadows::Soft, engine::kSoftShadowFrom),
              picture(engine::LightShadows::Hard, engine::kSoftShadowFrom));
}

TEST(Sky, TheDomeIsBehindEverythingAndCentredOnTheCamera) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e, {5, 0, 0});
    addMesh(*e, "box", {5, 0, 3}); // red, 3 m ahead
    // A dome of radius 0.5 far away from the camera: still drawn round it, behind the box.
    engine::MeshRenderer& dome = addMesh(*e, "sphere", {-200, 0, 0}, {1, 1, 1, 1}, "sky", "Sky");
    dome.material.setColor("_Sky1", {0, 1, 0, 1});
    dome.material.setColor("_Sky2", {1, 1, 0, 1});
    Image img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(32, 24), {255, 0, 0, 255}, 0));
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {2, 24}}) EXPECT_TRUE(closeTo(img.pixel(x, y), {0, 255, 0, 255}, 1));
    EXPECT_EQ(r.lastFrame().drawn, 2);

    // The day clock's blend: _a1 of slot one, _a2 of slot two (1 - _a1 unless set).
    dome.material.setFloat("_a1", 0.25f);
    EXPECT_TRUE(closeTo(frame(e).pixel(0, 0), {191, 255, 0, 255}, 2));
    dome.material.setFloat("_a2", 0.f);
    EXPECT_TRUE(closeTo(frame(e).pixel(0, 0), {0, 64, 0, 255}, 2));
}

} // namespace

namespace {

TEST(Lights, SeveralLampsLightTheirOwnPatchesAndTheNearestAreKept) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    r.settings().ambientColor = glm::vec3(0.f);
    engine::Camera& cam = addCamera(*e, {-0.5f, 12, 0}, {0, 0, 0, 1});
    cam.gameObject().transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0));
    addMesh(*e, "plane", {0, 0, 0}, {1, 1, 1, 1}, "lit", "Ground").gameObject().transform.localScale = glm::vec3(3.f);
    // Nine lamps in a row, one more than are drawn at once: the one farthest from the camera goes.
    std::vector<float> xs;
    for (int i = 0; i < 9; ++i) {
        const float x = -6.f + 1.5f * float(i);
        xs.push_back(x);
        engine::GameObject& o = e->createObject("Lamp");
        o.transform.localPosition = {x, 0.3f, 0};
        auto& l = o.addComponent<engine::Light>();
        l.type = i % 2 ? engine::LightType::Point : engine::LightType::Spot;
        o.transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)); // spots shine down
        l.spotAngle = 120.f;
        l.range = 0.7f;
        l.intensity = 3.f;
    }
    const Image img = frame(e);
    const float halfWidth = 12.f * std::tan(glm::radians(30.f)) * 64.f / 48.f;
    for (size_t i = 0; i < xs.size(); ++i) {
        const int px = int(std::lround(32.f + (xs[i] + 0.5f) / halfWidth * 32.f));
        const bool kept = i + 1 < xs.size();
        if (kept) EXPECT_GT(brightness(img.pixel(px, 24)), 120) << "lamp at x " << xs[i];
        else EXPECT_LT(brightness(img.pixel(px, 24)), 10) << "the farthest lamp";
    }
    const int between = int(std::lround(32.f + (-6.f + 0.75f + 0.5f) / halfWidth * 32.f));
    EXPECT_LT(brightness(img.pixel(between, 24)), 40); // between two patches: nearly dark
}

} // namespace

namespace {

// Each surface takes only the lamps that reach it into its shader: the right ones, in
// their own colours, and a surface out of every lamp's reach stays unlit.
TEST(Lights, EachSurfaceIsLitByTheLampsThatReachItAndNoOthers) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    r.settings().ambientColor = glm::vec3(0.f);
    engine::Camera& cam = addCamera(*e, {0, 12, 0}, {0, 0, 0, 1});
    cam.gameObject().transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0));
    const float xs[] = {-4.f, 0.f, 4.f};
    for (float x : xs) addMesh(*e, "box", {x, 0, 0}, {1, 1, 1, 1}, "lit", "Box");
    const glm::vec3 colours[] = {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}; // the middle box has no lamp
    for (int i = 0; i < 3; ++i) {
        if (colours[i] == glm::vec3(0.f)) continue;
        engine::GameObject& o = e->createObject("Lamp");
        o.transform.localPosition = {xs[i], 1.5f, 0};
        auto& l = o.addComponent<engine::Light>();
        l.type = engine::LightType::Point;
        l.color = colours[i];
        l.range = 2.f;
        l.intensity = 4.f;
    }
    const Image img = frame(e);
    const float halfWidth = 12.f * std::tan(glm::radians(30.f)) * 64.f / 48.f;
    for (int i = 0; i < 3; ++i) {
        const int px = int(std::lround(32.f + xs[i] / halfWidth * 32.f));
        const glm::ivec4 got = rgba(img.pixel(px, 24));
        const glm::ivec3 want = glm::ivec3(colours[i] * 255.f);
        for (int c = 0; c < 3; ++c)
            if (want[c] > 0) EXPECT_GT(got[c], 60) << "box " << i << " channel " << c;
            else EXPECT_LT(got[c], 8) << "box " << i << " channel " << c;
    }
}

} // namespace
