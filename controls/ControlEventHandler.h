// One on-screen element of the driving panel: takes the pointer events on it, fades
// it in after a (re)load and tints it while held, repeats a held action once per
// physics step, and drives the two elements with geometry of their own, the steering
// wheel and the gear lever with its H-pattern gate.
#pragma once
#include <glm/glm.hpp>

#include "controls/Control.h"
#include "controls/ControlGeometry.h"
#include "controls/ControlScheme.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"

namespace controls {

class ControlEventHandler : public engine::Component {
public:
    ControlElement::ceType eType = ControlElement::ceAccelerator; // set in the scene data

    engine::Ref<engine::Graphic> image;         // the element's picture; the chat's cool-down gauge
    engine::Ref<engine::Graphic> chatBackImage; // the chat: its own picture
    engine::Ref<Control> c;                     // the panel that owns the element
    float load_time = 0.f;                      // game time of the last (re)load: drives the fade
    float transparency = 0.3f;                  // resting opacity
    engine::Ref<engine::RectTransform> rt;      // the element's own rectangle
    int small_sizes = 0;                        // saved option "small_elements": 1 shrinks the elements
    float zoom = 1.f;                           // 0.75 with small elements
    glm::vec2 defSize{0.f};                     // designed size in pixels
    bool awake = false;
    bool pressed = false; // a finger is on the element

    // Steering wheel.
    engine::Ref<engine::RectTransform> rectT;
    float maximumSteeringAngle = 0.f; // degrees
    float wheelAngle = 0.f;           // degrees, positive clockwise
    float wheelPrevAngle = 0.f;       // scaled finger angle of the previous drag step
    controls::ScreenRect _rect;       // pixels
    glm::vec2 centerPoint{0.f};       // pixels

    // Gear lever.
    bool dragGear = false;
    engine::Ref<engine::RectTransform> rt_handle; // the knob
    glm::vec2 slits{0.72f, 0.775f}; // gate spacing of the lever's columns and rows, as fractions of the element

    glm::vec4 TransparentColor{0.f, 0.f, 0.f, 0.f}; // picture colour while the panel is not live

    static void reflect(engine::Fields<ControlEventHandler>& f) {
        f("eType", &ControlEventHandler::eType)("c", &ControlEventHandler::c);
    }

    // The wake-up runs when the object first becomes active (or when the layout needs it).
    void onEnable() override;
    void start() override;
    void update() override;      // fade, tint, wheel, chat gauge
    void fixedUpdate() override; // held repeat, knob at rest
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;

    void WakeUp();
    // Lays the element out for the panel's active scheme; hides it when the scheme
    // does not list it.
    void LoadElement();
    void UpdateRect();
    // A screen point normalised on an image's drawn area; false (and (0, 0)) when the
    // point cannot be mapped.
    bool GetPositionOnImage01(engine::Graphic& picture, glm::vec2 screenPoint, glm::vec2& result) const;
    void ProcessDragRule(glm::vec2 screenPoint);
    void GetGearboxHandle();
    void UpdateGear(int gear);
    void ShowGearPos(int gear);
    void ShowHandlePos(glm::vec2 normalised);

private:
    Control* panel() const { return c.get(); }
    bool live() const { return c && c->active == 1; }
    int currentGear() const;
    void placeKnob(glm::vec2 pixelsFromCentre);
    void setTint(float g);
    // Puts the laid-out element where the active scheme says, for the screen as it is now.
    void place();
    void measureLever();
    // A laid-out element follows the screen: on the first frame after a change of its
    // size (a resize, full screen) it takes its place again, and the wheel and the lever
    // measure themselves again in pixels.
    void followScreen();
    float appliedScale_ = 1.f;     // the layout's shrinking so far
    bool laidOut_ = false;         // the active scheme lists the element
    glm::ivec2 measuredScreen_{0}; // screen size the place and the pixel measures are for
};

} // namespace controls
