// Makes the online room's components known to scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace online {

void registerComponents(engine::ComponentRegistry& registry);

} // namespace online
