// Physics components from scene files, bodies across scene loads, and the lifetime
// of Bullet's objects as objects are destroyed, scenes switch and worlds go.
#include <fstream>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace phystest {
namespace {

using nlohmann::json;

// Collects the warnings and errors logged while it lives.
struct LogLines {
    LogLines() {
        old = engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level != engine::LogLevel::Info) lines.emplace_back(line);
        });
    }
    ~LogLines() { engine::setLogSink(std::move(old)); }
    bool has(std::string_view part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    engine::LogSink old;
};

const json kCube =
    json::array({json::array({-0.5, -0.5, -0.5}), json::array({0.5, -0.5, -0.5}), json::array({0.5, 0.5, -0.5}),
                 json::array({-0.5, 0.5, -0.5}), json::array({-0.5, -0.5, 0.5}), json::array({0.5, -0.5, 0.5}),
                 json::array({0.5, 0.5, 0.5}), json::array({-0.5, 0.5, 0.5})});

using Scenes = PhysicsTest;

TEST_F(Scenes, SceneFilesBuildBodiesAndColliders) {
    assets.writeScene("arena", json::parse(R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [40, 1, 40], "friction": 0.8, "restitution": 0}]},
        {"name": "Ball", "position": [0, 3, 0],
         "components": [{"type": "Rigidbody", "mass": 3, "drag": 0, "angularDrag": 0},
                        {"type": "SphereCollider", "radius": 0.4}]},
        {"name": "Crate", "position": [3, 2, 0], "scale": [2, 2, 2],
         "components": [{"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, 0]},
                        {"type": "Rigidbody", "mass": 10, "isKinematic": false, "useGravity": true,
                         "centerOfMass": [0, -0.1, 0], "autoCenterOfMass": false}]},
        {"name": "Post", "position": [-3, 1, 0],
         "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 2, "direction": 1}]},
        {"name": "Gate", "position": [0, 1, -6],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "Probe"}]},
        {"name": "Ramp", "position": [0, 0, 6],
         "components": [{"type": "MeshCollider", "vertices": [[-2, 0, -2], [2, 0, -2], [2, 2, 2], [-2, 2, 2]],
                         "triangles": [0, 1, 2, 0, 2, 3]}]}
    ]})"));
    json lump = json::parse(R"({"name": "Lump", "position": [6, 3, 0], "components": [{"type": "Rigidbody"}]})");
    lump["components"].push_back(
        {{"type", "MeshCollider"}, {"vertices", kCube}, {"triangles", json::array({0, 1, 2})}});
    json hull = json::parse(R"({"name": "Hull", "position": [9, 3, 0], "components": [{"type": "Rigidbody"}]})");
    hull["components"].push_back({{"type", "MeshCollider"}, {"convex", true}, {"vertices", kCube}});
    json scene = json::parse(std::ifstream(assets.path() / "scenes/arena.json"));
    scene["objects"].push_back(lump);
    scene["objects"].push_back(hull);
    assets.writeScene("arena", scene);

    LogLines logs;
    engine().loadSceneNow("arena");
    EXPECT_TRUE(logs.has("Lump")) << "a concave mesh on a body is reported";
    EXPECT_TRUE(logs.has("convex hull"));
    steps(300);
    EXPECT_NEAR(engine().find("Ball")->position().y, 0.4f, 0.003f);
    EXPECT_NEAR(engine().find("Crate")->position().y, 1.f, 0.003f) << "the collider takes the object's scale";
    EXPECT_NEAR(engine().find("Hull")->position().y, 0.5f, 0.015f);
    EXPECT_NEAR(engine().find("Lump")->position().y, 0.5f, 0.015f) << "its hull stands in";
    EXPECT_FLOAT_EQ(engine().find("Ball")->getComponent<Rigidbody>()->mass, 3.f);

    engine::RaycastHit hit;
    ASSERT_TRUE(world->raycast({-3, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.object->name, "Post");
    EXPECT_NEAR(hit.distance, 8.f, 1e-3f);
    ASSERT_TRUE(world->raycast({0, 10, 6}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.object->name, "Ramp");
    EXPECT_NEAR(hit.distance, 9.f, 1e-3f);

    // Something rolling into the gate sets it off.
    GameObject& pebble = object("Pebble", {0, 1, -3});
    pebble.addComponent<engine::SphereCollider>().radius = 0.2f;
    body(pebble, 1.f, false).setVelocity({0, 0, -3});
    steps(200);
    EXPECT_EQ(engine().find("Gate")->getComponent<Probe>()->events, (Events{"enter:Pebble", "exit:Pebble"}));
}

TEST_F(Scenes, BrokenMeshesAreReportedAndCollideWithNothing) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> vertices;
        std::vector<int> triangles;
    };
    const Case cases[] = {
        {"no vertices", {}, {}},
        {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}},
        {"not whole triangles", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        LogLines logs;
        GameObject& o = object("Sheet", {0, 0, 0});
        auto mesh = std::make_unique<engine::MeshCollider>();
        mesh->vertices = c.vertices;
        mesh->triangles = c.triangles;
        o.addComponent(std::move(mesh));
        EXPECT_TRUE(logs.has("MeshCollider on 'Sheet'"));
        engine::RaycastHit hit;
        EXPECT_FALSE(world->raycast({0.2f, 5, 0.2f}, {0, -1, 0}, 10, hit));
        steps(2);
        EXPECT_EQ(logs.lines.size(), 1u) << "reported once";
    }
}

