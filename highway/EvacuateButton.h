// The highway's own tow truck, free of ads: a button whose click puts the player's car
// back on the road's start ("CarStartPos") through the Highway of the scene object
// "highway".
#pragma once
#include "engine/core/Component.h"

namespace highway {

class EvacuateButton : public engine::Component {
public:
    EvacuateButton() { skipFramePasses(); }
    void OnClick();
};

} // namespace highway
