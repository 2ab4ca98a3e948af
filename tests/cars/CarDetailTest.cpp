// A car's level of detail as the player meets it: from the driver's seat everything is
// drawn in full; from outside the cabin's small parts go when they are too small to be
// made out through the windows, and from far away the tyres and the body coarsen.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

struct CarRig {
    t2test::TestEngine e;
    engine::Renderer* renderer = nullptr;
    engine::GameObject* car = nullptr;
    engine::GameObject* cam = nullptr;

    CarRig() {
        renderer = &t2test::installOffscreen(*e, 640, 360);
        engine::GameObject& sun = e->createObject("Sun");
        sun.transform.localRotation = glm::angleAxis(glm::radians(50.f), glm::vec3(1, 0, 0));
        sun.addComponent<engine::Light>().type = engine::LightType::Directional;
        car = e->instantiate("Vaz2107");
        cam = &e->createObject("Cam");
        cam->addComponent<engine::Camera>().fieldOfView = 60.f;
    }
    // The camera at that point, looking at the car's middle.
    const engine::RenderStats& drawFrom(glm::vec3 eye) {
        cam->transform.localPosition = eye;
        const glm::vec3 at = car->position() + glm::vec3(0.f, 0.7f, 0.f);
        cam->transform.localRotation = glm::quatLookAtLH(glm::normalize(at - eye), glm::vec3(0, 1, 0));
        e.frames(1);
        return renderer->lastFrame();
    }
};

TEST(CarDetail, FromTheSeatEverythingIsDrawnInFullFromOutsideTheCabinDetailGoesAndFarAwayTheBigMeshesCoarsen) {
    CarRig rig;
    ASSERT_TRUE(rig.car);
    engine::GameObject* seat = rig.e->find("Vaz2107/Cameras/Seat");
    ASSERT_TRUE(seat);
    rig.e.frames(2); // wheels mounted
    rig.cam->transform.localPosition = seat->position();
    rig.cam->transform.localRotation = rig.car->rotation();
    rig.e.frames(1);
    EXPECT_GT(rig.renderer->lastFrame().drawn, 10);
    EXPECT_EQ(rig.renderer->lastFrame().coarse, 0) << "from the driver's seat";

    EXPECT_EQ(rig.renderer->lastFrame().smallCulled, 0) << "from the driver's seat";

    // Some 12 m away the cabin's small parts are culled, its seats are not.
    rig.drawFrom({8.f, 1.5f, 9.f});
    const int culled = rig.renderer->lastFrame().smallCulled;
    EXPECT_GT(culled, 3);
    for (const char* part : {"Vaz2107/Interior/SteeringWheel", "Vaz2107/Interior/Seats"}) {
        auto* r = rig.e->find(part)->getComponent<engine::MeshRenderer>();
        ASSERT_TRUE(r) << part;
        const float was = r->cullBelowPixels;
        r->cullBelowPixels = 0.f;
        rig.e.frames(1);
        EXPECT_EQ(rig.renderer->lastFrame().smallCulled, std::string(part).ends_with("Seats") ? culled : culled - 1)
            << part;
        r->cullBelowPixels = was;
    }

    const engine::RenderStats& far = rig.drawFrom({40.f, 6.f, 40.f});
    EXPECT_GE(far.coarse, 5) << "the four tyres and the body, some 60 m away";
}

} // namespace
