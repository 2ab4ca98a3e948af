// Fitting a rect to its text, and forced layout passes over canvases.
#include <gtest/gtest.h>

#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "tests/support/TestEngine.h"

namespace {

using engine::Canvas;
using engine::ContentSizeFitter;
using engine::GameObject;
using engine::RectTransform;
using engine::Text;

class FitterTest : public ::testing::Test {
protected:
    // Must stay declared before game, which is constructed from its path and has to be destroyed
    // first.
    t2test::TestAssets assets;
    t2test::TestEngine game{assets.path()};

    // A child with a text and a 1x1 rect.
    GameObject& label(GameObject& parent, const std::string& text) {
        auto& o = parent.createChild("Label");
        o.addComponent<Text>().text = text;
        // The 1x1 size is a marker: a rect still at 1x1 has not been fitted.
        o.addComponent<RectTransform>().size = {1, 1};
        return o;
    }
    static glm::vec2 size(GameObject& o) { return o.getComponent<RectTransform>()->size; }
    // Measured anew at each call, so the expected size follows later changes of the text. Like
    // size(), it needs the component to be present.
    static glm::vec2 wanted(GameObject& o) { return o.getComponent<Text>()->preferredSize(); }
};

TEST_F(FitterTest, EnablingFitsOnceAndDisabledKeepsTheSize) {
    GameObject& o = label(game->createObject("Root"), "Start");
    auto& fitter = o.addComponent<ContentSizeFitter>(); // enabled on a live object: fits now
    EXPECT_EQ(size(o), wanted(o));
    EXPECT_EQ(fitter.fitCount(), 1);

    fitter.setEnabled(false);
    const glm::vec2 fitted = size(o);
    o.getComponent<Text>()->text = "A much longer caption";
    // Neither a forced pass nor an ordinary frame may touch the rect while the fitter is off.
    Canvas::forceUpdateCanvases(*game);
    game.frames(1);
    EXPECT_EQ(size(o), fitted);

    // Enabling fits at once, so disabling straight after still leaves the new size. The count goes
    // from 1 to 2, which shows that the passes in between added none.
    fitter.setEnabled(true);
    fitter.setEnabled(false);
    EXPECT_EQ(size(o), wanted(o));
    EXPECT_EQ(fitter.fitCount(), 2);
}

TEST_F(FitterTest, FitModesChooseTheAxesAndNoTextMeansNoChange) {
    GameObject& o = label(game->createObject("Root"), "Wide text");
    auto& fitter = o.addComponent<ContentSizeFitter>();
    fitter.setEnabled(false);
    // Adding the fitter has already fitted both axes, so the size goes back to 1x1 to make the
    // next fit visible. A direct fit() works even while the component is disabled.
    o.getComponent<RectTransform>()->size = {1, 1};
    fitter.verticalFit = ContentSizeFitter::FitMode::Unconstrained;
    fitter.fit();
    // The width follows the text, while the unconstrained height keeps its 1.
    EXPECT_EQ(size(o), glm::vec2(wanted(o).x, 1));

    auto& empty = game->createObject("NoText");
    empty.addComponent<RectTransform>().size = {7, 8};
    // Fits twice, once on being added and once by the call; without a text to measure, neither
    // changes the rect.
    empty.addComponent<ContentSizeFitter>().fit();
    EXPECT_EQ(size(empty), glm::vec2(7, 8));
}

TEST_F(FitterTest, FittingAddsTheRectWhenMissing) {
    auto& o = game->createObject("Plain");
    o.addComponent<Text>().text = "Hi";
    o.addComponent<ContentSizeFitter>();
    // Asserted first because size() dereferences the rect.
    ASSERT_NE(o.getComponent<RectTransform>(), nullptr);
    EXPECT_EQ(size(o), wanted(o));
}

TEST_F(FitterTest, ForcedLayoutFitsEnabledFittersOfActiveCanvasesOnce) {
    GameObject& root = game->createObject("Canvas");
    auto& canvas = root.addComponent<Canvas>();
    GameObject& live = label(root, "one");
    auto& liveFitter = live.addComponent<ContentSizeFitter>();
    GameObject& off = label(root, "two");
    off.addComponent<ContentSizeFitter>().setEnabled(false);
    GameObject& nestedRoot = root.createChild("Nested");
    auto& nested = nestedRoot.addComponent<Canvas>();
    auto& nestedFitter = label(nestedRoot, "three").addComponent<ContentSizeFitter>();

    GameObject& hiddenRoot = game->createObject("Hidden");
    auto& hidden = hiddenRoot.addComponent<Canvas>();
    // Deactivated before the forced update, so this canvas must count no pass at all.
    hiddenRoot.setActive(false);

    live.getComponent<Text>()->text = "one, longer now";
    off.getComponent<Text>()->text = "two, longer now";
    const glm::vec2 offSize = size(off);
    // Each fitter has already fitted on being added, so the checks compare against these counts
    // and not against zero.
    const int liveFits = liveFitter.fitCount(), nestedFits = nestedFitter.fitCount();
    Canvas::forceUpdateCanvases(*game);

    EXPECT_EQ(canvas.layoutPasses(), 1);
    // The nested canvas gets a single pass although it also sits beneath an active one.
    EXPECT_EQ(nested.layoutPasses(), 1);
    EXPECT_EQ(hidden.layoutPasses(), 0);
    EXPECT_EQ(size(live), wanted(live));
    EXPECT_EQ(size(off), offSize);
    EXPECT_EQ(liveFitter.fitCount(), liveFits + 1);
    EXPECT_EQ(nestedFitter.fitCount(), nestedFits + 1); // by its own canvas only
}

} // namespace
