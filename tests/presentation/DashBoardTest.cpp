// The cabin instruments: needle angles from speed and revs, the double scale and the
// limits, the digital read-outs, the gear text and the boost needle, on a car body in
// the real physics world.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/widgets/TextMesh.h"
#include "presentation/DashBoard.h"
#include "tests/support/TestEngine.h"
#include "vehicle/Axles.h"
#include "vehicle/Drivetrain.h"

using nlohmann::json;

namespace {

// Needles start turned about x and y, which every pass must keep.
const glm::vec3 kNeedleTilt{20.f, 30.f, 0.f};

// The tilt is not zero so that a pass which rewrote the whole rotation, rather than just the z
// turn, would fail needleAt.
json needle(const std::string& name) { return {{"name", name}, {"rotation", {kNeedleTilt.x, kNeedleTilt.y, 0}}}; }

// The radius matters to the rim speed test: 50 rad/s * 0.3 m = 15 m/s.
json wheel(const std::string& name) { return {{"name", name}, {"components", {{{"type", "Wheel"}, {"radius", 0.3}}}}}; }

// A car body floating in the world (no gravity) with a drivetrain, four wheels and a
// dashboard whose fields the test chooses.
class DashFixture {
public:
    // Fields in dashFields are added to the defaults below, and replace a default of the same
    // name. With withDrivetrain false, drivetrain() and show() must not be used, because both
    // dereference the missing component.
    explicit DashFixture(json dashFields = json::object(), bool withDrivetrain = true) {
        json dash = {{"type", "DashBoard"},
                     {"speedoMeterNeedleOnBoard", "DashBoard/Speedo"},
                     {"tachoMeterNeedleOnBoard", "DashBoard/Tacho"},
                     {"digitalSpeedoOnBoard", "DashBoard/Digits"},
                     {"digitalGearOnBoard", "DashBoard/Gear"}};
        dash.update(dashFields);
        json components = {{{"type", "Rigidbody"}, {"mass", 1000}, {"useGravity", false}},
                           {{"type", "Axles"},
                            {"frontAxle", {{"leftWheel", "WheelFL"}, {"rightWheel", "WheelFR"}}},
                            {"rearAxle", {{"leftWheel", "WheelRL"}, {"rightWheel", "WheelRR"}}}}};
        // Rear drive makes WheelRL and WheelRR the driven wheels, which the rim speed test relies
        // on.
        if (withDrivetrain) components.push_back({{"type", "Drivetrain"}, {"drive", "rear"}});
        json text = {{{"type", "TextMesh"}}};
        json car = {{"name", "Car"},
                    {"components", components},
                    {"children",
                     {wheel("WheelFL"),
                      wheel("WheelFR"),
                      wheel("WheelRL"),
                      wheel("WheelRR"),
                      {{"name", "DashBoard"},
                       {"components", {dash}},
                       {"children",
                        {needle("Speedo"),
                         needle("Tacho"),
                         needle("Tacho2"),
                         needle("Boost"),
                         {{"name", "Digits"}, {"components", text}},
                         {{"name", "Gear"}, {"components", text}}}}}}}};
        assets.writeResource("DashCar", {{"object", car}});
        eng = std::make_unique<t2test::TestEngine>(assets.path());
        root = eng->get().instantiate("DashCar");
        eng->frames(1);
        // Only a borrowed pointer: the component belongs to the instantiated car, so it is valid
        // no longer than the engine held by this fixture.
        dash_ = root->child("DashBoard")->getComponent<presentation::DashBoard>();
    }

    presentation::DashBoard& dash() { return *dash_; }
    vehicle::Drivetrain& drivetrain() { return *root->getComponent<vehicle::Drivetrain>(); }
    engine::Rigidbody& body() { return *root->getComponent<engine::Rigidbody>(); }
    engine::GameObject& part(const std::string& name) { return *root->child("DashBoard")->child(name); }
    std::string text(const char* name) { return part(name).getComponent<engine::TextMesh>()->text; }

