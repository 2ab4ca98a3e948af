#include "engine/widgets/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::clampValue(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.f;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t, bool notify) { set(minValue + (maxValue - minValue) * t, notify); }

void Slider::set(float v, bool notify) {
    v = clampValue(v);
    const bool changed = v != value;
    value = v;
    updateVisuals();
    if (changed && notify) onValueChanged.invoke(*this, value);
}

void Slider::start() {
    value = clampValue(value);
    updateVisuals();
}

void Slider::updateVisuals() {
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin[axis] = reversed ? 1.f - t : 0.f;
        fill->anchorMax[axis] = reversed ? 1.f : t;
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.f - t : t;
    }
}

void Slider::moveTo(glm::vec2 screen) {
    if (!interactable) return;
    // The area the handle moves over, else the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get()) area = h->parentRect();
    if (!area) area = gameObject().getComponent<RectTransform>();
    if (!area) return;
    glm::vec2 local;
    if (!area->screenPointToLocal(screen, local)) return;
    const UiRect r = area->rect();
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const float length = r.size()[axis];
    if (length <= 0) return;
    float t = std::clamp((local[axis] - r.min()[axis]) / length, 0.f, 1.f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.f - t;
    setNormalizedValue(t, true);
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    select();
    moveTo(e.position);
}

void Slider::onDrag(const PointerEvent& e) { moveTo(e.position); }

} // namespace engine
