#include "highway/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "highway/Highway.h"
#include "highway/NightLook.h"
#include "highway/Vehicle.h"

namespace highway {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<Highway>("Highway");
    registry.add<Vehicle>("Vehicle");
    registry.add<NightLook>("NightLook");
}

} // namespace highway
