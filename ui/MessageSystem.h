// The message box of a driving scene: holds the upgrade shop window and a backdrop, and
// when closed shows the scene's other panels again and restarts the controls' fade-in.
// Lives on "MessageSystem", a child of the scene's interface root beside its panels.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace ui {

class MessageSystem : public engine::Component {
public:
    engine::Ref<engine::GameObject> background;  // the box's backdrop
    engine::Ref<engine::GameObject> wndUpgrades; // the upgrade shop window
    std::string optionalSceneLoad;               // faded to on close; empty for none
    std::function<void()> doLast;                // run on close; empty for nothing

    // Shows every sibling panel, hides the backdrop, restarts the controls' fade-in, then
    // runs doLast and fades to optionalSceneLoad when they are set. Both are kept.
    void Hide();
    void ShowHideUpgrades(bool bShow);

    static void reflect(engine::Fields<MessageSystem>& f) {
        f("background", &MessageSystem::background)("wndUpgrades", &MessageSystem::wndUpgrades)(
            "optionalSceneLoad", &MessageSystem::optionalSceneLoad);
    }

private:
    // Sets the load time of the control elements of a "Control" panel to now.
    static void restartControls(engine::GameObject& panel);
};

} // namespace ui
