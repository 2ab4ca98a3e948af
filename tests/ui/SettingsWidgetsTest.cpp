// Settings widgets bound to saved keys by scene data, used as a player uses them: a
// drop-down's pick, a toggle's click, option buttons, a slider's drag; the day-time
// buttons and panels; the control-scheme pictures and the tilt-steering button.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Dropdown.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"
#include "engine/widgets/UiImage.h"
#include "tests/support/TestEngine.h"
#include "ui/ControlSettings.h"
#include "ui/Menu.h"
#include "ui/SettingsWidgets.h"

namespace {

// Each onValueChanged entry names a target path and a "Component.Method" to call, which is how a
// change to a widget reaches the component that saves it. The widgets' built values differ from
// their components' defaults (Quality 0 against 2, Opacity 0.9 against 0.3), so a test can tell
// which one is shown. Both marks start hidden, and imControl5 has no Caption child, which
// highlighted() needs.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Quality", "components": [
      {"type": "Dropdown", "options": [{"text": "a"}, {"text": "b"}, {"text": "c"}, {"text": "d"}], "value": 0,
       "onValueChanged": [{"target": "Canvas/Quality", "method": "DropdownSaver.OnClick"}]},
      {"type": "DropdownSaver", "KeyName": "quality", "DefaultValue": 2}]},
    {"name": "Mirror", "components": [
      {"type": "Toggle", "isOn": true, "onValueChanged": [{"target": "Canvas/Mirror", "method": "CheckButton.OnClick"}]},
      {"type": "CheckButton", "KeyName": "mirror"}]},
    {"name": "Q128", "components": [{"type": "OptionButton", "KeyName": "mirrorquality", "value": 128,
      "valueDefault": 128, "AllOptions": ["Canvas/Q128/Mark", "Canvas/Q256/Mark"], "MyOption": "Canvas/Q128/Mark"}],
     "children": [{"name": "Mark", "active": false}]},
    {"name": "Q256", "components": [{"type": "OptionButton", "KeyName": "mirrorquality", "value": 256,
      "valueDefault": 128, "AllOptions": ["Canvas/Q128/Mark", "Canvas/Q256/Mark"], "MyOption": "Canvas/Q256/Mark"}],
     "children": [{"name": "Mark", "active": false}]},
    {"name": "Opacity", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 20]},
      {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.9,
       "onValueChanged": [{"target": "Canvas/Opacity", "method": "PropertySlider.ValueChangeCheck"}]},
      {"type": "PropertySlider", "property": "opacity", "value": 0.3}]},
    {"name": "Noon", "components": [{"type": "BtnTime", "time": 0.5}]},
    {"name": "TimeEn"}, {"name": "TimeRu", "active": false}, {"name": "Options", "active": false},
    {"name": "ShowOptions", "components": [{"type": "BtnTimeSelMode", "EnPanel": "Canvas/TimeEn",
      "RuPanel": "Canvas/TimeRu", "OptionsPanel": "Canvas/Options", "showOptions": true}]},
    {"name": "ShowTime", "components": [{"type": "BtnTimeSelMode", "EnPanel": "Canvas/TimeEn",
      "RuPanel": "Canvas/TimeRu", "OptionsPanel": "Canvas/Options", "showOptions": false}]},
    {"name": "Schemes", "children": [
      {"name": "imControl0", "components": [{"type": "Image"}, {"type": "ImageActiveSchemeIndex",
        "image_scheme_index": 0, "ActiveColor": [1, 0.5, 0, 1]}], "children": [{"name": "Caption", "components": [{"type": "Text"}]}]},
      {"name": "imControl1", "components": [{"type": "Image"}, {"type": "ImageActiveSchemeIndex",
        "image_scheme_index": 1, "ActiveColor": [1, 0.5, 0, 1], "ExitToGarageMenu": true}],
       "children": [{"name": "Caption", "components": [{"type": "Text"}]}]},
      {"name": "imControl3", "components": [{"type": "Image"}, {"type": "ImageActiveSchemeIndex",
        "image_scheme_index": 3, "ActiveColor": [1, 0.5, 0, 1]}], "children": [{"name": "Caption", "components": [{"type": "Text"}]}]},
      {"name": "imControl5", "components": [{"type": "Image"}, {"type": "ImageActiveSchemeIndex",
        "image_scheme_index": 5, "blocked": true, "ActiveColor": [1, 0.5, 0, 1]}]}]},
    {"name": "Tilt", "components": [{"type": "BtnControl", "useGyro": true, "EnPanel": "Canvas/HelpEn",
      "RuPanel": "Canvas/HelpRu", "TimePanel": "Canvas/Hint"}],
     "children": [{"name": "Label", "components": [{"type": "Text"}, {"type": "LangLabel", "EN": "Tilt", "RU": "Наклон"}]}]},
    {"name": "HelpEn", "active": false}, {"name": "HelpRu", "active": false}, {"name": "Hint"},
    {"name": "Page", "active": false}]},
  {"name": "Menu", "components": [{"type": "Menu", "trControl": "Canvas/Schemes", "trMenu": "Canvas/Page"}]}]})";

