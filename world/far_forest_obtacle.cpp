/*
 * Moves its object every frame to a fixed offset from the car, or from the camera's position
 * dropped to height 0.
 */
#include "world/far_forest_obtacle.h"

#include "engine/core/GameObject.h"
#include "world/MainCamera.h"

namespace world {

void far_forest_obtacle::update() {
    glm::vec3 p;
    if (car) {
        p = car->position();
    } else {
        if (!camera_) camera_ = mainCamera(engine());
        if (!camera_) return;
        p = camera_->position();
        p.y = 0.f;
    }
    // The offset is along world axes: it doesn't turn with the car, so ahead means +z.
    gameObject().setPosition(p + glm::vec3(0.f, -2.f, 150.f));
}

} // namespace world
