// Makes this room's components known to scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace controls {

void registerComponents(engine::ComponentRegistry& registry);

} // namespace controls
