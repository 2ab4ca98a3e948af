/*
 * Enters Highway, Vehicle and EvacuateButton in the registry by name, and adds the button's
 * OnClick as an operation with its own name.
 */
#include "highway/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "highway/EvacuateButton.h"
#include "highway/Highway.h"
#include "highway/Vehicle.h"

namespace highway {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<Highway>("Highway");
    registry.add<Vehicle>("Vehicle");
    registry.add<EvacuateButton>("EvacuateButton");
    registry.addOperation<EvacuateButton>("OnClick", &EvacuateButton::OnClick);
}

} // namespace highway
