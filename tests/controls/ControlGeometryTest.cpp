// The panel's geometry rules on their own: the gear lever's gate and knob, the
// steering wheel's drag step and limit, the fade-in timeline, fitting a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "controls/ControlGeometry.h"

namespace {

using namespace controls;

TEST(ControlGateTest, CellsOfTheHPattern) {
    struct Case {
        glm::vec2 p;
        int gear;
        const char* why;
    } cases[] = {
        {{0.1f, 0.9f}, 2, "first: left top"},
        {{0.1f, 0.1f}, 3, "second: left bottom"},
        {{0.5f, 0.9f}, 4, "third: middle top"},
        {{0.5f, 0.1f}, 5, "fourth: middle bottom"},
        {{0.9f, 0.9f}, 6, "fifth: right top"},
        {{0.9f, 0.1f}, 0, "reverse: right bottom"},
        {{0.5f, 0.5f}, 1, "neutral: middle of the middle column"},
        {{0.1f, 0.5f}, kNoGear, "the middle row exists only in the middle column"},
        {{0.9f, 0.5f}, kNoGear, "the middle row exists only in the middle column"},
        {{0.33f, 0.9f}, kNoGear, "column bounds are strict"},
        {{0.66f, 0.1f}, kNoGear, "column bounds are strict"},
        {{0.5f, 0.66f}, kNoGear, "row bounds are strict"},
        {{0.5f, 0.33f}, kNoGear, "row bounds are strict"},
        {{-0.5f, 1.5f}, 2, "outside the panel still falls in a column and row"},
    };
    for (const Case& c : cases) EXPECT_EQ(gateGearAt(c.p), c.gear) << c.why;
}

TEST(ControlGateTest, KnobRestsAtItsGearsCellAndShrinksWithSmallElements) {
    const glm::vec2 panel(200.f, 100.f);
    struct Case {
        int gear;
        glm::vec2 offset; // in half spans
    } cases[] = {{2, {-1, 1}}, {3, {-1, -1}}, {4, {0, 1}}, {5, {0, -1}}, {6, {1, 1}},
                 {0, {1, -1}}, {1, {0, 0}},   {7, {0, 0}}, {-2, {0, 0}}};
    for (float zoom : {1.f, 0.75f}) {
        const glm::vec2 half = panel * glm::vec2(0.72f, 0.775f) * zoom / 2.f;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "gear " << c.gear << " zoom " << zoom);
            const glm::vec2 at = knobRestPosition(c.gear, panel, gateSlits(zoom));
            EXPECT_FLOAT_EQ(at.x, c.offset.x * half.x);
            EXPECT_FLOAT_EQ(at.y, c.offset.y * half.y);
        }
    }
    EXPECT_FLOAT_EQ(knobRestPosition(2, panel, gateSlits(0.75f)).x, -54.f); // 200 * 0.72 * 0.75 / 2
}

TEST(ControlGateTest, DraggedKnobFollowsTheFingerInAColumnAndCrossesOnTheNeutralRow) {
    const glm::vec2 panel(200.f, 100.f), slits = gateSlits(1.f);
    const float hw = 72.f, hh = 38.75f; // 200*0.72/2, 100*0.775/2
    struct Case {
        glm::vec2 p;
        glm::vec2 at;
    } cases[] = {
        {{0.1f, 1.f}, {-hw, hh}},         // left column, top
        {{0.1f, 0.75f}, {-hw, hh / 2.f}}, // follows vertically
        {{0.45f, 0.f}, {0.f, -hh}},       // middle column, bottom
        {{0.8f, 0.5f}, {hw, 0.f}},        // right column, centre
        {{0.9f, 1.5f}, {hw, 2.f * hh}},   // not clamped: the finger may leave the panel
        {{0.3f, 0.9f}, {-hw / 2.f, 0.f}}, // between left and middle: on the neutral row
        {{0.6f, 0.1f}, {hw / 2.f, 0.f}},  // between middle and right
        {{0.25f, 0.9f}, {-hw, 0.f}},      // gap ends meet the columns' lines
        {{0.65f, 0.9f}, {hw, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p " << c.p.x << "," << c.p.y);
        const glm::vec2 at = knobDragPosition(c.p, panel, slits);
        EXPECT_NEAR(at.x, c.at.x, 1e-3f);
        EXPECT_NEAR(at.y, c.at.y, 1e-3f);
    }
}

// A finger going round the centre in steps of `step` degrees, starting at the top.
glm::vec2 onCircle(glm::vec2 centre, float radius, float degreesClockwise) {
    const float r = glm::radians(degreesClockwise);
    return centre + radius * glm::vec2(std::sin(r), std::cos(r));
}

TEST(ControlWheelTest, ScaledAngleFollowsLimitSensitivityAndWidth) {
    const glm::vec2 c(500.f, 300.f);
    // 90 degrees from up, limit 450, sensitivity 0.33, 300 pixels wide
    EXPECT_NEAR(wheelTouchAngle(c + glm::vec2(80, 0), c, 450.f, 0.33f, 300.f), 90.f * 450.f * 0.33f / 300.f, 1e-3f);
    EXPECT_NEAR(wheelTouchAngle(c + glm::vec2(-80, 0), c, 450.f, 0.33f, 300.f), 90.f * 450.f * 0.33f / 300.f, 1e-3f);
    EXPECT_NEAR(wheelTouchAngle(c + glm::vec2(0, -5), c, 100.f, 1.f, 100.f), 180.f, 1e-3f);
    EXPECT_EQ(wheelTouchAngle(c, c, 450.f, 0.33f, 300.f), 0.f); // finger on the centre
}

TEST(ControlWheelTest, CirclingClockwiseTurnsClockwiseUntilTheLimit) {
    const glm::vec2 c(500.f, 300.f);
    const float limit = 450.f, sens = 1.f, width = 200.f; // 2.25 degrees of wheel per degree of finger
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction > 0 ? "clockwise" : "counter-clockwise");
        float angle = 0.f, prev = wheelTouchAngle(onCircle(c, 60.f, 0.f), c, limit, sens, width);
        float last = 0.f;
        bool reached = false;
        for (int deg = 5; deg <= 360; deg += 5) {
            const glm::vec2 p = onCircle(c, 60.f, float(direction * deg));
            wheelDragStep(angle, prev, p, c, wheelTouchAngle(p, c, limit, sens, width), limit);
            EXPECT_GE(angle * direction, last * direction - 1e-3f) << "at " << deg;
            EXPECT_LE(std::abs(angle), limit);
            last = angle;
            if (deg == 170) {
                EXPECT_NEAR(angle, direction * 382.5f, 1e-2f); // 170 * 2.25
            }
            reached = reached || std::abs(angle) == limit;
        }
        EXPECT_TRUE(reached);
        EXPECT_FLOAT_EQ(angle, direction * limit); // stops at the limit
    }
}

