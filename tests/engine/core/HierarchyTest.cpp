// The transform hierarchy: world pose through parents, re-parenting, lookups by
// name, index and path, and which objects find() can see.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using engine::GameObject;

void expectNear(const glm::vec3& got, const glm::vec3& want, const char* what) {
    EXPECT_NEAR(glm::length(got - want), 0.f, 1e-4f)
        << what << ": got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", " << want.y
        << ", " << want.z << ")";
}

void expectSameRotation(const glm::quat& got, const glm::quat& want) {
    EXPECT_NEAR(std::abs(glm::dot(got, want)), 1.f, 1e-5f);
}

void expectSameMatrix(const glm::mat4& got, const glm::mat4& want) {
    float worst = 0.f;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) worst = std::max(worst, std::abs(got[c][r] - want[c][r]));
    EXPECT_LT(worst, 1e-4f) << "world matrix changed";
}

glm::quat aroundY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
glm::quat aroundX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

using Hierarchy = CoreTest;

TEST_F(Hierarchy, WorldPoseComposesThroughParents) {
    GameObject& p = engine().createObject("P");
    p.transform.localPosition = {10, 0, 0};
    p.transform.localRotation = aroundY(90);
    p.transform.localScale = glm::vec3(2);
    GameObject& c = p.createChild("C");
    c.transform.localPosition = {1, 0, 0};
    c.transform.localRotation = aroundX(90);
    c.transform.localScale = {1, 3, 1};
    GameObject& g = c.createChild("G");
    g.transform.localPosition = {0, 1, 0};

    expectNear(c.position(), {10, 0, -2}, "child position");
    expectSameRotation(c.rotation(), aroundY(90) * aroundX(90));
    expectNear(c.lossyScale(), {2, 6, 2}, "child scale");
    expectNear(c.forward(), {0, -1, 0}, "child forward");
    expectNear(g.position(), {16, 0, -2}, "grandchild position");

    const glm::vec3 somewhere{0.3f, -2.f, 7.f};
    expectNear(g.inverseTransformPoint(g.transformPoint(somewhere)), somewhere, "point round trip");

    // Setting the world pose under a parent.
    g.setPosition({0, 5, 0});
    expectNear(g.position(), {0, 5, 0}, "set world position");
    g.setRotation(aroundX(30));
    expectSameRotation(g.rotation(), aroundX(30));
}

