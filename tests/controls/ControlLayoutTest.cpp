// Laying out the panel template's schemes: which elements show, where they go, how
// small elements shrink, which steering and gearbox the scheme selects, and that a
// new scheme waits for the next scene load.
#include <set>

#include "controls/ElementRect.h"
#include "tests/controls/ControlPanelRig.h"

namespace {

using t2test::PanelRig;
using Steer = controls::AxisCarController::SteerMode;

// The names are looked up on the panel as written. An element left out of this list is never seen
// by shown(), so a scheme that wrongly displays it would still pass; a new panel element has to be
// added here.
const std::vector<std::string> kElements = {
    "Accelerator", "Brake",       "Handbrake", "Rule",  "Tilt", "Left",     "Right",       "GearUp", "GearDown",
    "Gearbox",     "AutoGearbox", "Camera",    "Light", "Exit", "Evacuate", "IgnitionKey", "Chat"};

// Goes by each element's own active flag, so a hidden parent does not count. Returning a set lets
// tests compare the whole selection without regard to order, which catches extra elements as well
// as absent ones.
std::set<std::string> shown(PanelRig& rig) {
    std::set<std::string> out;
    for (const auto& name : kElements)
        if (rig.element(name).activeSelf()) out.insert(name);
    return out;
}

TEST(ControlLayoutTest, EachSchemeShowsItsElementsAndPicksSteeringAndGearbox) {
    const std::set<std::string> common = {"Accelerator", "Brake", "Handbrake", "Camera", "Light", "Exit", "Evacuate"};
    struct Case {
        int scheme;
        std::set<std::string> own;
        Steer steer;
        bool automatic;
    } cases[] = {
        {0, {"Rule", "Gearbox"}, Steer::smRule, false}, // lists the ignition key too: never shown
        {1, {"Rule", "GearUp", "GearDown"}, Steer::smRule, false},
        {2, {"Tilt", "Gearbox"}, Steer::smHyro, false},
        {3, {"Tilt", "AutoGearbox"}, Steer::smHyro, true},
        {4, {"Left", "Right", "GearUp", "GearDown"}, Steer::smButtons, false},
        {5, {"Left", "Right", "AutoGearbox"}, Steer::smButtons, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scheme " << c.scheme);
        PanelRig rig(true, [&](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", c.scheme); });
        // Starting from automatic, schemes 0, 1, 2 and 4 have to clear the flag themselves.
        rig.drivetrain().automatic = true; // as the car comes; the scheme decides
        // The start value is chosen to differ from the expected one: buttons for schemes 0 to 3,
        // the wheel for 4 and 5. A layout that left the steering alone would therefore fail in
        // every row.
        rig.ax->steerMode = Steer::smButtons;
        if (c.steer == Steer::smButtons) rig.ax->steerMode = Steer::smRule;
        rig.layOut();
        std::set<std::string> expected = common;
        expected.insert(c.own.begin(), c.own.end());
        EXPECT_EQ(shown(rig), expected);
        EXPECT_EQ(rig.ax->steerMode, c.steer);
        EXPECT_EQ(rig.drivetrain().automatic, c.automatic);
        // The knob is a child of the gearbox and not in kElements, so the set comparison above
        // cannot vouch for it.
        if (c.own.contains("Gearbox")) { EXPECT_TRUE(rig.element("Gearbox/Handle").activeSelf()); }
    }
}

TEST(ControlLayoutTest, SchemeWithoutSteeringOrGearElementsKeepsTheCarsModes) {
    PanelRig rig;
    controls::ControlScheme pedalsOnly;
    controls::ControlElement accelerator;
    accelerator.type = controls::ControlElement::ceAccelerator;
    pedalsOnly.element = {accelerator};
    rig.control->shemes = {pedalsOnly};
    rig.eng->securePrefs().setInt("ActiveSchemeIndex", 0);
    // Guards the check after layout, which shows "unchanged" only if the value is known
    // beforehand.
    ASSERT_EQ(rig.ax->steerMode, Steer::smHyro); // the controller's own start value
    rig.drivetrain().automatic = true;
    rig.layOut();
    // Even the pedals and buttons common to the other schemes stay hidden, because this scheme
    // does not list them.
    EXPECT_EQ(shown(rig), std::set<std::string>{"Accelerator"});
    EXPECT_EQ(rig.ax->steerMode, Steer::smHyro);
    EXPECT_TRUE(rig.drivetrain().automatic); // no gear controls: the car keeps its own gearbox
}

TEST(ControlLayoutTest, ChatShowsOnlyOnAnOnlinePanel) {
    for (bool online : {false, true}) {
        // A fresh panel for each value, with the flag set before layout, so neither case inherits
        // what the other displayed.
        PanelRig rig;
        rig.control->online = online;
        rig.layOut();
        EXPECT_EQ(rig.element("Chat").activeSelf(), online);
    }
}

TEST(ControlLayoutTest, SavedSchemeOutsideTheListLaysOutTheDefault) {
    // The schemes tested above run from 0 to 5, so 9 points past the end.
    PanelRig rig(true, [](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", 9); });
    rig.layOut();
    EXPECT_TRUE(rig.element("AutoGearbox").activeSelf());             // scheme 3
    EXPECT_EQ(rig.eng->securePrefs().getInt("ActiveSchemeIndex"), 9); // the saved choice is left alone
}

TEST(ControlLayoutTest, NewSchemeIsSavedAndWaitsForTheNextLoad) {
    PanelRig rig;
    rig.layOut();
    // With nothing saved by the test, the default layout has to show the automatic gearbox;
    // otherwise finding it still there later would prove nothing.
    ASSERT_TRUE(rig.element("AutoGearbox").activeSelf());
    const glm::vec2 acceleratorSize = controls::elementSize(rig.element("Accelerator"));
    rig.control->SetActiveSchemeIndex(2);
    // Scheme 2 differs from the default in showing the gated gearbox instead of the automatic one.
    // Running frames after the change shows that updates do not swap them either: the index
    // changes at once, the elements do not.
    rig.frames(2);
    EXPECT_EQ(rig.eng->securePrefs().getInt("ActiveSchemeIndex"), 2);
    EXPECT_EQ(rig.control->ActiveSchemeIndex, 2);
    EXPECT_FALSE(rig.element("Gearbox").activeSelf());
    EXPECT_TRUE(rig.element("AutoGearbox").activeSelf());
    EXPECT_EQ(controls::elementSize(rig.element("Accelerator")), acceleratorSize);
}

} // namespace

namespace {

// Corners are numbered from the lower left: 0 lower left, 1 upper left, 2 upper right, 3 lower
// right. The depth coordinate is dropped.
glm::vec2 corner(PanelRig& rig, const std::string& name, int index) {
    return glm::vec2(engine::RectTransform::of(rig.element(name)).worldCorners()[size_t(index)]);
}

void expectNear(glm::vec2 a, glm::vec2 b, float tolerance = 0.05f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// Positions are shares of the canvas, so on a screen twice the reference size every
// place and every anchored offset doubles in pixels.
TEST(ControlLayoutTest, ElementsGoToTheirSharesOfTheCanvasAndFollowTheirAnchors) {
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        PanelRig rig(
            true, [](engine::EncryptedStore& s) { s.setInt("ActiveSchemeIndex", 0); }, scale);
        rig.layOut();
        // The accelerator's pivot is its lower-right corner.
        expectNear(corner(rig, "Accelerator", 3), glm::vec2(0.985f * 1280.f, 0.03f * 720.f) * scale);
        // The handbrake sits 2 % of the canvas height above the brake's upper-left corner.
        const glm::vec2 brakeUpperLeft = corner(rig, "Brake", 1);
        // The brake's place is (1126.4, 21.6) at scale 1, and this corner lies 170 left and 132 up
        // from it, at (956.4, 153.6). The size is inside the brackets because it doubles with the
        // screen too.
        expectNear(brakeUpperLeft, glm::vec2(0.88f * 1280.f - 170.f, 0.03f * 720.f + 132.f) * scale);
        // Measured from the brake's actual corner, not from a fixed place, so the gap is 14.4
        // pixels at scale 1 and 28.8 at scale 2.
        expectNear(corner(rig, "Handbrake", 0), brakeUpperLeft + glm::vec2(0.f, 0.02f * 720.f * scale));
        // The wheel is centred on its place, and its screen rectangle is recorded.
        const controls::ControlEventHandler& wheel = rig.handler("Rule");
        expectNear(wheel.centerPoint, glm::vec2(0.16f * 1280.f, 0.32f * 720.f) * scale);
        EXPECT_NEAR(wheel._rect.width, 300.f * scale, 0.05f);
        // The limit is an angle taken from the car's controller, so it is not multiplied by the
        // scale.
        EXPECT_FLOAT_EQ(wheel.maximumSteeringAngle, rig.ax->steeringWheelMaxAngle);
    }
}

TEST(ControlLayoutTest, SmallElementsShrinkToThreeQuartersGateIncluded) {
    struct Sizes {
        glm::vec2 accelerator, wheel, lever, knob, knobInFirst;
    };
    // Builds a separate panel for each setting, so the two sets of sizes differ only by
    // small_elements.
    auto measure = [](int small) {
        PanelRig rig(true, [&](engine::EncryptedStore& s) {
            s.setInt("ActiveSchemeIndex", 0);
            s.setInt("small_elements", small);
        });
        rig.drivetrain().automatic = false;
        // Gears count from reverse at 0 and neutral at 1, which makes first gear 2.
        rig.drivetrain().gear = 2; // first: the gate's upper-left cell
        rig.layOut();
        // The knob's position is read only after a frame has run, to let it settle in the cell of
        // the current gear.
        rig.frames(1);
        return Sizes{controls::elementSize(rig.element("Accelerator")), controls::elementSize(rig.element("Rule")),
                     controls::elementSize(rig.element("Gearbox")),
                     controls::elementSize(rig.element("Gearbox/Handle")),
                     engine::RectTransform::of(rig.element("Gearbox/Handle")).anchoredPosition};
    };
    const Sizes normal = measure(0), small = measure(1);
    expectNear(normal.accelerator, {120.f, 200.f});
    // Half the lever's size times the slit shares: (-72, 99.2).
    expectNear(normal.knobInFirst, {-200.f * 0.72f / 2.f, 256.f * 0.775f / 2.f});
    expectNear(small.accelerator, normal.accelerator * 0.75f);
    expectNear(small.wheel, normal.wheel * 0.75f);
    expectNear(small.lever, normal.lever * 0.75f);
    expectNear(small.knob, normal.knob * 0.75f);
    // The knob's travel must shrink once, to (-54, 74.4). Applying the factor to both the lever's
    // size and the slits would give -40.5 across and leave the knob short of its cell.
    expectNear(small.knobInFirst, normal.knobInFirst * 0.75f);
}

TEST(ControlLayoutTest, RestingOpacityComesFromTheSavedSettingAndNeverZero) {
    // Despite its name, the handler's transparency holds an opacity: a saved 0.6 comes back as
    // 0.6, while a saved 0, which would make the controls invisible at rest, gives 0.3.
    struct Case {
        float saved;
        float rest;
    } cases[] = {{0.6f, 0.6f}, {0.f, 0.3f}};
    for (const Case& c : cases) {
        PanelRig rig(true, [&](engine::EncryptedStore& s) { s.setFloat("opacity", c.saved); });
        rig.layOut();
        EXPECT_FLOAT_EQ(rig.handler("Accelerator").transparency, c.rest);
    }
}

} // namespace
