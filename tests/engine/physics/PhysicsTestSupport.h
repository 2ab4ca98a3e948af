// Shared pieces of the physics tests: an engine over a fresh assets folder with the
// physics world installed (0.01 s steps), builders for boxes and bodies, and a
// component that writes down the trigger and collision callbacks it gets.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestEngine.h"

namespace phystest {

using engine::GameObject;
using engine::Rigidbody;

// Writes "enter:<other>", "exit:<other>" and "hit:<other>" for the callbacks it gets.
class Probe : public engine::Component {
public:
    std::vector<std::string> events;
    engine::CollisionEvent lastHit;

    static std::string nameOf(const GameObject* o) { return o ? o->name : "<none>"; }
    void onTriggerEnter(const engine::TriggerEvent& e) override { events.push_back("enter:" + nameOf(e.other)); }
    void onTriggerExit(const engine::TriggerEvent& e) override { events.push_back("exit:" + nameOf(e.other)); }
    void onCollisionEnter(const engine::CollisionEvent& e) override {
        events.push_back("hit:" + nameOf(e.other));
        lastHit = e;
    }
};

// Runs `push` on its body in every fixedUpdate while `steps` is not zero (-1: always).
class Pusher : public engine::Component {
public:
    std::function<void(Rigidbody&)> push;
    int steps = -1;
    void fixedUpdate() override {
        if (steps == 0 || !push) return;
        if (steps > 0) --steps;
        push(*gameObject().getComponent<Rigidbody>());
    }
};

using Events = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        engine::registerPhysicsComponents(eng->registry());
        eng->registry().add<Probe>("Probe");
        world = eng->service<engine::PhysicsWorld>();
        if (!world) world = &engine::installPhysics(*eng);
    }

    engine::Engine& engine() { return *eng; }
    // n frames of one physics step each.
    void steps(int n) { eng.frames(n, eng->time().fixedDeltaTime); }

    GameObject& object(const std::string& name, const glm::vec3& position, GameObject* parent = nullptr) {
        GameObject& o = parent ? parent->createChild(name) : eng->createObject(name);
        o.setPosition(position);
        return o;
    }
    engine::BoxCollider& box(GameObject& o, const glm::vec3& size, float friction = 0.6f) {
        auto c = std::make_unique<engine::BoxCollider>();
        c->size = size;
        c->friction = friction;
        return static_cast<engine::BoxCollider&>(o.addComponent(std::move(c)));
    }
    Rigidbody& body(GameObject& o, float mass = 1.f, bool gravity = true) {
        auto rb = std::make_unique<Rigidbody>();
        rb->mass = mass;
        rb->useGravity = gravity;
        rb->drag = 0.f;
        rb->angularDrag = 0.f;
        return static_cast<Rigidbody&>(o.addComponent(std::move(rb)));
    }
    // Replaces the current scene by an empty one, at once.
    void freshScene() {
        assets.writeScene("empty", {{"objects", nlohmann::json::array()}});
        eng->loadSceneNow("empty");
    }
    // A static 100 x 1 x 100 m slab whose top is at y = 0.
    GameObject& ground(float friction = 0.6f) {
        GameObject& g = object("Ground", {0, -0.5f, 0});
        box(g, {100, 1, 100}, friction);
        return g;
    }

    t2test::TestAssets assets;
    t2test::TestEngine eng{assets.path()};
    engine::PhysicsWorld* world = nullptr;
};

} // namespace phystest
