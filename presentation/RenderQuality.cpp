/*
 * Adjusts rendering cost and visibility while the scene runs. KorFPS turns a measured frame rate
 * into a level that sets cull distances and sun shadows, while EffectController follows the
 * renderer's quality level and the sky's night flag. KorTransparentRadius works per object from
 * its distance to the camera. Several setters are called just when the value differs, so an
 * unchanged state causes no repeated switching.
 */
#include "presentation/RenderQuality.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "presentation/MotionBlurEdge.h"
#include "world/NightSwitch.h"
#include "world/Sky.h"

namespace presentation {

void KorFPS::start() {
    if (engine::GameObject* o = engine().find("Cam")) cam = o->getComponent<engine::Camera>();
    distances.assign(32, 0.f);
    timeleft = updateInterval;
    // A light already set by the scene ends the loop at once; otherwise the first object found
    // that has a light wins.
    for (const char* name : {"Sunlight", "Sun"}) {
        if (light) break;
        if (engine::GameObject* sun = engine().find(name)) light = sun->getComponent<engine::Light>();
    }
    useLight = light.get() != nullptr;
}

void KorFPS::update() {
    const float dt = time().deltaTime;
    if (dt <= 0.f) return; // a frame of no time has no rate
    timeleft -= dt;
    accum += 1.f / dt;
    ++frames;
    if (timeleft > 0.f) return;
    // This is the mean of the per-frame rates, not frames divided by time: frames of 10 ms and 40
    // ms give (100 + 25) / 2 = 62.5.
    fps = accum / float(frames);
    timeleft = updateInterval;
    accum = 0.f;
    frames = 0;
    if (!useLight) return;
    // Between 35 and 55 fps the level holds, which keeps it from swinging. It moves one step per
    // window: from 15 to 16, level_01 becomes 0.533 and the grass distance goes from 100 to about
    // 107.
    if (fps < 35.f) current_level = std::max(current_level - 1, kMinLevel);
    if (fps > 55.f) current_level = std::min(current_level + 1, kMaxLevel);
    level_01 = float(current_level) / float(kMaxLevel);
    OptimizeDistances();
    OptimizeShadows();
}

void KorFPS::OptimizeDistances() {
    if (distances.size() < 32) distances.resize(32, 0.f);
    distances[kGrassLayer] = grass_default * level_01;
    distances[kTreeLayer] = tree_default * level_01;
    distances[kUnderGrassLayer] = under_grass_default * level_01;
    if (cam) cam->layerCullDistances = distances;
}

void KorFPS::OptimizeShadows() {
    if (!light) return;
    const engine::LightShadows want =
        current_level >= kShadowLevel ? engine::LightShadows::Soft : engine::LightShadows::None;
    if (light->shadows != want) light->shadows = want;
}

void EffectController::reflect(engine::Fields<EffectController>& f) {
    f("generate2dReflection", &EffectController::generate2dReflection)("glowEffect", &EffectController::glowEffect)(
        "motionBlur", &EffectController::motionBlur)("colorCorrection", &EffectController::colorCorrection);
}

void EffectController::start() { sky_ = world::sceneSky(engine()); }

void EffectController::update() {
    const auto* renderer = engine().service<engine::Renderer>();
    const bool on = renderer && renderer->qualityLevel() > kEffectsAbove;
    for (engine::Component* e :
         {static_cast<engine::Component*>(generate2dReflection.get()),
          static_cast<engine::Component*>(motionBlur.get()), static_cast<engine::Component*>(colorCorrection.get())})
        if (e && e->enabled() != on) e->setEnabled(on);
    // Glow also needs the night; without a sky it follows the quality level alone.
    const bool glow = on && (!sky_ || sky_->isNight);
    if (glowEffect && glowEffect->enabled() != glow) glowEffect->setEnabled(glow);
}

void KorTransparentRadius::start() {
    cam = engine().find("Cam");
    c = glm::vec4(1.f);
}

float KorTransparentRadius::opacityAt(float d) const {
    if (d >= maxRad) return 1.f;
    if (d <= minRad) return 0.f;
    // With radii 10 and 20, distance 15 gives 0.5. The two tests above leave this line a positive
    // divisor, even when both radii are equal.
    return (d - minRad) / (maxRad - minRad);
}

engine::Material* KorTransparentRadius::TransparentMaterial() const {
    auto* mr = gameObject().getComponent<engine::MeshRenderer>();
    return mr ? &mr->activeMaterial() : nullptr;
}

void KorTransparentRadius::update() {
    if (!cam) return;
    const glm::vec3 d = cam->position() - gameObject().position();
    r = std::abs(d.x) + std::abs(d.z);
    auto* mr = gameObject().getComponent<engine::MeshRenderer>();
    if (!mr) return;
    const bool visible = r < visibleRadius;
    if (mr->enabled() != visible) mr->setEnabled(visible);
    // An undrawn object keeps its last r, a and c, and its material is left untouched.
    if (!visible) return;
    a = opacityAt(r);
    c = glm::vec4(1.f, 1.f, 1.f, a);
    mr->activeMaterial().setColor("_TintColor", c);
}

void TestScript::start() { engine::log(std::to_string(int(std::ceil(2.2)))); }

} // namespace presentation
