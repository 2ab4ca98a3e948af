// Registers the widget component types for scene and template files, and installs
// the per-frame widget system (pointer routing) in an engine.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;

void registerWidgetComponents(ComponentRegistry& registry);
void installWidgets(Engine& engine);
} // namespace engine
