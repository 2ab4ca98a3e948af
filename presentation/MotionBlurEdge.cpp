/*
 * Drives a screen effect that blends the picture with its own last output towards the edges.
 * awake() registers the shader once per renderer and adds the effect. fixedUpdate() then turns the
 * distance covered since the last physics step into speedFactor, and update() turns that factor
 * and the radii into shader values each frame. The settings are clamped in place, so out-of-range
 * values are overwritten.
 */
#include "presentation/MotionBlurEdge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace presentation {

namespace {
// New picture kept: all of it inside the inner ring, _AccumOrig of it past the outer one.
constexpr const char* kShader = R"(
uniform float _AccumOrig;
uniform vec4 _CenterPos;     // centre x, y in pixels; 1 / ring width; inner radius / ring width
uniform float _TransitionCurve;
uniform float _Debug;
void main() {
    vec3 now = texture(u_source, v_uv).rgb;
    vec3 before = texture(u_history, v_uv).rgb;
    float d = length(v_uv * u_size - _CenterPos.xy);
    float t = pow(clamp(d * _CenterPos.z - _CenterPos.w, 0.0, 1.0), max(_TransitionCurve, 0.01));
    float keep = mix(1.0, _AccumOrig, t);
    vec3 c = mix(before, now, keep);
    fragColor = vec4(_Debug > 0.5 ? vec3(t, 1.0 - keep, 0.0) : c, 1.0);
}
)";
} // namespace

void MotionBlurEdge::awake() {
    lastPos = gameObject().position();
    if (auto* renderer = engine().service<engine::Renderer>(); renderer && !renderer->hasEffect(kEffect))
        renderer->registerEffect(kEffect, kShader, {{"_AccumOrig", 1.f}, {"_TransitionCurve", 1.f}, {"_Debug", 0.f}});
    auto& e = gameObject().addComponent<engine::ScreenEffect>();
    e.effect = kEffect;
    e.keepHistory = true; // the accumulation picture
    effect_ = &e;
}

void MotionBlurEdge::onEnable() {
    if (effect_) effect_->setEnabled(true);
}

void MotionBlurEdge::onDisable() {
    if (effect_) effect_->setEnabled(false); // the renderer frees its pictures once unused
}

// Speed is the part of the movement along the object's forward axis, so sideways or vertical
// motion adds nothing; reversing counts like driving ahead.
void MotionBlurEdge::fixedUpdate() {
    maxSpeed = std::max(maxSpeed, 0.f);
    minSpeed = std::clamp(minSpeed, 0.f, maxSpeed);
    const float step = time().fixedDeltaTime;
    const glm::vec3 pos = gameObject().position();
    speed = step > 0.f ? std::abs(glm::dot(gameObject().forward(), pos - lastPos)) / step : 0.f;
    lastPos = pos;
    // With limits 10 and 60, a speed of 35 gives 0.5. Equal limits would divide by zero, so they
    // act as a switch.
    speedFactor = maxSpeed > minSpeed ? std::clamp((speed - minSpeed) / (maxSpeed - minSpeed), 0.f, 1.f)
                                      : (speed >= maxSpeed ? 1.f : 0.f);
}

void MotionBlurEdge::update() {
    if (!effect_) return;
    endRadius = std::clamp(endRadius, 0.01f, 10.f);
    startRadius = std::clamp(startRadius, 0.01f, 10.f);
    const auto& screen = engine().screen();
    const float w = float(std::max(screen.width, 1)), h = float(std::max(screen.height, 1));
    // At height 1080, radii 0.2 and 0.5 are 108 and 270 pixels and the ring 162. A pixel 189 out
    // gets 189/162 - 108/162 = 0.5.
    const float ring = endRadius * h * 0.5f - startRadius * h * 0.5f;
    const float k = std::abs(ring) > 1e-4f ? 1.f / ring : 1e4f; // equal radii: a sharp edge
    // speedFactor 0.5 and blurAmount 0.8 give 0.6: past the ring 60% is new picture, 40% history.
    effect_->setFloat("_AccumOrig", 1.f - speedFactor * blurAmount);
    effect_->setVector("_CenterPos",
                       {(centerOffsetX + 0.5f) * w, (centerOffsetY + 0.5f) * h, k, startRadius * h * 0.5f * k});
    effect_->setFloat("_TransitionCurve", transitionCurve);
    effect_->setFloat("_Debug", debugView ? 1.f : 0.f);
}

} // namespace presentation
