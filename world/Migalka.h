// A flashing beacon: its object turns about its own vertical axis, 300 degrees a second.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace world {

class Migalka : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 300.f;
    void update() override;
    static void reflect(engine::Fields<Migalka>&) {}
};

} // namespace world
