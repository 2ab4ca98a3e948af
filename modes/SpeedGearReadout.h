// The car's speed (km/h) and gear on the screen while the player sees the car from
// outside, where the dashboard's own read-outs cannot be seen. Sits on a screen object
// whose children are the labels: they are shown in the outside views and the flights
// between them, hidden in the driver's seat.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Text.h"

namespace modes {

class GameControl;

class SpeedGearReadout : public engine::Component {
public:
    engine::Ref<engine::Text> speed, gear; // set in the scene

    static void reflect(engine::Fields<SpeedGearReadout>& f) {
        f("speed", &SpeedGearReadout::speed)("gear", &SpeedGearReadout::gear);
    }

    // After the car controller has moved the view this frame.
    void lateUpdate() override;

private:
    void show(bool on);
    engine::Ref<GameControl> gc_;
};

} // namespace modes
