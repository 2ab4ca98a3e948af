// The per-scene owner of the player's car: creates it from the saved car choice, puts it
// on the saved start point, attaches the optional mirror, hands it to the driving controls
// and, on the test ground, arms the acceleration measurement. Other components find it as
// the scene object "GameControl" and read the car from `car`.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace controls {
class Control;
}

namespace modes {

class GameControl : public engine::Component {
public:
    engine::Ref<engine::GameObject> car; // the player's car; empty before the first load
    std::string playerPoint;             // start point the car was put on
    std::vector<std::string> upgrades;   // parts the scene's upgrade shop offers, in display order

    // Creates the car and, outside the menu, has "Control" activate the on-screen controls.
    void start() override;

    // Loads the player's car, then arms "measure" when the scene is "polygon".
    void Activate();
    // Destroys the previous car at once and creates the saved choice on the start point.
    void LoadLocalPlayerCarOffline();
    // Mirror, then the controls ("Control" outside the menu, the car's controller in it).
    void PrepareParams();
    // Attaches "Effects/MirrorCamera" under the car's "MirrorCamPos" when "mirror" is 1.
    void LoadMirror();
    // For a close button: hides the scene's "MessageSystem".
    void HideMessage();
    // The tow truck: the car back on the road ("vp1") where it had got to along it,
    // turned as the road runs and at rest.
    void RestorePlayer();
    void RestorePlayerAction();
    // Hands the panel the car and wires its exit and tow-truck events to the fader, the
    // ad scheduler and RestorePlayer. Done whenever the controls are activated or laid out.
    void connectPanel(controls::Control& control);

    static void reflect(engine::Fields<GameControl>& f) {
        f("car", &GameControl::car)("playerPoint", &GameControl::playerPoint)("upgrades", &GameControl::upgrades);
    }

private:
    void placeCar(const glm::vec3& position, const glm::quat& rotation);
    // The driving controls and the message system (GameControlPanel.cpp).
    void activateControls();
    void loadControlElements();
    void initCarControllerDirectly();
    void hideMessageSystem();
};

} // namespace modes
