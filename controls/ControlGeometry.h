// The geometry of the panel's elements as plain functions of numbers: the gear
// lever's H-pattern gate, the steering wheel's drag step, the fade-in timeline and
// the fitting of a picture into its rectangle. The element handler feeds them the
// widgets' positions, so each rule can be checked on its own.
#pragma once
#include <array>
#include <optional>

#include <glm/glm.hpp>

namespace controls {

// --- gear lever ---------------------------------------------------------------
// Points on the lever panel are normalised to 0..1 from its lower-left corner. Gears
// are the drivetrain's: 0 reverse, 1 neutral, 2 first ... 6 fifth.

inline constexpr int kNoGear = -1;
// The gear whose gate cell holds p (all bounds strict), or kNoGear.
int gateGearAt(glm::vec2 p);
// The cell of a gear as (column, row) offsets in -1, 0, +1; (0, 0) outside the gate.
glm::vec2 gateCellOffset(int gear);
// Gate spacing factors for an element zoom (0.75 with small elements, else 1).
inline glm::vec2 gateSlits(float zoom) { return glm::vec2(0.72f, 0.775f) * zoom; }
// Knob position from the panel's centre, resting in a gear.
glm::vec2 knobRestPosition(int gear, glm::vec2 panelSize, glm::vec2 slits);
// Knob position from the panel's centre while dragged by a finger at p (normalised):
// it follows the finger vertically inside a column, sits on the neutral row between
// the columns and slides across there, never beyond the outer columns.
glm::vec2 knobDragPosition(glm::vec2 p, glm::vec2 panelSize, glm::vec2 slits);

// --- steering wheel -----------------------------------------------------------
// Screen rectangle of the wheel in pixels: x at the left edge, y at the top edge.
struct ScreenRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
};
ScreenRect wheelScreenRect(glm::vec2 lowerLeft, glm::vec2 upperRight);
inline glm::vec2 wheelCentre(const ScreenRect& r) { return {r.x + r.width / 2.f, r.y - r.height / 2.f}; }

// A drag counts while the finger's position normalised on the wheel picture lies
// strictly between -2 and 2 on both axes.
inline bool wheelDragCounts(glm::vec2 normalised) {
    return normalised.x > -2.f && normalised.x < 2.f && normalised.y > -2.f && normalised.y < 2.f;
}
// Unsigned angle in degrees (0..180) between straight up and the finger's direction
// from the centre, scaled by the wheel's limit and sensitivity over its on-screen width.
float wheelTouchAngle(glm::vec2 finger, glm::vec2 centre, float maximumSteeringAngle, float sensitivity,
                      float rectWidth);
// One drag step: the wheel turns by the change of the scaled angle, clockwise on
// the right of the centre and counter-clockwise on the left, within its limit.
void wheelDragStep(float& wheelAngle, float& wheelPrevAngle, glm::vec2 finger, glm::vec2 centre, float scaledAngle,
                   float maximumSteeringAngle);

// --- fade and tint ------------------------------------------------------------
// Opacity t seconds after an element was (re)loaded: fades in over 1 s, holds for
// 0.5 s, fades to its resting opacity by 3 s; from then on nullopt (left as it is).
std::optional<float> fadeAlpha(float t, float transparency);
// Red and blue of an element's tint: dimmed while a finger is on it.
inline float pressTint(bool pressed) { return pressed ? 0.7f : 1.f; }
// Fill of the chat's cool-down gauge, secondsSinceEntry after the last entry.
inline float chatFill(float secondsSinceEntry) { return glm::clamp(secondsSinceEntry * 0.5f, 0.f, 1.f); }

// --- pictures and layout -------------------------------------------------------
// A rectangle in an element's own coordinates: x, y at its lower-left corner.
struct LocalRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
};
// A point in a picture's local coordinates normalised to the drawn area: the whole
// rectangle, or with preserveAspect the sprite fitted inside it, placed by the pivot.
glm::vec2 normaliseOnPicture(glm::vec2 local, const LocalRect& rect, bool preserveAspect, glm::vec2 spriteSize,
                             glm::vec2 pivot);
// The corner of a rectangle named by an anchor position: (0,0) lower left, (0,1)
// upper left, (1,1) upper right, (1,0) lower right; corners in that order. Any other
// value names no corner.
std::optional<glm::vec3> anchorCorner(const std::array<glm::vec3, 4>& corners, glm::vec2 anchorPos);

} // namespace controls
