/*
 * Shows, hides and turns one plant according to where the camera is. awake() settles the first
 * state, then update() counts frames and lets check() do the work only when cc reaches cc_action.
 */
#include "world/KorVegetable.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/RenderComponents.h"
#include "world/MainCamera.h"

namespace world {

void KorVegetable::awake() {
    engine::GameObject& self = gameObject();
    myTransform = &self;
    r = self.getComponent<engine::MeshRenderer>();
    if (!r && self.childCount() > 0) r = self.child(size_t(0))->getComponent<engine::MeshRenderer>();
    SetInvisible();
    if (!cam_transform) cam_transform = mainCamera(engine());
    // With no camera yet distance() is 0, so the plant starts visible.
    if (!(distance() > far)) SetVisible();
    cc_action = engine().random().range(3, 8);
}

void KorVegetable::update() {
    if (++cc < cc_action) return;
    cc = 0;
    check();
}

float KorVegetable::distance() const {
    if (!cam_transform || !myTransform) return 0.f;
    const glm::vec3 d = cam_transform->position() - myTransform->position();
    return std::abs(d.x) + std::abs(d.z);
}

void KorVegetable::check() {
    if (!cam_transform) cam_transform = mainCamera(engine()); // a camera made after the plant
    if (!cam_transform) return;
    // Both positions once per check: each walks the parents' transforms, and a road
    // segment carries hundreds of plants.
    engine::GameObject& self = gameObject();
    const glm::vec3 d = cam_transform->position() - self.position();
    // Cheaper than a true distance and never shorter: offsets of 200 and 200 give 400, past a
    // `far` of 300, though the straight line is about 283. At exactly `far` the plant keeps its
    // current state.
    const float ground = std::abs(d.x) + std::abs(d.z);
    if (visible) {
        // Points local +z at the camera: an offset of (1, 0, 0) gives atan2(1, 0), 90 degrees
        // about y. With the camera straight above or below there is no heading, so the old
        // rotation stays.
        if (d.x != 0.f || d.z != 0.f) self.setRotation(glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0, 1, 0)));
        if (ground > far) SetInvisible();
    } else if (ground < far) {
        SetVisible();
    }
}

void KorVegetable::SetVisible() {
    if (r) r->setEnabled(true);
    visible = true;
}

void KorVegetable::SetInvisible() {
    if (r) r->setEnabled(false);
    visible = false;
}

} // namespace world