// Loads the scene above into a test engine and lets tests act on widgets by their path under
// Canvas. Nothing is loaded in SetUp: a test calls open() itself, so it can save settings first.
class SettingsWidgets : public ::testing::Test {
protected:
    // Declared before game so that it is destroyed after it: the engine is built on this folder's
    // path.
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;

    void SetUp() override {
        assets.writeScene("menu", nlohmann::json::parse(kScene));
        game = std::make_unique<t2test::TestEngine>(assets.path());
    }
    engine::Engine& eng() { return game->get(); }
    engine::EncryptedStore& store() { return eng().securePrefs(); }
    void open() {
        eng().loadSceneNow("menu");
        // The frames give the components their start-up before a test reads or clicks them.
        game->frames(2);
    }
    // Objects under "Canvas", shown or not.
    engine::GameObject& at(const std::string& path) {
        // The lookup starts from Canvas, so paths here leave that prefix out, unlike the targets
        // in the scene data. A mistyped path throws with its name.
        engine::GameObject* o = eng().find("Canvas")->find(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    template <class T>
    T& get(const std::string& path) {
        // The object must carry a T: at() reports a missing object, but the component pointer is
        // dereferenced unchecked.
        return *at(path).getComponent<T>();
    }
    // Saves nothing into the store's memory behind the test's back: what is there was written.
    void reopen() {
        // The restart comes before the load, so what the widgets show afterwards has to come from
        // saved data or from the scene. Objects are looked up again after this call.
        game->restart();
        open();
    }
};

TEST_F(SettingsWidgets, DropDownShowsItsDefaultSavesNothingUntilPickedThenKeepsThePick) {
    open();
    EXPECT_EQ(get<engine::Dropdown>("Quality").value, 2);
    // Showing the default must not write it; the key appears only once the player picks.
    EXPECT_FALSE(store().hasKey("quality"));
    get<engine::Dropdown>("Quality").pick(3);
    // The fallback of -1 is no valid index, so a key that was never written fails here instead of
    // passing by chance.
    EXPECT_EQ(store().getInt("quality", -1), 3);
    reopen();
    EXPECT_EQ(get<engine::Dropdown>("Quality").value, 3);
    engine::GameObject& quality = at("Quality");
    quality.setActive(false);
    // Written straight to the store while the object is inactive, so the drop-down can learn of
    // the 1 only by reading the key when it is enabled.
    store().setInt("quality", 1);
    quality.setActive(true); // read again on every enable
    EXPECT_EQ(quality.getComponent<engine::Dropdown>()->value, 1);
}

// CheckButton has no default in the scene data, so with no saved key the toggle's own isOn stands.
// The state is saved as 0 or 1, and both are covered by clicking twice.
TEST_F(SettingsWidgets, ToggleKeepsItsBuiltStateUntilClickedThenTheSavedOne) {
    open();
    EXPECT_TRUE(get<engine::Toggle>("Mirror").isOn);
    EXPECT_FALSE(store().hasKey("mirror"));
    get<engine::Toggle>("Mirror").toggle();
    EXPECT_EQ(store().getInt("mirror", -1), 0);
    reopen();
    // The scene builds this toggle switched on, so off can only come from the saved 0.
    EXPECT_FALSE(get<engine::Toggle>("Mirror").isOn);
    get<engine::Toggle>("Mirror").toggle();
    EXPECT_EQ(store().getInt("mirror", -1), 1);
}

// The two buttons share one key and one AllOptions list, and differ in value and MyOption. A click
// on Q256 therefore has to hide a mark that belongs to the other button.
TEST_F(SettingsWidgets, OptionButtonsShowOnlyTheChosenMark) {
    open();
    EXPECT_TRUE(at("Q128/Mark").activeSelf()) << "the default";
    EXPECT_FALSE(at("Q256/Mark").activeSelf());
    get<ui::OptionButton>("Q256").OnClick();
    EXPECT_EQ(store().getInt("mirrorquality", -1), 256);
    EXPECT_FALSE(at("Q128/Mark").activeSelf());
    EXPECT_TRUE(at("Q256/Mark").activeSelf());
    reopen();
    EXPECT_FALSE(at("Q128/Mark").activeSelf());
    EXPECT_TRUE(at("Q256/Mark").activeSelf());
}

TEST_F(SettingsWidgets, SliderShowsTheSavedValueAndSavesADrag) {
    open();
    EXPECT_FLOAT_EQ(get<engine::Slider>("Opacity").value, 0.3f) << "the widget's own 0.9 gives way to its default";
    // The range is 0 to 1, so the fraction 0.75 is also the value expected in the store.
    get<engine::Slider>("Opacity").setNormalizedValue(0.75f, true); // as a drag does
    EXPECT_FLOAT_EQ(store().getFloat("opacity", -1.f), 0.75f);
    reopen();
    EXPECT_FLOAT_EQ(get<engine::Slider>("Opacity").value, 0.75f);
}

TEST_F(SettingsWidgets, DayTimeButtonAndItsPanelsFollowTheLanguage) {
    open();
    get<ui::BtnTime>("Noon").OnClick();
    EXPECT_FLOAT_EQ(store().getFloat("DayTime", -1.f), 0.5f);
    EXPECT_FALSE(store().dirty());

    // The cases run in order on one open scene, and panels keep their state between them. TimeEn,
    // shown by the second case, is still shown in both RU cases and under DE, because a click
    // there does not touch the English panel. Reordering the cases changes the expected values.
    struct Case {
        const char* lang; // nullptr: never chosen
        const char* button;
        bool en, ru, options;
    } cases[] = {{nullptr, "ShowOptions", false, false, true},
                 {nullptr, "ShowTime", true, false, false},
                 {"RU", "ShowTime", true, true, false},
                 {"RU", "ShowOptions", true, false, true},
                 {"DE", "ShowTime", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "unset") + " " + c.button);
        // The unset cases must come first, since nothing here removes the key again. The scene is
        // not reloaded either, so the buttons have to read the language at the click.
        if (c.lang) eng().prefs().setString("Lang", c.lang);
        get<ui::BtnTimeSelMode>(c.button).OnClick();
        EXPECT_EQ(at("TimeEn").activeSelf(), c.en);
        EXPECT_EQ(at("TimeRu").activeSelf(), c.ru);
        EXPECT_EQ(at("Options").activeSelf(), c.options);
    }
}

class ControlSettings : public SettingsWidgets {
protected:
    // The picture and its caption are both in the active colour.
    bool highlighted(const std::string& picture) {
        const glm::vec4 active(1, 0.5f, 0, 1);
        // Exact comparison works because 1, 0.5 and 0 have exact float values, the same in the
        // scene data and here.
        const bool image = get<engine::UiImage>("Schemes/" + picture).color == active;
        engine::GameObject* caption = at("Schemes/" + picture).child("Caption");
        EXPECT_EQ(caption->getComponent<engine::Text>()->color == active, image) << picture;
        return image;
    }
    // Calls the handler directly with an empty event, so the picture's place on the screen plays
    // no part.
    void tap(const std::string& picture) { get<ui::ImageActiveSchemeIndex>("Schemes/" + picture).onPointerClick({}); }
};

TEST_F(ControlSettings, TheChosenSchemeIsHighlightedAndSaved) {
    open();
    game->frames(30); // the menu's first page is in
    // The highlight is checked only after the menu has been switched to the control page.
    eng().find("Menu")->getComponent<ui::Menu>()->SwitchMode(ui::Menu::GarageMode::gControl);
    EXPECT_TRUE(highlighted("imControl3")) << "nothing saved: the default scheme";
    EXPECT_FALSE(highlighted("imControl0"));

    tap("imControl0");
    // One tap writes to two stores: the scheme index to the encrypted one, the first-setup mark to
    // the plain one.
    EXPECT_EQ(store().getInt("ActiveSchemeIndex", -1), 0);
    EXPECT_EQ(eng().prefs().getInt("FirstControlSetup", 0), 1);
    EXPECT_TRUE(highlighted("imControl0"));
    EXPECT_FALSE(highlighted("imControl3"));
    EXPECT_FALSE(eng().find("Menu")->getComponent<ui::Menu>()->switching_mode) << "this picture stays on the page";

    // The blocked picture is compared with its own earlier colour, as it has no caption for
    // highlighted() to check. Index 0 must also survive the tap.
    const glm::vec4 before = get<engine::UiImage>("Schemes/imControl5").color;
    tap("imControl5"); // blocked
    EXPECT_EQ(store().getInt("ActiveSchemeIndex", -1), 0);
    EXPECT_EQ(get<engine::UiImage>("Schemes/imControl5").color, before);

    tap("imControl1"); // goes back to the main page after the choice
    EXPECT_TRUE(highlighted("imControl1"));
    EXPECT_FALSE(highlighted("imControl0"));
    ui::Menu& menu = *eng().find("Menu")->getComponent<ui::Menu>();
    // No frame runs between the tap and these checks, so they see the page change as the tap
    // itself requested it.
    EXPECT_TRUE(menu.switching_mode);
    EXPECT_EQ(menu.newMode, ui::Menu::GarageMode::gMenu);
}

TEST_F(ControlSettings, TiltButtonShowsTheInstructionsInThePlayersLanguageOnly) {
    // Here open() runs inside the loop, after the language is saved, so the label starts in that
    // language and the panels return to their scene state. DE therefore shows neither panel, and
    // its label keeps the scene's empty text.
    struct Case {
        const char* lang; // nullptr: never chosen
        bool en, ru;
        const char* label;
    } cases[] = {{nullptr, true, false, "Tilt"}, {"RU", false, true, "Наклон"}, {"DE", false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "unset");
        if (c.lang) eng().prefs().setString("Lang", c.lang);
        open();
        EXPECT_EQ(get<engine::Text>("Tilt/Label").text, c.label);
        get<ui::BtnControl>("Tilt").OnClick();
        EXPECT_TRUE(store().getBool("UseGyro", false));
        EXPECT_EQ(at("HelpEn").activeSelf(), c.en);
        EXPECT_EQ(at("HelpRu").activeSelf(), c.ru);
        // The scene has Hint shown, and the click hides it even for DE, where no instructions
        // replace it.
        EXPECT_FALSE(at("Hint").activeSelf());
    }
}

} // namespace
