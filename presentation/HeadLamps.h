// A car's two headlight beams. The player controller switches them with the light mode,
// and the xenon part changes their brightness and colour; both find this component on
// the car's root, so neither needs the other.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace presentation {

class HeadLamps : public engine::Component {
public:
    engine::Ref<engine::GameObject> Spotlight, SpotlightFar; // near and far beam, each with a Light

    static void reflect(engine::Fields<HeadLamps>& f) {
        f("Spotlight", &HeadLamps::Spotlight)("SpotlightFar", &HeadLamps::SpotlightFar);
    }

    // Shows the near beam, the far beam, both or neither.
    void show(bool near, bool far) {
        if (Spotlight) Spotlight->setActive(near);
        if (SpotlightFar) SpotlightFar->setActive(far);
    }
};

} // namespace presentation
