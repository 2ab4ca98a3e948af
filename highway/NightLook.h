// The stage's light by day and by night: ambient light, fog, the sun's strength and the
// sky colour behind everything, switched when the day clock on "Sky" turns night or day.
// A plain two-state look for the stages until the sky's own blended looks cover them.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace engine {
class Camera;
class Light;
} // namespace engine
namespace world {
class Sky;
}

namespace highway {

struct Look {
    glm::vec3 ambient{0.35f, 0.37f, 0.4f};
    glm::vec3 sky{0.62f, 0.7f, 0.78f}; // fog and the camera's clear colour
    float sun = 1.f;                   // the sun's intensity
    float fogStart = 150.f, fogEnd = 900.f;
    static void reflect(engine::Fields<Look>& f) {
        f("ambient", &Look::ambient)("sky", &Look::sky)("sun", &Look::sun)("fogStart", &Look::fogStart)("fogEnd",
                                                                                                        &Look::fogEnd);
    }
};

class NightLook : public engine::Component {
public:
    Look day;
    Look night{{0.05f, 0.05f, 0.08f}, {0.02f, 0.025f, 0.05f}, 0.04f, 40.f, 420.f};
    engine::Ref<engine::Light> sun;  // "Sun"
    engine::Ref<engine::Camera> cam; // "Cam"
    engine::Ref<world::Sky> clock;   // "Sky"

    void start() override;
    void update() override;

    static void reflect(engine::Fields<NightLook>& f) { f("day", &NightLook::day)("night", &NightLook::night); }

private:
    int applied_ = -1; // 1 night, 0 day, -1 not yet
    void apply(bool night);
};

} // namespace highway