TEST_F(Hierarchy, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    struct Case {
        const char* what;
        glm::vec3 parentScale, childScale;
    };
    const Case cases[] = {
        {"uniform scales", glm::vec3(2), glm::vec3(1)},
        {"mirrored child, as left-side wheels are", glm::vec3(2), {-1, 1, 1}},
        {"mirrored parent", {-1, 1, 1}, glm::vec3(1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& p = engine().createObject("P");
        p.transform.localPosition = {10, 1, 0};
        p.transform.localRotation = aroundY(90);
        p.transform.localScale = k.parentScale;
        GameObject& o = engine().createObject("O");
        o.transform.localPosition = {3, 4, 5};
        o.transform.localRotation = engine::quatFromEulerDegrees({10, 20, 30});
        o.transform.localScale = k.childScale;
        const glm::mat4 world = o.localToWorld();

        o.setParent(&p);
        EXPECT_EQ(o.parent(), &p);
        EXPECT_EQ(p.child("O"), &o);
        expectSameMatrix(o.localToWorld(), world);

        o.setParent(nullptr);
        EXPECT_EQ(o.parent(), nullptr);
        EXPECT_EQ(engine().scene().roots().back().get(), &o);
        expectSameMatrix(o.localToWorld(), world);

        // Without keeping the world pose the local one stays and the world one moves.
        const engine::Transform local = o.transform;
        o.setParent(&p, false);
        expectNear(o.transform.localPosition, local.localPosition, "local position kept");
        expectNear(o.position(), p.transformPoint(local.localPosition), "world position follows the parent");

        engine().destroy(&p);
        frames(1);
    }
}

TEST_F(Hierarchy, ReparentingRefusesCycles) {
    GameObject& p = engine().createObject("P");
    GameObject& c = p.createChild("C");
    GameObject& g = c.createChild("G");
    c.setParent(&g);
    p.setParent(&g);
    p.setParent(&p);
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(c.parent(), &p);
    EXPECT_EQ(g.parent(), &c);
    EXPECT_TRUE(g.isDescendantOf(&p));
    EXPECT_FALSE(p.isDescendantOf(&g));
    ASSERT_EQ(engine().scene().roots().size(), 1u);
}

TEST_F(Hierarchy, ChildrenByNameIndexAndPath) {
    GameObject& car = engine().createObject("Car");
    GameObject& cams = car.createChild("Cameras");
    GameObject& carCam = cams.createChild("CarCam");
    GameObject& wheels = car.createChild("Wheels");
    for (const char* w : {"FL", "FR", "RL", "RR"}) wheels.createChild(w);

    EXPECT_EQ(car.childCount(), 2u);
    EXPECT_EQ(car.child(size_t(1)), &wheels);
    EXPECT_EQ(car.child(size_t(2)), nullptr);
    EXPECT_EQ(car.child("Wheels"), &wheels);
    EXPECT_EQ(car.child("CarCam"), nullptr) << "child() looks one level down only";
    EXPECT_EQ(car.find("Cameras/CarCam"), &carCam);
    EXPECT_EQ(car.find("Wheels/RL"), wheels.child(size_t(2)));
    EXPECT_EQ(car.find(""), &car);
    EXPECT_EQ(car.find("Wheels/XX"), nullptr);
    EXPECT_EQ(car.find("Nope/CarCam"), nullptr);
    EXPECT_EQ(car.find("Cameras//CarCam"), nullptr);
}

TEST_F(Hierarchy, FindSeesOnlyActiveObjects) {
    GameObject& car = engine().createObject("Car");
    GameObject& cams = car.createChild("Cameras");
    GameObject& carCam = cams.createChild("CarCam");
    EXPECT_EQ(engine().find("Car"), &car);
    EXPECT_EQ(engine().find("CarCam"), &carCam) << "a plain name is searched through the whole hierarchy";
    EXPECT_EQ(engine().find("Car/Cameras/CarCam"), &carCam);
    EXPECT_EQ(engine().find("Cameras/CarCam"), &carCam) << "the first part of a path is found like a plain name";

    cams.setActive(false);
    EXPECT_EQ(engine().find("CarCam"), nullptr);
    EXPECT_EQ(engine().find("Car/Cameras/CarCam"), nullptr);
    EXPECT_EQ(car.find("Cameras/CarCam"), &carCam) << "a walk from an object still sees inactive children";

    // Another active one of the same name is found instead; so is one that is kept
    // across scenes, after the scene's own.
    GameObject& spare = engine().createObject("CarCam");
    EXPECT_EQ(engine().find("CarCam"), &spare);
    GameObject& keeper = engine().createObject("Keeper");
    engine().keepAcrossScenes(keeper.addComponent<Recorder>());
    EXPECT_EQ(engine().find("Keeper"), &keeper);

    // Objects waiting to be destroyed are no longer found.
    engine().destroy(&spare);
    EXPECT_EQ(engine().find("CarCam"), nullptr);
}

// Building a tree bottom-up (as the loader does) and putting it into the scene costs
// work in line with its size: adopting a child once walked the whole subtree, and
// every object in it walked up to its root, which grew with the cube of the depth.
TEST_F(Hierarchy, ADeepTreeBuiltBottomUpComesToLifeOnceAndQuickly) {
    constexpr int kDepth = 4000;
    const auto began = std::chrono::steady_clock::now();
    std::unique_ptr<GameObject> tree;
    for (int level = kDepth - 1; level >= 0; --level) {
        auto o = std::make_unique<GameObject>(engine(), "L" + std::to_string(level));
        o->addComponent<Recorder>();
        if (tree) o->adoptChild(std::move(tree));
        tree = std::move(o);
    }
    EXPECT_EQ(Recorder::take(), Lines{}) << "nothing wakes outside a scene";
    GameObject& root = engine().scene().addRoot(std::move(tree));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const Lines woke = Recorder::take();
    ASSERT_EQ(woke.size(), 2u * kDepth) << "each object wakes and is enabled once";
    EXPECT_EQ(woke.front(), "L0.awake");
    EXPECT_EQ(woke.back(), "L" + std::to_string(kDepth - 1) + ".onEnable");
    const GameObject* deepest = &root;
    while (deepest->childCount() > 0) deepest = deepest->child(size_t(0));
    EXPECT_EQ(deepest->name, "L" + std::to_string(kDepth - 1));
    EXPECT_TRUE(deepest->activeInHierarchy());
    // A generous bound: the old walk took minutes here, the linear one milliseconds.
    EXPECT_LT(seconds, 10.0);

    // Switching the top off still reaches the bottom.
    root.setActive(false);
    EXPECT_EQ(Recorder::take().size(), size_t(kDepth));
}

// Lookups by type: a subclass counts as its base, and a class whose Component part
// is not its first base comes back at its own address, every time it is asked.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
struct Base : engine::Component {};
struct Derived : Base {};
struct Mixed : Tagged, engine::Component {};

TEST_F(Hierarchy, ComponentsByTypeFindSubclassesAndMixedClasses) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameObject& o = engine().createObject("O" + std::to_string(round));
        Mixed& mixed = o.addComponent<Mixed>();
        Derived& derived = o.addComponent<Derived>();
        EXPECT_EQ(o.getComponent<Mixed>(), &mixed);
        EXPECT_EQ(o.getComponent<Mixed>()->tag, 7);
        EXPECT_EQ(o.getComponent<Base>(), &derived);
        EXPECT_EQ(o.getComponent<Derived>(), &derived);
        EXPECT_EQ(o.getComponents<engine::Component>().size(), 2u);
        EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
        engine().destroy(&mixed);
        EXPECT_EQ(o.getComponent<Mixed>(), nullptr); // on its way out
    }
}

