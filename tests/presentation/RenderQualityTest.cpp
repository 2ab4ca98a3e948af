// The frame-rate driven quality level, the quality switch of the screen effects, the
// near-camera fade and the edge motion blur's speed, in a scene with "Cam" and "Sunlight".
#include <gtest/gtest.h>

#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "presentation/MotionBlurEdge.h"
#include "presentation/RenderQuality.h"
#include "tests/support/TestEngine.h"
#include "world/Sky.h"

using presentation::KorFPS;

namespace {

// The pointers refer to components that eng creates, so they are good only while this struct
// lives. sun stays null when the scene is built without one.
struct QualityScene {
    t2test::TestEngine eng;
    engine::Camera* cam = nullptr;
    engine::Light* sun = nullptr;
    KorFPS* fps = nullptr;
    explicit QualityScene(bool withSun, int level = 15) {
        engine::Engine& e = eng.get();
        cam = &e.createObject("Cam").addComponent<engine::Camera>();
        if (withSun) sun = &e.createObject("Sunlight").addComponent<engine::Light>();
        fps = &e.createObject("Quality").addComponent<KorFPS>();
        fps->current_level = level;
    }
    // Frames at a steady rate for that many seconds.
    void run(float rate, float seconds) { eng.frames(int(rate * seconds + 0.5f), 1.0 / rate); }
};

} // namespace

TEST(KorFPS, StepsOneLevelPerHalfSecondWithinItsLimitsAndHoldsInBetween) {
    struct Case {
        float rate;
        int from;
        float seconds;
        int want;
    };
    // 45 fps holds the level. At 30 fps, 2.2 s closes four half-second windows, so 15 falls to 11,
    // and ten windows from 5 stop at 3. At 60 fps, 2.1 s raises 15 to 19, and ten windows from 28
    // stop at 30. The odd tenths of a second keep the end of a run away from a window's edge.
    for (const Case c : {Case{45.f, 15, 3.f, 15}, Case{30.f, 15, 2.2f, 11}, Case{30.f, 5, 5.f, 3},
                         Case{60.f, 15, 2.1f, 19}, Case{60.f, 28, 5.f, 30}}) {
        QualityScene s(true, c.from);
        s.run(c.rate, c.seconds);
        EXPECT_EQ(s.fps->current_level, c.want) << c.rate << " fps from " << c.from;
        EXPECT_NEAR(s.fps->fps, c.rate, 0.5f);
    }
}

TEST(KorFPS, TheLevelScalesThePlantLayersDrawDistancesOnTheCamera) {
    // Starting at 14 makes the run contain a level change, and the distances checked below are
    // those of the level it reaches, 15.
    QualityScene s(true, 14);
    s.run(60.f, 0.55f); // one window: up to 15
    ASSERT_EQ(s.fps->current_level, 15);
    // A failed size check ends the test here, before the distances are read by layer number.
    ASSERT_EQ(s.cam->layerCullDistances.size(), 32u);
    EXPECT_FLOAT_EQ(s.cam->cullDistance(KorFPS::kGrassLayer), 100.f);
    EXPECT_FLOAT_EQ(s.cam->cullDistance(KorFPS::kTreeLayer), 150.f);
    EXPECT_FLOAT_EQ(s.cam->cullDistance(KorFPS::kUnderGrassLayer), 65.f);
    EXPECT_FLOAT_EQ(s.cam->cullDistance(0), 0.f); // other layers to the far plane
}

TEST(KorFPS, SoftShadowsComeOnAtLevelTwentyAndGoAtNineteen) {
    QualityScene s(true, 19);
    s.run(60.f, 0.55f);
    EXPECT_EQ(s.fps->current_level, 20);
    EXPECT_EQ(s.sun->shadows, engine::LightShadows::Soft);
    // 1.1 s is 33 frames, enough to close two windows: the mixed one leaves the level at 20, and
    // the next, wholly at 30 fps, takes it to 19. A shorter run would end before the shadows go.
    s.run(30.f, 1.1f); // the window that mixes both rates averages above 35
    EXPECT_EQ(s.fps->current_level, 19);
    EXPECT_EQ(s.sun->shadows, engine::LightShadows::None);
}

