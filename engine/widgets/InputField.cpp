/*
 * Turns touches and queued text edits into changes of one string while the field has the focus.
 * Each update() first ends the edit if a touch began elsewhere, then applies the edits in order,
 * and last calls refresh() to bring the placeholder and text component in line.
 */
#include "engine/widgets/InputField.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Utf8.h"
#include "engine/input/Input.h"
#include "engine/widgets/PointerRouter.h"

namespace engine {

void InputField::activate() {
    if (!interactable || focused_) return;
    focused_ = true;
    select();
    if (Input* input = engine().service<Input>()) input->setTextInputActive(true);
    refresh();
}

void InputField::deactivate() {
    // Without the focus nothing happens, so onDisable() after a submit does not run onEndEdit a
    // second time.
    if (!focused_) return;
    focused_ = false;
    if (Input* input = engine().service<Input>()) input->setTextInputActive(false);
    refresh();
    onEndEdit.invoke(*this, text);
}

void InputField::onPointerClick(const PointerEvent&) { activate(); }

void InputField::update() {
    if (focused_) {
        Input* input = engine().service<Input>();
        if (input) {
            // A finger going down anywhere else ends the edit.
            for (const Touch& t : input->touches())
                if (t.phase == TouchPhase::Began && PointerRouter::pick(engine(), t.position) != &gameObject()) {
                    deactivate();
                    break;
                }
        }
        // The touch check may have just ended the edit; this frame's text edits are then ignored.
        if (focused_ && input) {
            for (const TextEdit& e : input->textEdits()) {
                if (e.kind == TextEdit::Submit) {
                    deactivate();
                    break;
                }
                const std::string before = text;
                if (e.kind == TextEdit::Backspace) {
                    eraseLastCodepoint(text);
                } else {
                    // Code points are counted, not bytes: with a limit of 5, adding "xyz" to
                    // "abcd" gives "abcdx".
                    std::u32string letters = decodeUtf8(text);
                    for (char32_t c : decodeUtf8(e.text)) {
                        if (c < 0x20 || c == 0x7F) continue; // one line: no control characters
                        if (characterLimit > 0 && letters.size() >= size_t(characterLimit)) break;
                        letters.push_back(c);
                    }
                    text = encodeUtf8(letters);
                }
                // Backspace on empty text or typing into a full field changes nothing and runs no
                // event.
                if (text != before) onValueChanged.invoke(*this, text);
            }
        }
    }
    refresh();
}

void InputField::refresh() {
    if (Graphic* p = placeholder.get(); p && p->enabled() != text.empty()) p->setEnabled(text.empty());
    if (Text* shown = textComponent.get()) {
        // The caret shows in the first half of each second: on at 3.2, off at 3.7. It is added to
        // the shown string only.
        const bool caretOn = focused_ && std::fmod(time().gameTime, 1.0) < 0.5;
        shown->text = caretOn ? text + "|" : text;
    }
}

} // namespace engine
