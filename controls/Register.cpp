#include "controls/Register.h"

#include "engine/data/ComponentRegistry.h"

namespace controls {

void registerComponents(engine::ComponentRegistry& registry) {
    (void)registry;
}

} // namespace controls
