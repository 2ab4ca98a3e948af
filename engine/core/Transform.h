// Local pose of a scene object relative to its parent: position, rotation, scale.
// World-space queries live on GameObject, which knows the parent chain.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct Transform {
    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};

    glm::mat4 localMatrix() const;
    bool operator==(const Transform&) const = default;
};

// Euler angles in degrees, applied as the editor of our scene files does: Z, then X, then Y.
glm::quat quatFromEulerDegrees(const glm::vec3& degrees);
glm::vec3 eulerDegreesFromQuat(const glm::quat& q);
// Its y alone (the heading), to the bit, for what follows only the heading every frame.
float yawDegreesFromQuat(const glm::quat& q);

} // namespace engine
