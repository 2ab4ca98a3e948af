#include "presentation/CarShadow.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"

namespace presentation {

using engine::GameObject;

namespace {
constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
constexpr glm::vec3 kDown{0.f, -1.f, 0.f};
constexpr float kRayLength = 100.f;

// The shortest rotation taking unit vector a onto unit vector b.
glm::quat fromTo(const glm::vec3& a, const glm::vec3& b) {
    const float d = glm::dot(a, b);
    if (d < -0.99999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1.f, 0.f, 0.f));
    const glm::vec3 axis = glm::cross(a, b);
    return glm::normalize(glm::quat(1.f + d, axis.x, axis.y, axis.z));
}

const engine::PhysicsWorld* worldOf(const engine::Engine& e) { return e.service<engine::PhysicsWorld>(); }
} // namespace

void CarShadow::awake() {
    GameObject& self = gameObject();
    lead = self.parent();
    const int carLayer = lead ? lead->layer : self.layer;
    layerMask =
        int(~(engine::layerBit(carLayer) | engine::layerBit(self.layer) | engine::layerBit(kExtraSkippedLayer)));
    localPos = self.transform.localPosition;
}

void CarShadow::start() { tr = &gameObject(); }

glm::vec3 CarShadow::NormalToGround(const glm::vec3& point) const {
    engine::RaycastHit hit;
    return groundBelow(point, hit) ? hit.normal : kUp;
}

bool CarShadow::PointOnGroundDy(const glm::vec3& point, float dy, glm::vec3& out) const {
    engine::RaycastHit hit;
    if (!groundBelow(point, hit)) return false;
    out = hit.point + glm::vec3(0.f, dy, 0.f);
    return true;
}

bool CarShadow::groundBelow(const glm::vec3& point, engine::RaycastHit& hit) const {
    const engine::PhysicsWorld* world = worldOf(engine());
    return world && world->raycast(point + glm::vec3(0.f, 0.5f, 0.f), kDown, kRayLength, hit, uint32_t(layerMask));
}

void CarShadow::update() {
    if (!lead || !tr) return;
    GameObject& car = *lead;
    const glm::vec3 carPos = car.position();
    glm::vec3 point, normal;
    const bool found = findGround(carPos, point, normal);
    if (found != onGround_) show(found);
    onGround_ = found;
    if (!found) {
        // Nothing below within reach (airborne over a gap, off the map): the shadow
        // rides along where it was built and is not drawn.
        tr->transform.localPosition = localPos;
        tr->transform.localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
        return;
    }
    tr->setPosition(point + glm::vec3(0.f, kLift, 0.f));
    // Up along the ground's normal, then turned about it by the car's heading.
    const glm::quat tilt = fromTo(kUp, glm::normalize(normal));
    const float yawDegrees = engine::yawDegreesFromQuat(car.rotation());
    tr->setRotation(glm::angleAxis(yawDegrees / 57.2958f, glm::normalize(normal)) * tilt);
}

bool CarShadow::findGround(const glm::vec3& carPos, glm::vec3& point, glm::vec3& normal) {
    // Close to where the ground was last looked up, the car's point is carried onto
    // the plane found there: exact on flat and evenly sloped ground, and it spares a
    // ray on most frames. A steep face (a wall, a kerb's side) is looked up every frame.
    const glm::vec2 moved(carPos.x - castFrom_.x, carPos.z - castFrom_.z);
    if (planeKnown_ && ++framesSinceCast_ < kRecastFrames &&
        glm::dot(moved, moved) < kRecastDistance * kRecastDistance) {
        normal = groundNormal_;
        point =
            glm::vec3(carPos.x,
                      groundPoint_.y -
                          (normal.x * (carPos.x - groundPoint_.x) + normal.z * (carPos.z - groundPoint_.z)) / normal.y,
                      carPos.z);
        return true;
    }
    // One ray from just above the car gives both the ground point and its slope, and a
    // ray from high above would take the slope of an overpass or a roof over the road.
    engine::RaycastHit hit;
    const bool found = groundBelow(carPos, hit);
    castFrom_ = carPos;
    framesSinceCast_ = 0;
    planeKnown_ = found && hit.normal.y >= kMinPlaneUp;
    if (!found) return false;
    groundPoint_ = hit.point;
    groundNormal_ = hit.normal;
    point = hit.point;
    normal = hit.normal;
    return true;
}

void CarShadow::show(bool on) {
    for (engine::MeshRenderer* r : gameObject().getComponentsInChildren<engine::MeshRenderer>(true)) r->setEnabled(on);
}

} // namespace presentation
