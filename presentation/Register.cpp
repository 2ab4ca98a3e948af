#include "presentation/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "presentation/DashBoard.h"

namespace presentation {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<DashBoard>("DashBoard");
}

} // namespace presentation
