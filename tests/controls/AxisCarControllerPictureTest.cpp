// What the player sees from each view, drawn by the real renderer off screen: the road
// ahead over the bonnet from the seat, the whole car from outside and from the orbit.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Screenshot.h"
#include "tests/controls/AxisCarControllerFixture.h"
#include "tests/engine/render/RenderFixture.h"

using controls::AxisCarController;

namespace {

bool isPaint(glm::u8vec4 px) {
    const glm::ivec4 p(px);
    return p.r > 90 && p.r > 2 * p.g && p.r > 2 * p.b;
}

// Share of the paint in the rows [from, to) of the picture, 0 at the top.
float paintShare(const engine::Image& img, int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < img.width; ++x) n += isPaint(img.pixel(x, y));
    return float(n) / float(img.width * (to - from));
}

// Leftmost and rightmost columns that show paint, and their middle.
struct Span {
    int left = 1 << 30, right = -1;
    int width() const { return right >= left ? right - left + 1 : 0; }
    float middle() const { return 0.5f * float(left + right); }
};
Span paintSpan(const engine::Image& img) {
    Span s;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (isPaint(img.pixel(x, y))) {
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
            }
    return s;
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

    // From the seat: the bonnet in the lower half, the road and sky through the top.
    const engine::Image seat = shoot();
    ASSERT_GT(seat.width, 0);
    EXPECT_GT(paintShare(seat, 45, 90), 0.08f);
    EXPECT_LT(paintShare(seat, 0, 30), 0.02f);

    // From outside, behind the car: all of it, small, in the middle.
    p.ctl->NeedSwitchView = true;
    p.seconds(1.2);
    ASSERT_EQ(p.ctl->mode, AxisCarController::Outside);
    const engine::Image outside = shoot();
    const float share = paintShare(outside, 0, outside.height);
    EXPECT_GT(share, 0.01f);
    EXPECT_LT(share, 0.2f);
    EXPECT_NEAR(paintSpan(outside).middle(), 80.f, 8.f);

    // On the orbit, turned a quarter round: the car from its side looks much longer.
    p.ctl->NeedSwitchView = true;
    p.seconds(1.2);
    ASSERT_EQ(p.ctl->mode, AxisCarController::Rotator);
    const Span behind = paintSpan(shoot());
    EXPECT_GT(behind.width(), 5);
    p.ctl->camPivot->setRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)) * p.ctl->camPivot->rotation());
    const Span side = paintSpan(shoot());
    EXPECT_GT(side.width(), behind.width() * 3 / 2);
    EXPECT_NEAR(side.middle(), 80.f, 8.f);
}

} // namespace
