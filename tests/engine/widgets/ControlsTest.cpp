// The value widgets driven by touches and typing: drop-down lists, toggles, sliders
// and input fields, with their change events bound to operations.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/widgets/Dropdown.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Toggle.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace {

using widgettest::WidgetRig;

// Collects what the widgets report.
struct Sink : engine::Component {
    // Entries stay in the order the events fired, across all widgets bound to this sink.
    std::vector<std::string> got;
    void Index(int i) { got.push_back("index " + std::to_string(i)); }
    void Flag(bool b) { got.push_back(b ? "on" : "off"); }
    void Number(float v) { got.push_back("value " + std::to_string(v)); }
    void Typed(const std::string& s) { got.push_back("typed " + s); }
    void Done(const std::string& s) { got.push_back("done " + s); }
};

struct ControlsRig : WidgetRig {
    Sink* sink = nullptr;
    // The operations are registered under the names that call() puts into a binding, which is how
    // an event finds its method.
    ControlsRig() {
        auto& r = e().registry();
        r.add<Sink>("Sink");
        r.addOperation<Sink>("Index", &Sink::Index);
        r.addOperation<Sink>("Flag", &Sink::Flag);
        r.addOperation<Sink>("Number", &Sink::Number);
        r.addOperation<Sink>("Typed", &Sink::Typed);
        r.addOperation<Sink>("Done", &Sink::Done);
        sink = &e().createObject("Sink").addComponent<Sink>();
    }
    // Leaves the argument unset: the operation then receives the value the event carries, such as
    // the picked index.
    engine::PersistentCall call(const char* method) {
        engine::PersistentCall c;
        c.target = &sink->gameObject();
        c.method = method;
        return c;
    }
    void tap(glm::vec2 at) {
        down(0, at);
        up(0, at);
    }
    // Hands over the list and leaves it empty, so each check sees just what was reported since the
    // previous one.
    std::vector<std::string> heard() { return std::exchange(sink->got, {}); }
};

TEST(ControlsTest, DropdownOpensPicksAnOptionAndClosesOnATapOutside) {
    ControlsRig rig;
    auto& o = rig.box(rig.canvas(), "Quality", {100, 500}, {200, 40});
    auto& d = o.addComponent<engine::Dropdown>();
    // The last argument is false for boxes that get a Text; with the default, the box carries an
    // image, as the toggle test relies on.
    d.captionText = &rig.box(o, "Label", {0, 0}, {200, 40}, false).addComponent<engine::Text>();
    d.addOptions({"Low", "Medium", "High"});
    d.onValueChanged.calls.push_back(rig.call("Index"));
    rig.frame();

    rig.tap({150, 520});
    ASSERT_TRUE(d.isExpanded());
    // Three rows of 40 below the drop-down: "High" is the third, 80..120 below its edge.
    rig.tap({150, 500 - 100});
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.value, 2);
    EXPECT_EQ(d.captionText->text, "High");
    EXPECT_EQ(rig.heard(), std::vector<std::string>{"index 2"});

    rig.tap({150, 520});
    rig.tap({150, 500 - 100}); // the same option again: closes, nothing changed
    EXPECT_TRUE(rig.heard().empty());

    rig.tap({150, 520});
    rig.tap({900, 100}); // elsewhere: closes without a pick, and the tap reaches nothing else
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.value, 2);
    rig.frame(); // the closed list is gone at the end of the frame
    EXPECT_EQ(rig.e().find("Quality List"), nullptr);

    // The value really changes here, from 2 to 0, yet no event may follow. The empty list at the
    // end covers this as well as the tap on the disabled drop-down.
    d.setValue(0); // from code: quiet
    d.interactable = false;
    rig.tap({150, 520});
    EXPECT_FALSE(d.isExpanded());
    EXPECT_TRUE(rig.heard().empty());
}

