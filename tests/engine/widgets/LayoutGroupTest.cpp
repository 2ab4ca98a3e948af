// Rows and columns of children: control of child sizes, force expand, alignment,
// padding and spacing, and content-size fitting of a group to its children and texts.
#include <gtest/gtest.h>

#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/Text.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace {

using engine::LayoutElement;
using engine::RectTransform;
using engine::UiRect;
using widgettest::WidgetRig;

// Lays out rows and columns through whole frames and compares the resulting screen rects with sums
// worked out by hand. child() gives an object both a real size and layout preferences, so the same
// children serve the groups that control sizes and those that leave them alone. A test sets up the
// group and its children, runs a frame to let the layout happen, and only then reads rects through
// screen(). Screen y grows upwards, so the top padding is taken from the high end.
UiRect screen(engine::GameObject& o) { return o.getComponent<RectTransform>()->screenRect(); }

engine::GameObject& child(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                          float preferredWidth = -1, float flexibleWidth = -1) {
    auto& o = parent.createChild(name);
    // sizeDelta counts when the group leaves sizes alone, and the preferred sizes below count when
    // it controls them. A flexible width of -1 claims no share of the spare room.
    o.addComponent<RectTransform>().sizeDelta = size;
    auto& e = o.addComponent<LayoutElement>();
    e.preferredWidth = preferredWidth;
    e.preferredHeight = size.y;
    e.flexibleWidth = flexibleWidth;
    return o;
}

TEST(LayoutGroupTest, RowPlacesChildrenByTheGroupsSettings) {
    struct Case {
        const char* why;
        bool controlWidth, expandWidth, controlHeight, expandHeight;
        engine::TextAnchor alignment;
        UiRect a, b; // screen rects of the two children
    } cases[] = {
        // Row at (0, 0) 300x100; padding 10 left, 20 right, 5 top, 15 bottom; spacing 10.
        // Children 50x20 and 70x30, preferred widths 40 and 60 (second flexible 1).
        {"sizes left alone, no expand: packed to the upper left",
         false,
         false,
         false,
         false,
         engine::TextAnchor::UpperLeft,
         {10, 75, 50, 20},
         {70, 65, 70, 30}},
        {"packed to the lower right",
         false,
         false,
         false,
         false,
         engine::TextAnchor::LowerRight,
         {150, 15, 50, 20},
         {210, 15, 70, 30}},
        {"sizes left alone, expand: each in an equal share of the room",
         false,
         true,
         false,
         false,
         engine::TextAnchor::MiddleCenter,
         {45, 45, 50, 20},
         {175, 40, 70, 30}},
        {"controlled, no expand: flexible child takes the room",
         true,
         false,
         true,
         false,
         engine::TextAnchor::UpperLeft,
         {10, 75, 40, 20},
         {60, 65, 220, 30}},
        {"controlled and expanded both ways",
         true,
         true,
         true,
         true,
         engine::TextAnchor::UpperLeft,
         {10, 15, 40 + 80, 80},
         {140, 15, 60 + 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WidgetRig rig;
        auto& row = rig.box(rig.canvas(), "Row", {0, 0}, {300, 100}, false);
        auto& g = row.addComponent<engine::HorizontalLayoutGroup>();
        g.padding = {10, 20, 5, 15};
        g.spacing = 10;
        g.childControlWidth = c.controlWidth;
        g.childForceExpandWidth = c.expandWidth;
        g.childControlHeight = c.controlHeight;
        g.childForceExpandHeight = c.expandHeight;
        g.childAlignment = c.alignment;
        auto& a = child(row, "A", {50, 20}, 40);
        auto& b = child(row, "B", {70, 30}, 60, 1);
        // Neither this child nor the hidden one may take up room. If this one counted, its width
        // and one more spacing would push A 15 pixels to the left in the lower-right case.
        auto& skipped = child(row, "Skipped", {5, 5});
        skipped.getComponent<LayoutElement>()->ignoreLayout = true;
        auto& hidden = child(row, "Hidden", {500, 5});
        hidden.setActive(false);
        rig.frame();
        const UiRect ra = screen(a), rb = screen(b);
        EXPECT_NEAR(ra.x, c.a.x, 1e-3f);
        EXPECT_NEAR(ra.y, c.a.y, 1e-3f);
        EXPECT_NEAR(ra.width, c.a.width, 1e-3f);
        EXPECT_NEAR(ra.height, c.a.height, 1e-3f);
        EXPECT_NEAR(rb.x, c.b.x, 1e-3f);
        EXPECT_NEAR(rb.y, c.b.y, 1e-3f);
        EXPECT_NEAR(rb.width, c.b.width, 1e-3f);
        EXPECT_NEAR(rb.height, c.b.height, 1e-3f);
        // An ignored child is also not moved by the group.
        EXPECT_EQ(skipped.getComponent<RectTransform>()->anchoredPosition, glm::vec2(0, 0));
    }
}

TEST(LayoutGroupTest, FittedColumnOfTextsGrowsWithItsLines) {
    WidgetRig rig;
    auto& list = rig.box(rig.canvas(), "Scores", {100, 100}, {10, 10}, false);
    // With the pivot on the top edge, a change of height moves only the bottom edge, so the top
    // stays at y 600.
    list.getComponent<RectTransform>()->pivot = {0, 1}; // grows downwards from its top-left corner
    list.getComponent<RectTransform>()->anchoredPosition = {100, 600};
    auto& column = list.addComponent<engine::VerticalLayoutGroup>();
    column.padding = {4, 4, 4, 4};
    column.spacing = 2;
    // Control of both axes makes the group use the preferred sizes of the texts instead of the
    // sizes of their rects.
    column.childControlWidth = column.childControlHeight = true;
    column.childForceExpandHeight = false;
    list.addComponent<engine::ContentSizeFitter>();
    std::vector<engine::Text*> lines;
    for (const char* s : {"1. Ваня 5.31", "2. Petr 6.02 s, Niva"}) {
        auto& line = list.createChild(s);
        line.addComponent<RectTransform>();
        lines.push_back(&line.addComponent<engine::Text>());
        lines.back()->text = s;
    }
    rig.frame();
    const glm::vec2 p0 = lines[0]->preferredSize(), p1 = lines[1]->preferredSize();
    const UiRect r = screen(list);
    // The widest line sets the width, and the 8 is the padding of 4 on both sides. The height adds
    // up both lines, one spacing of 2 and the same 8.
    EXPECT_NEAR(r.width, std::max(p0.x, p1.x) + 8, 1e-3f);
    EXPECT_NEAR(r.height, p0.y + p1.y + 2 + 8, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 600.f, 1e-3f) << "the top stays put";
    const UiRect first = screen(lines[0]->gameObject());
    // The first line sits inside the padding: 100 + 4 from the left and 600 - 4 from the top.
    EXPECT_NEAR(first.x, 104.f, 1e-3f);
    EXPECT_NEAR(first.y + first.height, 596.f, 1e-3f);
    EXPECT_NEAR(first.width, r.width - 8, 1e-3f) << "expanded across the column";

    // A third line next frame: the column grows by one line and a spacing.
    auto& more = list.createChild("3");
    more.addComponent<RectTransform>();
    more.addComponent<engine::Text>().text = "3. Оля 7.00";
    // No call asks for a new layout, so adding a child must be enough for the next frame to
    // include it.
    rig.frame();
    EXPECT_NEAR(screen(list).height, r.height + more.getComponent<engine::Text>()->preferredSize().y + 2, 1e-3f);
}

} // namespace
