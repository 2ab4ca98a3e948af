/*
 * Polls the clock each frame and, when night and day change over, copies the matching Look to the
 * renderer, the sun and the camera; a target that is absent is skipped.
 */
#include "highway/NightLook.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "world/Sky.h"

namespace highway {

void NightLook::start() {
    engine::Engine& e = engine();
    if (auto* o = e.find("Sun")) sun = o->getComponent<engine::Light>();
    if (auto* o = e.find("Cam")) cam = o->getComponent<engine::Camera>();
    if (auto* o = e.find("Sky")) clock = o->getComponent<world::Sky>();
    update();
}

void NightLook::update() {
    // With no clock in the scene the day look holds.
    const bool night = clock && clock->isNight;
    // applied_ starts at -1, matching neither state, so the first call applies a look.
    if (int(night) != applied_) apply(night);
}

void NightLook::apply(bool night) {
    applied_ = int(night);
    const Look& l = night ? this->night : day;
    if (auto* renderer = engine().service<engine::Renderer>()) {
        engine::RenderSettings& s = renderer->settings();
        s.ambientColor = l.ambient;
        s.fog = true;
        s.fogColor = l.sky;
        s.fogStart = l.fogStart;
        s.fogEnd = l.fogEnd;
    }
    if (sun) sun->intensity = l.sun;
    if (cam) cam->clearColor = glm::vec4(l.sky, 1.f);
}

} // namespace highway
