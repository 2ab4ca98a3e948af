/*
 * Finds the view camera, by name first and otherwise by a depth-first walk of the scene's roots in
 * order.
 */
#include "world/MainCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderComponents.h"

namespace world {

namespace {
engine::GameObject* screenCamera(engine::GameObject& o) {
    // An inactive object ends the search of its whole subtree.
    if (!o.activeInHierarchy()) return nullptr;
    // A camera with a target texture draws off screen, so it is passed over, but its children are
    // still searched.
    if (auto* c = o.getComponent<engine::Camera>(); c && c->targetTexture.empty()) return &o;
    for (auto& ch : o.children())
        if (engine::GameObject* found = screenCamera(*ch)) return found;
    return nullptr;
}
} // namespace

engine::GameObject* mainCamera(engine::Engine& engine) {
    if (engine::GameObject* cam = engine.find("Cam")) return cam;
    for (auto& root : engine.scene().roots())
        if (engine::GameObject* found = screenCamera(*root)) return found;
    return nullptr;
}

} // namespace world
