// Ray casts over a row of targets along x, each standing on the ground (top at y = 0).
#include <optional>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace phystest {
namespace {

constexpr int kCrateLayer = 5;

class Rays : public PhysicsTest {
protected:
    Rays() {
        ground();
        // x = 5: a 2 m crate on layer 5, top at y = 2.
        GameObject& crate = object("Crate", {5, 1, 0});
        crate.layer = kCrateLayer;
        box(crate, {2, 2, 2});
        // x = 10: a crate on the ignore-raycast layer.
        GameObject& hidden = object("Hidden", {10, 1, 0});
        hidden.layer = engine::kIgnoreRaycastLayer;
        box(hidden, {2, 2, 2});
        // x = 15: a trigger.
        GameObject& zone = object("Zone", {15, 1, 0});
        box(zone, {2, 2, 2}).isTrigger = true;
        // x = 20: a static triangle mesh, a 45 degree ramp rising along x through y = 1.
        GameObject& ramp = object("Ramp", {20, 1, 0});
        auto mesh = std::make_unique<engine::MeshCollider>();
        mesh->vertices = {{-1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, -1, 1}};
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        ramp.addComponent(std::move(mesh));
        // x = 25: a floating body, top at y = 4.
        GameObject& drone = object("Drone", {25, 3, 0});
        box(drone, {2, 2, 2});
        droneBody = &body(drone, 1.f, false);
    }
    Rigidbody* droneBody = nullptr;
};

TEST_F(Rays, FindTheNearestColliderOnTheAskedLayers) {
    const glm::vec3 down{0, -1, 0};
    const glm::vec3 up{0, 1, 0};
    const float diag = std::sqrt(0.5f);
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float maxDistance;
        uint32_t mask;
        bool ignoreDrone;
        std::optional<std::string> object; // nullopt: no hit
        float distance;
        glm::vec3 normal;
    };
    const Case cases[] = {
        {"ground", {-5, 10, 0}, down, 20, engine::kDefaultRaycastMask, false, "Ground", 10, up},
        {"direction need not be unit",
         {-5, 10, 0},
         {0, -5, 0},
         20,
         engine::kDefaultRaycastMask,
         false,
         "Ground",
         10,
         up},
        {"too short", {-5, 10, 0}, down, 9.9f, engine::kDefaultRaycastMask, false, std::nullopt, 0, up},
        {"crate top", {5, 10, 0}, down, 20, engine::kDefaultRaycastMask, false, "Crate", 8, up},
        {"crate side", {5, 1, -10}, {0, 0, 1}, 20, engine::kDefaultRaycastMask, false, "Crate", 9, {0, 0, -1}},
        {"crate's layer left out",
         {5, 10, 0},
         down,
         20,
         engine::kDefaultRaycastMask & ~engine::layerBit(kCrateLayer),
         false,
         "Ground",
         10,
         up},
        {"ignore-raycast layer skipped", {10, 10, 0}, down, 20, engine::kDefaultRaycastMask, false, "Ground", 10, up},
        {"ignore-raycast layer named", {10, 10, 0}, down, 20, engine::kAllLayers, false, "Hidden", 8, up},
        {"trigger not hit", {15, 10, 0}, down, 20, engine::kAllLayers, false, "Ground", 10, up},
        {"triangle mesh", {20, 10, 0}, down, 20, engine::kDefaultRaycastMask, false, "Ramp", 9, {-diag, diag, 0}},
        {"mesh from below", {20.5f, 0.5f, 0}, up, 20, engine::kDefaultRaycastMask, false, "Ramp", 1, {diag, -diag, 0}},
        {"body", {25, 10, 0}, down, 20, engine::kDefaultRaycastMask, false, "Drone", 6, up},
        {"body ignored", {25, 10, 0}, down, 20, engine::kDefaultRaycastMask, true, "Ground", 10, up},
        {"zero direction", {-5, 10, 0}, {0, 0, 0}, 20, engine::kDefaultRaycastMask, false, std::nullopt, 0, up},
        {"zero distance", {-5, 10, 0}, down, 0, engine::kDefaultRaycastMask, false, std::nullopt, 0, up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RaycastHit hit;
        const bool found =
            world->raycast(c.origin, c.direction, c.maxDistance, hit, c.mask, c.ignoreDrone ? droneBody : nullptr);
        ASSERT_EQ(found, c.object.has_value());
        if (!found) continue;
        ASSERT_NE(hit.object, nullptr);
        EXPECT_EQ(hit.object->name, *c.object);
        EXPECT_EQ(hit.collider, hit.object->getComponent<engine::Collider>());
        EXPECT_EQ(hit.body, hit.object->getComponent<Rigidbody>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        const glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_NEAR(glm::length(hit.point - expectedPoint), 0.f, 1e-3f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.f, 1e-3f);
    }
}

TEST_F(Rays, FollowMovedBodiesAndScenery) {
    engine::RaycastHit hit;
    droneBody->moveTo({-5, 3, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(world->raycast({-5, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.object->name, "Drone") << "moveTo is seen at once";
    engine().find("Crate")->setPosition({5, 3, 0}); // scenery moved by code: from the next step
    steps(1);
    ASSERT_TRUE(world->raycast({5, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_NEAR(hit.distance, 6.f, 1e-3f);
}

TEST_F(Rays, SceneryFollowsItsParentsPoseWrittenDirectly) {
    // A crate on a post: the post's own local pose is written, as code does.
    GameObject& post = object("Post", {40, 0, -20});
    GameObject& crate = object("PostCrate", {40, 1, -20}, &post);
    engine::BoxCollider& shape = box(crate, {2, 2, 2});
    steps(1);
    // The crate's top below x, or nothing when the ray meets something else.
    auto crateTop = [&](float x) -> std::optional<float> {
        engine::RaycastHit hit;
        if (!world->raycast({x, 10, -20}, {0, -1, 0}, 20, hit) || hit.object != &crate) return std::nullopt;
        return 10.f - hit.distance;
    };
    ASSERT_TRUE(crateTop(40));
    EXPECT_NEAR(*crateTop(40), 2.f, 1e-3f);
    post.transform.localPosition.x = 30;
    steps(1);
    EXPECT_FALSE(crateTop(40));
    ASSERT_TRUE(crateTop(30)) << "a parent's move carries its scenery";
    // Moved and made taller in one step, then moved back: it comes back, taller.
    post.transform.localPosition.x = 20;
    shape.size.y = 4;
    steps(1);
    ASSERT_TRUE(crateTop(20));
    EXPECT_NEAR(*crateTop(20), 3.f, 1e-3f);
    post.transform.localPosition.x = 30;
    steps(1);
    EXPECT_FALSE(crateTop(20));
    ASSERT_TRUE(crateTop(30));
    EXPECT_NEAR(*crateTop(30), 3.f, 1e-3f);
}

TEST_F(Rays, ShortRaysOnAVeryLargeBoxAreExact) {
    // A 10 km straight's ground: wheel rays of half a metre must land on it everywhere.
    GameObject& strip = object("Strip", {1000, -0.5f, 4900}); // away from the other scenery
    box(strip, {80, 1, 10000});
    steps(1);
    int misses = 0;
    float worst = 0.f;
    for (int i = 0; i < 400; ++i) {
        const glm::vec3 origin(970.f + 0.15f * float(i), 0.4f, -90.f + 24.7f * float(i));
        engine::RaycastHit hit;
        if (!world->raycast(origin, {0, -1, 0}, 0.5f, hit)) {
            ++misses;
            continue;
        }
        worst = std::max(worst, std::abs(hit.distance - 0.4f));
        EXPECT_EQ(hit.object, &strip);
        EXPECT_NEAR(hit.normal.y, 1.f, 1e-5f);
    }
    EXPECT_EQ(misses, 0);
    EXPECT_LT(worst, 1e-3f);
}

TEST_F(Rays, CastTogetherTheyHitExactlyWhatEachHitsAlone) {
    // Overlapping scenery where rays meet two faces at once, a large box, a ray from
    // inside a crate, rays that cast nothing, over every target of the row at once.
    GameObject& twin = object("Twin", {5, 1, 0}); // the crate again, in the same place
    box(twin, {2, 2, 2});
    GameObject& slab = object("Slab", {0, -0.25f, 0});
    box(slab, {60, 0.5f, 60});
    steps(1);
    const glm::vec3 down{0, -1, 0};
    std::vector<engine::PhysicsWorld::Ray> rays;
    for (float x = -6.f; x <= 27.f; x += 0.5f) rays.push_back({{x, 10, 0.3f}, down, 20});
    rays.push_back({{5, 1, 0}, down, 20});             // from inside the crates
    rays.push_back({{20, 0.5f, 0}, {1, 0.2f, 0}, 30}); // slanting along the row
    rays.push_back({{25, 10, 0}, down, 0});            // no reach
    rays.push_back({{25, 10, 0}, {0, 0, 0}, 20});      // no direction
    rays.push_back({{3, 0.3f, 0}, down, 0.5f});        // short, into the ground
    for (const Rigidbody* ignore : {static_cast<Rigidbody*>(nullptr), droneBody})
        for (const uint32_t mask : {engine::kDefaultRaycastMask, engine::kAllLayers,
                                    engine::kDefaultRaycastMask & ~engine::layerBit(kCrateLayer)}) {
            std::vector<std::optional<engine::RaycastHit>> hits(rays.size());
            world->raycastAll(rays, hits, mask, ignore);
            int hitCount = 0;
            for (size_t i = 0; i < rays.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << "ray " << i << " mask " << mask << " ignore " << (ignore != nullptr));
                engine::RaycastHit alone;
                const bool found =
                    world->raycast(rays[i].origin, rays[i].direction, rays[i].maxDistance, alone, mask, ignore);
                ASSERT_EQ(hits[i].has_value(), found);
                if (!found) continue;
                ++hitCount;
                EXPECT_EQ(hits[i]->point, alone.point);
                EXPECT_EQ(hits[i]->normal, alone.normal);
                EXPECT_EQ(hits[i]->distance, alone.distance);
                EXPECT_EQ(hits[i]->collider, alone.collider);
                EXPECT_EQ(hits[i]->body, alone.body);
                EXPECT_EQ(hits[i]->object, alone.object);
            }
            EXPECT_GT(hitCount, 60);
        }
}

} // namespace
} // namespace phystest
