#include "vehicle/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "vehicle/AeroDrag.h"
#include "vehicle/Axles.h"
#include "vehicle/CarController.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Wheel.h"

namespace vehicle {

void registerComponents(engine::ComponentRegistry& r) {
    r.add<Drivetrain>("Drivetrain");
    r.add<Axles>("Axles");
    r.add<Wheel>("Wheel");
    r.add<CarSound>("CarSound");
    r.add<AeroDrag>("AeroDrag");
    r.add<CarController>("CarController");
}

} // namespace vehicle
