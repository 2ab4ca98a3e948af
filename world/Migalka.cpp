/*
 * Turns its object by an angle scaled with frame time, so the speed doesn't depend on frame rate.
 */
#include "world/Migalka.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace world {

void Migalka::update() {
    engine::Transform& t = gameObject().transform;
    const float turn = glm::radians(kDegreesPerSecond * time().deltaTime);
    // The right-hand factor turns about the object's own y axis; normalizing stops rounding errors
    // from building up.
    t.localRotation = glm::normalize(t.localRotation * glm::angleAxis(turn, glm::vec3(0, 1, 0)));
}

} // namespace world
