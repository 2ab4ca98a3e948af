// Registers the tuning component types for scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace tuning {

void registerComponents(engine::ComponentRegistry& registry);

} // namespace tuning
