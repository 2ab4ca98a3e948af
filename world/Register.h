// Makes this room's components known to scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace world {

void registerComponents(engine::ComponentRegistry& registry);

} // namespace world
