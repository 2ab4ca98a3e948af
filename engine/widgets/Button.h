// A push button: a click on it (down and up over it) runs its onClick calls while it is
// interactable. It tints its target graphic (by default the graphic on its own object)
// with the normal, pressed or disabled colour; the graphic's own colour is left alone.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Selectable.h"
#include "engine/widgets/UiEvent.h"

namespace engine {

class Button : public Selectable {
public:
    UiEvent<> onClick;
    Ref<Graphic> targetGraphic; // empty: the graphic on the button's own object
    glm::vec4 normalColor{1.f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool pressed() const { return pressed_; }
    // Runs the click as a tap would (when interactable and active).
    void press();

    void start() override { applyTint(); }
    void update() override { applyTint(); }
    void onDisable() override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;

    static void reflect(Fields<Button>& f) {
        f("onClick", &Button::onClick)("targetGraphic", &Button::targetGraphic)("normalColor", &Button::normalColor)(
            "pressedColor", &Button::pressedColor)("disabledColor", &Button::disabledColor);
        reflectSelectable(f);
    }

private:
    Graphic* graphic() const;
    void applyTint();
    bool pressed_ = false;
};

} // namespace engine
