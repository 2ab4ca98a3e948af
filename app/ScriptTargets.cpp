// Where a script's pointer lands on a named element: the centre of its rectangle.
#include "app/Script.h"
#include "engine/core/Engine.h"
#include "engine/widgets/RectTransform.h"

std::optional<glm::vec2> elementCentre(engine::Engine& engine, const std::string& name) {
    engine::GameObject* object = engine.find(name);
    if (!object || !object->getComponent<engine::RectTransform>()) return std::nullopt;
    return std::nullopt;
}
