/*
 * Carries one panel element from layout to input. WakeUp finds the owning panel, the pictures and
 * the saved size option; LoadElement then shrinks and places the element for the active scheme and
 * starts its fade. From there update paints it each frame and fixedUpdate repeats a held action,
 * while pointer events set the pressed and dragGear flags that both of them read. Presses reach
 * the car through Control: a drag changes wheelAngle, which update passes on, and dropping the
 * lever's knob writes a gear request. Pixel measures hold for one screen size, so followScreen
 * renews them before they are used for drawing.
 */
#include "controls/ControlEventHandler.h"

#include <cmath>

#include "controls/AxisCarController.h"
#include "controls/ElementRect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Haptics.h"
#include "engine/prefs/EncryptedStore.h"
#include "vehicle/Drivetrain.h"

namespace controls {

using controls::AxisCarController;
using E = ControlElement;

namespace {

// Tilt and the automatic gearbox choose a control mode and have no picture taken in WakeUp, so
// update stops for them once their place is settled.
bool fadesAndTints(E::ceType t) { return t != E::ceTilt && t != E::ceAutomaticGearbox; }

// The panel an element belongs to: its parent, or for the lever's knob its grandparent.
Control* owningPanel(engine::GameObject& element) {
    // The search starts at the parent, so a Control on the element itself is not considered, and
    // the nearest one above wins. With none found, update, fixedUpdate and LoadElement do nothing.
    for (engine::GameObject* o = element.parent(); o; o = o->parent())
        if (auto* panel = o->getComponent<Control>()) return panel;
    return nullptr;
}

} // namespace

void ControlEventHandler::onEnable() {
    if (!awake) WakeUp();
}

// Runs from onEnable or from LoadElement, whichever comes first; the awake flag, which both check,
// keeps a second run from making the picture invisible again. A panel already set in the scene
// data is kept.
void ControlEventHandler::WakeUp() {
    engine::GameObject& self = gameObject();
    if (!c) c = owningPanel(self);
    small_sizes = engine().securePrefs().getInt("small_elements", 0);
    if (eType == E::ceChat) {
        engine::GameObject* front = self.child("imChatFront");
        image = front ? front->getComponent<engine::Graphic>() : nullptr;
        // The chat has two pictures: the child's is the gauge that fills up, its own is the
        // backing that empties. Neither is made invisible here.
        chatBackImage = self.getComponent<engine::Graphic>();
    } else if (eType != E::ceTilt && eType != E::ceAutomaticGearbox) {
        image = self.getComponent<engine::Graphic>();
        if (image) image->color = {1.f, 1.f, 1.f, 0.f}; // starts invisible
    }
    rt = self.getComponent<engine::RectTransform>();
    // Element sizes are in canvas units, so the canvas scale turns them into pixels. For the gear
    // lever, measureLever replaces this value.
    defSize = controls::elementSize(self) * controls::canvasScaleFactor(self);
    awake = true;
    zoom = small_sizes == 1 ? 0.75f : 1.f;
    if (eType == E::ceGearboxAll) slits = controls::gateSlits(zoom);
}

void ControlEventHandler::start() {
    if (eType == E::ceGearboxAll) measureLever();
}

void ControlEventHandler::measureLever() {
    // The lever's gate is measured on its designed rectangle, on whole pixels; the
    // element's shrinking is carried by the gate spacing (slits), so the knob meets
    // the gate in the picture whichever ran first, this or the layout.
    engine::GameObject& self = gameObject();
    // Dividing by appliedScale_ undoes the layout's shrinking: a lever designed 200 units wide and
    // shrunk to 150 has a scale of 0.75, which gives 200 again, or 300 pixels at a canvas scale of
    // 1.5.
    const glm::vec2 designed = controls::elementSize(self) / appliedScale_;
    defSize = glm::round(designed * controls::canvasScaleFactor(self));
}

void ControlEventHandler::followScreen() {
    // Elements not yet laid out or not in the scheme are skipped, and so is an unchanged screen
    // size, so calling this every frame costs one comparison. The order below matters: the wheel
    // and the lever are measured after place().
    if (!laidOut_ || controls::screenSize(gameObject()) == measuredScreen_) return;
    place();
    if (eType == E::ceRule) UpdateRect();
    else if (eType == E::ceGearboxAll) measureLever();
}

void ControlEventHandler::LoadElement() {
    if (!awake) WakeUp();
    engine::GameObject& self = gameObject();
    Control* p = panel();
    if (!p) return;
    // Restarts the fade, since update measures the opacity from this time.
    load_time = float(time().gameTime);
    const float scale = small_sizes == 1 ? 0.75f : 1.f;

    bool present = false;
    if (const ControlScheme* scheme = p->activeScheme()) {
        for (const ControlElement& entry : scheme->element) {
            if (entry.type != eType) continue;
            transparency = p->opacity == 0.f ? 0.3f : p->opacity;
            // The current size is multiplied, not set from a stored one, so appliedScale_ has to
            // take the same factor for measureLever to find the designed size.
            controls::setElementSize(self, controls::elementSize(self) * scale);
            appliedScale_ *= scale;
            present = true;
        }
    }
    if (!present) {
        self.setActive(false);
        return;
    }
    laidOut_ = true;
    // The size is final by now; UpdateRect below reads the wheel's corners, so it needs the place
    // settled as well.
    place();

    switch (eType) {
    case E::ceRule:
        maximumSteeringAngle = p->max_rule_angle;
        p->SetScreenSteering();
        UpdateRect();
        break;
    case E::ceTilt: p->SetHyroSteering(); break;
    case E::ceLeft:
    case E::ceRight: p->SetButtonsSteering(); break;
    case E::ceGearboxAll:
        if (self.childCount() > 0) {
            // The knob must be the lever's first child. It is laid out from here, after its lever.
            engine::GameObject* knob = self.child(size_t(0));
            rt_handle = knob->getComponent<engine::RectTransform>();
            if (auto* knobHandler = knob->getComponent<ControlEventHandler>()) knobHandler->LoadElement();
            // LoadElement hides an element the scheme does not list, the knob included, so it is
            // shown again here: a listed lever always has its knob.
            knob->setActive(true);
        }
        break;
    case E::ceAutomaticGearbox: p->SetAutoGearbox(); break;
    case E::ceChat: self.setActive(p->online); break;
    // The ignition key stays hidden after the layout even when the scheme lists it.
    case E::ceIgnitionKey: self.setActive(false); break;
    default: break;
    }
}

void ControlEventHandler::place() {
    engine::GameObject& self = gameObject();
    // Stored before the anchors are followed: if two elements are anchored to each other, the
    // second visit finds the size already current and returns, which ends the recursion.
    measuredScreen_ = controls::screenSize(self);
    const ControlScheme* scheme = panel() ? panel()->activeScheme() : nullptr;
    if (!scheme || eType == E::ceGearBoxHandle) return; // the knob goes where its lever puts it
    // The canvas is taken to be the element's grandparent, with the panel in between. Without one
    // the canvas size is zero and so is every offset.
    engine::GameObject* canvasObject = self.parent() ? self.parent()->parent() : nullptr;
    const glm::vec2 canvas = canvasObject ? controls::canvasSize(*canvasObject) : glm::vec2(0.f);
    const float canvasScale = controls::canvasScaleFactor(self);
    for (const ControlElement& entry : scheme->element) {
        if (entry.type != eType) continue;
        // The width and height of a scheme position hold the pivot, not a size. The pivot is set
        // before the position.
        controls::setElementPivot(self, {entry.position.width, entry.position.height});
        const glm::vec2 offset(canvas.x * entry.position.x, canvas.y * entry.position.y);
        if (engine::GameObject* anchor = entry.Anchor.get()) {
            // An anchor that is an element itself takes its own new place first.
            if (auto* anchorElement = anchor->getComponent<ControlEventHandler>()) anchorElement->followScreen();
            // The offset is a share of the canvas; on the screen that is in pixels.
            const auto corner = controls::anchorCorner(controls::worldCorners(*anchor), entry.AnchorPos);
            // An AnchorPos that names no corner leaves the element where it was.
            if (corner) controls::setWorldPosition(self, *corner + glm::vec3(offset * canvasScale, 0.f));
        } else {
            controls::setAnchoredPosition(self, offset);
        }
    }
    // This has to follow the loop, which sets the scheme's own pivot.
    if (eType == E::ceRule) controls::setElementPivot(self, {0.5f, 0.5f}); // it turns about its centre
}

void ControlEventHandler::UpdateRect() {
    engine::GameObject& self = gameObject();
    rectT = rt;
    // Measured upright: the turned picture's corners are not the wheel's rectangle.
    const glm::quat turned = self.transform.localRotation;
    // The identity rotation, held only while the corners are read; the next lines put the wheel's
    // turn back.
    self.transform.localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    const auto corners = controls::worldCorners(self);
    self.transform.localRotation = turned;
    const glm::vec2 lowerLeft = controls::worldToScreen(self, corners[0]);
    const glm::vec2 upperRight = controls::worldToScreen(self, corners[2]);
    _rect = controls::wheelScreenRect(lowerLeft, upperRight);
    centerPoint = controls::wheelCentre(_rect);
}

// Without a panel or drivetrain the lever shows gear 1, neutral, with the knob in the centre.
int ControlEventHandler::currentGear() const {
    const Control* p = panel();
    return p && p->dt ? p->dt->gear : 1;
}

// Keeps the alpha, so a press does not disturb the fade. Once the fade is over update no longer
// writes the colour, and the tint of a press comes from here alone.
void ControlEventHandler::setTint(float g) {
    if (image) image->color = {g, 1.f, g, image->color.a};
}

void ControlEventHandler::update() {
    Control* p = panel();
    if (!p) return;
    if (p->active != 1) {
        // This clears the alpha too. If the panel goes live after the fade has run out, the
        // picture stays invisible until load_time is restarted.
        if (image) image->color = TransparentColor;
        return;
    }
    followScreen();
    if (!fadesAndTints(eType)) return;

    const float now = float(time().gameTime);
    const float g = controls::pressTint(pressed);
    if (const auto alpha = controls::fadeAlpha(now - load_time, transparency); alpha && image)
        image->color = {g, 1.f, g, *alpha};

    if (eType == E::ceRule) {
        // While held, the finger leads and the car follows; released, the drawn wheel copies the
        // car's steering-wheel model, so the next grip starts from the real angle.
        if (pressed) p->Steer(wheelAngle);
        else wheelAngle = p->steeringWheelRotation();
        controls::setScreenRotation(gameObject(), -wheelAngle);
    } else if (eType == E::ceChat && image) {
        if (chatBackImage) chatBackImage->color = {0.f, 0.f, 0.f, image->color.a};
        // The two fills add up to 1: one second after an entry both are at 0.5. The text field
        // opens above 0.99, just under two seconds after the entry.
        const float front = controls::chatFill(now - p->lastChatEnterTime);
        controls::setFillAmount(*image, front);
        if (chatBackImage) controls::setFillAmount(*chatBackImage, 1.f - front);
        if (engine::GameObject* field = p->input.get()) controls::setInteractable(*field, front > 0.99f);
    }
}

void ControlEventHandler::fixedUpdate() {
    Control* p = panel();
    if (!p || p->active != 1) return;
    if (pressed) p->CallAction(eType, Control::caPressed);
    // Runs every physics step, so a knob dropped between cells returns to the engaged gear without
    // further code.
    if (eType == E::ceGearboxAll && !dragGear) ShowGearPos(currentGear());
}

namespace {
// The knob sits on its lever and hands the lever the fingers that land on it.
ControlEventHandler* leverOf(ControlEventHandler& knob) {
    engine::GameObject* parent = knob.gameObject().parent();
    return parent ? parent->getComponent<ControlEventHandler>() : nullptr;
}
} // namespace

void ControlEventHandler::onPointerDown(const engine::PointerEvent& e) {
    if (eType == E::ceGearBoxHandle) {
        if (ControlEventHandler* lever = leverOf(*this)) lever->onPointerDown(e);
        return;
    }
    if (!live()) return;
    Control* p = panel();
    setTint(0.7f);
    pressed = true;
    p->CallAction(eType, Control::caDown);

    if (eType == E::ceRule) {
        // The starting angle for the drag: the first drag step turns the wheel only by the change
        // since the touch, instead of jumping to the finger.
        wheelPrevAngle =
            controls::wheelTouchAngle(e.position, centerPoint, maximumSteeringAngle, p->steering, _rect.width);
    } else if (eType == E::ceGearboxAll && image) {
        glm::vec2 at;
        GetPositionOnImage01(*image, e.position, at);
        const int cell = controls::gateGearAt(at);
        // The knob can be picked up only from the cell of the engaged gear; a touch elsewhere on
        // the lever moves nothing.
        if (cell != controls::kNoGear && cell == currentGear()) GetGearboxHandle();
    }
}

void ControlEventHandler::onPointerUp(const engine::PointerEvent& e) {
    if (eType == E::ceGearBoxHandle) {
        if (ControlEventHandler* lever = leverOf(*this)) lever->onPointerUp(e);
        return;
    }
    Control* p = panel();
    if (eType == E::ceExit && p) p->ExitGame(); // leaving works even while the panel is not live
    if (!live()) return;
    setTint(1.f);
    pressed = false;
    // The panel hears of the release first; the single actions below then run once per tap,
    // however long the element was held.
    p->CallAction(eType, Control::caUp);

    switch (eType) {
    case E::ceRule:
        if (p->ax) p->ax->si = 0.f;
        break;
    case E::ceCamera: p->SwitchCamera(); break;
    case E::ceLight: p->SwitchLight(); break;
    case E::ceGearBoxUp: p->SwitchGear(1); break;
    case E::ceGearBoxDown: p->SwitchGear(-1); break;
    case E::ceGearboxAll:
        if (dragGear) {
            if (auto* haptics = engine().service<engine::Haptics>()) haptics->tap();
            glm::vec2 at(0.f);
            if (image) GetPositionOnImage01(*image, e.position, at);
            const int cell = controls::gateGearAt(at);
            // Dropped outside the cells, the lever asks for no gear and the current one stays.
            if (cell != controls::kNoGear) UpdateGear(cell);
            dragGear = false;
        }
        break;
    case E::ceEvacuate: p->Evacuate(); break;
    default: break;
    }
}

void ControlEventHandler::onDrag(const engine::PointerEvent& e) {
    if (eType == E::ceGearBoxHandle) {
        if (ControlEventHandler* lever = leverOf(*this)) lever->onDrag(e);
        return;
    }
    if (eType == E::ceRule) {
        ProcessDragRule(e.position);
    } else if (eType == E::ceGearboxAll && dragGear && image) {
        glm::vec2 at;
        GetPositionOnImage01(*image, e.position, at);
        ShowHandlePos(at);
    }
}

bool ControlEventHandler::GetPositionOnImage01(engine::Graphic& picture, glm::vec2 screenPoint,
                                               glm::vec2& result) const {
    engine::GameObject& o = picture.gameObject();
    glm::vec2 local;
    if (!controls::screenToLocal(o, screenPoint, local)) {
        result = glm::vec2(0.f);
        return false;
    }
    const controls::LocalRect r = controls::localRect(o);
    const bool sized = r.width != 0.f && r.height != 0.f;
    // Local coordinates have their origin at the pivot, so the lower-left corner tells where the
    // pivot is: x = -50 with a width of 200 gives 0.25. An empty rectangle uses the centre.
    const glm::vec2 pivot = sized ? glm::vec2(-r.x / r.width, -r.y / r.height) : glm::vec2(0.5f);
    result = controls::normaliseOnPicture(local, r, controls::preservesAspect(picture), controls::spriteSize(picture),
                                          pivot);
    return true;
}

void ControlEventHandler::ProcessDragRule(glm::vec2 screenPoint) {
    Control* p = panel();
    if (!p || !image) return;
    glm::vec2 at;
    GetPositionOnImage01(*image, screenPoint, at);
    // A skipped step leaves wheelPrevAngle alone, so the next one that counts covers the whole
    // change since the last.
    if (!controls::wheelDragCounts(at)) return;
    const float s = controls::wheelTouchAngle(screenPoint, centerPoint, maximumSteeringAngle, p->steering, _rect.width);
    controls::wheelDragStep(wheelAngle, wheelPrevAngle, screenPoint, centerPoint, s, maximumSteeringAngle);
}

void ControlEventHandler::GetGearboxHandle() {
    if (auto* haptics = engine().service<engine::Haptics>()) haptics->tap();
    dragGear = true;
}

void ControlEventHandler::UpdateGear(int gear) {
    // Only a request: the knob is drawn from the drivetrain's gear and moves to the new cell when
    // that changes.
    if (Control* p = panel(); p && p->ax) p->ax->NewGear = gear;
}

void ControlEventHandler::placeKnob(glm::vec2 pixelsFromCentre) {
    engine::RectTransform* knob = rt_handle.get();
    if (!knob) return;
    // The knob is anchored at the lever's centre; its offset is in canvas units.
    const float scale = controls::canvasScaleFactor(gameObject());
    // At a canvas scale of 1.5, 108 pixels become 72 units. A scale of zero counts as 1 to avoid
    // dividing by it.
    controls::setAnchoredPosition(knob->gameObject(), pixelsFromCentre / (scale > 0.f ? scale : 1.f));
}

void ControlEventHandler::ShowGearPos(int gear) { placeKnob(controls::knobRestPosition(gear, defSize, slits)); }

void ControlEventHandler::ShowHandlePos(glm::vec2 normalised) {
    placeKnob(controls::knobDragPosition(normalised, defSize, slits));
}

} // namespace controls
