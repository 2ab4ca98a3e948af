// Clips what its object's children draw (and the touches they take) to its rect: a
// scrolling list or an opened drop-down stays inside its frame.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class RectMask : public Component {
public:
    static void reflect(Fields<RectMask>&) {}
};

} // namespace engine
