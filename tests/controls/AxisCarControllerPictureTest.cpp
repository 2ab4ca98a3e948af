// What the player sees from each view, drawn by the real renderer off screen: the road
// ahead over the bonnet from the seat, the whole car from outside and from the orbit.
#include <gtest/gtest.h>

#include "engine/render/Screenshot.h"
#include "tests/controls/AxisCarControllerFixture.h"
#include "tests/engine/render/RenderFixture.h"

using controls::AxisCarController;

namespace {

// Share of the paint in the rows [from, to) of the picture, 0 at the top.
float paintShare(const engine::Image& img, int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < img.width; ++x) {
            const glm::ivec4 p(img.pixel(x, y));
            if (p.r > 90 && p.r > 2 * p.g && p.r > 2 * p.b) ++n;
        }
    return float(n) / float(img.width * (to - from));
}

TEST(AxisCarControllerPictures, EachViewShowsWhatItShould) {
    t2test::PlayerCar p; // a red Vaz2107
    t2test::installOffscreen(p.eng.get(), 160, 90);
    engine::GameObject& sun = p.eng->createObject("Sun");
    sun.transform.localRotation = engine::quatFromEulerDegrees({50.f, 30.f, 0.f});
    sun.addComponent<engine::Light>();
    p.seconds(1.0);
    auto shoot = [&] {
        p.frames(1);
        auto img = engine::Screenshot::capture(p.eng.get());
        EXPECT_TRUE(img.has_value());
        return img ? *img : engine::Image{};
    };
    auto whole = [](const engine::Image& img) { return img.width ? paintShare(img, 0, img.height) : 0.f; };

    // From the seat: the bonnet fills the bottom of the picture, the top is clear.
    const engine::Image seat = shoot();
    ASSERT_GT(seat.width, 0);
    EXPECT_GT(paintShare(seat, 70, 90), 0.6f);
    EXPECT_LT(paintShare(seat, 0, 30), 0.01f);

    // From outside: the whole car, small, just below the middle.
    p.ctl->NeedSwitchView = true;
    p.seconds(1.2);
    ASSERT_EQ(p.ctl->mode, AxisCarController::Outside);
    const engine::Image outside = shoot();
    const float behind = whole(outside);
    EXPECT_GT(behind, 0.01f);
    EXPECT_LT(behind, 0.2f);
    const glm::ivec4 middle(outside.pixel(80, 55));
    EXPECT_GT(middle.r, 2 * middle.b) << "the car is not in the middle";

    // On the orbit, turned a quarter round: the car from its side looks longer.
    p.ctl->NeedSwitchView = true;
    p.seconds(1.2);
    ASSERT_EQ(p.ctl->mode, AxisCarController::Rotator);
    const float orbitBehind = whole(shoot());
    EXPECT_GT(orbitBehind, 0.01f);
    p.ctl->camPivot->setRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)) * p.ctl->camPivot->rotation());
    EXPECT_GT(whole(shoot()), orbitBehind * 1.3f);
}

} // namespace
