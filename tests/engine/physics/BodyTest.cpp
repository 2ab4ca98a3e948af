// Bodies under gravity, friction, forces and impulses, mass, kinematic pushing,
// sleeping, moves by code, and colliders on child objects.
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace phystest {
namespace {

constexpr float kDt = 0.01f;

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

using Bodies = PhysicsTest;

TEST_F(Bodies, BoxDroppedOnTheGroundComesToRestOnIt) {
    ground();
    GameObject& crate = object("Crate", {0.3f, 2.f, -0.2f});
    box(crate, {1, 1, 1});
    Rigidbody& rb = body(crate, 20.f);
    steps(50);
    EXPECT_LT(crate.position().y, 1.9f) << "it falls";
    steps(250);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.003f);
    EXPECT_NEAR(crate.position().x, 0.3f, 0.003f);
    EXPECT_NEAR(crate.position().z, -0.2f, 0.003f);
    EXPECT_LT(glm::length(rb.velocity()), 0.01f);
    EXPECT_GT(glm::dot(crate.up(), glm::vec3(0, 1, 0)), 0.9999f);
}

TEST_F(Bodies, PosesComeBackInWorldSpaceUnderParents) {
    // Under a turned and doubled parent, a half-metre box is a 1 m box in the world;
    // and a body under a falling body lands where Bullet put it.
    ground();
    GameObject& shelf = object("Shelf", {5, 0, 0});
    shelf.transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
    shelf.transform.localScale = glm::vec3(2.f);
    GameObject& crate = object("Crate", {5, 3, 1}, &shelf);
    box(crate, {0.5f, 0.5f, 0.5f});
    body(crate);
    GameObject& lid = object("Lid", {5, 5, 1}, &crate);
    box(lid, {0.5f, 0.5f, 0.5f});
    body(lid);
    steps(300);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.003f);
    EXPECT_NEAR(lid.position().y, 1.5f, 0.005f) << "stacked on the crate";
    EXPECT_NEAR(crate.position().x, 5.f, 0.003f);
    EXPECT_NEAR(crate.position().z, 1.f, 0.003f);
    EXPECT_NEAR(lid.position().x, 5.f, 0.01f);
}

TEST_F(Bodies, FrictionTurnsASlidingBallIntoARollingOne) {
    // A ball thrown along the ground without spin: friction slows it until it rolls,
    // at 5/7 of its speed for a solid ball; without friction it slides on.
    struct Case {
        float friction;
        float speed;
    };
    for (Case c : {Case{0.f, 4.f}, Case{0.6f, 4.f * 5.f / 7.f}}) {
        SCOPED_TRACE(c.friction);
        freshScene();
        ground(c.friction);
        GameObject& ball = object("Ball", {0, 0.5f, 0});
        auto sphere = std::make_unique<engine::SphereCollider>();
        sphere->friction = c.friction;
        ball.addComponent(std::move(sphere));
        Rigidbody& rb = body(ball);
        rb.setVelocity({4, 0, 0});
        steps(100);
        EXPECT_NEAR(rb.velocity().x, c.speed, 0.05f);
        if (c.friction > 0.f)
            EXPECT_NEAR(rb.angularVelocity().z * 0.5f, -rb.velocity().x, 0.05f) << "rolls without slip";
        else EXPECT_NEAR(rb.angularVelocity().z, 0.f, 1e-3f);
        EXPECT_NEAR(ball.position().y, 0.5f, 0.005f);
    }
}

