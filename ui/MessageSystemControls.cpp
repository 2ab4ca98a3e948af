// The message system's one call into the driving controls.
#include "controls/Control.h"
#include "ui/MessageSystem.h"

namespace ui {

void MessageSystem::restartControls(engine::GameObject& panel) {
    if (auto* control = panel.getComponent<controls::Control>()) control->UpdateElementsLoadTime();
}

} // namespace ui
