#include "engine/widgets/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/widgets/ContentSizeFitter.h"

namespace engine {

void Canvas::forceUpdateCanvases(Engine& engine) {
    std::vector<Canvas*> canvases;
    for (const Scene* s : {static_cast<const Scene*>(&engine.scene()), &engine.keptObjects()})
        for (auto& root : s->roots())
            for (Canvas* c : root->getComponentsInChildren<Canvas>()) canvases.push_back(c);
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) c->rebuildLayout();
}

Canvas* Canvas::of(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

void Canvas::rebuildLayout() {
    ++layoutPasses_;
    // A nested canvas lays out its own subtree.
    for (ContentSizeFitter* f : gameObject().getComponentsInChildren<ContentSizeFitter>())
        if (f->isActiveAndEnabled() && of(f->gameObject()) == this) f->fit();
}

} // namespace engine
