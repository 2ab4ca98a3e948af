// Where a script's pointer lands on a named element: the centre of its rectangle on the
// screen, as the panel's own hit tests see it.
#include "app/Script.h"
#include "controls/ElementRect.h"
#include "engine/core/Engine.h"
#include "engine/widgets/RectTransform.h"

namespace app {

std::optional<glm::vec2> elementCentre(engine::Engine& engine, const std::string& name) {
    engine::GameObject* object = engine.find(name);
    if (!object || !object->getComponent<engine::RectTransform>()) return std::nullopt;
    glm::vec2 sum(0.f);
    for (const glm::vec3& corner : controls::worldCorners(*object)) sum += controls::worldToScreen(*object, corner);
    return sum / 4.f;
}

} // namespace app
