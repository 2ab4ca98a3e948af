// Every shipped car drives with the player controller: camera anchors in place, the
// orbit within its height band, and the car standing still with nobody at the keys.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/T2.h"
#include "controls/AxisCarController.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "presentation/CarCameras.h"
#include "presentation/HeadLamps.h"
#include "tests/support/TestEngine.h"

using controls::AxisCarController;

TEST(AxisCarControllerTemplates, EveryCarCarriesTheControllerAndItsAnchors) {
    for (const std::string& name : catalogue::T2::CarNames()) {
        SCOPED_TRACE(name);
        t2test::TestEngine eng;
        engine::installInput(eng.get());
        eng->loadSceneNow("dragstrip");
        eng->createObject("GameControl");
        engine::GameObject& cam = eng->createObject("Cam");
        engine::GameObject* car = eng->instantiate(name);
        ASSERT_NE(car, nullptr);
        auto* ctl = car->getComponent<AxisCarController>();
        ASSERT_NE(ctl, nullptr);
        EXPECT_EQ(car->getComponents<vehicle::CarController>().size(), 1u); // the base one is gone
        eng.frames(1, eng->time().fixedDeltaTime);
        ctl->Init();
        ASSERT_TRUE(ctl->carcam && ctl->camPivot && ctl->camRotator && ctl->CamP1 && ctl->CamP2);
        EXPECT_EQ(ctl->cam.get(), &cam);
        EXPECT_EQ(ctl->mirror.get(), car->find("MirrorCamPos"));
        EXPECT_NE(ctl->carcam->getComponent<presentation::CarCameras>(), nullptr);
        const float orbit = ctl->camRotator->position().y - car->position().y;
        EXPECT_GT(orbit, 1.2f);
        EXPECT_LT(orbit, 4.f);
        EXPECT_LT(ctl->muffler_vol_in_car, ctl->muffler_vol_out_car);
        EXPECT_EQ(ctl->veloLimit, 0.f);
        // Lamps and parts wired, and Init leaves the car dark with its interior showing.
        const auto* lamps = car->getComponent<presentation::HeadLamps>();
        ASSERT_TRUE(lamps && lamps->Spotlight && lamps->SpotlightFar);
        EXPECT_FALSE(ctl->lightMaterials.empty());
        EXPECT_FALSE(ctl->lightRenderers.empty());
        EXPECT_FALSE(lamps->Spotlight->activeSelf());
        ASSERT_FALSE(ctl->Inside_Object.empty());
        ASSERT_FALSE(ctl->OutSide_Object.empty());
        EXPECT_TRUE(ctl->Inside_Object[0]->activeSelf());
        EXPECT_FALSE(ctl->OutSide_Object[0]->activeSelf());
        EXPECT_TRUE(ctl->steeringWheel);

        for (int i = 0; i < int(2.0 / eng->time().fixedDeltaTime); ++i) eng.frames(1, eng->time().fixedDeltaTime);
        EXPECT_LT(std::abs(ctl->speedKmh()), 0.5f);
        // The seat camera is where the driver sits: inside the car's length and below its roof.
        const glm::vec3 seat = car->inverseTransformPoint(cam.position());
        EXPECT_LT(seat.x, 0.f);
        EXPECT_LT(std::abs(seat.z), 2.5f);
        EXPECT_GT(seat.y, 0.8f);
    }
}
