// Touches reach the widget under the finger: the topmost target, the nearest handling
// ancestor, drag and up to the pressed object, click only over it, fingers apart.
#include <gtest/gtest.h>

#include "engine/widgets/PointerRouter.h"
#include "engine/widgets/Text.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace {

using Events = std::vector<std::string>;
using widgettest::WidgetRig;

TEST(PointerRoutingTest, TopmostTargetTakesTheTouch) {
    WidgetRig rig;
    auto& low = rig.canvas("Low", 0);
    rig.probe(rig.box(low, "First", {0, 0}, {200, 200}));
    rig.probe(rig.box(low, "Second", {100, 0}, {200, 200})); // drawn later: on top of First
    auto& high = rig.canvas("High", 5);                      // made later but sorted above anyway
    rig.probe(rig.box(high, "Popup", {250, 0}, {100, 100}));
    auto& under = rig.canvas("Under", -1);
    rig.probe(rig.box(under, "Backdrop", {0, 0}, {1280, 720}));
    auto& glass = rig.box(low, "Glass", {0, 150}, {1280, 50});
    glass.getComponent<engine::UiImage>()->raycastTarget = false; // lets touches through
    rig.probe(glass);

    struct Case {
        glm::vec2 at;
        const char* taker;
    } cases[] = {
        {{50, 50}, "First"},    {{150, 50}, "Second"},  {{270, 50}, "Popup"},
        {{270, 150}, "Second"}, {{150, 170}, "Second"}, {{600, 600}, "Backdrop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taker);
        rig.down(0, c.at);
        rig.up(0, c.at);
        const std::string p = " 0 (" + std::to_string(int(c.at.x)) + "," + std::to_string(int(c.at.y)) + ")";
        EXPECT_EQ(rig.takeEvents(), (Events{c.taker + std::string(" down") + p, c.taker + std::string(" up") + p,
                                            c.taker + std::string(" click") + p}));
    }
    // An inactive canvas takes nothing.
    high.setActive(false);
    EXPECT_EQ(engine::PointerRouter::pick(rig.e(), {270, 50})->name, "Second");
}

TEST(PointerRoutingTest, LabelPassesTheTouchToItsButtonAncestor) {
    WidgetRig rig;
    auto& button = rig.box(rig.canvas(), "Button", {0, 0}, {200, 100});
    rig.probe(button);
    auto& label = rig.box(button, "Label", {0, 0}, {200, 100}, false);
    label.addComponent<engine::Text>().text = "Play"; // a graphic that handles nothing itself
    auto& icon = rig.box(label, "Icon", {10, 10}, {20, 20});

    rig.down(0, {15, 15}); // on the icon, two levels below the button
    rig.up(0, {100, 50});  // released on the label: still the button
    EXPECT_EQ(rig.takeEvents(), (Events{"Button down 0 (15,15)", "Button drag 0 (100,50)", "Button up 0 (100,50)",
                                        "Button click 0 (100,50)"}));

    // Nothing that handles touches above a graphic: the touch is taken by nobody but
    // still blocks what lies below.
    auto& other = rig.canvas("Other", 1);
    rig.box(other, "Banner", {0, 0}, {400, 400});
    (void)icon;
    rig.down(0, {15, 15});
    rig.up(0, {15, 15});
    EXPECT_TRUE(rig.takeEvents().empty());
}

TEST(PointerRoutingTest, DragAndUpGoToThePressedObjectClickOnlyOverIt) {
    WidgetRig rig;
    auto& canvas = rig.canvas();
    rig.probe(rig.box(canvas, "A", {0, 0}, {100, 100}));
    rig.probe(rig.box(canvas, "B", {200, 0}, {100, 100}));

    rig.down(0, {50, 50});
    rig.move(0, {250, 50}); // over B: A still gets the drag
    rig.move(0, {250, 50}); // no movement: no drag
    rig.up(0, {250, 60});   // released over B: up to A, no click for anyone
    EXPECT_EQ(rig.takeEvents(),
              (Events{"A down 0 (50,50)", "A drag 0 (250,50)", "A drag 0 (250,60)", "A up 0 (250,60)"}));

    rig.down(0, {50, 50});
    rig.move(0, {250, 50});
    rig.up(0, {60, 60}); // back over A before letting go: a click
    EXPECT_EQ(rig.takeEvents(), (Events{"A down 0 (50,50)", "A drag 0 (250,50)", "A drag 0 (60,60)", "A up 0 (60,60)",
                                        "A click 0 (60,60)"}));

    rig.down(0, {150, 50}); // down on nothing: a later drag over A reaches nobody
    rig.move(0, {50, 50});
    rig.up(0, {50, 50});
    EXPECT_TRUE(rig.takeEvents().empty());
}

TEST(PointerRoutingTest, TwoFingersHoldTwoElementsAtOnce) {
    WidgetRig rig;
    auto& canvas = rig.canvas();
    rig.probe(rig.box(canvas, "Gas", {1100, 0}, {180, 300}));
    rig.probe(rig.box(canvas, "Brake", {0, 0}, {180, 300}));

    rig.input->pointerDown(7, {1200, 100});
    rig.input->pointerDown(8, {100, 100});
    rig.frame();
    EXPECT_EQ(rig.takeEvents(), (Events{"Gas down 0 (1200,100)", "Brake down 1 (100,100)"}));
    auto& router = *rig.e().service<engine::PointerRouter>();
    EXPECT_EQ(router.pressedObject(0)->name, "Gas");
    EXPECT_EQ(router.pressedObject(1)->name, "Brake");

    rig.move(8, {120, 110}); // the brake finger slides; the gas stays held
    rig.up(7, {1200, 100});
    rig.up(8, {120, 110});
    EXPECT_EQ(rig.takeEvents(), (Events{"Brake drag 1 (120,110)", "Gas up 0 (1200,100)", "Gas click 0 (1200,100)",
                                        "Brake up 1 (120,110)", "Brake click 1 (120,110)"}));
    EXPECT_EQ(router.pressedObject(0), nullptr);
}

TEST(PointerRoutingTest, PressedObjectDestroyedMidTouchGetsNothingMore) {
    WidgetRig rig;
    auto& canvas = rig.canvas();
    auto& doomed = rig.box(canvas, "Doomed", {200, 0}, {100, 100});
    rig.probe(doomed);

    rig.down(0, {250, 50});
    rig.e().destroy(&doomed);
    rig.move(0, {260, 50});
    rig.up(0, {260, 50});
    EXPECT_EQ(rig.takeEvents(), (Events{"Doomed down 0 (250,50)"}));
}

} // namespace
