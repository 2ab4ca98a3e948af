// The showcase drift, the noise shake and the in-car head roll.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "presentation/CameraShake.h"
#include "presentation/GCam.h"
#include "presentation/InCarEffect.h"
#include "presentation/PerlinNoise.h"
#include "presentation/ViewBlend.h"

namespace presentation {

void GCam::update() {
    // Maps the sine from -1..1 to 0..1; a full trip there and back takes about 63 seconds of game
    // time.
    lerp = 0.5f * float(std::sin(time().gameTime / 10.0)) + 0.5f;
    if (!camPos1 || !camPos2) return;
    gameObject().setPosition(flightPosition(camPos1->position(), camPos2->position(), lerp));
    gameObject().setRotation(blendRotation(camPos1->rotation(), camPos2->rotation(), lerp));
}

float NoiseSource::next(float dt) {
    // Both coordinates move by the same step, so the reading point drifts diagonally through the
    // noise.
    seed += glm::vec2(speed * dt);
    return 2.f * perlinNoise(seed.x, seed.y) - 1.f;
}

void CameraShake::start() {
    initPos = gameObject().position();
    engine::Random& r = engine().random();
    // Each channel gets its own random starting point, so the axes and scales do not move in step.
    auto source = [&r](float speed) { return NoiseSource{{r.value(), r.value()}, speed}; };
    bigX = source(bigSpeed);
    bigY = source(bigSpeed);
    smallX = source(smallSpeed);
    smallY = source(smallSpeed);
}

void CameraShake::update() {
    const float dt = time().deltaTime;
    const float bx = bigX.next(dt), by = bigY.next(dt), sx = smallX.next(dt), sy = smallY.next(dt);
    const glm::vec3 offset(bx * bigRadius + sx * smallRadius, by * bigRadius + sy * smallRadius, 0.f);
    // The offset is added to the rest position, not the current one, so it cannot build up from
    // frame to frame.
    gameObject().setPosition(initPos + offset);
}

float InCarEffect::limitRoll(float z) {
    // Holds the roll within 8 degrees either side of level: 90 becomes 8, 300 becomes 352, and 5
    // or 355 stay.
    if (z > 8.f && z < 200.f) return 8.f;
    if (z >= 200.f && z < 352.f) return 352.f; // 200 itself too: no gap at the fold
    return z;
}

void InCarEffect::update() {
    float z = engine::eulerDegreesFromQuat(gameObject().rotation()).z;
    z = std::fmod(z, 360.f);
    // fmod keeps the sign, and limitRoll expects 0 to 360: -10 becomes 350.
    if (z < 0.f) z += 360.f;
    nz = limitRoll(z);
    if (!CarCam) return;
    glm::vec3 e = engine::eulerDegreesFromQuat(CarCam->transform.localRotation);
    e.z = nz;
    CarCam->transform.localRotation = engine::quatFromEulerDegrees(e);
}

} // namespace presentation
