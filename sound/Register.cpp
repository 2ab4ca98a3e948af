#include "sound/Register.h"

#include "engine/data/ComponentRegistry.h"

namespace sound {

void registerComponents(engine::ComponentRegistry&) {}

} // namespace sound
