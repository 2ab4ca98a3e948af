#include "garage/Register.h"

#include "engine/data/ComponentRegistry.h"

namespace garage {

void registerComponents(engine::ComponentRegistry&) {}

} // namespace garage
