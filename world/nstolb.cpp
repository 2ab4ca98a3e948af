/*
 * Switches a set of lamps by the sky's night flag, at start and then when a due check finds it
 * changed.
 */
#include "world/nstolb.h"

#include "world/Sky.h"

namespace world {

void nstolb::start() {
    sky_ = sceneSky(engine());
    countdown.draw(engine());
    // Without a sky the lamps are hidden and stay so.
    apply(sky_ && sky_->isNight);
}

void nstolb::update() {
    if (!countdown.tick() || !sky_) return;
    if (sky_->isNight != nightPrepared) apply(sky_->isNight);
}

void nstolb::apply(bool night) {
    for (auto& lamp : lights)
        if (lamp) lamp->setActive(night);
    nightPrepared = night;
}

} // namespace world
