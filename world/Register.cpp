#include "world/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "world/Sky.h"

namespace world {

void registerComponents(engine::ComponentRegistry& registry) { registry.add<Sky>("Sky"); }

} // namespace world
