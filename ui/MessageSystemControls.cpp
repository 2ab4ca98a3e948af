// The message system's one call into the driving controls.
#include "ui/MessageSystem.h"

void MessageSystem::restartControls(engine::GameObject& panel) { (void)panel; }
