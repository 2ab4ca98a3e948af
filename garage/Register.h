// Makes this room's components known to scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace garage {

void registerComponents(engine::ComponentRegistry& registry);

} // namespace garage
