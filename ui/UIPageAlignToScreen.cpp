/*
 * Puts a page at its anchored origin once per enabling, shortly after it is shown.
 */
#include "ui/UIPageAlignToScreen.h"

#include "engine/core/Engine.h"
#include "engine/widgets/RectTransform.h"

namespace ui {

void UIPageAlignToScreen::onEnable() {
    activated = false;
    startTime = float(time().gameTime);
}

void UIPageAlignToScreen::fixedUpdate() {
    // Waits for more than 0.01 of game time; afterwards activated leaves the position alone.
    if (activated || float(time().gameTime) - startTime <= 0.01f) return;
    engine::RectTransform::of(gameObject()).anchoredPosition = {0.f, 0.f};
    activated = true;
}

} // namespace ui
