// Registers the widget component types for scene and template files.
#pragma once

namespace engine {
class ComponentRegistry;

void registerWidgetComponents(ComponentRegistry& registry);
} // namespace engine
