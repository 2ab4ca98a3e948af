// The car's shadow laid on the ground of the real physics world: flat and sloped
// ground, the car's own colliders skipped, and no ground at all.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/RenderComponents.h"
#include "presentation/CarShadow.h"
#include "tests/support/TestEngine.h"

using nlohmann::json;

namespace {

constexpr int kCarLayer = 8;

json box(const std::string& name, json position, json rotation, json size, int layer = 0) {
    return {{"name", name},
            {"layer", layer},
            {"position", position},
            {"rotation", rotation},
            {"components", {{{"type", "BoxCollider"}, {"size", size}}}}};
}

// A car 1 m above the origin heading 90 degrees, with a roof collider on the car's
// layer right above its origin and the shadow quad under it; the ground is optional,
// and so is a sloping deck high above the car (an overpass), on the ground's layer.
class ShadowFixture {
public:
    explicit ShadowFixture(std::optional<float> groundSlope, bool overpass = false) {
        json shadow = {{"name", "Shadow"},
                       {"layer", 9},
                       {"position", {0, -0.9, 0}},
                       {"components",
                        {{{"type", "CarShadow"}},
                         {{"type", "MeshFilter"}, {"mesh", "plane"}},
                         {{"type", "MeshRenderer"}, {"material", {{"transparent", true}}}}}}};
        json car = {{"name", "Car"},
                    {"layer", kCarLayer},
                    {"position", {0, 1, 0}},
                    {"rotation", {0, 90, 0}},
                    {"children", {box("Roof", {0, 0.3, 0}, {0, 0, 0}, {2, 0.1, 4}, kCarLayer), shadow}}};
        assets.writeResource("ShadowCar", {{"object", car}});
        if (groundSlope)
            assets.writeResource("Ground",
                                 {{"object", box("Ground", {0, -0.5, 0}, {*groundSlope, 0, 0}, {60, 1, 60})}});
        if (overpass)
            assets.writeResource("Overpass", {{"object", box("Overpass", {0, 8, 0}, {20, 0, 0}, {60, 1, 60})}});
        eng = std::make_unique<t2test::TestEngine>(assets.path());
        if (groundSlope) eng->get().instantiate("Ground");
        if (overpass) eng->get().instantiate("Overpass");
        carObj = eng->get().instantiate("ShadowCar");
        eng->frames(3);
        shadowObj = carObj->child("Shadow");
    }

    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> eng;
    engine::GameObject* carObj = nullptr;
    engine::GameObject* shadowObj = nullptr;
};

float degreesBetween(glm::vec3 a, glm::vec3 b) {
    return glm::degrees(std::acos(glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

} // namespace

TEST(Shadow, OnFlatGroundItLiesFlatThreeCentimetresUpTurnedToTheCarsHeading) {
    ShadowFixture fx(0.f);
    const presentation::CarShadow& s = *fx.shadowObj->getComponent<presentation::CarShadow>();
    EXPECT_EQ(s.lead.get(), fx.carObj);
    EXPECT_EQ(s.localPos, glm::vec3(0.f, -0.9f, 0.f));
    // Every layer but the car's, the shadow's and 27.
    EXPECT_EQ(uint32_t(s.layerMask), ~((1u << kCarLayer) | (1u << 9) | (1u << 27)));

    const glm::vec3 p = fx.shadowObj->position();
    EXPECT_NEAR(p.x, 0.f, 1e-4f);
    EXPECT_NEAR(p.y, 0.03f, 1e-4f); // on the ground, not on the roof above the car's origin
    EXPECT_NEAR(p.z, 0.f, 1e-4f);
    EXPECT_LT(degreesBetween(fx.shadowObj->up(), {0, 1, 0}), 0.05f);
    EXPECT_LT(degreesBetween(fx.shadowObj->forward(), {1, 0, 0}), 0.05f); // heading 90
    EXPECT_TRUE(fx.shadowObj->getComponent<engine::MeshRenderer>()->enabled());
}

TEST(Shadow, OnASlopeItTiltsWithTheGroundAndKeepsTheCarsHeading) {
    ShadowFixture fx(10.f);
    const glm::vec3 normal = fx.shadowObj->up();
    EXPECT_NEAR(degreesBetween(normal, {0, 1, 0}), 10.f, 0.05f);
    // The slope falls along z; the car heads along x, across it, and so does the shadow.
    EXPECT_LT(degreesBetween(fx.shadowObj->forward(), {1, 0, 0}), 0.05f);
    // 3 cm above the slope straight up, which is 3 cm x cos 10 along its normal.
    const glm::quat tilt = engine::quatFromEulerDegrees({10.f, 0.f, 0.f});
    const glm::vec3 surface = glm::vec3(0, -0.5f, 0) + tilt * glm::vec3(0, 0.5f, 0);
    EXPECT_NEAR(glm::dot(fx.shadowObj->position() - surface, tilt * glm::vec3(0, 1, 0)),
                0.03f * std::cos(glm::radians(10.f)), 1e-4f);
}

TEST(Shadow, UnderAnOverpassItLiesOnTheRoadNotTiltedToTheDeckAbove) {
    ShadowFixture fx(0.f, true);
    EXPECT_NEAR(fx.shadowObj->position().y, 0.03f, 1e-4f);
    EXPECT_LT(degreesBetween(fx.shadowObj->up(), {0, 1, 0}), 0.05f);
    EXPECT_LT(degreesBetween(fx.shadowObj->forward(), {1, 0, 0}), 0.05f);
}

// Between two rays the shadow slides on the plane the last one found: it keeps 3 cm
// above an even slope however the car moves, and finds a new level within half a
// metre of driving, or within ten frames when the car stands.
TEST(Shadow, BetweenRaysItFollowsTheSlopeAndFindsANewLevelSoon) {
    ShadowFixture fx(10.f);
    const glm::quat tilt = engine::quatFromEulerDegrees({10.f, 0.f, 0.f});
    const glm::vec3 surface = glm::vec3(0, -0.5f, 0) + tilt * glm::vec3(0, 0.5f, 0);
    const glm::vec3 n = tilt * glm::vec3(0, 1, 0);
    for (int i = 1; i <= 12; ++i) {
        const glm::vec3 car(0.07f * float(i), 1.f, -0.2f * float(i));
        fx.carObj->setPosition(car);
        fx.eng->frames(1);
        const glm::vec3 p = fx.shadowObj->position();
        const float groundY = surface.y - (n.x * (p.x - surface.x) + n.z * (p.z - surface.z)) / n.y;
        EXPECT_NEAR(p.y - groundY, 0.03f, 1e-4f) << "step " << i;
        EXPECT_NEAR(p.z, car.z, 1e-4f) << "step " << i;
    }

    // A deck 0.2 m high under the car's path: the shadow is on it once the car has
    // moved half a metre; one under the standing car catches it within ten frames.
    ShadowFixture flat(0.f);
    flat.assets.writeResource("Deck", {{"object", box("Deck", {0, 0.1, 5.3}, {0, 0, 0}, {60, 0.2, 10})}});
    flat.eng->get().instantiate("Deck");
    for (float z = 0.1f; z < 0.65f; z += 0.1f) {
        flat.carObj->setPosition({0.f, 1.f, z});
        flat.eng->frames(1);
    }
    EXPECT_NEAR(flat.shadowObj->position().y, 0.23f, 1e-4f);
    flat.assets.writeResource("Step", {{"object", box("Step", {0, 0.3, 0.6}, {0, 0, 0}, {4, 0.2, 4})}});
    flat.eng->get().instantiate("Step");
    flat.eng->frames(presentation::CarShadow::kRecastFrames);
    EXPECT_NEAR(flat.shadowObj->position().y, 0.43f, 1e-4f);
}

TEST(Shadow, WithNoGroundBelowItIsNotDrawnAndRidesAlongAsBuilt) {
    ShadowFixture fx(std::nullopt);
    const presentation::CarShadow& s = *fx.shadowObj->getComponent<presentation::CarShadow>();
    EXPECT_FALSE(s.onGround());
    EXPECT_FALSE(fx.shadowObj->getComponent<engine::MeshRenderer>()->enabled());
    EXPECT_EQ(fx.shadowObj->transform.localPosition, glm::vec3(0.f, -0.9f, 0.f));

    // Ground appears under the car: the shadow is laid on it and drawn again.
    fx.assets.writeResource("Ground", {{"object", box("Ground", {0, -0.5, 0}, {0, 0, 0}, {60, 1, 60})}});
    fx.eng->get().instantiate("Ground");
    fx.eng->frames(3);
    EXPECT_TRUE(s.onGround());
    EXPECT_TRUE(fx.shadowObj->getComponent<engine::MeshRenderer>()->enabled());
    EXPECT_NEAR(fx.shadowObj->position().y, 0.03f, 1e-4f);
}
