/*
 * Finds the canvases, works out their scale and runs layout over their object trees. The per-frame
 * path syncs the rects, fits sizes from the leaves up, arranges groups from the root down and
 * syncs again; the forced path fits canvas by canvas and leaves arranging to the root ones. Scale
 * questions go to the topmost canvas, so a whole tree shares one factor. Drawing order comes from
 * a walk of the tree, parents first.
 */
#include "engine/widgets/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

void Canvas::forceUpdateCanvases(Engine& engine) {
    std::vector<Canvas*> canvases;
    for (const Scene* s : {static_cast<const Scene*>(&engine.scene()), &engine.keptObjects()})
        for (auto& root : s->roots())
            for (Canvas* c : root->getComponentsInChildren<Canvas>()) canvases.push_back(c);
    // The canvases are gathered before any is laid out, because fitting may add components while
    // the scene would still be being walked.
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) c->rebuildLayout();
}

Canvas* Canvas::of(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

namespace {

// The active, enabled root canvases in hierarchy order; with `everyOne`, also those
// switched off.
std::vector<Canvas*> findRootCanvases(Engine& engine, bool everyOne = false) {
    std::vector<Canvas*> out;
    for (const Scene* s : {static_cast<const Scene*>(&engine.scene()), &engine.keptObjects()})
        for (auto& root : s->roots())
            for (Canvas* c : root->getComponentsInChildren<Canvas>(everyOne))
                if ((everyOne || c->enabled()) && c->isRootCanvas()) out.push_back(c);
    return out;
}

void sortForDrawing(std::vector<Canvas*>& canvases) {
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

} // namespace

std::vector<Canvas*> Canvas::rootCanvases(Engine& engine) {
    std::vector<Canvas*> out = findRootCanvases(engine);
    sortForDrawing(out);
    return out;
}

std::vector<Canvas*> RootCanvasList::of(Engine& engine) {
    // Every canvas, switched on or not, so that objects coming and going from view (plants,
    // traffic) do not search the whole scene again; the active ones are picked each time.
    if (version_ != engine.structureVersion()) {
        // The list holds plain pointers, so reusing it relies on structureVersion changing
        // whenever a canvas is added or removed.
        found_ = findRootCanvases(engine, true);
        version_ = engine.structureVersion();
    }
    std::vector<Canvas*> out;
    for (Canvas* c : found_)
        if (c->enabled() && c->gameObject().activeInHierarchy()) out.push_back(c);
    sortForDrawing(out); // sorting orders are plain fields, set at any time
    return out;
}

bool Canvas::isRootCanvas() const {
    for (const GameObject* o = gameObject().parent(); o; o = o->parent())
        if (o->getComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (const GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) root = c;
    // The walk does not stop at the first canvas found: each higher one replaces the last, so the
    // topmost wins.
    return root;
}

float Canvas::scaleFactor() {
    Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    float s = constantScale;
    if (scaleMode == ScaleMode::ScaleWithScreenSize) {
        const Screen& screen = engine().screen();
        if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.width > 0 && screen.height > 0) {
            const float byWidth = std::log2(float(screen.width) / referenceResolution.x);
            const float byHeight = std::log2(float(screen.height) / referenceResolution.y);
            // Blending the logarithms makes doubling and halving cancel out. A 1600x600 screen
            // against 800x600 gives 1 by width and 0 by height; a match of 0.5 yields 2^0.5, about
            // 1.41, where a plain average would give 1.5.
            s = std::exp2(byWidth + (byHeight - byWidth) * std::clamp(matchWidthOrHeight, 0.f, 1.f));
        } else {
            s = 1.f;
        }
    }
    // A zero, negative or non-finite factor becomes 1, as size() divides by it.
    return s > 0 && std::isfinite(s) ? s : 1.f;
}

glm::vec2 Canvas::size() {
    const Screen& screen = engine().screen();
    return glm::vec2(float(screen.width), float(screen.height)) / scaleFactor();
}

void Canvas::placeOnScreen() {
    GameObject& o = gameObject();
    const Screen& screen = engine().screen();
    o.setPosition({screen.width * 0.5f, screen.height * 0.5f, 0.f});
    const float s = scaleFactor();
    glm::vec3 scale(s, s, 1.f);
    // Dividing by the parent's world scale cancels it: with a factor of 2 under a parent scaled 4,
    // the local scale is 0.5 and the object still ends up at 2.
    if (const GameObject* p = o.parent()) scale /= p->lossyScale();
    o.transform.localScale = scale;
}

static void collectGraphics(const GameObject& o, std::vector<Graphic*>& out) {
    // Only the object's own switch is tested here; the caller has checked the ancestors, and an
    // inactive object ends the walk for its whole subtree. Canvases further down are walked
    // through like other objects.
    if (!o.activeSelf()) return;
    o.forEachComponent<Graphic>([&](Graphic& g) {
        if (g.enabled()) out.push_back(&g);
    });
    for (auto& child : o.children()) collectGraphics(*child, out);
}

std::vector<Graphic*> Canvas::graphicsInDrawOrder() {
    std::vector<Graphic*> out;
    if (gameObject().activeInHierarchy()) collectGraphics(gameObject(), out);
    return out;
}

void Canvas::awake() { RectTransform::of(gameObject()); }

namespace {

// Children are fitted before their parent, because a parent's preferred size may depend on theirs.
void fitUpwards(GameObject& o) {
    for (auto& child : o.children())
        if (child->activeSelf()) fitUpwards(*child);
    // Most objects have none: the list (kept, as fitting may add components) is made
    // only for those that do.
    if (o.getComponent<ContentSizeFitter>())
        for (ContentSizeFitter* f : o.getComponents<ContentSizeFitter>())
            if (f->enabled()) f->apply();
}

// A group runs before those below it, so that inner groups work with the rects their parents'
// groups have settled.
void arrangeDownwards(GameObject& o) {
    if (o.getComponent<LayoutGroup>())
        for (LayoutGroup* g : o.getComponents<LayoutGroup>())
            if (g->enabled()) g->arrange();
    for (auto& child : o.children())
        if (child->activeSelf()) arrangeDownwards(*child);
}

} // namespace

void Canvas::layoutFrame() {
    GameObject& root = gameObject();
    if (!root.activeInHierarchy()) return;
    // Everything drawn on a canvas has a rect; one of the default size stands in where
    // the scene data gave none.
    for (Graphic* g : graphicsInDrawOrder()) RectTransform::of(g->gameObject());
    RectTransform::syncTree(root);
    fitUpwards(root);
    arrangeDownwards(root);
    RectTransform::syncTree(root);
}

void Canvas::rebuildLayout() {
    ++layoutPasses_;
    RectTransform::syncTree(gameObject());
    // A nested canvas lays out its own subtree.
    for (ContentSizeFitter* f : gameObject().getComponentsInChildren<ContentSizeFitter>())
        if (f->isActiveAndEnabled() && of(f->gameObject()) == this) f->fit();
    // The walk from the root passes through nested canvases, so their groups are arranged here as
    // well.
    if (isRootCanvas()) arrangeDownwards(gameObject());
}

} // namespace engine
