#include "vehicle/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "vehicle/Axles.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"

namespace vehicle {

void registerComponents(engine::ComponentRegistry& r) {
    r.add<Drivetrain>("Drivetrain");
    r.add<Axles>("Axles");
    r.add<CarSound>("CarSound");
}

} // namespace vehicle
