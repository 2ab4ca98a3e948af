#include "engine/core/PassLists.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

constexpr Pass kFramePassList[] = {Pass::FixedUpdate, Pass::Update, Pass::LateUpdate, Pass::OnGui};

// Whether a comes after b among the items of one list (both are in it). Searched from
// the back: what was just added, and so is looked up most, is usually there.
template <class Items, class T>
bool laterIn(const Items& items, const T* a, const T* b) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->get() == a) return true;
        if (it->get() == b) return false;
    }
    return false;
}

} // namespace

// Whether the component is still to start: one with none of the listed entry points
// never needs to.
bool PassLists::wantsStart(const Component& c) { return !c.started_ && c.entryPoints() != 0; }

void PassLists::switchedOn(Component& c) {
    if (held()) return;
    const EntryPoints e = c.entryPoints();
    for (Pass p : kFramePassList)
        if (e & passBit(p)) insert(lists_[size_t(p)], c);
    if (wantsStart(c)) insert(lists_[size_t(Pass::Start)], c);
}

void PassLists::switchedOff(Component& c) {
    if (held()) return;
    const EntryPoints e = c.entryPoints();
    for (Pass p : kFramePassList)
        if (e & passBit(p)) remove(lists_[size_t(p)], c);
    if (e != 0) remove(lists_[size_t(Pass::Start)], c);
}

void PassLists::moved(const GameObject& subtree) {
    if (!held()) movedBelow(subtree);
}

void PassLists::movedBelow(const GameObject& o) {
    for (auto& c : o.components())
        if (c->enableNotified_) {
            switchedOff(*c);
            switchedOn(*c);
        }
    for (auto& ch : o.children()) movedBelow(*ch);
}

void PassLists::dropStarted() {
    std::erase_if(lists_[size_t(Pass::Start)], [](const Component* c) { return c->started_; });
}

void PassLists::clear() {
    for (auto& l : lists_) l.clear();
}

void PassLists::rebuild(const Scene& scene, const Scene& kept) {
    clear();
    for (const Scene* s : {&scene, &kept})
        for (auto& r : s->roots()) collect(*r);
}

void PassLists::collect(const GameObject& o) {
    if (!o.activeSelf()) return; // nothing below an inactive object is on
    for (auto& c : o.components()) {
        if (!c->enableNotified_) continue;
        const EntryPoints e = c->entryPoints();
        for (Pass p : kFramePassList)
            if (e & passBit(p)) lists_[size_t(p)].push_back(c.get());
        if (wantsStart(*c)) lists_[size_t(Pass::Start)].push_back(c.get());
    }
    for (auto& ch : o.children()) collect(*ch);
}

void PassLists::insert(std::vector<Component*>& list, Component& c) {
    // Objects are mostly made and switched on in hierarchy order: try the end first.
    if (list.empty() || precedes(*list.back(), c)) {
        list.push_back(&c);
        return;
    }
    auto at = std::lower_bound(list.begin(), list.end(), &c,
                               [this](const Component* x, const Component* y) { return precedes(*x, *y); });
    list.insert(at, &c);
}

void PassLists::remove(std::vector<Component*>& list, Component& c) {
    auto it = std::find(list.begin(), list.end(), &c);
    if (it != list.end()) list.erase(it);
}

bool PassLists::precedes(const Component& a, const Component& b) {
    const GameObject* oa = &a.gameObject();
    const GameObject* ob = &b.gameObject();
    if (oa == ob) return laterIn(oa->components(), &b, &a);
    // The chains of objects from each root down to the component's own object.
    auto chainOf = [](const GameObject* o, std::vector<const GameObject*>& chain) {
        chain.clear();
        for (; o; o = o->parent()) chain.push_back(o);
        std::reverse(chain.begin(), chain.end());
    };
    chainOf(oa, chainA_);
    chainOf(ob, chainB_);
    size_t i = 0;
    while (i < chainA_.size() && i < chainB_.size() && chainA_[i] == chainB_[i]) ++i;
    if (i == chainA_.size()) return true;  // a's object holds b's: its components come first
    if (i == chainB_.size()) return false; // and the other way round
    if (i > 0) return laterIn(chainA_[i - 1]->children(), chainB_[i], chainA_[i]);
    // Different roots: the current scene's before the kept ones, then in root order.
    const Scene* sa = chainA_[0]->scene();
    const Scene* sb = chainB_[0]->scene();
    if (sa != sb) return sb == &engine_.keptObjects();
    return sa && laterIn(sa->roots(), chainB_[0], chainA_[0]);
}

} // namespace engine
