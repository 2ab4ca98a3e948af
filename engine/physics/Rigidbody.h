// A simulated body. Colliders on its object and on descendants without a body of
// their own form its shape. SI units: kilograms, metres, seconds, newtons. Fields set
// directly take effect at the next physics step; centerOfMass is in metres in the
// object's frame, unscaled.
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class PhysicsWorld;
struct BodyHandle; // the world's private record of the body

class Rigidbody : public Component {
public:
    float mass = 1.f;          // kg; setMass changes it while simulated
    float drag = 0.f;          // linear damping, 1/s
    float angularDrag = 0.05f; // angular damping, 1/s
    bool isKinematic = false;  // moved by code, pushes others, feels nothing
    bool useGravity = true;
    glm::vec3 centerOfMass{0.f};   // local offset of the centre of mass
    bool autoCenterOfMass = false; // true: the shapes' centroid instead of centerOfMass

    static void reflect(Fields<Rigidbody>& f) {
        f("mass", &Rigidbody::mass)("drag", &Rigidbody::drag)("angularDrag", &Rigidbody::angularDrag)(
            "isKinematic", &Rigidbody::isKinematic)("useGravity", &Rigidbody::useGravity)(
            "centerOfMass", &Rigidbody::centerOfMass)("autoCenterOfMass", &Rigidbody::autoCenterOfMass);
    }

    // Both out of line: the handle's type is complete only inside the physics library.
    Rigidbody();
    ~Rigidbody() override;
    void onEnable() override;
    void onDisable() override;

    // State, in world space.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const; // rad/s
    void setAngularVelocity(const glm::vec3& w);
    glm::vec3 worldCenterOfMass() const;
    glm::vec3 pointVelocity(const glm::vec3& worldPoint) const;
    // Inverse inertia applied to an angular impulse (for impulse-based solvers).
    glm::vec3 applyInverseInertia(const glm::vec3& torque) const;

    // Forces and impulses act until the end of the next physics step.
    void addForce(const glm::vec3& force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);
    void addTorque(const glm::vec3& torque);
    void addImpulseAtPosition(const glm::vec3& impulse, const glm::vec3& worldPoint);

    void setMass(float kg);
    // Teleports the body (and its object) to a world pose, clearing nothing else.
    void moveTo(const glm::vec3& position, const glm::quat& rotation);
    void wakeUp();
    bool isSleeping() const;

    // Internal: the world keeps the body's record here.
    std::unique_ptr<BodyHandle> handle;
    PhysicsWorld* world = nullptr;
};

// Puts an object at a world pose: one with a body is teleported there and stopped, any
// other is just placed (a car put back on the road, a car spawned in its lane).
void placeAt(GameObject& object, const glm::vec3& position, const glm::quat& rotation);

} // namespace engine
