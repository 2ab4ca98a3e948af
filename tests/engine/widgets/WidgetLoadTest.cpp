// Widgets built from a scene file through the game's registry, with their fields.
#include <gtest/gtest.h>

#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/Dropdown.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "engine/widgets/Toggle.h"
#include "engine/widgets/UiImage.h"
#include "tests/support/TestEngine.h"

namespace {

// Loads widgets from scene text and checks that each listed field arrives in its component. A test
// writes the scene into its assets folder, starts an engine on that folder, loads the scene by
// name and, where the load succeeds, runs one frame so that layout and start-up work is done
// before the checks. This scene serves two tests, one of which breaks a reference in its parsed
// copy to see the load refused. The last test brings its own scene with layout groups and
// controls. References between widgets are written as object paths and must end up as pointers to
// components.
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
    // The scene has to be on disk before it is loaded by name.
    assets.writeScene("widgets", nlohmann::json::parse(kScene));
    t2test::TestEngine game(assets.path());
    game->loadSceneNow("widgets");
    game.frames(1);

    engine::GameObject* canvas = game->find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getComponent<engine::Canvas>()->sortingOrder, 3);

    // Searching from an object takes a path relative to it, while the engine's own find starts at
    // the root objects.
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
    // A wrong count must stop the test here, before index 1 is read.
    ASSERT_EQ(mode->options.size(), 2u);
    EXPECT_EQ(mode->options[1].text, "Night");
    EXPECT_EQ(mode->value, 1);
    EXPECT_FALSE(mode->interactable);
    // The scene names the object by path, and the loader has to find the Text on it. That object
    // is a child of the drop-down, so the link can only be made once the children exist.
    ASSERT_EQ(mode->captionText.get(), canvas->find("Mode/Label")->getComponent<engine::Text>());
    // The label has no text in the scene, so this comes from option 1, the stored value.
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
    // The indexes lead to Canvas, its second child Mode and the Dropdown there. The object Sign
    // exists but carries a TextMesh and no Text, so the path is found and only the component is
    // missing.
    doc["objects"][0]["children"][1]["components"][0]["captionText"] = "Sign";
    assets.writeScene("bad", doc);
    t2test::TestEngine game(assets.path());
    // The load itself must throw, before any frame runs.
    EXPECT_THROW(game->loadSceneNow("bad"), engine::DataError);
}

} // namespace

namespace {

// The newer widgets from a scene file, by the names scene data uses.
TEST(WidgetLoadTest, SceneFileSetsRectsImagesAndControls) {
    t2test::TestAssets assets;
    // The controls refer to each other by full paths, and the toggle even names its own object as
    // its graphic. An empty onValueChanged list has to load too.
    assets.writeScene("controls", nlohmann::json::parse(R"({"objects": [
      {"name": "Canvas", "components": [
        {"type": "Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
        {"type": "ToggleGroup", "allowSwitchOff": true}], "children": [
        {"name": "Panel", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1], "sizeDelta": [-20, -20]},
          {"type": "Image", "sprite": "GUI/panel", "imageType": "Sliced", "border": [4, 4, 4, 4], "raycastTarget": false},
          {"type": "VerticalLayoutGroup", "padding": {"left": 5, "top": 2}, "spacing": 3, "childAlignment": "MiddleCenter",
           "childControlWidth": true, "childForceExpandHeight": false},
          {"type": "RectMask"}], "children": [
          {"name": "Sound", "components": [
            {"type": "Toggle", "isOn": false, "group": "Canvas", "graphic": "Canvas/Panel/Sound", "onValueChanged": []},
            {"type": "RawImage", "texture": "GUI/icon", "uvRect": [0, 0, 0.5, 0.5]},
            {"type": "LayoutElement", "preferredHeight": 40}]},
          {"name": "Volume", "components": [
            {"type": "Slider", "minValue": 1, "maxValue": 5, "value": 9, "wholeNumbers": true, "direction": "BottomToTop"}]},
          {"name": "Name", "components": [
            {"type": "InputField", "text": "Ваня", "characterLimit": 12, "textComponent": "Canvas/Panel/Name/Text",
             "onEndEdit": [{"target": "Canvas/Panel/Name", "method": "InputField.activate"}]}], "children": [
            {"name": "Text", "components": [{"type": "Text", "alignment": "MiddleLeft", "wrap": true}]}]}]}]}
    ]})"));
    t2test::TestEngine game(assets.path());
    game->loadSceneNow("controls");
    game.frames(1);

    auto* canvas = game->find("Canvas")->getComponent<engine::Canvas>();
    // With match 1 only the height counts, so a screen 720 high against the reference 720 gives
    // exactly 1.
    EXPECT_NEAR(canvas->scaleFactor(), 1.f, 1e-6f);
    auto* panel = game->find("Canvas/Panel");
    auto* rt = panel->getComponent<engine::RectTransform>();
    // The panel is stretched over the 1280x720 canvas and its size is 20 less each way.
    EXPECT_EQ(rt->rect().size(), glm::vec2(1260, 700));
    auto* image = panel->getComponent<engine::UiImage>();
    EXPECT_EQ(image->type, engine::UiImage::Type::Sliced);
    EXPECT_FALSE(image->raycastTarget);
    auto* column = panel->getComponent<engine::VerticalLayoutGroup>();
    // The scene gives padding only for the left and the top, so a partly filled padding must be
    // accepted.
    EXPECT_EQ(column->padding.left, 5.f);
    EXPECT_EQ(column->childAlignment, engine::TextAnchor::MiddleCenter);
    auto* toggle = game->find("Canvas/Panel/Sound")->getComponent<engine::Toggle>();
    EXPECT_FALSE(toggle->isOn);
    // The path names the canvas object, and the loader picks the ToggleGroup from the components
    // on it.
    EXPECT_EQ(toggle->group.get(), game->find("Canvas")->getComponent<engine::ToggleGroup>());
    EXPECT_EQ(game->find("Canvas/Panel/Sound")->getComponent<engine::RawImage>()->uvRect, glm::vec4(0, 0, 0.5f, 0.5f));
    auto* slider = game->find("Canvas/Panel/Volume")->getComponent<engine::Slider>();
    // The scene asks for 9 in a range of 1 to 5.
    EXPECT_EQ(slider->value, 5.f) << "clamped when it starts";
    EXPECT_EQ(slider->direction, engine::Slider::Direction::BottomToTop);
    auto* field = game->find("Canvas/Panel/Name")->getComponent<engine::InputField>();
    // The label's own entry has no text, so the field must have copied its text into it.
    EXPECT_EQ(field->textComponent->text, "Ваня");
    EXPECT_TRUE(field->textComponent->wrap);
    ASSERT_EQ(field->onEndEdit.calls.size(), 1u);
    // The method stays a plain name in the loaded call.
    EXPECT_EQ(field->onEndEdit.calls[0].method, "InputField.activate");
}

} // namespace
