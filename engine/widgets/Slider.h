// A value between minValue and maxValue set by dragging along the slider: a touch
// anywhere on it moves the value to the finger, and dragging follows the finger along
// its direction. The fill rect grows from the start to the value and the handle sits
// at the value. Player changes run onValueChanged; setting the value from code
// (setValue) does not.
#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Selectable.h"
#include "engine/widgets/UiEvent.h"

namespace engine {

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.f, maxValue = 1.f;
    float value = 0.f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;   // stretched from the start to the value
    Ref<RectTransform> handleRect; // placed at the value; its parent is the area dragged over
    UiEvent<float> onValueChanged;

    // Clamped (and rounded with wholeNumbers); quiet.
    void setValue(float v) { set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float t, bool notify);

    void start() override;
    void update() override { updateVisuals(); }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

    static void reflect(Fields<Slider>& f) {
        f("minValue", &Slider::minValue)("maxValue", &Slider::maxValue)("value", &Slider::value)(
            "wholeNumbers", &Slider::wholeNumbers)("direction", &Slider::direction)("fillRect", &Slider::fillRect)(
            "handleRect", &Slider::handleRect)("onValueChanged", &Slider::onValueChanged);
        reflectSelectable(f);
    }

private:
    void set(float v, bool notify);
    float clampValue(float v) const;
    void moveTo(glm::vec2 screen);
    void updateVisuals();
};

inline std::vector<std::string_view> enumNames(Slider::Direction) {
    return {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
}

} // namespace engine
