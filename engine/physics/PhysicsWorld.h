// The physics world: gravity, a fixed step driven by the engine's frame loop, ray
// casts, and the trigger and collision events it hands to components. Game code
// reaches it through engine.service<PhysicsWorld>().
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/Layers.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    Rigidbody* body = nullptr; // nullptr for static scenery
    GameObject* object = nullptr;
};

class PhysicsWorld : public EngineSystem {
public:
    // Registers itself as the engine's physics service and frame system.
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;

    void setGravity(const glm::vec3& g);
    glm::vec3 gravity() const;

    // Nearest hit along the ray within maxDistance on the layers of mask. Triggers are
    // not hit. ignore: a body whose shapes the ray passes through (a car's own body).
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t mask = kDefaultRaycastMask, const Rigidbody* ignore = nullptr) const;
    // Casts each ray as raycast() would, with the very same hits: hits[i] is rays[i]'s
    // nearest hit, or empty. For rays close together (a car's wheels) it is cheaper than
    // one raycast() each: the world's object tree is walked once, for the box round all.
    struct Ray {
        glm::vec3 origin{0.f}, direction{0.f, -1.f, 0.f};
        float maxDistance = 0.f;
    };
    void raycastAll(std::span<const Ray> rays, std::span<std::optional<RaycastHit>> hits,
                    uint32_t mask = kDefaultRaycastMask, const Rigidbody* ignore = nullptr) const;

    // EngineSystem: one world step of dt, then the trigger and collision callbacks.
    // They go to the collider's object and to its body's object when that is another;
    // `other` is the other collider's object. A collision's normal points into the side
    // that gets it; relativeVelocity is the other side's velocity minus its own, at the
    // point, just before the step. A trigger also exits when a side is switched off.
    void physicsStep(Engine& engine, float dt) override;
    void sceneLoaded(Engine& engine) override;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

// Registers Rigidbody and the colliders for scene files.
void registerPhysicsComponents(ComponentRegistry& registry);

// Creates the engine's world and frees it at shutdown, after the scenes are torn down.
// Call it before the first scene loads so that the scene's bodies find the world.
PhysicsWorld& installPhysics(Engine& engine);

} // namespace engine