TEST_F(Scenes, ABodySurvivesALoadOnlyOnAKeptObject) {
    assets.writeScene("one", json::parse(R"({"objects": [
        {"name": "Kept", "position": [0, 5, 0],
         "components": [{"type": "Rigidbody", "useGravity": false, "drag": 0}, {"type": "SphereCollider"}]},
        {"name": "Local", "position": [4, 5, 0],
         "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]}
    ]})"));
    assets.writeScene("two", json::parse(R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]}
    ]})"));
    engine().loadSceneNow("one");
    Rigidbody& kept = *engine().find("Kept")->getComponent<Rigidbody>();
    ASSERT_TRUE(engine().keepAcrossScenes(kept));
    kept.setVelocity({1, 0, 0});
    steps(10);
    engine().loadSceneNow("two");
    steps(10);
    EXPECT_NEAR(kept.gameObject().position().x, 0.2f, 1e-4f) << "still simulated, velocity kept";
    engine::RaycastHit hit;
    ASSERT_TRUE(world->raycast({4, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.object->name, "Ground") << "the other scene's body is gone";
    ASSERT_TRUE(world->raycast({0.2f, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.object->name, "Kept");
    EXPECT_EQ(hit.body, &kept);
}

TEST_F(Scenes, DestroyingAndSwitchingFreeBulletsObjects) {
    // Sanitizer food: bodies with child colliders and riding triggers, scenery, meshes,
    // torn down in every way while in contact.
    ground();
    std::vector<GameObject*> stack;
    for (int i = 0; i < 6; ++i) {
        GameObject& o = object("Box" + std::to_string(i), {0.1f * i, 0.5f + 1.05f * i, 0});
        box(o, {1, 1, 1});
        GameObject& ear = object("Ear", o.position() + glm::vec3(0.6f, 0, 0), &o);
        box(ear, {0.2f, 0.2f, 0.2f});
        GameObject& aura = object("Aura", o.position(), &o);
        box(aura, {1.5f, 1.5f, 1.5f}).isTrigger = true;
        aura.addComponent<Probe>();
        body(o, 2.f);
        o.addComponent<Probe>();
        stack.push_back(&o);
    }
    GameObject& sheet = object("Sheet", {0, 0.01f, 0});
    auto mesh = std::make_unique<engine::MeshCollider>();
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    sheet.addComponent(std::move(mesh));
    steps(30);
    engine().destroy(stack[1]);
    stack[2]->setActive(false);
    engine().destroy(stack[3]->getComponent<Rigidbody>());
    engine().destroy(stack[4]->child("Ear"));
    stack[5]->child("Aura")->getComponent<engine::BoxCollider>()->setEnabled(false);
    steps(30);
    stack[2]->setActive(true);
    engine().destroy(&sheet);
    steps(30);
    engine::RaycastHit hit;
    ASSERT_TRUE(world->raycast({0.3f, 20, 3}, {0, -1, 0}, 30, hit));
    EXPECT_EQ(hit.object->name, "Ground") << "nothing of the sheet is left";
    freshScene();
    steps(5);
    EXPECT_FALSE(world->raycast({0, 20, 0}, {0, -1, 0}, 30, hit));
}

TEST_F(Scenes, AWorldGoneBeforeItsEngineLeavesBodiesInert) {
    // A bare engine, without the game's set-up, and a world of its own.
    t2test::TempDir data;
    engine::Engine other({.assetsDir = assets.path(), .dataDir = data.path()});
    auto w = std::make_unique<engine::PhysicsWorld>(other);
    EXPECT_THROW(engine::PhysicsWorld second(other), std::logic_error) << "one world per engine";
    GameObject& o = other.createObject("Crate");
    o.addComponent<engine::BoxCollider>();
    Rigidbody& rb = o.addComponent<Rigidbody>();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) other.runFrame(0.01);
    };
    frames(10);
    EXPECT_LT(rb.velocity().y, -0.5f);
    w.reset();
    EXPECT_EQ(other.service<engine::PhysicsWorld>(), nullptr);
    EXPECT_EQ(rb.velocity(), glm::vec3(0.f));
    const float y = o.position().y;
    frames(10);
    EXPECT_EQ(o.position().y, y) << "nothing steps it any more";
    o.addComponent<engine::SphereCollider>(); // without a world: nothing to do
    other.destroy(&o);
    frames(1);
}

} // namespace
} // namespace phystest
