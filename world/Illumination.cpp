/*
 * Carries the sky's night flag into one material: start() sets it outright, and update() writes
 * only when a due check finds the flag changed.
 */
#include "world/Illumination.h"

#include "engine/render/RenderComponents.h"
#include "world/DrawnMaterial.h"
#include "world/Sky.h"

namespace world {

void Illumination::start() {
    sky_ = sceneSky(engine());
    countdown.draw(engine());
    // Without a sky the surface takes its day state and update() leaves it there.
    apply(sky_ && sky_->isNight);
}

void Illumination::update() {
    if (!countdown.tick() || !sky_) return;
    if (sky_->isNight != nightPrepared) apply(sky_->isNight);
}

void Illumination::apply(bool night) {
    if (auto* r = gameObject().getComponent<engine::MeshRenderer>())
        if (auto m = drawnMaterial(engine(), *r)) m->setFloat("_EmissionLM", night ? NightValue : 0.f);
    nightPrepared = night;
}

} // namespace world
