/*
 * Supplies the night lights with their check period and the sky they watch.
 */
#include "world/NightSwitch.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "world/Sky.h"

namespace world {

// tick() fires once cc passes cc_max, so a cc_max of 200 means every 201st frame.
void NightCountdown::draw(engine::Engine& engine) { cc_max = 200 + engine.random().range(0, 200); }

Sky* sceneSky(engine::Engine& engine) {
    engine::GameObject* o = engine.find("Sky");
    return o ? o->getComponent<Sky>() : nullptr;
}

} // namespace world
