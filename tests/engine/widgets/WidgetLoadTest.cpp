// Widgets built from a scene file through the game's registry, with their fields.
#include <gtest/gtest.h>

#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/Dropdown.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 3}], "children": [
    {"name": "Title", "components": [
      {"type": "RectTransform", "size": [10, 20]},
      {"type": "Text", "text": "Garage", "font": "ui/main", "fontSize": 20, "lineSpacing": 1.5, "color": [1, 0, 0, 1]},
      {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize", "verticalFit": "Unconstrained"}]},
    {"name": "Mode", "components": [
      {"type": "Dropdown", "options": [{"text": "Day"}, {"text": "Night"}], "value": 1,
       "captionText": "Canvas/Mode/Label", "interactable": false}],
     "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]},
  {"name": "Sign", "components": [
    {"type": "TextMesh", "text": "Tuning", "fontSize": 40, "characterSize": 0.1, "color": [0, 1, 0, 1]}]}
]})";

TEST(WidgetLoadTest, SceneFileSetsEveryWidgetField) {
    t2test::TestAssets assets;
    assets.writeScene("widgets", nlohmann::json::parse(kScene));
    t2test::TestEngine game(assets.path());
    game->loadSceneNow("widgets");
    game.frames(1);

    engine::GameObject* canvas = game->find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getComponent<engine::Canvas>()->sortingOrder, 3);

    engine::GameObject* title = canvas->find("Title");
    auto* text = title->getComponent<engine::Text>();
    EXPECT_EQ(text->text, "Garage");
    EXPECT_EQ(text->font, "ui/main");
    EXPECT_EQ(text->fontSize, 20);
    EXPECT_FLOAT_EQ(text->lineSpacing, 1.5f);
    EXPECT_EQ(text->color, glm::vec4(1, 0, 0, 1));
    // The fitter was live from the load on: width follows the text, height stays.
    EXPECT_EQ(title->getComponent<engine::RectTransform>()->size, glm::vec2(text->preferredSize().x, 20));

    auto* mode = canvas->find("Mode")->getComponent<engine::Dropdown>();
    ASSERT_EQ(mode->options.size(), 2u);
    EXPECT_EQ(mode->options[1].text, "Night");
    EXPECT_EQ(mode->value, 1);
    EXPECT_FALSE(mode->interactable);
    ASSERT_EQ(mode->captionText.get(), canvas->find("Mode/Label")->getComponent<engine::Text>());
    EXPECT_EQ(mode->captionText->text, "Night"); // shown from the first frame

    auto* sign = game->find("Sign")->getComponent<engine::TextMesh>();
    EXPECT_EQ(sign->text, "Tuning");
    EXPECT_EQ(sign->fontSize, 40);
    EXPECT_FLOAT_EQ(sign->characterSize, 0.1f);
    EXPECT_EQ(sign->color, glm::vec4(0, 1, 0, 1));
}

TEST(WidgetLoadTest, CaptionMustNameAnObjectWithText) {
    t2test::TestAssets assets;
    auto doc = nlohmann::json::parse(kScene);
    doc["objects"][0]["children"][1]["components"][0]["captionText"] = "Sign";
    assets.writeScene("bad", doc);
    t2test::TestEngine game(assets.path());
    EXPECT_THROW(game->loadSceneNow("bad"), engine::DataError);
}

} // namespace
