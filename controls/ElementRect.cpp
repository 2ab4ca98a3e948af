#include "controls/ElementRect.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Selectable.h"
#include "engine/widgets/UiImage.h"

namespace controls {

using engine::RectTransform;

glm::vec2 elementSize(engine::GameObject& o) { return RectTransform::of(o).rect().size(); }
void setElementSize(engine::GameObject& o, glm::vec2 size) { RectTransform::of(o).setSize(size); }
void setElementPivot(engine::GameObject& o, glm::vec2 pivot) { RectTransform::of(o).pivot = pivot; }
void setAnchoredPosition(engine::GameObject& o, glm::vec2 position) {
    RectTransform::of(o).anchoredPosition = position;
}
void setWorldPosition(engine::GameObject& o, glm::vec3 position) { RectTransform::of(o).setWorldPosition(position); }
std::array<glm::vec3, 4> worldCorners(engine::GameObject& o) { return RectTransform::of(o).worldCorners(); }
// Under a screen canvas world positions are screen pixels.
glm::vec2 worldToScreen(engine::GameObject&, glm::vec3 world) { return glm::vec2(world); }
glm::vec2 canvasSize(engine::GameObject& canvas) { return RectTransform::of(canvas).rect().size(); }
glm::ivec2 screenSize(engine::GameObject& o) {
    const engine::Screen& screen = o.engine().screen();
    return {screen.width, screen.height};
}
float canvasScaleFactor(engine::GameObject& o) {
    engine::Canvas* c = engine::Canvas::of(o);
    engine::Canvas* root = c ? c->rootCanvas() : nullptr;
    return root ? root->scaleFactor() : 1.f;
}
void setScreenRotation(engine::GameObject& o, float degrees) {
    o.transform.localRotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}
LocalRect localRect(engine::GameObject& o) {
    const engine::UiRect r = RectTransform::of(o).rect();
    return {r.x, r.y, r.width, r.height};
}
bool screenToLocal(engine::GameObject& o, glm::vec2 screen, glm::vec2& local) {
    return RectTransform::of(o).screenPointToLocal(screen, local);
}
bool preservesAspect(engine::Graphic& picture) {
    auto* image = dynamic_cast<engine::UiImage*>(&picture);
    return image && image->preserveAspect;
}
glm::vec2 spriteSize(engine::Graphic& picture) {
    auto* image = dynamic_cast<engine::UiImage*>(&picture);
    return image ? image->spriteSize() : glm::vec2(0.f);
}
void setFillAmount(engine::Graphic& picture, float amount) {
    if (auto* image = dynamic_cast<engine::UiImage*>(&picture)) {
        image->type = engine::UiImage::Type::Filled;
        image->fillAmount = amount;
    }
}
void setInteractable(engine::GameObject& o, bool on) {
    for (auto* s : o.getComponents<engine::Selectable>()) s->interactable = on;
}

} // namespace controls
