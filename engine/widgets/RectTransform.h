// The box a user-interface object occupies. Anchors are fractions of the parent's
// rect (two corners; equal anchors pin a point, different ones stretch), the pivot is
// the point of the box its position refers to, and the box is the anchored span plus
// sizeDelta. Under a parent rect it drives its object's Transform (x and y of the
// local position), so the object's world pose is the box's pose; a root canvas places
// itself in screen pixels (origin lower left, y up), so world positions under a
// screen canvas are screen pixels. Scale and rotation of the Transform count.
#pragma once
#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle: x, y at its lower-left corner.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.f};   // pivot relative to the anchors' reference point, parent units
    glm::vec2 sizeDelta{100.f, 100.f}; // size beyond the anchored span
    // The older name of sizeDelta: with both anchors at one point it is the rect's size.
    glm::vec2& size = sizeDelta;

    // The object's rect, added when it has none yet.
    static RectTransform& of(GameObject& object) {
        if (auto* r = object.getComponent<RectTransform>()) return *r;
        return object.addComponent<RectTransform>();
    }

    // Local rectangle with its origin at the pivot, in the object's own units.
    UiRect rect() const;
    // Size of the rect the anchors refer to: the parent's rect, or for a root canvas
    // the screen in canvas units; zero when there is neither.
    glm::vec2 parentSize() const;
    // The parent's rect, or nullptr for a root of the user-interface tree.
    RectTransform* parentRect() const;

    // The canvas this object belongs to (nearest one on it or above), and that
    // canvas's size in canvas units (0 without a canvas).
    Canvas* canvas() const;
    glm::vec2 canvasSize() const;

    // Corners in world units (screen pixels under a screen canvas): lower left,
    // upper left, upper right, lower right.
    std::array<glm::vec3, 4> worldCorners();
    // Bounds of the world corners on the screen plane.
    UiRect screenRect();
    // World position of the pivot; setting it moves anchoredPosition to match.
    glm::vec3 worldPosition();
    void setWorldPosition(const glm::vec3& world);
    // Sets sizeDelta so that the rect is `wanted` large under the current anchors.
    void setSize(glm::vec2 wanted);
    void setSizeAlong(int axis, float wanted);
    // A screen point in the local rectangle's coordinates (origin at the pivot). False
    // when the rect is seen edge-on and the point has no place on it.
    bool screenPointToLocal(glm::vec2 screen, glm::vec2& local);
    bool containsScreenPoint(glm::vec2 screen);
    // The same on a tree synced this frame (syncTree), without syncing again.
    bool containsScreenPointAsIs(glm::vec2 screen) const;

    // Brings the Transform of this object (and its ancestors) in line with the rect
    // fields. Queries above do it themselves; layout and drawing do a whole tree at once.
    void sync();
    static void syncTree(GameObject& root);

    static void reflect(Fields<RectTransform>& f) {
        f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax)(
            "pivot", &RectTransform::pivot)("anchoredPosition", &RectTransform::anchoredPosition)(
            "sizeDelta", &RectTransform::sizeDelta)("size", &RectTransform::sizeDelta);
    }

private:
    // Point in the parent's local coordinates that anchoredPosition is measured from.
    glm::vec2 anchorReference() const;
    glm::vec2 anchorReferenceIn(const UiRect& parent) const;
    // rect() and syncSelf() told the parent's rect (nullptr: no parent rect).
    UiRect rectUnder(const UiRect* parent) const;
    void syncSelf();
    void syncSelfUnder(const UiRect* parent);
    // The same for an object known not to be a root canvas.
    UiRect rectInParent(const UiRect* parent) const;
    void placeInParent(const UiRect* parent);
    // belowCanvas: o or an ancestor holds a canvas.
    static void syncBelow(GameObject& o, const UiRect* rect, bool belowCanvas);

    // What syncSelf last wrote, so that a Transform moved by other code is taken back
    // into anchoredPosition instead of being overwritten.
    bool driven_ = false;
    glm::vec2 writtenLocal_{0.f};
    glm::vec2 writtenAnchored_{0.f};
    glm::vec2 writtenReference_{0.f};
};

} // namespace engine
