/*
 * Turns the input's touch list into calls on components, with one press record per touch id. A
 * touch that begins is resolved by pick() to an object, through the hit list and handlerFor(); the
 * record holds that object, and later phases go to it without picking again until release() tests
 * for a click. Handlers may destroy objects, so targets are held in a Ref and read again after
 * handlers have run.
 */
#include "engine/widgets/PointerRouter.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/UiEvent.h"

namespace engine {

namespace {

enum class Entry { Down, Up, Drag, Click };

// Calls one pointer entry point on every live component of the object that handles
// pointer events; a failing component is reported and the others still run.
void deliver(Engine& engine, GameObject& target, Entry entry, const PointerEvent& e) {
    if (target.destroyPending()) return;
    std::vector<Component*> list;
    for (auto& c : target.components())
        if (c->isActiveAndEnabled() && engine.registry().handlesPointer(*c)) list.push_back(c.get());
    const LifeToken& life = target.lifeToken();
    // A handler may destroy the target, which would leave the reference and the collected pointers
    // dangling; the expired token ends the loop before they are used.
    std::weak_ptr<const int> alive = life;
    for (Component* c : list) {
        if (alive.expired()) return;
        try {
            switch (entry) {
            case Entry::Down: c->onPointerDown(e); break;
            case Entry::Up: c->onPointerUp(e); break;
            case Entry::Drag: c->onDrag(e); break;
            case Entry::Click: c->onPointerClick(e); break;
            }
        } catch (const std::exception& ex) {
            logError(objectPath(target) + ": pointer event failed: " + ex.what());
        } catch (...) { logError(objectPath(target) + ": pointer event failed"); }
    }
}

// Whether the point is inside every mask above the object (masked parts take no touches).
bool insideMasks(GameObject& o, glm::vec2 screen) {
    // The walk starts at the parent, so a mask does not clip touches on its own object. A mask
    // without a RectTransform clips nothing.
    for (GameObject* p = o.parent(); p; p = p->parent())
        if (RectMask* m = p->getComponent<RectMask>(); m && m->enabled())
            if (RectTransform* rt = p->getComponent<RectTransform>(); rt && !rt->containsScreenPointAsIs(screen))
                return false;
    return true;
}

bool hasPointerHandler(Engine& engine, const GameObject& o) {
    for (auto& c : o.components())
        if (c->isActiveAndEnabled() && engine.registry().handlesPointer(*c)) return true;
    return false;
}

} // namespace

std::vector<Graphic*> PointerRouter::raycastAll(Engine& engine, glm::vec2 screen) {
    std::vector<Graphic*> hits;
    std::vector<Canvas*> canvases = Canvas::rootCanvases(engine);
    // Canvases and graphics are both walked backwards, so that what is drawn last comes first in
    // hits.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        // The whole tree is synced once here, because the point tests below read the transforms as
        // they stand.
        RectTransform::syncTree((*it)->gameObject());
        std::vector<Graphic*> graphics = (*it)->graphicsInDrawOrder();
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            if (!(*g)->raycastTarget) continue;
            RectTransform* rt = (*g)->gameObject().getComponent<RectTransform>();
            if (rt && rt->containsScreenPointAsIs(screen) && insideMasks((*g)->gameObject(), screen))
                hits.push_back(*g);
        }
    }
    return hits;
}

GameObject* PointerRouter::handlerFor(Engine& engine, GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent()) {
        // An object about to be destroyed ends the search; the touch is not passed on to its
        // ancestors.
        if (o->destroyPending()) return nullptr;
        if (hasPointerHandler(engine, *o)) return o;
    }
    return nullptr;
}

GameObject* PointerRouter::pick(Engine& engine, glm::vec2 screen) {
    std::vector<Graphic*> hits = raycastAll(engine, screen);
    // Only the front hit is consulted: a raycast target with no handler on it or above it blocks
    // the widgets behind it.
    return hits.empty() ? nullptr : handlerFor(engine, &hits.front()->gameObject());
}

GameObject* PointerRouter::pressedObject(int pointerId) const {
    auto it = presses_.find(pointerId);
    return it == presses_.end() ? nullptr : it->second.target.get();
}

void PointerRouter::release(Engine& engine, int id, Press& press, const PointerEvent& e, bool canClick) {
    GameObject* target = press.target.get();
    if (!target) return;
    deliver(engine, *target, Entry::Up, e);
    // The up handler may have destroyed the target, so the Ref is read again. The pick at the
    // release point must give the same object, so letting go over something that covers it brings
    // an up but no click.
    if (canClick && press.target.get() && pick(engine, e.position) == press.target.get())
        deliver(engine, *press.target.get(), Entry::Click, e);
    (void)id;
}

void PointerRouter::route(Engine& engine) {
    Input* input = engine.service<Input>();
    if (!input) return;
    const std::vector<Touch> touches = input->touches(); // a handler may feed the input
    for (const Touch& t : touches) {
        PointerEvent e;
        e.pointerId = t.id;
        e.position = t.position;
        e.delta = t.delta;
        e.pressPosition = t.pressPosition;
        if (t.phase == TouchPhase::Began) {
            if (auto old = presses_.find(t.id); old != presses_.end()) { // its end was never seen
                Press stale = old->second;
                // Removed before release() runs any handler, so pressedObject() no longer reports
                // the old press to them.
                presses_.erase(old);
                release(engine, t.id, stale, e, false);
            }
            Press press;
            press.pressPosition = t.position;
            press.target = pick(engine, t.position);
            // Stored even when nothing was hit, so a finger that later slides onto a widget does
            // not press it. Stored before the down is delivered, so a handler can already find the
            // press through pressedObject().
            presses_[t.id] = press;
            if (GameObject* target = press.target.get()) deliver(engine, *target, Entry::Down, e);
            continue;
        }
        auto it = presses_.find(t.id);
        if (it == presses_.end()) continue; // went down before the router was there
        // This comes before the end of the touch is handled, so a finger that moves in its last
        // frame gives a drag and then an up.
        if (t.delta != glm::vec2(0.f))
            if (GameObject* target = it->second.target.get()) deliver(engine, *target, Entry::Drag, e);
        if (t.phase == TouchPhase::Ended) {
            Press press = it->second;
            presses_.erase(t.id);
            release(engine, t.id, press, e, true);
        }
    }
    // Fingers the input no longer reports (focus lost) are let go without a click.
    for (auto it = presses_.begin(); it != presses_.end();) {
        bool live = false;
        for (const Touch& t : touches) live = live || t.id == it->first;
        if (live) {
            ++it;
            continue;
        }
        Press press = it->second;
        const int id = it->first;
        it = presses_.erase(it);
        PointerEvent e;
        e.pointerId = id;
        e.pressPosition = press.pressPosition;
        // The press record keeps no later position, so this up event reports the place where the
        // finger went down.
        e.position = press.pressPosition;
        release(engine, id, press, e, false);
    }
}

PointerRouter& installPointerRouter(Engine& engine) {
    if (auto* existing = engine.service<PointerRouter>()) return *existing;
    return engine.adoptSystem(std::make_unique<PointerRouter>());
}

} // namespace engine
