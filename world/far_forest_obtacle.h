// The far forest backdrop: keeps itself 150 m ahead of the car (and 2 m lower), so the
// road's horizon always ends in trees.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace world {

class far_forest_obtacle : public engine::Component {
public:
    // Empty: the main camera's ground point is followed instead, as the camera rides
    // with the player's car (made when the scene starts, so a scene cannot name it).
    engine::Ref<engine::GameObject> car;

    void update() override;
    static void reflect(engine::Fields<far_forest_obtacle>& f) { f("car", &far_forest_obtacle::car); }

private:
    engine::Ref<engine::GameObject> camera_;
};

} // namespace world
