// Wobbles its object about the place it started at: a slow wide sway and a quick
// small one, each from smooth noise, in the object's x and y.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace presentation {

// One smooth noise channel: a 2-D seed that drifts at `speed` per second; each reading
// advances it by the frame time and returns a value in -1..1.
struct NoiseSource {
    glm::vec2 seed{0.f}; // position in the noise field
    float speed = 1.f;   // seed drift per second
    float next(float dt);
};

class CameraShake : public engine::Component {
public:
    // Two layers of sway: a wide slow one and a small quick one (radius in metres, speed
    // of its noise per second).
    float bigRadius = 3.f, bigSpeed = 0.5f;
    float smallRadius = 0.5f, smallSpeed = 2.f;
    glm::vec3 initPos{0.f};                 // the camera's rest position, taken at start
    NoiseSource bigX, bigY, smallX, smallY; // one channel per axis and scale

    static void reflect(engine::Fields<CameraShake>& f) {
        f("bigRadius", &CameraShake::bigRadius)("bigSpeed", &CameraShake::bigSpeed)(
            "smallRadius", &CameraShake::smallRadius)("smallSpeed", &CameraShake::smallSpeed);
    }
    void start() override;
    void update() override;
};

} // namespace presentation
