/*
 * Turns finger positions and rectangles into gears, knob offsets, wheel angles, opacities and
 * picture coordinates. The functions keep no state; the wheel's running angles belong to the
 * caller and are updated through references. The lever functions share one cell layout, and a drag
 * of the wheel goes through wheelTouchAngle and then wheelDragStep.
 */
#include "controls/ControlGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace controls {

int gateGearAt(glm::vec2 p) {
    // The outer cells have no outer bound, so (-0.5, 0.9) still gives gear 2. The middle row
    // counts only in the middle column: (0.2, 0.5) is no gear.
    const bool left = p.x<0.33f, middle = p.x> 0.33f && p.x<0.66f, right = p.x> 0.66f;
    const bool top = p.y > 0.66f, bottom = p.y<0.33f, centre = p.y> 0.33f && p.y < 0.66f;
    if (left && top) return 2;
    if (left && bottom) return 3;
    if (middle && top) return 4;
    if (middle && bottom) return 5;
    if (middle && centre) return 1;
    if (right && top) return 6;
    if (right && bottom) return 0;
    return kNoGear;
}

glm::vec2 gateCellOffset(int gear) {
    // Must mirror the cells of gateGearAt, or the knob would rest in a different cell from the one
    // that selects its gear.
    switch (gear) {
    case 2: return {-1.f, 1.f};
    case 3: return {-1.f, -1.f};
    case 4: return {0.f, 1.f};
    case 5: return {0.f, -1.f};
    case 6: return {1.f, 1.f};
    case 0: return {1.f, -1.f};
    default: return {0.f, 0.f}; // neutral, and any gear the gate has no cell for
    }
}

glm::vec2 knobRestPosition(int gear, glm::vec2 panelSize, glm::vec2 slits) {
    // A 300-pixel square panel with slits (0.72, 0.775) puts gear 2 at (-108, 116.25).
    return gateCellOffset(gear) * panelSize * slits / 2.f;
}

glm::vec2 knobDragPosition(glm::vec2 p, glm::vec2 panelSize, glm::vec2 slits) {
    const glm::vec2 half = panelSize * slits / 2.f;
    const float y = (p.y - 0.5f) * 2.f * half.y;
    if (p.x < 0.25f) return {-half.x, y};
    if (p.x > 0.35f && p.x < 0.55f) return {0.f, y};
    if (p.x > 0.65f) return {half.x, y};
    // Between two columns the knob crosses on the neutral row, sliding with the finger
    // from one column's line to the next.
    const float across = p.x <= 0.35f ? -1.f + (p.x - 0.25f) / 0.1f : (p.x - 0.55f) / 0.1f;
    // At p.x = 0.3 across is -0.5, halfway from the left column to the middle; at 0.6 it is 0.5.
    // The clamp absorbs rounding at the ends.
    return {std::clamp(across, -1.f, 1.f) * half.x, 0.f};
}

ScreenRect wheelScreenRect(glm::vec2 lowerLeft, glm::vec2 upperRight) {
    // Screen y grows upwards, so y is the larger value: corners (100, 50) and (300, 250) give y =
    // 250 and a centre of (200, 150).
    return {lowerLeft.x, upperRight.y, upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y};
}

float wheelTouchAngle(glm::vec2 finger, glm::vec2 centre, float maximumSteeringAngle, float sensitivity,
                      float rectWidth) {
    const glm::vec2 up(0.f, 1.f), v = finger - centre;
    const double lengths = double(glm::length(v)); // |up| is 1
    double a = 0.0;
    // A finger exactly on the centre has no direction and gives 0. The clamp below keeps rounding
    // from pushing the cosine past 1, where acos yields NaN.
    if (lengths >= 1e-15)
        a = std::acos(std::clamp(double(glm::dot(up, v)) / lengths, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    // A finger straight to the right is at 90 degrees; with a limit of 450, sensitivity 0.33 and a
    // width of 200 this gives about 66.8.
    return float(std::abs(a * maximumSteeringAngle * sensitivity / rectWidth));
}

void wheelDragStep(float& wheelAngle, float& wheelPrevAngle, glm::vec2 finger, glm::vec2 centre, float scaledAngle,
                   float maximumSteeringAngle) {
    // The angle from straight up grows clockwise on the right but shrinks clockwise on the left,
    // hence the opposite signs. Directly above or below the centre nothing turns.
    if (finger.x > centre.x) wheelAngle += scaledAngle - wheelPrevAngle;
    else if (finger.x < centre.x) wheelAngle -= scaledAngle - wheelPrevAngle;
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Stored even when the wheel is at its limit, so turning back takes effect at once.
    wheelPrevAngle = scaledAngle;
}

std::optional<float> fadeAlpha(float t, float transparency) {
    if (t < 1.f) return t;
    if (t < 1.5f) return 1.f;
    // With a resting opacity of 0.3 this gives about 0.77 at 2 s and 0.3 at 3 s.
    if (t < 3.f) return 1.f - 0.666f * (1.f - transparency) * (t - 1.5f);
    return std::nullopt;
}

glm::vec2 normaliseOnPicture(glm::vec2 local, const LocalRect& rect, bool preserveAspect, glm::vec2 spriteSize,
                             glm::vec2 pivot) {
    if (!preserveAspect || spriteSize.x <= 0.f || rect.width <= 0.f)
        return {(local.x - rect.x) / rect.width, (local.y - rect.y) / rect.height};
    const float spriteAspect = spriteSize.y / spriteSize.x, rectAspect = rect.height / rect.width;
    glm::vec2 drawn, shift(0.f);
    // A 100 by 200 sprite in a 200 by 200 rectangle is drawn 100 wide; with the pivot at 0.5 it is
    // shifted by 50, so a point 50 from the left edge maps to 0. Points outside the drawn area
    // fall outside 0..1 and are not clamped.
    if (spriteAspect > rectAspect) {
        drawn = {rect.height / spriteAspect, rect.height};
        shift.x = (rect.width - drawn.x) * pivot.x;
    } else {
        drawn = {rect.width, spriteAspect * rect.width};
        shift.y = (rect.height - drawn.y) * pivot.y;
    }
    return {(local.x - rect.x - shift.x) / drawn.x, (local.y - rect.y - shift.y) / drawn.y};
}

std::optional<glm::vec3> anchorCorner(const std::array<glm::vec3, 4>& corners, glm::vec2 anchorPos) {
    // The comparison is exact: a value such as (0.5, 0.5) gives nullopt.
    if (anchorPos == glm::vec2(0.f, 0.f)) return corners[0];
    if (anchorPos == glm::vec2(0.f, 1.f)) return corners[1];
    if (anchorPos == glm::vec2(1.f, 1.f)) return corners[2];
    if (anchorPos == glm::vec2(1.f, 0.f)) return corners[3];
    return std::nullopt;
}

} // namespace controls