TEST(KorFPS, WithoutASunItMeasuresButChangesNothing) {
    // With a sun, 30 fps would lower the level within these two seconds, as in the cases above.
    // Here the measured rate is right, yet the level stays at 15 and the camera never gets a list
    // of distances.
    QualityScene s(false, 15);
    s.run(30.f, 2.f);
    EXPECT_NEAR(s.fps->fps, 30.f, 0.5f);
    EXPECT_EQ(s.fps->current_level, 15);
    EXPECT_TRUE(s.cam->layerCullDistances.empty());
}

TEST(EffectController, EffectsRunOnlyAboveQualityTwo) {
    t2test::TestEngine eng;
    engine::Engine& e = eng.get();
    engine::Renderer* renderer = e.service<engine::Renderer>();
    // The test needs a renderer to hold the quality level, so one in null mode is installed when
    // the engine has none yet.
    if (!renderer) renderer = &engine::installRenderer(e, engine::RenderMode::null());
    engine::GameObject& cam = e.createObject("Cam");
    cam.addComponent<engine::Camera>();
    auto& glow = cam.addComponent<engine::ScreenEffect>();
    auto& blur = cam.addComponent<presentation::MotionBlurEdge>();
    auto& controller = cam.addComponent<presentation::EffectController>();
    controller.glowEffect = &glow;
    controller.motionBlur = &blur;
    // Going through the levels in rising order crosses the border once: both effects are off at 0,
    // 1 and 2 and must come back on at 3. The frame after each change gives the controller its
    // chance to act on the new level.
    for (int quality = 0; quality < engine::kQualityLevels; ++quality) {
        renderer->setQualityLevel(quality);
        eng.frames(1);
        const bool on = quality > 2;
        EXPECT_EQ(glow.enabled(), on) << quality;
        EXPECT_EQ(blur.enabled(), on) << quality;
        // This has to stop the test on failure, because the next line dereferences the effect.
        ASSERT_TRUE(blur.effect());
        EXPECT_EQ(blur.effect()->enabled(), on) << quality; // the blur's own pass follows it
    }
}

TEST(EffectController, UnderASkyTheGlowShinesOnlyAtNight) {
    t2test::TestEngine eng;
    engine::Engine& e = eng.get();
    engine::Renderer* renderer = e.service<engine::Renderer>();
    if (!renderer) renderer = &engine::installRenderer(e, engine::RenderMode::null());
    auto& sky = e.createObject("Sky").addComponent<world::Sky>();
    engine::GameObject& cam = e.createObject("Cam");
    cam.addComponent<engine::Camera>();
    auto& glow = cam.addComponent<engine::ScreenEffect>();
    auto& grade = cam.addComponent<engine::ScreenEffect>();
    auto& controller = cam.addComponent<presentation::EffectController>();
    controller.glowEffect = &glow;
    controller.colorCorrection = &grade;
    // 0.1 and 0.95 count as night and 0.5 as day. The colour correction ignores the hour and
    // follows quality alone, while the glow needs both night and a quality above 2, so the last
    // case has it off at night.
    struct Case {
        int quality;
        float dayTime;
        bool glow, grade;
    } cases[] = {{5, 0.1f, true, true}, {5, 0.5f, false, true}, {5, 0.95f, true, true}, {2, 0.1f, false, false}};
    for (const Case& c : cases) {
        renderer->setQualityLevel(c.quality);
        sky.DayTime = c.dayTime;
        eng.frames(2);
        EXPECT_EQ(glow.enabled(), c.glow) << c.quality << " at " << c.dayTime;
        EXPECT_EQ(grade.enabled(), c.grade) << c.quality << " at " << c.dayTime;
    }
}

