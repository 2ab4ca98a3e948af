// The segment tachometer: which segments light, where the marker sits, and the two
// read-outs.
#include <gtest/gtest.h>

#include "engine/widgets/TextMesh.h"
#include "presentation/KorDashboard.h"
#include "tests/support/TestEngine.h"
#include "vehicle/Drivetrain.h"

using nlohmann::json;

namespace {

// Builds a car whose Dash child carries the KorDashboard and, as that child's own children, the
// parts it drives. The tests change only the drivetrain, run a frame and read those parts back.
class KorFixture {
public:
    KorFixture() {
        json segments = json::array(), paths = json::array();
        // Entry i of the tacho list names segment Si, so the order of the list is the order in
        // which segments light. The paths start at the car, hence the Dash/ prefix.
        for (int i = 0; i < 10; ++i) {
            segments.push_back({{"name", "S" + std::to_string(i)}});
            paths.push_back("Dash/S" + std::to_string(i));
        }
        segments.push_back({{"name", "Marker"}});
        segments.push_back({{"name", "Low"}, {"position", {-1, 0, 0}}, {"scale", {1, 1, 1}}});
        // High differs from Low in position, scale and turn, so the half-way check shows whether
        // all three are blended.
        segments.push_back(
            {{"name", "High"}, {"position", {1, 0.5, 0}}, {"scale", {2, 1, 1}}, {"rotation", {0, 0, 90}}});
        segments.push_back({{"name", "Boost"}, {"components", {{{"type", "TextMesh"}}}}});
        segments.push_back({{"name", "Rpm"}, {"components", {{{"type", "TextMesh"}}}}});
        json kor = {{"type", "KorDashboard"},
                    {"dt", ""},
                    {"tacho", paths},
                    {"tacho_scale", "Dash/Marker"},
                    {"tacho_scale_x0", "Dash/Low"},
                    {"tacho_scale_x1", "Dash/High"},
                    {"min1", 0},
                    {"max1", 8000},
                    {"min2", 1000},
                    {"max2", 5000},
                    {"textMeshBoost", "Dash/Boost"},
                    {"textMeshRPM", "Dash/Rpm"}};
        json car = {{"name", "Car"},
                    {"components", {{{"type", "Drivetrain"}}}},
                    {"children", {{{"name", "Dash"}, {"components", {kor}}, {"children", segments}}}}};
        assets.writeResource("KorCar", {{"object", car}});
        eng = std::make_unique<t2test::TestEngine>(assets.path());
        root = eng->get().instantiate("KorCar");
        eng->frames(1);
    }
    vehicle::Drivetrain& drivetrain() { return *root->getComponent<vehicle::Drivetrain>(); }
    engine::GameObject& dash(const std::string& n) { return *root->find("Dash/" + n); }
    std::string text(const char* n) { return dash(n).getComponent<engine::TextMesh>()->text; }

    // Members are destroyed in reverse order, so declaring the assets before the engine keeps them
    // alive until the engine is gone.
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> eng;
    engine::GameObject* root = nullptr;
};

} // namespace

TEST(KorDashboard, SegmentsLightBelowTheRevsAndTheMarkerStopsAtTheEnds) {
    KorFixture fx;
    struct Case {
        float rpm;
        int lit;       // segments 0 .. lit-1 shown
        float markerX; // along the marker's range, limited to its ends
    };
    // Ten segments over 0 to 8000 revs make 800 each: at 2800, S3 (from 2400) is lit and S4 (from
    // 3200) is not. The marker has its own range, 1000 to 5000: 2800 is 0.45 of the way, so x = -1
    // + 0.45 * 2 = -0.1. The revs go up and down between rows, so lit segments must also go out
    // again.
    const Case cases[] = {{2800, 4, -0.1f}, {0, 0, -1.f}, {8000, 10, 1.f}, {3000, 4, 0.f}, {9000, 10, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        fx.drivetrain().rpm = c.rpm;
        fx.eng->frames(1);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(fx.dash("S" + std::to_string(i)).activeSelf(), i < c.lit) << i;
        EXPECT_NEAR(fx.dash("Marker").position().x, c.markerX, 1e-4f);
    }
    // Half way: position, scale and a turn half way between the two poses.
    fx.drivetrain().rpm = 3000;
    fx.eng->frames(1);
    // Half of High's y of 0.5, since Low's is 0; likewise scale 1 to 2 gives 1.5 and a turn of 0
    // to 90 gives 45.
    EXPECT_NEAR(fx.dash("Marker").position().y, 0.25f, 1e-4f);
    EXPECT_NEAR(fx.dash("Marker").transform.localScale.x, 1.5f, 1e-4f);
    EXPECT_NEAR(engine::eulerDegreesFromQuat(fx.dash("Marker").rotation()).z, 45.f, 1e-2f);
}

TEST(KorDashboard, ReadOutsShowBoostWithTwoDecimalsAndWholeRevs) {
    KorFixture fx;
    fx.drivetrain().boost = 0.456f;
    fx.drivetrain().rpm = 3456.5f;
    fx.eng->frames(1);
    EXPECT_EQ(fx.text("Boost"), "0.46");
    // 3456.5 must not be rounded up to 3457.
    EXPECT_EQ(fx.text("Rpm"), "3456");
}
