// The time slip of a test-ground run: each figure set between the frames that straddle
// its mark, shown after 1000 m beside the car's best, and only a better run saved.
#include <cmath>

#include "engine/prefs/EncryptedStore.h"
#include "garage/TimeSlip.h"
#include "tests/garage/ShopFixture.h"

namespace {

using Slip = ShopFixture;

// A run at constant acceleration `a` (m/s²) after `wait` seconds on the line, sampled
// each frame as the measurement does.
void drive(garage::TimeSlip& slip, float a, float wait) {
    slip.Arm(0.f);
    slip.Start(wait);
    for (int frame = 1; frame < 60 * 40 && !slip.finished(); ++frame) {
        const float t = float(frame) / 60.f;
        slip.Sample(t, 0.5f * a * t * t, a * t * 3.6f);
    }
}

TEST_F(Slip, TakesEachMarkBetweenFramesAndKeepsTheBestRun) {
    open("EN");
    engine::GameObject* o = e->find("TimeSlip");
    ASSERT_TRUE(o);
    auto* slip = o->getComponent<garage::TimeSlip>();
    ASSERT_TRUE(slip);
    EXPECT_FALSE(slip->panel->activeInHierarchy()) << "hidden until a run is over";

    drive(*slip, 3.f, 1.25f);
    const garage::SlipTimes& r = slip->times();
    EXPECT_NEAR(r.reaction, 1.25f, 1e-4f);
    EXPECT_NEAR(r.ft60, std::sqrt(2.f * 18.288f / 3.f), 0.005f);
    EXPECT_NEAR(r.t100, 100.f / 3.6f / 3.f, 0.005f);
    EXPECT_NEAR(r.t400, std::sqrt(2.f * 400.f / 3.f), 0.005f);
    EXPECT_NEAR(r.trap400, 3.f * std::sqrt(2.f * 400.f / 3.f) * 3.6f, 0.1f);
    EXPECT_NEAR(r.t1000, std::sqrt(2.f * 1000.f / 3.f), 0.005f);
    ASSERT_TRUE(slip->panel->activeInHierarchy());
    EXPECT_NE(slip->labelSlip->text.find("400 m trap"), std::string::npos);
    EXPECT_NE(slip->labelRun->text.find("16.330 s"), std::string::npos) << slip->labelRun->text;
    EXPECT_NE(slip->labelRun->text.find("new best"), std::string::npos);
    EXPECT_NEAR(slip->best("Vaz2107").t400, r.t400, 1e-4f);

    // A slower run on the next visit: shown against the best, which stays.
    e.restart();
    open("RU");
    slip = e->find("TimeSlip")->getComponent<garage::TimeSlip>();
    drive(*slip, 2.f, 0.5f);
    EXPECT_NE(slip->labelSlip->text.find("Скорость на 400 м"), std::string::npos);
    EXPECT_NE(slip->labelBest->text.find("16.330 с"), std::string::npos) << slip->labelBest->text;
    EXPECT_EQ(slip->labelRun->text.find("новый рекорд"), std::string::npos);
    EXPECT_NEAR(slip->best("Vaz2107").t400, std::sqrt(2.f * 400.f / 3.f), 0.005f);
}

} // namespace