TEST(KorTransparentRadius, FadesBetweenItsRadiiByGroundDistanceAndHidesFarAway) {
    t2test::TestEngine eng;
    engine::Engine& e = eng.get();
    engine::GameObject& cam = e.createObject("Cam");
    engine::GameObject& o = e.createObject("Sign");
    o.addComponent<engine::MeshFilter>().mesh = "box";
    auto& look = o.addComponent<engine::MeshRenderer>();
    auto& fade = o.addComponent<presentation::KorTransparentRadius>();
    // The sign stands at the origin, so the camera's position gives the distance directly. Opacity
    // rises in a straight line from 0 at 10 to 1 at 20: the camera at (6, 0, 9) is at 15, which
    // gives (15 - 10) / 10 = 0.5. Its straight-line distance, about 10.8, would give about 0.08
    // instead. At (60, 0, 40) the distance is 100 and the renderer is switched off.
    struct Case {
        glm::vec3 camera;
        bool drawn;
        float opacity;
    };
    // |dx| + |dz|: the height does not count.
    for (const Case c : {Case{{20, 0, 0}, true, 1.f}, Case{{10, 30, 0}, true, 0.f}, Case{{6, 0, 9}, true, 0.5f},
                         Case{{0, 0, 25}, true, 1.f}, Case{{60, 0, 40}, false, 0.f}, Case{{3, 0, -2}, true, 0.f}}) {
        cam.setPosition(c.camera);
        eng.frames(1);
        EXPECT_EQ(look.enabled(), c.drawn) << c.camera.x << "," << c.camera.z;
        // The opacity of a hidden object is not checked, so the 0 in that case is a filler.
        if (c.drawn) {
            // The component's own value and the tint the material is drawn with must agree.
            EXPECT_FLOAT_EQ(fade.a, c.opacity) << c.camera.x << "," << c.camera.z;
            EXPECT_FLOAT_EQ(look.activeMaterial().getColor("_TintColor").a, c.opacity);
        }
    }
}

TEST(MotionBlurEdge, TheBlurFadesInOverItsSpeedRangeAlongTheCamerasForwardAxis) {
    t2test::TestEngine eng;
    engine::Engine& e = eng.get();
    engine::GameObject& cam = e.createObject("Cam");
    cam.addComponent<engine::Camera>();
    auto& blur = cam.addComponent<presentation::MotionBlurEdge>();
    struct Case {
        glm::vec3 velocity; // m/s
        float factor;
    };
    // 5 m/s is below the range, 35 is halfway up it and 90 is past its end. Driving backwards at
    // 35 blurs as much as driving forwards, so the sign of the speed does not matter.
    for (const Case c : {Case{{0, 0, 5}, 0.f}, Case{{0, 0, 35}, 0.5f}, Case{{0, 0, -35}, 0.5f}, Case{{0, 0, 90}, 1.f},
                         Case{{35, 0, 0}, 0.f}}) { // sideways is not forward
        for (int i = 0; i < 10; ++i) {
            // The camera moves by velocity times the same step that the next frame takes, so
            // distance over time comes out as the wanted speed. The ten frames also leave the
            // previous case's speed behind.
            cam.setPosition(cam.position() + c.velocity * e.time().fixedDeltaTime);
            eng.frames(1, e.time().fixedDeltaTime);
        }
        EXPECT_NEAR(blur.speedFactor, c.factor, 0.02f) << c.velocity.x << "," << c.velocity.z;
    }
    ASSERT_TRUE(blur.effect());
    // The parameter falls from 1 as the blur grows, by blurAmount times the speed factor. The loop
    // ends on the sideways case, where the factor is near 0 and the parameter therefore near 1.
    EXPECT_NEAR(blur.effect()->params.at("_AccumOrig"), 1.f - blur.blurAmount * blur.speedFactor, 1e-5f);
}

TEST(KorFPS, FindsTheSunTheSceneNamesElseSunlightElseTheSkysSun) {
    struct Case {
        std::vector<const char*> lights; // objects with a Light, in order
        const char* named;               // the scene's `light`, or nullptr
        const char* want;
    };
    // "Sunlight" wins although "Sun" was created first, "Sun" serves when it is the one light
    // there, and a light the scene has set is kept even beside a "Sun".
    for (const Case& c : {Case{{"Sun", "Sunlight"}, nullptr, "Sunlight"}, Case{{"Sun"}, nullptr, "Sun"},
                          Case{{"Sun", "Lamp"}, "Lamp", "Lamp"}}) {
        SCOPED_TRACE(c.want);
        // A new engine for each case keeps the lights of one case from being found in the next.
        t2test::TestEngine eng;
        for (const char* name : c.lights) eng->createObject(name).addComponent<engine::Light>();
        auto& fps = eng->createObject("Quality").addComponent<KorFPS>();
        // The light has to be set before the first frame, since the result is read after that one
        // frame.
        if (c.named) fps.light = eng->find(c.named)->getComponent<engine::Light>();
        eng.frames(1);
        EXPECT_TRUE(fps.useLight);
        EXPECT_EQ(fps.light.get(), eng->find(c.want)->getComponent<engine::Light>());
    }
}
