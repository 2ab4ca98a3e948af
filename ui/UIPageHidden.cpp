/*
 * Moves the listed pages off screen on waking, skipping empty references; Show changes only the
 * active state.
 */
#include "ui/UIPageHidden.h"

#include "engine/widgets/RectTransform.h"

namespace ui {

void UIPageHidden::awake() {
    for (auto& page : pages)
        if (engine::GameObject* p = page.get()) engine::RectTransform::of(*p).anchoredPosition = {-2000.f, -2000.f};
}

void UIPageHidden::Show(engine::GameObject& tr, bool active) { tr.setActive(active); }

} // namespace ui
