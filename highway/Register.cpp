#include "highway/Register.h"

#include "engine/data/ComponentRegistry.h"

namespace highway {

void registerComponents(engine::ComponentRegistry&) {}

} // namespace highway
