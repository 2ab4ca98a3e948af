// A flat shadow under the car: every frame it is laid on the ground below the car,
// 3 cm above it, tilted to the ground's slope and turned to the car's heading. A
// downward ray cast from just above the car finds the ground point and its slope; it
// skips the car's layer, the shadow's own and layer 27, so the car never catches its
// own shadow. The ray is cast again once the car has moved half a metre or ten frames
// have passed; in between the shadow slides on the plane the ray found.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace engine {
struct RaycastHit;
}

namespace presentation {

class CarShadow : public engine::Component {
public:
    static constexpr int kExtraSkippedLayer = 27;
    static constexpr float kLift = 0.03f;          // m above the ground
    static constexpr float kRecastDistance = 0.5f; // m the car moves across the ground before the next ray
    static constexpr int kRecastFrames = 10;       // frames at most between two rays
    static constexpr float kMinPlaneUp = 0.5f;     // a ground steeper than 60 degrees is looked up every frame

    engine::Ref<engine::GameObject> lead; // the followed car: the shadow's parent
    int layerMask = -1;                   // layers the ground rays may hit
    glm::vec3 localPos{0.f};              // the shadow's place on the car as built
    engine::GameObject* tr = nullptr;     // the shadow itself

    static void reflect(engine::Fields<CarShadow>& f) {
        f("lead", &CarShadow::lead)("layerMask", &CarShadow::layerMask)("localPos", &CarShadow::localPos);
    }

    void awake() override;
    void start() override;
    void update() override;

    // The ground's surface normal below a point; straight up when there is no ground.
    glm::vec3 NormalToGround(const glm::vec3& point) const;
    // The ground point below a point, raised by dy; false when there is no ground.
    bool PointOnGroundDy(const glm::vec3& point, float dy, glm::vec3& out) const;

    // Whether the last frame found ground under the car (the shadow is drawn only then).
    bool onGround() const { return onGround_; }

private:
    // The nearest ground below a point, cast from 0.5 m above it.
    bool groundBelow(const glm::vec3& point, engine::RaycastHit& hit) const;
    // The ground point and normal below the car: from a new ray, or on the plane of the last.
    bool findGround(const glm::vec3& carPos, glm::vec3& point, glm::vec3& normal);
    void show(bool on);
    bool onGround_ = true;
    bool planeKnown_ = false; // the last ray found ground that the next frames may slide on
    int framesSinceCast_ = 0;
    glm::vec3 castFrom_{0.f};    // the car's position at the last ray
    glm::vec3 groundPoint_{0.f}; // and the ground it found there
    glm::vec3 groundNormal_{0.f, 1.f, 0.f};
};

} // namespace presentation
