// A street light: its lamps (`lights`, objects of the template) are shown at night and
// hidden by day, checked as seldom as the lit materials are.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "world/NightSwitch.h"

namespace world {

class nstolb : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> lights;
    bool nightPrepared = false; // the state the lamps show
    NightCountdown countdown;

    void start() override;
    void update() override;

    static void reflect(engine::Fields<nstolb>& f) { f("lights", &nstolb::lights); }

private:
    void apply(bool night);
    engine::Ref<Sky> sky_;
};

} // namespace world
