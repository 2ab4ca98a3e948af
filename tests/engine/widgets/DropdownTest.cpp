// Drop-down selection, caption and option editing, and the engine-wide input focus.
#include <gtest/gtest.h>

#include "engine/widgets/Dropdown.h"
#include "engine/widgets/WidgetContext.h"
#include "tests/support/TestEngine.h"

namespace {

using engine::Dropdown;
using engine::Text;

// Checks a drop-down's selection, caption and options, and the one input focus shared by the
// engine. Each test gets its own assets folder and engine, then builds drop-downs with make() and
// reads the label back through caption(). The assets are declared before the engine because the
// engine is built from their path, and so they also outlive it.
class DropdownTest : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    t2test::TestEngine game{assets.path()};

    // A drop-down with a caption label as its child.
    Dropdown& make(const std::vector<std::string>& texts, const char* name = "Popup") {
        auto& object = game->createObject(name);
        auto& popup = object.addComponent<Dropdown>();
        // The label is attached before the options go in, so adding them can already show the
        // first one.
        popup.captionText = &object.createChild("Label").addComponent<Text>();
        popup.addOptions(texts);
        return popup;
    }
    static std::string caption(const Dropdown& d) { return d.captionText->text; }
};

TEST_F(DropdownTest, CaptionShowsSelectedOptionOrNothingWhenOutOfRange) {
    struct Case {
        std::vector<std::string> options;
        int value;
        std::string caption;
    } cases[] = {
        {{"A", "B", "C"}, 1, "B"},
        {{"A", "B", "C"}, 0, "A"},
        {{"A", "B", "C"}, 3, ""},
        {{"A", "B", "C"}, -1, ""},
        {{}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " of " << c.options.size());
        Dropdown& d = make(c.options);
        // The old text proves that an empty caption was written by the refresh and not just left
        // over.
        d.captionText->text = "stale";
        // Writing the field directly skips the clamping in setValue, which is how 3 and -1 get as
        // far as the refresh.
        d.value = c.value;
        d.refreshShownValue();
        EXPECT_EQ(caption(d), c.caption);
    }
}

TEST_F(DropdownTest, SetValueClampsIntoTheOptions) {
    struct Case {
        size_t count;
        int asked, kept;
        std::string caption;
    } cases[] = {{3, 1, 1, "B"}, {3, 7, 2, "C"}, {3, -2, 0, "A"}, {0, 4, 0, ""}};
    const std::vector<std::string> all = {"A", "B", "C"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " of " << c.count);
        Dropdown& d = make({all.begin(), all.begin() + long(c.count)});
        d.setValue(c.asked);
        EXPECT_EQ(d.value, c.kept);
        EXPECT_EQ(caption(d), c.caption);
    }
}

TEST_F(DropdownTest, ClearingResetsSelectionAndAddingAppendsInOrder) {
    Dropdown& d = make({"A", "B", "C"});
    // A selection other than 0 is needed here, or the reset after clearing would not show.
    d.setValue(2);
    d.clearOptions();
    EXPECT_TRUE(d.options.empty());
    EXPECT_EQ(d.value, 0);
    EXPECT_EQ(caption(d), "");

    d.addOptions({"X", "Y"});
    d.addOptions({"Z"});
    ASSERT_EQ(d.options.size(), 3u);
    EXPECT_EQ(d.options[0].text, "X");
    EXPECT_EQ(d.options[1].text, "Y");
    EXPECT_EQ(d.options[2].text, "Z");
    // Clearing left value at 0, so the first option added becomes the caption without another
    // setValue.
    EXPECT_EQ(caption(d), "X");
}

TEST_F(DropdownTest, WithoutCaptionLabelEditsStillWork) {
    auto& d = game->createObject("Bare").addComponent<Dropdown>();
    d.addOptions({"A", "B"});
    d.setValue(1);
    d.refreshShownValue();
    EXPECT_EQ(d.value, 1);
}

TEST_F(DropdownTest, FocusIsOneWidgetForTheWholeEngine) {
    EXPECT_EQ(engine::WidgetContext::find(*game), nullptr); // made only when first needed
    Dropdown& a = make({"A"}, "First");
    Dropdown& b = make({"B"}, "Second");
    EXPECT_FALSE(a.isSelected());

    a.select();
    EXPECT_TRUE(a.isSelected());
    b.select();
    EXPECT_FALSE(a.isSelected());
    EXPECT_TRUE(b.isSelected());
    EXPECT_EQ(&engine::WidgetContext::of(*game), engine::WidgetContext::find(*game));

    game->destroy(&b.gameObject());
    // Focus is checked after one full frame, so the test does not require it to be dropped inside
    // destroy itself.
    game.frames(1);
    EXPECT_EQ(engine::WidgetContext::of(*game).selected(), nullptr);

    // The context outlives scene loads; a focused widget of the old scene does not.
    a.select();
    engine::WidgetContext* context = engine::WidgetContext::find(*game);
    assets.writeScene("empty", {{"objects", nlohmann::json::array()}});
    game->loadSceneNow("empty");
    EXPECT_EQ(engine::WidgetContext::find(*game), context);
    EXPECT_EQ(context->selected(), nullptr);
}

} // namespace
