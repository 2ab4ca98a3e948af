// A label's text switch and how its object's size follows the new text.
#include "ui/LangLabel.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/RectTransform.h"
#include "tests/ui/MenuScene.h"

namespace {

using engine::ContentSizeFitter;
using engine::RectTransform;
using engine::Text;

using LabelInMenuTest = t2test::MenuSceneTest;

TEST_F(LabelInMenuTest, LabelSizeFollowsTheNewTextAndTheFitterEndsDisabled) {
    openMenu("RU");
    engine::GameObject& title = at("Title");
    auto* fitter = title.getComponent<ContentSizeFitter>();
    EXPECT_FALSE(fitter->enabled());
    const glm::vec2 fitted = title.getComponent<Text>()->preferredSize();
    EXPECT_EQ(title.getComponent<RectTransform>()->size, fitted);
    EXPECT_GT(eng().find("Canvas")->getComponent<engine::Canvas>()->layoutPasses(), 0);

    // Later text changes and layout passes leave the size alone.
    title.getComponent<Text>()->text = "a much longer text than before";
    engine::Canvas::forceUpdateCanvases(eng());
    game->frames(2);
    EXPECT_EQ(title.getComponent<RectTransform>()->size, fitted);
}

class LangLabelTest : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    t2test::TestEngine game{assets.path()};
};

TEST_F(LangLabelTest, DisabledFitterIsSwitchedOnOnceForTheNewText) {
    game->prefs().setString("Lang", "EN");
    auto& o = game->createObject("Label");
    o.addComponent<Text>().text = "x";
    auto& fitter = o.addComponent<ContentSizeFitter>();
    fitter.setEnabled(false);
    auto& label = o.addComponent<ui::LangLabel>();
    label.EN = "A longer English text";
    const int fitsBefore = fitter.fitCount();
    game.frames(1);

    EXPECT_EQ(o.getComponent<Text>()->text, "A longer English text");
    EXPECT_EQ(fitter.fitCount(), fitsBefore + 1);
    EXPECT_FALSE(fitter.enabled());
    EXPECT_EQ(o.getComponent<RectTransform>()->size, o.getComponent<Text>()->preferredSize());
}

TEST_F(LangLabelTest, SetTextPrefersTheUiTextOverTheMesh) {
    auto& both = game->createObject("Both");
    both.addComponent<engine::TextMesh>().text = "mesh";
    both.addComponent<Text>().text = "ui";
    both.addComponent<ui::LangLabel>().SetText("new");
    EXPECT_EQ(both.getComponent<Text>()->text, "new");
    EXPECT_EQ(both.getComponent<engine::TextMesh>()->text, "mesh");
}

} // namespace
