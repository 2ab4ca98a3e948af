// Every stage as the player sees it, drawn by the real renderer off screen, by day and by
// night, from the driver's seat and from outside, with a traffic car standing ahead in
// the oncoming lane: the night is darker than the day, lamps shine at night, and the sky
// itself (drawn alone, everything else hidden) is not one flat colour. Set
// T2_HIGHWAY_PICTURES to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "controls/Control.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screenshot.h"
#include "highway/Vehicle.h"
#include "tests/engine/render/RenderFixture.h"
#include "world/Sky.h"

namespace {

using engine::Image;

constexpr int W = 320, H = 180;

struct Stats {
    double mean = 0;  // mean brightness 0..255
    int lamps = 0;    // very bright pixels in the middle of the picture
    int skyTones = 0; // distinct brightness steps in the upper middle of the picture
};

int brightness(glm::u8vec4 p) { return (p.r + p.g + p.b) / 3; }

Stats stats(const Image& img) {
    Stats s;
    long sum = 0;
    std::set<int> tones;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const glm::u8vec4 p = img.pixel(x, y);
            sum += brightness(p);
            // Clear of the labels at the top, the panel's corners and the dashboard.
            const bool middle = y > H * 15 / 100 && y < H * 70 / 100 && x > W / 8 && x < W * 7 / 8;
            if (middle && std::max({p.r, p.g, p.b}) > 200) ++s.lamps;
            if (y > H * 12 / 100 && y < H * 35 / 100 && x > W / 4 && x < W * 3 / 4) tones.insert(brightness(p) / 6);
        }
    s.mean = double(sum) / double(img.width * img.height);
    s.skyTones = int(tones.size());
    return s;
}

class HighwayPictures : public ::testing::TestWithParam<int> {};

TEST_P(HighwayPictures, NightIsDarkLampsShineAndTheSkyIsNotFlat) {
    const int stage = GetParam();
    t2test::TestEngine e;
    engine::Renderer& renderer = t2test::installOffscreen(*e, W, H);
    e->loadSceneNow("highway" + std::to_string(stage));
    engine::installInput(*e);
    e.frames(30); // the fade-in is over
    auto* sky = e->find("Sky")->getComponent<world::Sky>();
    sky->DayLength = 0.f; // the clock stands while we look
    auto* panel = e->find("Control")->getComponent<controls::Control>();
    ASSERT_TRUE(panel);

    // A traffic car standing 20 m ahead in the first oncoming lane (its lamps are lit at night
    // whether or not the stage drew street lamps near the start).
    engine::GameObject* player = e->find("StartPos");
    const glm::vec3 lane = e->find("ovp1")->position();
    engine::GameObject* other = e->instantiate("Traffic/Saloon");
    ASSERT_TRUE(other);
    other->getComponent<engine::Rigidbody>()->moveTo({lane.x, 0.1f, player->position().z + 20.f},
                                                     glm::angleAxis(glm::radians(180.f), glm::vec3(0, 1, 0)));
    auto* vehicle = other->getComponent<highway::Vehicle>();
    vehicle->Init();
    vehicle->min_speed = vehicle->max_speed = vehicle->startspeed = vehicle->speed = 0.f;

    const char* keep = std::getenv("T2_HIGHWAY_PICTURES");
    for (const char* view : {"seat", "outside"}) {
        Stats day, night;
        for (bool isNight : {false, true}) {
            sky->DayTime = sky->DayTimeLast = isNight ? 0.04f : 0.5f;
            sky->FirstInit(); // the looks of the new time at once
            e.frames(4);
            auto img = renderer.renderImage(*e);
            ASSERT_TRUE(img);
            (isNight ? night : day) = stats(*img);
            if (keep && *keep)
                engine::Screenshot::writePng(
                    std::filesystem::path(keep) /
                        ("highway" + std::to_string(stage) + "-" + view + (isNight ? "-night" : "-day") + ".png"),
                    *img);
        }
        SCOPED_TRACE(view);
        EXPECT_LT(night.mean, 0.6 * day.mean) << "day " << day.mean << ", night " << night.mean;
        EXPECT_GE(night.lamps, 6) << "lamps lit at night";
        panel->SwitchCamera();
        e.frames(20);
    }

    // The sky alone by day: every other renderer off.
    for (const auto& root : e->scene().roots())
        if (root->name != "Sky")
            for (auto* r : root->getComponentsInChildren<engine::MeshRenderer>()) r->setEnabled(false);
    sky->DayTime = sky->DayTimeLast = 0.5f;
    sky->FirstInit();
    e.frames(2);
    auto img = renderer.renderImage(*e);
    ASSERT_TRUE(img);
    EXPECT_GE(stats(*img).skyTones, 3) << "the sky is one flat colour";
}

INSTANTIATE_TEST_SUITE_P(Stages, HighwayPictures, ::testing::Range(1, 9));

} // namespace
