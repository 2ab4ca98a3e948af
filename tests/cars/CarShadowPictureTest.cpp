// The car's ground shadow as the player sees it from above: it darkens the ground round
// the car and fades out towards its edge instead of ending in a hard-edged dark quad.
#include <gtest/gtest.h>

#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

int luma(glm::u8vec4 p) { return (299 * p.r + 587 * p.g + 114 * p.b) / 1000; }
bool grey(glm::u8vec4 p) { return std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 8; }

TEST(CarShadowPicture, DarkensTheGroundAndFadesOutAtItsEdge) {
    t2test::TestEngine e;
    engine::Renderer& r = t2test::installOffscreen(*e, 320, 320);
    r.setQualityLevel(0); // no sun shadows: only the car's own ground shadow darkens the ground
    r.settings().ambientColor = glm::vec3(0.3f);
    engine::GameObject& ground = e->createObject("Ground");
    ground.transform.localScale = {6.f, 1.f, 6.f};
    ground.addComponent<engine::MeshFilter>().mesh = "plane";
    ground.addComponent<engine::MeshRenderer>().material.color = {0.8f, 0.8f, 0.8f, 1.f};
    engine::GameObject& floor = e->createObject("Floor");
    floor.transform.localPosition = {0.f, -0.5f, 0.f};
    floor.addComponent<engine::BoxCollider>().size = {60.f, 1.f, 60.f};
    engine::GameObject& sun = e->createObject("Sun");
    sun.transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)); // straight down
    sun.addComponent<engine::Light>().type = engine::LightType::Directional;
    engine::GameObject* car = e->instantiate("Vaz2107"); // red: its body is no grey
    ASSERT_TRUE(car);
    engine::GameObject& cam = e->createObject("Cam");
    cam.transform.localPosition = {0.f, 7.f, 0.f};
    cam.transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)); // looking down
    cam.addComponent<engine::Camera>().fieldOfView = 40.f;
    e.frames(60); // the car settles on its wheels
    const engine::Image shot = *engine::Screenshot::capture(*e, {320, 320});

    // Across the car's middle, from the picture's edge in towards the body: the grey
    // ground, then the shadow darkening it, until the car itself (or its black trim).
    for (int dir : {1, -1}) {
        SCOPED_TRACE(dir);
        const int y = 160, start = dir > 0 ? 0 : 319;
        const int open = luma(shot.pixel(start, y));
        std::vector<int> band;
        for (int x = start; x >= 0 && x < 320; x += dir) {
            const glm::u8vec4 p = shot.pixel(x, y);
            if (!grey(p) || luma(p) < open * 3 / 10) break;
            band.push_back(luma(p));
        }
        ASSERT_GT(band.size(), 20u);
        int step = 0;
        for (size_t i = 1; i < band.size(); ++i) step = std::max(step, std::abs(band[i] - band[i - 1]));
        const int darkening = open - band.back();
        EXPECT_GT(darkening, open / 5) << "the ground next to the car lies in its shadow";
        EXPECT_LT(step, darkening / 3) << "no hard edge: the shadow fades over several pixels";
    }
}

} // namespace
