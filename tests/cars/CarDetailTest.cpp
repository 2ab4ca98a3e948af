// A car's level of detail as the player meets it: from the driver's seat everything is
// drawn in full, from far away the tyres and the body take their coarse levels.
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

TEST(CarDetail, FromTheDriversSeatEverythingIsInFullFromFarAwayTheBigMeshesAreCoarse) {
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

    const engine::RenderStats& far = rig.drawFrom({40.f, 6.f, 40.f});
    EXPECT_GE(far.coarse, 5) << "the four tyres and the body, some 60 m away";
}

} // namespace