TEST_F(Bodies, ForcesAtAPointChangeVelocityByFdtOverMAndSpinByTheLeverArm) {
    // A 2 x 1 x 1 m box floating without gravity. Its inertia about the short axes is
    // m (4 + 1) / 12. One push in a fixedUpdate acts in the step right after it.
    struct Case {
        const char* name;
        float mass;
        float massBeforePush; // 0: unchanged
        float turnY;          // degrees, about the vertical
        glm::vec3 force, offset, torque;
        glm::vec3 dv, dw;
    };
    const Case cases[] = {
        {"central force", 2.f, 0.f, 0.f, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.02f, 0, 0}, {0, 0, 0}},
        {"force at the end", 1.f, 0.f, 0.f, {0, 10, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.24f}},
        {"after setMass", 1.f, 4.f, 0.f, {0, 10, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0.025f, 0}, {0, 0, 0.06f}},
        // Turned, the long axis lies along z: world space all the way.
        {"turned body", 1.f, 0.f, 90.f, {0, 10, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0.1f, 0}, {-0.24f, 0, 0}},
        {"torque", 1.f, 0.f, 0.f, {0, 0, 0}, {0, 0, 0}, {0, 3, 0}, {0, 0, 0}, {0, 0.072f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        GameObject& o = object("Block", {0, 5, 0});
        o.setRotation(glm::angleAxis(glm::radians(c.turnY), glm::vec3(0, 1, 0)));
        box(o, {2, 1, 1});
        Rigidbody& rb = body(o, c.mass, false);
        if (c.massBeforePush > 0.f) rb.setMass(c.massBeforePush);
        auto& pusher = o.addComponent<Pusher>();
        pusher.steps = 1;
        pusher.push = [&c](Rigidbody& r) {
            const glm::vec3 at = r.worldCenterOfMass() + c.offset;
            if (glm::length(c.force) > 0.f) r.addForceAtPosition(c.force, at);
            if (glm::length(c.torque) > 0.f) r.addTorque(c.torque);
        };
        const glm::vec3 torque = c.torque + glm::cross(c.offset, c.force);
        expectNear(rb.applyInverseInertia(torque) * kDt, c.dw, 1e-4f, "inverse inertia");
        steps(1);
        expectNear(rb.velocity(), c.dv, 1e-4f, "velocity");
        expectNear(rb.angularVelocity(), c.dw, 1e-4f, "angular velocity");
        const glm::vec3 tip = rb.worldCenterOfMass() + c.offset;
        expectNear(rb.pointVelocity(tip), rb.velocity() + glm::cross(rb.angularVelocity(), c.offset), 1e-3f,
                   "point velocity");
        steps(1);
        expectNear(rb.velocity(), c.dv, 1e-4f, "the force is gone after its step");
    }
}

TEST_F(Bodies, ImpulseChangesVelocityAtOnce) {
    GameObject& o = object("Block", {0, 5, 0});
    box(o, {2, 1, 1});
    Rigidbody& rb = body(o, 2.f, false);
    rb.addImpulseAtPosition({0, 0.2f, 0}, rb.worldCenterOfMass() + glm::vec3(1, 0, 0));
    expectNear(rb.velocity(), {0, 0.1f, 0}, 1e-5f, "velocity");
    expectNear(rb.angularVelocity(), {0, 0, 0.2f / (2.f * 5.f / 12.f)}, 1e-5f, "spin");
}

TEST_F(Bodies, KinematicBodyMovedByCodePushesADynamicOne) {
    world->setGravity({0, 0, 0});
    GameObject& ram = object("Ram", {0, 0, 0});
    box(ram, {1, 1, 1});
    Rigidbody& ramBody = body(ram);
    ramBody.isKinematic = true;
    GameObject& crate = object("Crate", {1.5f, 0, 0});
    box(crate, {1, 1, 1});
    Rigidbody& crateBody = body(crate);
    auto& probe = crate.addComponent<Probe>();
    for (int i = 1; i <= 150; ++i) {
        ram.setPosition({i * kDt * 1.f, 0, 0}); // 1 m/s along x
        steps(1);
        ASSERT_FLOAT_EQ(ram.position().x, i * kDt) << "the kinematic body goes where it is put";
    }
    EXPECT_GT(crate.position().x, 1.5f + 0.9f);
    EXPECT_GE(crate.position().x - ram.position().x, 0.99f) << "pushed ahead, not through";
    EXPECT_NEAR(crateBody.velocity().x, 1.f, 0.1f);
    EXPECT_NEAR(ramBody.velocity().x, 1.f, 1e-3f) << "the kinematic body's velocity comes from its moves";
    EXPECT_EQ(probe.events, (Events{"hit:Ram"}));
    EXPECT_NEAR(probe.lastHit.normal.x, 1.f, 1e-3f);
    EXPECT_NEAR(probe.lastHit.relativeVelocity.x, 1.f, 1e-3f) << "the ram's speed, the crate at rest";
}

TEST_F(Bodies, RestingBodiesSleepButNotWhilePushedEachStep) {
    ground();
    GameObject& idle = object("Idle", {-2, 0.5f, 0});
    box(idle, {1, 1, 1});
    Rigidbody& idleBody = body(idle);
    GameObject& pressed = object("Pressed", {2, 0.5f, 0});
    box(pressed, {1, 1, 1});
    Rigidbody& pressedBody = body(pressed);
    pressed.addComponent<Pusher>().push = [](Rigidbody& r) { r.addForce({0, -1, 0}); };
    steps(500);
    EXPECT_TRUE(idleBody.isSleeping());
    EXPECT_FALSE(pressedBody.isSleeping());
    idleBody.wakeUp();
    EXPECT_FALSE(idleBody.isSleeping());
}

TEST_F(Bodies, ObjectsMovedByCodeTakeTheirBodiesAlong) {
    world->setGravity({0, 0, 0});
    GameObject& o = object("Puck", {0, 1, 0});
    box(o, {1, 1, 1});
    Rigidbody& rb = body(o);
    rb.setVelocity({1, 0, 0});
    steps(10);
    EXPECT_NEAR(o.position().x, 0.1f, 1e-4f);
    o.setPosition({5, 1, 0}); // a plain move of the object: a teleport
    steps(1);
    EXPECT_NEAR(o.position().x, 5.01f, 1e-4f);
    const glm::quat turned = glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0));
    rb.moveTo({-3, 2, 0}, turned);
    EXPECT_NEAR(rb.worldCenterOfMass().x, -3.f, 1e-5f) << "moveTo moves the body at once";
    steps(1);
    EXPECT_NEAR(o.position().x, -2.99f, 1e-4f) << "and keeps its velocity";
    EXPECT_NEAR(std::abs(glm::dot(o.rotation(), turned)), 1.f, 1e-5f);
}

