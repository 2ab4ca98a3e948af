// Registers the user-interface component types for scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace ui {

void registerComponents(engine::ComponentRegistry& registry);

} // namespace ui
