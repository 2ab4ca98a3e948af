/*
 * Hides the driving controls, settles the box's layout, and gives the controls back when either
 * button closes it. ShowMessage must run before the buttons are used, because they reach the
 * controls through c; when c yields no object, a button just destroys the box.
 */
#include "online/MsgEvacuator.h"

#include "controls/Control.h"
#include "engine/core/Engine.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"

namespace online {

void MsgEvacuator::ShowMessage(controls::Control& control) {
    c = &control;
    control.gameObject().setActive(false);
    engine::Canvas::forceUpdateCanvases(engine());
    // Switching the rows' layout groups off and on makes them lay out anew.
    for (auto* row : gameObject().getComponentsInChildren<engine::HorizontalLayoutGroup>()) {
        row->setEnabled(false);
        row->setEnabled(true);
    }
    RefreshContentFitters();
}

void MsgEvacuator::OnViewAdButtonPressed() {
    if (controls::Control* control = c.get()) {
        control->gameObject().setActive(true);
        control->StartEvacuateAdwareTask();
    }
    engine().destroy(&gameObject());
}

void MsgEvacuator::OnExitButtonPressed() {
    if (controls::Control* control = c.get()) control->gameObject().setActive(true);
    engine().destroy(&gameObject());
}

void MsgEvacuator::RefreshContentFitters() { RefreshContentFitter(&gameObject()); }

void MsgEvacuator::RefreshContentFitter(engine::GameObject* rect) {
    // Returning here skips the whole subtree below an inactive object or one without a
    // RectTransform.
    if (!rect || !rect->activeInHierarchy() || !rect->getComponent<engine::RectTransform>()) return;
    for (const auto& child : rect->children()) RefreshContentFitter(child.get());
    // The group places its children before the fitter sizes the object round them.
    if (auto* group = rect->getComponent<engine::LayoutGroup>()) group->arrange();
    if (auto* fitter = rect->getComponent<engine::ContentSizeFitter>()) fitter->fit();
}

} // namespace online
