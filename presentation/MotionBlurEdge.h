// Blurs the edges of its camera's picture the faster the camera moves: the picture is
// blended with the effect's own last output, fully outside endRadius and not at all
// inside startRadius (both in units of half the picture height). The blur runs as a
// screen effect ("motionBlurEdge") that this component adds to its camera and drives.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderComponents.h"

namespace presentation {

class MotionBlurEdge : public engine::Component {
public:
    static constexpr const char* kEffect = "motionBlurEdge";
    float blurAmount = 0.8f;
    float startRadius = 0.2f, endRadius = 0.5f;
    float minSpeed = 10.f, maxSpeed = 60.f; // m/s
    float centerOffsetX = 0.f, centerOffsetY = 0.f;
    float transitionCurve = 1.f;
    bool debugView = false;
    float speed = 0.f, speedFactor = 0.f;
    glm::vec3 lastPos{0.f};

    static void reflect(engine::Fields<MotionBlurEdge>& f) {
        f("blurAmount", &MotionBlurEdge::blurAmount)("startRadius", &MotionBlurEdge::startRadius)(
            "endRadius", &MotionBlurEdge::endRadius)("minSpeed", &MotionBlurEdge::minSpeed)("maxSpeed",
                                                                                            &MotionBlurEdge::maxSpeed)(
            "centerOffsetX", &MotionBlurEdge::centerOffsetX)("centerOffsetY", &MotionBlurEdge::centerOffsetY)(
            "transitionCurve", &MotionBlurEdge::transitionCurve)("debugView", &MotionBlurEdge::debugView);
    }
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override; // hands this frame's values to the effect

    // The screen effect it drives (added on its object at awake).
    engine::ScreenEffect* effect() const { return effect_.get(); }

private:
    engine::Ref<engine::ScreenEffect> effect_;
};

} // namespace presentation
