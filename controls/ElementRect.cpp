#include "controls/ElementRect.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Selectable.h"

namespace controls {

glm::vec2 elementSize(engine::GameObject& o) { return engine::RectTransform::of(o).size; }
void setElementSize(engine::GameObject& o, glm::vec2 size) { engine::RectTransform::of(o).size = size; }
void setElementPivot(engine::GameObject&, glm::vec2) {}
void setAnchoredPosition(engine::GameObject& o, glm::vec2 position) {
    o.transform.localPosition = glm::vec3(position, 0.f);
}
void setWorldPosition(engine::GameObject& o, glm::vec3 position) { o.setPosition(position); }
std::array<glm::vec3, 4> worldCorners(engine::GameObject& o) {
    const glm::vec2 s = elementSize(o);
    return {o.transformPoint({0, 0, 0}), o.transformPoint({0, s.y, 0}), o.transformPoint({s.x, s.y, 0}),
            o.transformPoint({s.x, 0, 0})};
}
glm::vec2 worldToScreen(engine::GameObject&, glm::vec3 world) { return glm::vec2(world); }
glm::vec2 canvasSize(engine::GameObject& canvas) { return elementSize(canvas); }
float canvasScaleFactor(engine::GameObject&) { return 1.f; }
void setScreenRotation(engine::GameObject& o, float degrees) {
    o.transform.localRotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}
LocalRect localRect(engine::GameObject& o) {
    const glm::vec2 s = elementSize(o);
    return {0.f, 0.f, s.x, s.y};
}
bool screenToLocal(engine::GameObject& o, glm::vec2 screen, glm::vec2& local) {
    local = glm::vec2(o.inverseTransformPoint(glm::vec3(screen, 0.f)));
    return true;
}
bool preservesAspect(engine::Graphic&) { return false; }
glm::vec2 spriteSize(engine::Graphic&) { return {0.f, 0.f}; }
void setFillAmount(engine::Graphic&, float) {}
void setInteractable(engine::GameObject& o, bool on) {
    for (auto* s : o.getComponents<engine::Selectable>()) s->interactable = on;
}

} // namespace controls
