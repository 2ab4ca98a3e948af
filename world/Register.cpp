/*
 * Binds each component class to the name by which the registry knows it.
 */
#include "world/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "world/GreenAroundRoad.h"
#include "world/Illumination.h"
#include "world/KorVegetable.h"
#include "world/Migalka.h"
#include "world/Sky.h"
#include "world/far_forest_obtacle.h"
#include "world/nstolb.h"

namespace world {

// Scene and template files refer to these strings, so a class can be renamed in C++ as long as its
// string stays. A new component needs its own line here.
void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<Sky>("Sky");
    registry.add<Illumination>("Illumination");
    registry.add<nstolb>("nstolb");
    registry.add<Migalka>("Migalka");
    registry.add<KorVegetable>("KorVegetable");
    registry.add<far_forest_obtacle>("far_forest_obtacle");
    registry.add<GreenAroundRoad>("GreenAroundRoad");
}

} // namespace world
