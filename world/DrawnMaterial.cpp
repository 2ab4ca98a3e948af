/*
 * Fills an empty shared material once, by library name or else from the renderer's inline
 * material, and hands the same one back on later calls.
 */
#include "world/DrawnMaterial.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"

namespace world {

std::shared_ptr<engine::Material> drawnMaterial(engine::Engine& engine, engine::MeshRenderer& r) {
    if (!r.shared) {
        auto* renderer = engine.service<engine::Renderer>();
        // A named material without a renderer service stays unset, so the result is null and a
        // later call tries again.
        if (!r.sharedMaterial.empty() && renderer) r.shared = renderer->materials().get(r.sharedMaterial);
        else if (r.sharedMaterial.empty()) r.shared = std::make_shared<engine::Material>(r.material);
    }
    return r.shared;
}

} // namespace world
