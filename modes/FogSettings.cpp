/*
 * Copies the fields into the renderer's settings in awake; a field changed afterwards has no
 * effect by itself, and without a renderer nothing happens.
 */
#include "modes/FogSettings.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace modes {

void FogSettings::awake() {
    auto* renderer = engine().service<engine::Renderer>();
    if (!renderer) return; // not drawing
    engine::RenderSettings& s = renderer->settings();
    s.ambientColor = ambientColor;
    s.fog = fog;
    s.fogColor = fogColor;
    s.fogStart = fogStart;
    s.fogEnd = fogEnd;
}

} // namespace modes
