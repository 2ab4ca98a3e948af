// The visual wheels are posed once a frame, from the state the frame's last physics
// step left: hung at the suspension's extension, steered and spinning.
#include <gtest/gtest.h>

#include "tests/vehicle/DrivingFixture.h"
#include "vehicle/Axles.h"
#include "vehicle/Wheel.h"
#include "vehicle/WheelPhases.h"

using t2test::DriverInput;
using t2test::DrivingFixture;

TEST(VisualWheels, ShowTheLastStepOfEachFrame) {
    DrivingFixture f("Vaz2107");
    f.driver().script = [](t2test::ScriptedDriver&) { return DriverInput{1.f, 0.f, 0.5f, 0.f}; };
    const std::vector<vehicle::Wheel*> wheels = f.car().getComponent<vehicle::Axles>()->allWheels();
    ASSERT_EQ(wheels.size(), 4u);
    const double frame = 1.0 / 60.0; // one or two physics steps a frame
    for (int i = 0; i < 150; ++i) {
        const int64_t steps = f.engine().time().fixedStepCount;
        f.eng.frames(1, frame);
        ASSERT_GT(f.engine().time().fixedStepCount, steps);
        for (const vehicle::Wheel* w : wheels) {
            SCOPED_TRACE(w->gameObject().name);
            ASSERT_NE(w->model.get(), nullptr);
            const vehicle::WheelPose pose = vehicle::wheelPose(*w);
            ASSERT_EQ(w->model->transform.localPosition, pose.position) << "frame " << i;
            ASSERT_EQ(w->model->transform.localRotation, pose.rotation) << "frame " << i;
        }
    }
    EXPECT_GT(f.speedKmh(), 5.f);
    EXPECT_NE(wheels[0]->steerAngle, 0.f) << "the front wheels are steered";
    EXPECT_GT(std::abs(wheels[3]->spinAngle), 1.f) << "and the wheels have turned";
}
