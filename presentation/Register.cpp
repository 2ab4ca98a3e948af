#include "presentation/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "presentation/CarShadow.h"
#include "presentation/DashBoard.h"
#include "presentation/KorDashboard.h"

namespace presentation {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<CarShadow>("CarShadow");
    registry.add<DashBoard>("DashBoard");
    registry.add<KorDashboard>("KorDashboard");
}

} // namespace presentation
