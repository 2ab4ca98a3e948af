// Components that keep the picture smooth and add small touches: the frame-rate driven
// quality level (plant draw distances, the sun's soft shadows), the switch that turns the
// screen effects on only at the higher quality settings, objects that fade out near the
// camera, and two markers that scenes carry without behaviour.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"

namespace world {
class Sky;
}

namespace presentation {

class MotionBlurEdge;

// Measures the frame rate over windows of updateInterval and moves current_level
// (3..30) down below 35 fps and up above 55 fps; the level scales the draw distances of
// the grass (layer 17), trees (18) and under-grass (19) layers of "Cam" and turns the
// sun's soft shadows on from level 20. The sun is `light` when the scene names it, else
// the object "Sunlight", else "Sun" (the sky's own). Without a sun it only measures.
class KorFPS : public engine::Component {
public:
    static constexpr int kGrassLayer = 17, kTreeLayer = 18, kUnderGrassLayer = 19;
    static constexpr int kMinLevel = 3, kMaxLevel = 30, kShadowLevel = 20;

    float updateInterval = 0.5f;
    float timeleft = 0.f;
    float accum = 0.f;
    int frames = 0;
    float fps = 0.f;
    int current_level = 15;
    float level_01 = 0.5f;
    float grass_default = 200.f, tree_default = 300.f, under_grass_default = 130.f;
    std::vector<float> distances;
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::Light> light;
    bool useLight = false;

    static void reflect(engine::Fields<KorFPS>& f) {
        f("updateInterval", &KorFPS::updateInterval)("current_level", &KorFPS::current_level)(
            "grass_default", &KorFPS::grass_default)("tree_default", &KorFPS::tree_default)(
            "under_grass_default", &KorFPS::under_grass_default)("light", &KorFPS::light);
    }
    void start() override;
    void update() override;
    void OptimizeDistances();
    void OptimizeShadows();
};

// On the camera: the reflection generator, glow, motion blur and colour correction it
// names are on only while the renderer's quality level is above 2. In a scene with a sky
// the glow (the lamps' bloom) shines only at night, when there are lamps to bloom.
class EffectController : public engine::Component {
public:
    static constexpr int kEffectsAbove = 2;
    engine::Ref<engine::ScreenEffect> generate2dReflection, glowEffect, colorCorrection;
    engine::Ref<MotionBlurEdge> motionBlur;

    static void reflect(engine::Fields<EffectController>& f);
    void start() override;
    void update() override;

private:
    engine::Ref<world::Sky> sky_;
};

// Fades its object's material out as the camera ("Cam") comes nearer than maxRad, fully
// gone at minRad, and stops drawing it beyond visibleRadius; distances are |dx| + |dz|.
// The opacity is the material's "_TintColor" alpha, so objects sharing the material fade
// together.
class KorTransparentRadius : public engine::Component {
public:
    float minRad = 10.f, maxRad = 20.f, visibleRadius = 100.f;
    engine::Ref<engine::GameObject> cam;
    glm::vec4 c{1.f};
    float r = 0.f, a = 1.f;

    static void reflect(engine::Fields<KorTransparentRadius>& f) {
        f("minRad", &KorTransparentRadius::minRad)("maxRad", &KorTransparentRadius::maxRad)(
            "visibleRadius", &KorTransparentRadius::visibleRadius);
    }
    void start() override;
    void update() override;
    // The opacity at ground distance d.
    float opacityAt(float d) const;
    engine::Material* TransparentMaterial() const;
};

// Markers the scenery carries for its materials and water; nothing happens at run time.
class KorSpecialMaterial : public engine::Component {
public:
    static void reflect(engine::Fields<KorSpecialMaterial>&) {}
};
class GerstnerDisplace : public engine::Component {
public:
    static void reflect(engine::Fields<GerstnerDisplace>&) {}
};

// A diagnostic scene's check that the scripts run: logs the ceiling of 2.2.
class TestScript : public engine::Component {
public:
    static void reflect(engine::Fields<TestScript>&) {}
    void start() override;
};

} // namespace presentation
