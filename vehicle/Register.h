// Registers the vehicle simulation's component types for scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace vehicle {
void registerComponents(engine::ComponentRegistry& registry);
}
