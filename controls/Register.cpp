#include "controls/Register.h"

#include "controls/AxisCarController.h"
#include "engine/data/ComponentRegistry.h"

namespace controls {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<AxisCarController>("AxisCarController");
}

} // namespace controls