TEST(ControlWheelTest, FingerStraightAboveOrBelowTheCentreLeavesTheWheel) {
    const glm::vec2 c(500.f, 300.f);
    float angle = 30.f, prev = 10.f;
    wheelDragStep(angle, prev, {500.f, 200.f}, c, 180.f, 450.f);
    EXPECT_FLOAT_EQ(angle, 30.f);
    EXPECT_FLOAT_EQ(prev, 180.f); // the step still becomes the reference
}

TEST(ControlWheelTest, DragRangeAndScreenRectangle) {
    EXPECT_TRUE(wheelDragCounts({1.99f, -1.99f}));
    EXPECT_FALSE(wheelDragCounts({2.f, 0.f}));
    EXPECT_FALSE(wheelDragCounts({0.f, -2.f}));
    const ScreenRect r = wheelScreenRect({100.f, 50.f}, {400.f, 250.f});
    EXPECT_EQ(r.x, 100.f);
    EXPECT_EQ(r.y, 250.f);
    EXPECT_EQ(r.width, 300.f);
    EXPECT_EQ(r.height, 200.f);
    EXPECT_EQ(wheelCentre(r), glm::vec2(250.f, 150.f));
}

TEST(ControlFadeTest, FadesInHoldsAndRestsAtItsOpacity) {
    const float rest = 0.3f;
    struct Case {
        float t;
        std::optional<float> alpha;
    } cases[] = {
        {0.f, 0.f},
        {0.5f, 0.5f},
        {0.999f, 0.999f},
        {1.f, 1.f},
        {1.49f, 1.f},
        {1.5f, 1.f},
        {2.25f, 1.f - 0.666f * 0.7f * 0.75f},
        {2.999f, 1.f - 0.666f * 0.7f * 1.499f},
        {3.f, std::nullopt},
        {100.f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        const auto a = fadeAlpha(c.t, rest);
        ASSERT_EQ(a.has_value(), c.alpha.has_value());
        if (a) { EXPECT_NEAR(*a, *c.alpha, 1e-5f); }
    }
    EXPECT_NEAR(*fadeAlpha(2.9999f, rest), rest, 1e-3f); // arrives at the resting opacity
    EXPECT_EQ(pressTint(true), 0.7f);
    EXPECT_EQ(pressTint(false), 1.f);
}

TEST(ControlPictureTest, NormalisesOnTheDrawnPartOfAPicture) {
    const LocalRect rect{-100.f, -50.f, 200.f, 100.f}; // pivot at the centre
    const glm::vec2 pivot(0.5f);
    // Whole rectangle.
    EXPECT_EQ(normaliseOnPicture({0, 0}, rect, false, {10, 10}, pivot), glm::vec2(0.5f));
    EXPECT_EQ(normaliseOnPicture({100, 50}, rect, false, {10, 10}, pivot), glm::vec2(1.f));
    // A square sprite fitted into the wide rectangle: 100 x 100, centred along x.
    EXPECT_EQ(normaliseOnPicture({-50, -50}, rect, true, {10, 10}, pivot), glm::vec2(0.f));
    EXPECT_EQ(normaliseOnPicture({50, 50}, rect, true, {10, 10}, pivot), glm::vec2(1.f));
    // A wide sprite (4:1) in the 2:1 rectangle: 200 x 50, centred along y.
    EXPECT_EQ(normaliseOnPicture({-100, -25}, rect, true, {40, 10}, pivot), glm::vec2(0.f));
    // The pivot places the drawn area: at pivot x 0 the square sits at the left.
    EXPECT_EQ(normaliseOnPicture({-100, -50}, rect, true, {10, 10}, {0.f, 0.5f}), glm::vec2(0.f));
}

TEST(ControlPictureTest, AnchorCorners) {
    const std::array<glm::vec3, 4> corners{glm::vec3(0, 0, 0), glm::vec3(0, 10, 0), glm::vec3(20, 10, 0),
                                           glm::vec3(20, 0, 0)};
    EXPECT_EQ(anchorCorner(corners, {0, 0}), corners[0]);
    EXPECT_EQ(anchorCorner(corners, {0, 1}), corners[1]);
    EXPECT_EQ(anchorCorner(corners, {1, 1}), corners[2]);
    EXPECT_EQ(anchorCorner(corners, {1, 0}), corners[3]);
    EXPECT_EQ(anchorCorner(corners, {0.5f, 0.5f}), std::nullopt);
}

} // namespace
