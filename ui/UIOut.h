// A menu page element that slides away and back during the menu's page transition: out
// by kd over the first half, back to its rest place over the second, from the opposite
// side when back_inverse is set. Outside the menu scene it stays where it is.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "ui/Menu.h"

namespace ui {

class UIOut : public engine::Component {
public:
    glm::vec2 def{0.f};                        // rest position (anchored), taken at start
    engine::Ref<engine::RectTransform> rt_cur; // the element's rectangle
    engine::Ref<Menu> m;                       // the menu whose transition drives the slide
    engine::Ref<engine::Canvas> sc;            // the canvas (and its scaler) of "Canvas"
    glm::vec2 kd{0.f};                         // displacement at the transition's full extent
    bool awakeDone = false;                    // "awake": the lookups are done
    bool back_inverse = false;                 // come back in from the opposite side
    float k = 1.f;                             // +1 or -1, the side

    void onEnable() override;    // logs "has no garage" when enabled outside the menu
    void start() override;       // the lookups, and the rest position
    void fixedUpdate() override; // the slide

    // k for a transition direction: -1 coming back (modeoutdelta < 0) with back_inverse set.
    void setk(float modeoutdelta);

    static void reflect(engine::Fields<UIOut>& f) {
        f("def", &UIOut::def)("kd", &UIOut::kd)("awake", &UIOut::awakeDone)("back_inverse",
                                                                            &UIOut::back_inverse)("k", &UIOut::k);
    }

private:
    void lookUp();
};

} // namespace ui
