// Event records handed to components' trigger, collision and pointer entry points.
#pragma once
#include <glm/glm.hpp>

namespace engine {

class GameObject;

// A finger or the mouse on the screen, in pixels from the bottom-left corner.
struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};
    glm::vec2 pressPosition{0.f};
};

// The other side of a trigger overlap.
struct TriggerEvent {
    GameObject* other = nullptr;
};

// A contact that began this physics step.
struct CollisionEvent {
    GameObject* other = nullptr;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    glm::vec3 relativeVelocity{0.f};
};

} // namespace engine
