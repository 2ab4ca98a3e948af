// A one-line text entry. A tap on it gives it the focus (and asks the platform for the
// keyboard); while focused, typed letters are added up to characterLimit letters (0: no
// limit), Backspace removes the last letter and each change runs onValueChanged. Return,
// or a tap anywhere else, ends the edit and runs onEndEdit with the text. The text
// component shows the text (with a blinking caret while focused); the placeholder
// shows while the text is empty. Setting `text` from code runs nothing.
#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Selectable.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiEvent.h"

namespace engine {

class InputField : public Selectable {
public:
    std::string text;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0; // letters, not bytes
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    bool isFocused() const { return focused_; }
    void activate();
    void deactivate(); // ends the edit (onEndEdit) when focused

    void start() override { refresh(); }
    void update() override;
    void onDisable() override { deactivate(); }
    void onPointerClick(const PointerEvent&) override;

    static void reflect(Fields<InputField>& f) {
        f("text", &InputField::text)("textComponent", &InputField::textComponent)(
            "placeholder", &InputField::placeholder)("characterLimit", &InputField::characterLimit)(
            "onValueChanged", &InputField::onValueChanged)("onEndEdit", &InputField::onEndEdit);
        reflectSelectable(f);
    }

private:
    void refresh();
    bool focused_ = false;
};

} // namespace engine
