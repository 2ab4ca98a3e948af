#include "modes/Register.h"

#include "engine/data/ComponentRegistry.h"

namespace modes {

void registerComponents(engine::ComponentRegistry& registry) {
    (void)registry;
}

} // namespace modes