TEST(EulerAngles, AppliedZThenXThenY) {
    struct Case {
        glm::vec3 degrees, local, world;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw turns forward to the right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch of +90 looks down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll
        {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}}, // X before Y
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // Z before Y
    };
    for (const Case& c : cases) {
        const glm::vec3 got = engine::quatFromEulerDegrees(c.degrees) * c.local;
        EXPECT_NEAR(glm::length(got - c.world), 0.f, 1e-5f) << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z;
    }
    for (const glm::vec3 d : {glm::vec3(10, 20, 30), glm::vec3(-45, 170, -90), glm::vec3(89, 0, 0)}) {
        const glm::vec3 back = engine::eulerDegreesFromQuat(engine::quatFromEulerDegrees(d));
        EXPECT_NEAR(glm::length(back - d), 0.f, 1e-3f) << d.x << "," << d.y << "," << d.z;
    }
    // The heading alone is the same number to the bit, also where pitch is near 90 degrees.
    for (const glm::vec3 d : {glm::vec3(10, 20, 30), glm::vec3(-45, 170, -90), glm::vec3(89.999f, 40, 10),
                              glm::vec3(-90, -120, 0), glm::vec3(0, -179.9f, 0)}) {
        const glm::quat q = engine::quatFromEulerDegrees(d);
        EXPECT_EQ(engine::yawDegreesFromQuat(q), engine::eulerDegreesFromQuat(q).y) << d.x << "," << d.y << "," << d.z;
    }
}

} // namespace
} // namespace coretest
