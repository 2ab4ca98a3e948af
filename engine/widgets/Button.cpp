/*
 * Turns pointer events into a pressed state, a tint and a click. Tinting is repeated on every
 * update, so colours or interactable set from code show without a call here.
 */
#include "engine/widgets/Button.h"

#include "engine/core/GameObject.h"

namespace engine {

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

void Button::applyTint() {
    Graphic* g = graphic();
    if (!g) return;
    g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.invoke(*this);
}

void Button::onDisable() {
    // A press cut off by disabling must not still show when the button returns.
    pressed_ = false;
    applyTint();
}

void Button::onPointerDown(const PointerEvent&) {
    if (!interactable) return;
    pressed_ = true;
    select();
    applyTint();
}

void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyTint();
}

void Button::onPointerClick(const PointerEvent&) { press(); }

} // namespace engine
