#include "engine/render/RenderComponents.h"

#include "engine/data/ComponentRegistry.h"

namespace engine {

void registerRenderComponents(ComponentRegistry& r) {
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<MeshFilter>("MeshFilter");
    r.add<MeshRenderer>("MeshRenderer");
}

} // namespace engine
