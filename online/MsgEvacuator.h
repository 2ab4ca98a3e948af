// The tow-truck offer's message box (the template "GUI/msgEvacuator"): it hides the
// driving controls while it asks whether to watch an ad for the tow truck; its two
// buttons call OnViewAdButtonPressed and OnExitButtonPressed.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace controls {
class Control;
}
namespace engine {
class GameObject;
}

namespace online {

class MsgEvacuator : public engine::Component {
public:
    engine::Ref<controls::Control> c; // the driving controls that opened the offer

    void start() override { RefreshContentFitters(); }

    // Hides the controls and lays the box out for its texts.
    void ShowMessage(controls::Control& control);
    // The ad button: the controls come back and the tow truck's ad task starts.
    void OnViewAdButtonPressed();
    // The cancel button: the controls come back, nothing else changes.
    void OnExitButtonPressed();
    void RefreshContentFitters();
    // Depth first, so children have their sizes before their parents fit round them.
    void RefreshContentFitter(engine::GameObject* rect);

    static void reflect(engine::Fields<MsgEvacuator>&) {}
};

} // namespace online
