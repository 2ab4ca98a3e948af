// The engine's own component types and systems, which every test engine but the `own`
// ones gets first; the layers of the game come on top (InstallLayer.cpp.in).
#pragma once
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AdProvider.h"
#include "engine/render/RenderComponents.h"
#include "engine/widgets/Register.h"

namespace t2test {

inline void installEngineParts(engine::Engine& engine) {
    engine::registerPhysicsComponents(engine.registry());
    engine::installPhysics(engine);
    engine::registerRenderComponents(engine.registry());
    engine::registerAudioComponents(engine.registry());
    engine::registerWidgetComponents(engine.registry());
    engine::installWidgets(engine);
    engine::installAds(engine); // the provider the setting "ads.provider" names
}

} // namespace t2test