TEST_F(Bodies, MovingTheParentOfABodyTakesTheBodyAlong) {
    world->setGravity({0, 0, 0});
    GameObject& rig = object("Rig", {0, 1, 0});
    GameObject& o = object("Puck", {0, 1, 0}, &rig);
    box(o, {1, 1, 1});
    body(o).setVelocity({1, 0, 0});
    steps(10);
    rig.transform.localPosition.x = 5; // the parent's pose written directly
    steps(1);
    EXPECT_NEAR(o.position().x, 5.11f, 1e-4f);
    steps(1);
    EXPECT_NEAR(o.position().x, 5.12f, 1e-4f) << "and only once";
}

TEST_F(Bodies, CollidersOnChildObjectsJoinTheParentsBody) {
    // A 1 m cube and a 2 x 1 x 1 m block on children 2 m apart: one body whose centre of
    // mass sits by volume, a third of the way from the middle towards the block.
    ground();
    GameObject& cart = object("Cart", {0, 3, 0});
    GameObject& left = object("Left", {-1, 3, 0}, &cart);
    box(left, {1, 1, 1});
    GameObject& right = object("Right", {1, 3, 0}, &cart);
    box(right, {2, 1, 1});
    GameObject& rider = object("Rider", {0, 3, 3}, &cart); // a body of its own
    box(rider, {0.5f, 0.5f, 0.5f});
    Rigidbody& riderBody = body(rider);
    auto rb = std::make_unique<Rigidbody>();
    rb->autoCenterOfMass = true;
    Rigidbody& cartBody = static_cast<Rigidbody&>(cart.addComponent(std::move(rb)));

    expectNear(cartBody.worldCenterOfMass(), {1.f / 3.f, 3, 0}, 1e-4f, "centre of mass");
    engine::RaycastHit hit;
    ASSERT_TRUE(world->raycast({1.5f, 10, 0}, {0, -1, 0}, 20.f, hit));
    EXPECT_EQ(hit.object, &right);
    EXPECT_EQ(hit.body, &cartBody);
    ASSERT_TRUE(world->raycast({0, 10, 3}, {0, -1, 0}, 20.f, hit));
    EXPECT_EQ(hit.body, &riderBody);

    // The whole cart falls and rests on both blocks.
    steps(300);
    EXPECT_NEAR(left.position().y, 0.5f, 0.003f);
    EXPECT_NEAR(right.position().y, 0.5f, 0.003f);
    EXPECT_NEAR(right.position().x - left.position().x, 2.f, 1e-4f);

    // A collider switched off leaves the body; switched on, it comes back.
    right.getComponent<engine::BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(world->raycast({1.9f, 10, 0}, {0, -1, 0}, 9.5f, hit));
    expectNear(cartBody.worldCenterOfMass(), left.position(), 1e-3f, "centre of the cube alone");
    right.getComponent<engine::BoxCollider>()->setEnabled(true);
    ASSERT_TRUE(world->raycast({1.9f, 10, 0}, {0, -1, 0}, 9.5f, hit));
    EXPECT_EQ(hit.body, &cartBody);

    // Without the body its colliders are scenery.
    cartBody.setEnabled(false);
    ASSERT_TRUE(world->raycast({1.9f, 10, 0}, {0, -1, 0}, 9.5f, hit));
    EXPECT_EQ(hit.object, &right);
    EXPECT_EQ(hit.body, nullptr);
}

} // namespace
} // namespace phystest
