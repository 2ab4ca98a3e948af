// Typed text for the input fields: SDL's text events and the editing keys, gathered
// between frames like every other input.
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

namespace engine {

void Input::handleTextEvent(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    if (e.type == SDL_TEXTINPUT) {
        typeText(e.text.text);
    } else if (e.type == SDL_KEYDOWN) { // key repeat counts: holding Backspace keeps erasing
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_BACKSPACE) pressEditKey(TextEdit::Backspace);
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) pressEditKey(TextEdit::Submit);
    }
}

void Input::typeText(std::string_view utf8) {
    if (utf8.empty()) return;
    if (!textLive_.empty() && textLive_.back().kind == TextEdit::Insert) textLive_.back().text += utf8;
    else textLive_.push_back({TextEdit::Insert, std::string(utf8)});
}

void Input::pressEditKey(TextEdit::Kind kind) { textLive_.push_back({kind, {}}); }

void Input::setTextInputActive(bool on) {
    if (on == textInputOn_) return;
    textInputOn_ = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) { // a window to type into (headless runs have none)
        if (on) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

} // namespace engine