    // Sets speed and revs and runs one instrument pass.
    void show(float speedMs, float rpm) {
        // Speed is in m/s along z. The pass is called directly instead of through a frame, so no
        // physics step comes between setting the values and reading them.
        body().setVelocity(glm::vec3(0.f, 0.f, speedMs));
        drivetrain().rpm = rpm;
        dash().UpdateInstruments();
    }

    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> eng;
    engine::GameObject* root = nullptr;

private:
    presentation::DashBoard* dash_ = nullptr;
};

// The needle is turned to exactly this angle about its own z, its x and y turn kept.
::testing::AssertionResult needleAt(engine::GameObject& n, float degrees) {
    const glm::quat want = engine::quatFromEulerDegrees({kNeedleTilt.x, kNeedleTilt.y, degrees});
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so the limit below allows about
    // 0.16 degrees. Whole turns cancel out: 880 degrees matches 160.
    const float match = std::abs(glm::dot(want, n.transform.localRotation));
    if (match > 1.f - 1e-6f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n.name << " is at "
                                         << engine::eulerDegreesFromQuat(n.transform.localRotation).z
                                         << " degrees (x, y "
                                         << engine::eulerDegreesFromQuat(n.transform.localRotation).x << ", "
                                         << engine::eulerDegreesFromQuat(n.transform.localRotation).y << "), not "
                                         << degrees;
}

} // namespace

TEST(DashBoard, NeedleAnglesFollowSpeedAndRevs) {
    struct Case {
        const char* why;
        json fields;
        float kmh, rpm;
        float speedo, tacho;
    };
    const json single = {{"speedoMeterFactor", 1.2},
                         {"speedoMeterNeedleAngle", -10},
                         {"tachoMeterNeedleAngle", -20},
                         {"RPMFactor", 3.0}};
    const json dbl = {{"use_double_section_speedometer", true},
                      {"second_section_speed_start", 60},
                      {"speedoMeterFactor_first_section", 1.5},
                      {"speedoMeterFactor", 1.0},
                      {"speedoMeterNeedleAngle", 0}};
    // Takes its arguments by value, so the shared base settings stay unchanged for the rows that
    // follow.
    auto with = [](json base, json more) {
        base.update(more);
        return base;
    };
    // Worked rows: 100 * 1.2 - 10 = 110 and 3000 / 10 * 3 - 20 = 880. On the double scale, 100
    // km/h gives 60 * 1.5 + 40 * 1.0 = 130, and exactly 60 gives 90 from either section. The
    // speedo limit caps the speed before scaling, 80 * 1.2 - 10 = 86, while the tacho limit caps
    // the finished angle, 1780 down to 150.
    const Case cases[] = {
        {"at rest both needles sit at their start angles", single, 0, 0, -10, -20},
        {"single scale: 100 km/h x 1.2, 3000 rpm x 3 per 10 rpm", single, 100, 3000, 110, 880},
        {"double scale below the second section", dbl, 40, 0, 60, 0},
        {"double scale above it, continuous at the start", dbl, 100, 0, 130, 0},
        {"double scale exactly at the second section", dbl, 60, 0, 90, 0},
        {"the speed limit stops the needle",
         with(single, {{"use_speed_arrow_limit", true}, {"speedometer_arrow_speed_limit", 80}}), 150, 0, 86, -20},
        {"the tacho limit caps the angle",
         with(single, {{"use_tacho_arrow_limit", true}, {"tachometer_arrow_speed_limit", 150}}), 0, 6000, -10, 150},
        {"a speedo factor below 0.5 counts as 0.5", with(single, {{"speedoMeterFactor", 0.1}}), 100, 0, 40, -20},
        {"a negative rev factor counts as 0", with(single, {{"RPMFactor", -2}}), 0, 5000, -10, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new car for each row, so nothing the dashboard remembers from one set of fields
        // reaches the next.
        DashFixture fx(c.fields);
        fx.show(c.kmh / 3.6f, c.rpm);
        // The stored angles are compared as well as the needles, because needleAt cannot tell
        // angles a whole turn apart.
        EXPECT_NEAR(fx.dash().actualspeedoMeterNeedleAngle, c.speedo, 1e-3f);
        EXPECT_NEAR(fx.dash().actualtachoMeterNeedleAngle, c.tacho, 1e-3f);
        EXPECT_TRUE(needleAt(fx.part("Speedo"), c.speedo));
        EXPECT_TRUE(needleAt(fx.part("Tacho"), c.tacho));
    }
}

TEST(DashBoard, TheDrawingPassTurnsTheNeedlesEveryFrame) {
    DashFixture fx(json{{"speedoMeterFactor", 1.0}});
    fx.body().setVelocity({0.f, 0.f, -20.f}); // backwards reads the same
    fx.drivetrain().rpm = 2000.f;
    // No direct call to UpdateInstruments here: the frame itself has to run the pass. 20 m/s * 3.6
    // is 72 km/h, and 3.5714 is the rev factor in use when the fields set none.
    fx.eng->frames(1);
    EXPECT_TRUE(needleAt(fx.part("Speedo"), 72.f));
    EXPECT_TRUE(needleAt(fx.part("Tacho"), 2000.f * 3.5714f / 10.f));
    EXPECT_EQ(fx.text("Digits"), "72");
}

TEST(DashBoard, SpeedAtTheDrivenTyresReadsTheirRimSpeed) {
    DashFixture fx(json{{"speedoMeterType", "Wheel"}});
    fx.body().setVelocity({0.f, 0.f, 30.f}); // the body's speed is not what this one shows
    // Both driven wheels turn at 50 rad/s, so the expected 15 m/s is their common rim speed.
    // Reading the body would give 30, and counting the slower front wheel would pull the result
    // down.
    for (const char* w : {"WheelRL", "WheelRR"})
        fx.root->child(w)->getComponent<vehicle::Wheel>()->angularVelocity = 50.f;
    fx.root->child("WheelFL")->getComponent<vehicle::Wheel>()->angularVelocity = 10.f; // not driven
    fx.dash().UpdateInstruments();
    EXPECT_NEAR(fx.dash().absVelo, 15.f, 1e-4f);
}

TEST(DashBoard, DigitalSpeedIsAWholeNumberWithHalvesToEven) {
    // The .5 values are exact in a float, so they really test ties: 56.5 goes down to 56 and 57.5
    // up to 58, both even.
    const std::pair<float, const char*> cases[] = {{0.f, "0"},  {56.5f, "56"},  {57.5f, "58"},   {0.5f, "0"},
                                                   {1.5f, "2"}, {22.37f, "22"}, {99.51f, "100"}, {120.49f, "120"}};
    for (auto [value, text] : cases) EXPECT_EQ(presentation::DashBoard::FormatSpeed(value), text) << value;

    DashFixture kmh;
    kmh.show(0.f, 0.f);
    EXPECT_EQ(kmh.text("Digits"), "0");
    DashFixture mph(json{{"digitalSpeedoUnit", "Mph"}});
    // The unit text has already been turned into a factor by the fixture's first frame. 10 m/s *
    // 2.237 = 22.37, shown as 22.
    EXPECT_FLOAT_EQ(mph.dash().factor, 2.237f);
    mph.show(10.f, 0.f);
    EXPECT_EQ(mph.text("Digits"), "22");
}

TEST(DashBoard, GearTextShowsReverseNeutralAndTheGearNumber) {
    DashFixture fx(json{{"GearBoxPrefix", "D"}});
    // Slot 0 is reverse (R), slot 1 neutral (H), and from slot 2 on the number shown is the slot
    // less one, so slot 5 reads 4. The prefix goes in front of all of them.
    const std::pair<int, const char*> cases[] = {{0, "DR"}, {1, "DH"}, {2, "D1"}, {5, "D4"}};
    for (auto [gear, text] : cases) {
        fx.drivetrain().gear = gear;
        fx.dash().UpdateInstruments();
        EXPECT_EQ(fx.text("Gear"), text) << "gear slot " << gear;
    }
}

// The pass remembers what it last showed; the read-outs and needles must still follow
// every change of speed, gear, prefix, and a needle re-posed by someone else.
TEST(DashBoard, ReadOutsAndNeedlesFollowChangesAcrossPasses) {
    DashFixture fx(json{{"speedoMeterFactor", 1.0}, {"GearBoxPrefix", "D"}});
    fx.show(72.f / 3.6f, 0.f);
    // The same speed a second time: a pass with nothing new to show must leave the text as it was.
    fx.show(72.f / 3.6f, 0.f);
    EXPECT_EQ(fx.text("Digits"), "72");
    fx.show(90.f / 3.6f, 0.f);
    EXPECT_EQ(fx.text("Digits"), "90");
    EXPECT_TRUE(needleAt(fx.part("Speedo"), 90.f));

    fx.drivetrain().gear = 3;
    fx.show(90.f / 3.6f, 0.f);
    EXPECT_EQ(fx.text("Gear"), "D2");
    // Only the prefix changes while the gear stays in slot 3, so a check for a changed gear alone
    // would leave the old D2 on show.
    fx.dash().GearBoxPrefix = "S";
    fx.show(90.f / 3.6f, 0.f);
    EXPECT_EQ(fx.text("Gear"), "S2");

    // A needle tilted anew from outside keeps the new tilt and still shows the speed.
    engine::GameObject& speedo = fx.part("Speedo");
    // Tilt and speed change together, so the pass has to take x and y from the needle as it now
    // stands, not from a remembered pose. needleAt cannot be used here, since it expects the
    // starting tilt.
    speedo.transform.localRotation = engine::quatFromEulerDegrees({30.f, -15.f, 0.f});
    fx.show(50.f / 3.6f, 0.f);
    const glm::quat want = engine::quatFromEulerDegrees({30.f, -15.f, 50.f});
    EXPECT_GT(std::abs(glm::dot(want, speedo.transform.localRotation)), 1.f - 1e-6f);
}

TEST(DashBoard, BoostNeedleAndSecondTachometerFollowWhenFitted) {
    DashFixture fx;
    presentation::DashBoard& d = fx.dash();
    fx.drivetrain().boost = 0.5f;
    d.UpdateInstruments(); // nothing fitted: the spare needles stay as they are
    EXPECT_TRUE(needleAt(fx.part("Boost"), 0.f));

    // The parts are attached after the dashboard has already run, so it must look at these
    // pointers on each pass rather than only at the start.
    d.boost_gauge_arrow = &fx.part("Boost");
    d.boost_gauge_arrow_start = -45.f;
    d.boost_gauge_factor = 90.f;
    d.tachoMeterNeedleOnBoard2 = &fx.part("Tacho2");
    d.tachoMeterNeedleAngle2 = 10.f;
    d.RPMFactor2 = 2.f;
    // Boost needle: 0 gives -45, 0.5 gives 0 and 1.2 gives 63 degrees. The middle value equals the
    // untouched pose, so the outer two prove that the needle moves. Second tachometer: 4000 / 10 *
    // 2 + 10 = 810.
    for (float boost : {0.f, 0.5f, 1.2f}) {
        fx.drivetrain().boost = boost;
        fx.drivetrain().rpm = 4000.f;
        d.UpdateInstruments();
        EXPECT_TRUE(needleAt(fx.part("Boost"), boost * 90.f - 45.f)) << boost;
        EXPECT_TRUE(needleAt(fx.part("Tacho2"), 810.f));
    }
}

TEST(DashBoard, WithoutADrivetrainTheNeedlesStayAndNothingBreaks) {
    DashFixture fx(json{{"speedoMeterNeedleAngle", 25}}, /*withDrivetrain=*/false);
    fx.body().setVelocity({0.f, 0.f, 30.f});
    fx.eng->frames(2);
    // The needle stays at its built z turn of 0. Had the pass turned it, even at rest it would
    // stand at the start angle of 25.
    EXPECT_TRUE(needleAt(fx.part("Speedo"), 0.f));
    EXPECT_EQ(fx.text("Digits"), "");
}