TEST(ControlsTest, TogglesFlipAndAGroupKeepsOneOn) {
    ControlsRig rig;
    auto& canvas = rig.canvas();
    auto& group = canvas.addComponent<engine::ToggleGroup>();
    std::vector<engine::Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        // The options start at x 0, 100 and 200 and are 80 wide, so a tap at (140, 40) lands in
        // the middle of the second.
        auto& o = rig.box(canvas, "Option" + std::to_string(i), {float(i) * 100, 0}, {80, 80});
        auto& t = o.addComponent<engine::Toggle>();
        t.isOn = i == 0;
        t.group = &group;
        // getComponent returns a pointer and [0] dereferences it, so the box must have an image.
        t.graphic = &rig.box(o, "Check", {0, 0}, {10, 10}).getComponent<engine::UiImage>()[0];
        t.onValueChanged.calls.push_back(rig.call("Flag"));
        toggles.push_back(&t);
    }
    // isOn was written directly above; the marks are checked once a frame has run.
    rig.frame();
    EXPECT_FALSE(toggles[1]->graphic->enabled()) << "an off toggle hides its mark";

    rig.tap({140, 40}); // the second on: the first goes off
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_TRUE(toggles[1]->isOn);
    EXPECT_TRUE(toggles[1]->graphic->enabled());
    // The toggle losing its place reports before the one that was tapped.
    EXPECT_EQ(rig.heard(), (std::vector<std::string>{"off", "on"}));
    rig.tap({140, 40}); // on in a group that allows none off: stays on
    EXPECT_TRUE(toggles[1]->isOn);
    EXPECT_TRUE(rig.heard().empty());

    group.allowSwitchOff = true;
    rig.tap({140, 40});
    EXPECT_FALSE(toggles[1]->isOn);
    EXPECT_EQ(rig.heard(), std::vector<std::string>{"off"});

    toggles[2]->setIsOn(true); // from code: quiet
    EXPECT_TRUE(rig.heard().empty());
}

TEST(ControlsTest, SliderFollowsTheFingerAlongItsAxis) {
    ControlsRig rig;
    // The track covers x 100..300 for values 0..10, so a value is (x - 100) / 20: x 150 gives 2.5
    // and x 262 gives 8.1.
    auto& o = rig.box(rig.canvas(), "Volume", {100, 100}, {200, 20});
    auto& s = o.addComponent<engine::Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    auto& fill = o.createChild("Fill").addComponent<engine::RectTransform>();
    // With zero sizeDelta the fill is sized by its anchors alone, and the slider moves anchorMax
    // to show its value.
    fill.anchorMin = {0, 0};
    fill.sizeDelta = {0, 0};
    s.fillRect = &fill;
    s.onValueChanged.calls.push_back(rig.call("Number"));
    rig.frame();

    rig.down(0, {150, 110}); // a quarter along: 2.5 rounds to 3 (away from zero)
    EXPECT_EQ(s.value, 3.f);
    rig.move(0, {262, 50}); // dragging off the slider still follows along x: 8.1 -> 8
    EXPECT_EQ(s.value, 8.f);
    rig.move(0, {400, 50}); // past the end: the maximum
    rig.up(0, {400, 50});
    EXPECT_EQ(s.value, 10.f);
    // Three events for four touches: the release at the point of the last move changes nothing and
    // reports nothing.
    EXPECT_EQ(rig.heard(), (std::vector<std::string>{"value 3.000000", "value 8.000000", "value 10.000000"}));
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.f);

    s.direction = engine::Slider::Direction::TopToBottom;
    s.wholeNumbers = false;
    // The slider covers y 100..120, so 115 is 5 of 20 below the top, and a quarter of the range is
    // 2.5. It stays unrounded now that wholeNumbers is off.
    rig.tap({200, 115}); // a quarter down from the top
    EXPECT_NEAR(s.value, 2.5f, 1e-4f);
    s.setValue(-4); // from code: clamped and quiet
    EXPECT_EQ(s.value, 0.f);
    // Drops what was reported since the last check, the tap's change included. The next call sets
    // the value it already has, which must stay silent.
    rig.heard();
    s.setValue(0);
    EXPECT_TRUE(rig.heard().empty());
}

