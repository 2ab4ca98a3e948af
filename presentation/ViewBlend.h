// The blends the car views use to move the camera between anchors: a position along a
// straight flight and the normalised linear blend of two orientations, both with the
// factor limited to 0..1.
#pragma once
#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace presentation {

inline glm::vec3 flightPosition(const glm::vec3& from, const glm::vec3& to, float k) {
    return from + (to - from) * std::clamp(k, 0.f, 1.f);
}

// Takes the shorter way round, so two orientations that differ only in sign blend to one.
inline glm::quat blendRotation(glm::quat from, const glm::quat& to, float k) {
    k = std::clamp(k, 0.f, 1.f);
    if (glm::dot(from, to) < 0.f) from = -from;
    glm::quat q = from * (1.f - k) + to * k;
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : to;
}

} // namespace presentation
