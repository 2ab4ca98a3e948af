/*
 * Enters the components of this module in the engine's registry under string names, along with the
 * methods that can be called by name.
 */
#include "modes/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "modes/FogSettings.h"
#include "modes/GameControl.h"
#include "modes/Measure.h"
#include "modes/SpeedGearReadout.h"
#include "modes/lbResult100kmh.h"

namespace modes {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<FogSettings>("FogSettings");
    registry.add<GameControl>("GameControl");
    registry.add<Measure>("Measure");
    registry.add<lbResult100kmh>("lbResult100kmh");
    registry.add<SpeedGearReadout>("SpeedGearReadout");
    // The strings are separate from the C++ identifiers: renaming a method leaves its registered
    // name, and whatever refers to it, unchanged.
    registry.addOperation<GameControl>("HideMessage", &GameControl::HideMessage);
    registry.addOperation<GameControl>("RestorePlayer", &GameControl::RestorePlayer);
    registry.addOperation<GameControl>("LoadLocalPlayerCarOffline", &GameControl::LoadLocalPlayerCarOffline);
    registry.addOperation<Measure>("UpdateLabels", &Measure::UpdateLabels);
}

} // namespace modes
