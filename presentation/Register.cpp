#include "presentation/Register.h"

#include "engine/data/ComponentRegistry.h"

namespace presentation {

void registerComponents(engine::ComponentRegistry& registry) {
    (void)registry;
}

} // namespace presentation
