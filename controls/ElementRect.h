// The few widget operations the panel's layout and handlers need, in one place:
// sizes, pivots and positions of element rectangles, their corners on the screen,
// the canvas they sit on, and mapping screen points into them.
#pragma once
#include <array>

#include <glm/glm.hpp>

#include "controls/ControlGeometry.h"

namespace engine {
class GameObject;
class Graphic;
} // namespace engine

namespace controls {

glm::vec2 elementSize(engine::GameObject& o); // canvas units
void setElementSize(engine::GameObject& o, glm::vec2 size);
void setElementPivot(engine::GameObject& o, glm::vec2 pivot);
// Position of the pivot from the anchors, canvas units.
void setAnchoredPosition(engine::GameObject& o, glm::vec2 position);
void setWorldPosition(engine::GameObject& o, glm::vec3 position);
// Lower left, upper left, upper right, lower right, in world (screen) space.
std::array<glm::vec3, 4> worldCorners(engine::GameObject& o);
glm::vec2 worldToScreen(engine::GameObject& o, glm::vec3 world);
// The size of a canvas object (or any rectangle) in canvas units.
glm::vec2 canvasSize(engine::GameObject& canvas);
// The size in pixels of the screen the object is drawn on.
glm::ivec2 screenSize(engine::GameObject& o);
// Pixels per canvas unit of the root canvas the object sits on.
float canvasScaleFactor(engine::GameObject& o);
// Rotation about the screen normal, degrees counter-clockwise.
void setScreenRotation(engine::GameObject& o, float degrees);
// The object's rectangle in its own coordinates (origin at the pivot).
LocalRect localRect(engine::GameObject& o);
// A screen point in the object's own coordinates; false when it cannot be mapped.
bool screenToLocal(engine::GameObject& o, glm::vec2 screen, glm::vec2& local);
// Whether a picture keeps its sprite's aspect, and the sprite's size in pixels.
bool preservesAspect(engine::Graphic& picture);
glm::vec2 spriteSize(engine::Graphic& picture);
// Fill of a filled picture (the chat gauge), 0..1.
void setFillAmount(engine::Graphic& picture, float amount);
// Whether an interface element (the chat entry) takes input.
void setInteractable(engine::GameObject& o, bool on);

} // namespace controls
