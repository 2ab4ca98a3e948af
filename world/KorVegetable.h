// A plant drawn as a flat billboard: drawn only within `far` of the camera (ground-plane
// distance |dx| + |dz|), and while drawn it turns about the vertical to face the camera.
// It looks only every cc_action frames (3 to 7, drawn per plant), so the checks of
// thousands of plants spread over the frames.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace engine {
class MeshRenderer;
}

namespace world {

class KorVegetable : public engine::Component {
public:
    float far = 300.f;
    bool visible = true;
    engine::Ref<engine::GameObject> cam_transform; // empty: the main camera
    engine::Ref<engine::GameObject> myTransform;
    engine::Ref<engine::MeshRenderer> r; // its own renderer, else its first child's
    int cc = 0;
    int cc_action = 5;

    void awake() override;
    void update() override;

    void SetVisible();
    void SetInvisible();
    // Ground-plane distance to the camera; 0 without one.
    float distance() const;

    static void reflect(engine::Fields<KorVegetable>& f) {
        f("far", &KorVegetable::far)("cam_transform", &KorVegetable::cam_transform);
    }

private:
    void check();
};

} // namespace world
