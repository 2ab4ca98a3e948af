// Shows on its object's 3D text what another object's 3D text shows: a second, bigger
// display of the dashboard's read-outs. Copies on every drawing pass, after the
// dashboard (which comes first in the car) has written them.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/TextMesh.h"

namespace presentation {

class CopyText : public engine::Component {
public:
    engine::Ref<engine::GameObject> source;

    static void reflect(engine::Fields<CopyText>& f) { f("source", &CopyText::source); }

    void onGui() override {
        auto* to = gameObject().getComponent<engine::TextMesh>();
        auto* from = source ? source->getComponent<engine::TextMesh>() : nullptr;
        if (to && from) to->text = from->text;
    }
};

} // namespace presentation
