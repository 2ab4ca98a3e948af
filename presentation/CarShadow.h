// A flat shadow under the car: every frame it is laid on the ground below the car,
// 3 cm above it, tilted to the ground's slope and turned to the car's heading. One
// downward ray cast from just above the car finds the ground point and its slope; it
// skips the car's layer, the shadow's own and layer 27, so the car never catches its
// own shadow.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace engine {
struct RaycastHit;
}

class CarShadow : public engine::Component {
public:
    static constexpr int kExtraSkippedLayer = 27;
    static constexpr float kLift = 0.03f; // m above the ground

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
    void show(bool on);
    bool onGround_ = true;
};
