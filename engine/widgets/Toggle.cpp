#include "engine/widgets/Toggle.h"

#include "engine/core/Engine.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const Scene* s : {static_cast<const Scene*>(&engine().scene()), &engine().keptObjects()})
        for (auto& root : s->roots())
            for (Toggle* t : root->getComponentsInChildren<Toggle>())
                if (t->group.get() == this) out.push_back(t);
    return out;
}

void Toggle::show() {
    if (Graphic* g = graphic.get(); g && g->enabled() != isOn) g->setEnabled(isOn);
}

void Toggle::start() {
    show();
    // A group starts with at most one on: the first that is.
    if (ToggleGroup* g = group.get(); g && isOn)
        for (Toggle* other : g->toggles())
            if (other != this && other->isOn) {
                set(false, false);
                break;
            }
}

void Toggle::set(bool on, bool notify) {
    const bool changed = on != isOn;
    isOn = on;
    if (ToggleGroup* g = group.get(); g && on)
        for (Toggle* other : g->toggles())
            if (other != this && other->isOn) other->set(false, notify);
    show();
    if (changed && notify) onValueChanged.invoke(*this, isOn);
}

void Toggle::toggle() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (isOn && group.get() && !group->allowSwitchOff) return; // the group keeps one on
    set(!isOn, true);
}

void Toggle::onPointerClick(const PointerEvent&) { toggle(); }

} // namespace engine
