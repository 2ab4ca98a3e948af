/*
 * Converts between anchors with offsets, local rects and the object's Transform. Sizes come down
 * from the root canvas through the anchors, and placeInParent() writes positions, remembering its
 * last write so that moves made on the Transform itself are taken over. World and screen queries
 * sync the ancestors first, while containsScreenPointAsIs() relies on an earlier syncTree().
 * rect() asks each parent in turn, whereas the functions given a parent's rect let a tree walk
 * compute it once.
 */
#include "engine/widgets/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/widgets/Canvas.h"

namespace engine {

namespace {

// The canvas on this very object when it is the root of its tree.
Canvas* rootCanvasOn(const GameObject& o) {
    Canvas* c = o.getComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

} // namespace

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::parentSize() const {
    if (Canvas* c = rootCanvasOn(gameObject())) return c->size();
    if (RectTransform* p = parentRect()) return p->rect().size();
    return glm::vec2(0.f);
}

// Recurses upwards until it meets a root canvas or an object without a parent rect, so the cost
// grows with depth.
UiRect RectTransform::rect() const {
    if (rootCanvasOn(gameObject())) return rectUnder(nullptr);
    const RectTransform* p = parentRect();
    const UiRect pr = p ? p->rect() : UiRect{};
    return rectUnder(p ? &pr : nullptr);
}

UiRect RectTransform::rectUnder(const UiRect* parent) const {
    if (Canvas* c = rootCanvasOn(gameObject())) {
        const glm::vec2 s = c->size();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
    return rectInParent(parent);
}

UiRect RectTransform::rectInParent(const UiRect* parent) const {
    // With a parent 400 wide, anchors at 0.25 and 0.75 and a sizeDelta of 20, the width is 400 *
    // 0.5 + 20 = 220; a pivot of 0.5 then puts x at -110.
    const glm::vec2 s = (parent ? parent->size() : glm::vec2(0.f)) * (anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Canvas* RectTransform::canvas() const { return Canvas::of(gameObject()); }

glm::vec2 RectTransform::canvasSize() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas()->size() : glm::vec2(0.f);
}

glm::vec2 RectTransform::anchorReference() const {
    const RectTransform* p = parentRect();
    return p ? anchorReferenceIn(p->rect()) : glm::vec2(0.f);
}

glm::vec2 RectTransform::anchorReferenceIn(const UiRect& pr) const {
    const glm::vec2 lo = pr.min() + pr.size() * anchorMin;
    const glm::vec2 hi = pr.min() + pr.size() * anchorMax;
    // The pivot picks a point within the anchored span: for a parent rect from -200 to 200 and
    // anchors at 0.25 and 0.75, lo is -100 and hi is 100, so pivot 0.5 gives 0 and pivot 0 gives
    // -100.
    return glm::mix(lo, hi, pivot);
}

void RectTransform::syncSelf() {
    const RectTransform* p = rootCanvasOn(gameObject()) ? nullptr : parentRect();
    const UiRect pr = p ? p->rect() : UiRect{};
    syncSelfUnder(p ? &pr : nullptr);
}

void RectTransform::syncSelfUnder(const UiRect* parent) {
    if (Canvas* c = rootCanvasOn(gameObject())) {
        c->placeOnScreen();
        // Rewritten on each sync, so values set by other code on a root canvas do not last.
        anchorMin = anchorMax = pivot = glm::vec2(0.5f);
        anchoredPosition = glm::vec2(0.f);
        sizeDelta = c->size();
        return;
    }
    placeInParent(parent);
}

void RectTransform::placeInParent(const UiRect* parent) {
    if (!parent) return; // a free object keeps its Transform as it is
    glm::vec3& local = gameObject().transform.localPosition;
    // A changed local position with an unchanged anchoredPosition means that other code moved the
    // object; if both changed, anchoredPosition wins. With reference 50 and anchoredPosition 10,
    // local is 60; moved to 80, anchoredPosition becomes 30. The old reference is subtracted, so a
    // parent resized meanwhile does not distort the move.
    if (driven_ && glm::vec2(local) != writtenLocal_ && anchoredPosition == writtenAnchored_)
        anchoredPosition = glm::vec2(local) - writtenReference_; // moved through its Transform
    const glm::vec2 reference = anchorReferenceIn(*parent);
    local.x = reference.x + anchoredPosition.x;
    local.y = reference.y + anchoredPosition.y;
    driven_ = true;
    writtenLocal_ = glm::vec2(local);
    writtenAnchored_ = anchoredPosition;
    writtenReference_ = reference;
}

void RectTransform::sync() {
    std::vector<RectTransform*> chain;
    for (GameObject* o = &gameObject(); o; o = o->parent()) {
        RectTransform* r = o->getComponent<RectTransform>();
        // An ancestor without a RectTransform ends the chain, just as parentRect() does not look
        // past it.
        if (!r) break;
        chain.push_back(r);
    }
    // Topmost first: syncing a root canvas rewrites its pivot, and the rects and references below
    // are worked out from that.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->syncSelf();
}

// Each rect is worked out once, from its parent's, on the way down: asking every object
// for its rect alone would walk up to the canvas from each of them. Below a canvas no
// object is a root canvas, which spares looking for one on each.
void RectTransform::syncBelow(GameObject& o, const UiRect* rect, bool belowCanvas) {
    for (auto& child : o.children()) {
        UiRect childRect;
        // Stays null for a child without a RectTransform, so its own children count as free and
        // keep their Transforms.
        const UiRect* below = nullptr;
        if (auto* r = child->getComponent<RectTransform>()) {
            if (belowCanvas) {
                r->placeInParent(rect);
                childRect = r->rectInParent(rect);
            } else {
                r->syncSelfUnder(rect);
                childRect = r->rectUnder(rect);
            }
            below = &childRect;
        }
        syncBelow(*child, below, belowCanvas || child->getComponent<Canvas>());
    }
}

void RectTransform::syncTree(GameObject& root) {
    UiRect rootRect;
    const UiRect* below = nullptr;
    if (auto* r = root.getComponent<RectTransform>()) {
        r->sync();
        rootRect = r->rect();
        below = &rootRect;
    }
    syncBelow(root, below, Canvas::of(root) != nullptr);
}

std::array<glm::vec3, 4> RectTransform::worldCorners() {
    sync();
    const UiRect r = rect();
    const GameObject& o = gameObject();
    return {o.transformPoint({r.x, r.y, 0.f}), o.transformPoint({r.x, r.y + r.height, 0.f}),
            o.transformPoint({r.x + r.width, r.y + r.height, 0.f}), o.transformPoint({r.x + r.width, r.y, 0.f})};
}

UiRect RectTransform::screenRect() {
    const auto corners = worldCorners();
    // Rotation can make any corner the outermost one, so the bounds are taken over all four.
    glm::vec2 lo(corners[0]), hi(corners[0]);
    for (const glm::vec3& c : corners) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

glm::vec3 RectTransform::worldPosition() {
    sync();
    return gameObject().position();
}

void RectTransform::setWorldPosition(const glm::vec3& world) {
    sync();
    GameObject& o = gameObject();
    if (!parentRect() || rootCanvasOn(o)) {
        o.setPosition(world);
        return;
    }
    const glm::vec3 local = o.parent()->inverseTransformPoint(world);
    const glm::vec2 reference = anchorReference();
    anchoredPosition = glm::vec2(local) - reference;
    o.transform.localPosition = local;
    // Recorded as this class's own write. Otherwise anchoredPosition would look changed at the
    // next sync, and a move made on the Transform before then would be overwritten.
    writtenLocal_ = glm::vec2(local);
    writtenAnchored_ = anchoredPosition;
    writtenReference_ = reference;
}

void RectTransform::setSizeAlong(int axis, float wanted) {
    // Solves the size formula for sizeDelta: a wanted width of 300 under a parent of 400 with
    // anchors 0 and 1 gives 300 - 400 = -100.
    sizeDelta[axis] = wanted - parentSize()[axis] * (anchorMax[axis] - anchorMin[axis]);
}

void RectTransform::setSize(glm::vec2 wanted) {
    setSizeAlong(0, wanted.x);
    setSizeAlong(1, wanted.y);
}

static bool pointToLocal(const GameObject& o, glm::vec2 screen, glm::vec2& local);

bool RectTransform::screenPointToLocal(glm::vec2 screen, glm::vec2& local) {
    sync();
    return pointToLocal(gameObject(), screen, local);
}

bool RectTransform::containsScreenPointAsIs(glm::vec2 screen) const {
    glm::vec2 local;
    return pointToLocal(gameObject(), screen, local) && rect().contains(local);
}

static bool
pointToLocal(const GameObject& o, glm::vec2 screen,
             glm::vec2& local) { // The line through the screen point along the view axis, met with the rect's plane.
    const glm::mat4 toLocal = glm::inverse(o.localToWorld());
    const glm::vec3 origin = glm::vec3(toLocal * glm::vec4(screen, 0.f, 1.f));
    const glm::vec3 along = glm::vec3(toLocal * glm::vec4(0.f, 0.f, 1.f, 0.f));
    // A line parallel to the rect's plane never meets it. The limit is relative to the length of
    // the direction, so scale does not affect it; the finite test catches a matrix with no
    // inverse, such as one with zero scale.
    if (std::abs(along.z) <= 1e-6f * glm::length(along) || !std::isfinite(origin.x)) {
        local = glm::vec2(0.f);
        return false;
    }
    // Slides along the line to z = 0: origin (5, 3, 10) and direction (1, 0, 2) give a factor of 5
    // and the point (0, 3, 0).
    const glm::vec3 p = origin - along * (origin.z / along.z);
    local = glm::vec2(p);
    return true;
}

// Unlike containsScreenPointAsIs(), this syncs the object and its ancestors first, so it also
// works after fields were changed.
bool RectTransform::containsScreenPoint(glm::vec2 screen) {
    glm::vec2 local;
    return screenPointToLocal(screen, local) && rect().contains(local);
}

} // namespace engine