TEST(ControlsTest, InputFieldTakesTypedLettersWhileFocused) {
    ControlsRig rig;
    auto& canvas = rig.canvas();
    auto& o = rig.box(canvas, "Name", {100, 100}, {300, 40});
    auto& field = o.addComponent<engine::InputField>();
    field.textComponent = &rig.box(o, "Text", {0, 0}, {300, 40}, false).addComponent<engine::Text>();
    auto& hint = rig.box(o, "Placeholder", {0, 0}, {300, 40}, false).addComponent<engine::Text>();
    hint.text = "Your name";
    field.placeholder = &hint;
    field.characterLimit = 5;
    field.onValueChanged.calls.push_back(rig.call("Typed"));
    field.onEndEdit.calls.push_back(rig.call("Done"));
    rig.frame();

    rig.input->typeText("ignored"); // not focused yet
    // This frame uses up the unfocused typing, so it cannot turn up in the field once it is
    // focused.
    rig.frame();
    EXPECT_EQ(field.text, "");
    EXPECT_TRUE(hint.enabled());

    rig.tap({200, 120});
    ASSERT_TRUE(field.isFocused());
    EXPECT_TRUE(rig.input->textInputActive());
    rig.input->typeText("Ваня");
    rig.frame();
    EXPECT_EQ(field.text, "Ваня");
    EXPECT_FALSE(hint.enabled());
    // The field holds four letters of five, so X fits and Y and Z are refused; Backspace then
    // removes X, which makes room for "!". All three inputs fall in one frame and must apply in
    // the order they were queued.
    rig.input->typeText("\tXYZ"); // the limit counts letters; control characters are dropped
    rig.input->pressEditKey(engine::TextEdit::Backspace);
    rig.input->typeText("!");
    rig.frame();
    EXPECT_EQ(field.text, "Ваня!");
    // One event per accepted edit, not per frame, so the passing state with X is reported too. The
    // refused letters and the tab cause none.
    EXPECT_EQ(rig.heard(), (std::vector<std::string>{"typed Ваня", "typed ВаняX", "typed Ваня", "typed Ваня!"}));

    rig.input->pressEditKey(engine::TextEdit::Submit);
    rig.frame();
    EXPECT_FALSE(field.isFocused());
    EXPECT_FALSE(rig.input->textInputActive());
    EXPECT_EQ(field.textComponent->text, "Ваня!");
    // Submitting reports the final text once through onEndEdit, with no further "typed" event.
    EXPECT_EQ(rig.heard(), std::vector<std::string>{"done Ваня!"});

    rig.tap({200, 120});
    rig.input->pressEditKey(engine::TextEdit::Backspace);
    // Applies the Backspace before the tap outside, so the edit ends with the shortened text.
    rig.frame();
    rig.tap({900, 600}); // a tap elsewhere ends the edit too
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(rig.heard(), (std::vector<std::string>{"typed Ваня", "done Ваня"}));
}

} // namespace

namespace {

TEST(TypedTextTest, SdlTextEventsAndEditingKeysArriveInOrderForOneFrame) {
    WidgetRig rig;
    // Zero-initialised, so fields not set below, such as the key's repeat flag, read as 0.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Bounded by the event's fixed-size buffer; the two Cyrillic letters take four UTF-8 bytes.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Жа");
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_BACKSPACE;
    back.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    SDL_Event repeat = back;
    repeat.key.repeat = 1; // held: erases again
    // Copied from the first key press, not from the held one, so its repeat flag stays 0. The
    // keypad's Enter must submit just as an edit key does.
    SDL_Event enter = back;
    enter.key.keysym.sym = SDLK_KP_ENTER;
    enter.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
    // All four are fed before the frame starts, so they must show up together in that frame, in
    // this order.
    for (const SDL_Event* e : {&text, &back, &repeat, &enter}) engine::feedSdlEvent(*rig.input, *e);
    rig.frame();
    const auto& edits = rig.input->textEdits();
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits[0].kind, engine::TextEdit::Insert);
    EXPECT_EQ(edits[0].text, "Жа");
    EXPECT_EQ(edits[1].kind, engine::TextEdit::Backspace);
    EXPECT_EQ(edits[2].kind, engine::TextEdit::Backspace);
    EXPECT_EQ(edits[3].kind, engine::TextEdit::Submit);
    rig.frame();
    EXPECT_TRUE(rig.input->textEdits().empty()) << "each frame sees its own typing";
}

} // namespace
