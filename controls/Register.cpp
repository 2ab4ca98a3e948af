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

    // The panel's one-step operations, for buttons of the scene data ("Control.SwitchCamera").
    registry.addOperation<Control>("SwitchCamera", &Control::SwitchCamera);
    registry.addOperation<Control>("SwitchLight", &Control::SwitchLight);
    registry.addOperation<Control>("SwitchGear", &Control::SwitchGear);
    registry.addOperation<Control>("Steer", &Control::Steer);
    registry.addOperation<Control>("StopSteer", &Control::StopSteer);
    registry.addOperation<Control>("SetIgnitionKey", &Control::SetIgnitionKey);
    registry.addOperation<Control>("SetActiveSchemeIndex", &Control::SetActiveSchemeIndex);
    registry.addOperation<Control>("SetAutoGearbox", &Control::SetAutoGearbox);
    registry.addOperation<Control>("SetScreenSteering", &Control::SetScreenSteering);
    registry.addOperation<Control>("SetHyroSteering", &Control::SetHyroSteering);
    registry.addOperation<Control>("SetButtonsSteering", &Control::SetButtonsSteering);
    registry.addOperation<Control>("UpdateElementsLoadTime", &Control::UpdateElementsLoadTime);
    registry.addOperation<Control>("ActivateOnline", &Control::ActivateOnline);
    registry.addOperation<Control>("ExitGame", &Control::ExitGame);
    registry.addOperation<Control>("Evacuate", &Control::Evacuate);
}

} // namespace controls
