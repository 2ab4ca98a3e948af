/*
 * Closes the message box and switches its upgrade window. Hide finds the other panels through the
 * box's parent; a box without a parent has none to show, yet still runs doLast and the scene fade.
 */
#include "ui/MessageSystem.h"

#include "engine/core/Engine.h"
#include "ui/FaderUI.h"

namespace ui {

void MessageSystem::Hide() {
    engine::GameObject* parent = gameObject().parent();
    std::vector<engine::GameObject*> siblings;
    if (parent)
        for (auto& child : parent->children())
            if (child.get() != &gameObject()) siblings.push_back(child.get());
    for (engine::GameObject* s : siblings) s->setActive(true);
    // Goes off after the siblings go on, so a backdrop that is itself a sibling still ends up
    // hidden.
    if (engine::GameObject* b = background.get()) b->setActive(false);
    for (engine::GameObject* s : siblings)
        if (s->name == "Control") restartControls(*s);
    if (doLast) doLast();
    if (!optionalSceneLoad.empty())
        if (engine::GameObject* f = engine().find("Fader"))
            if (auto* fader = f->getComponent<FaderUI>()) fader->FadeOut(optionalSceneLoad);
}

void MessageSystem::ShowHideUpgrades(bool bShow) {
    if (engine::GameObject* w = wndUpgrades.get()) w->setActive(bShow);
}

} // namespace ui
