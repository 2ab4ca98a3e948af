#include "controls/Register.h"

#include "controls/AxisCarController.h"
#include "controls/Control.h"
#include "controls/ControlEventHandler.h"
#include "engine/data/ComponentRegistry.h"

namespace controls {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<AxisCarController>("AxisCarController");
    registry.add<Control>("Control");
    registry.add<ControlEventHandler>("ControlEventHandler");
}

} // namespace controls
