#include "engine/render/RenderComponents.h"

#include <algorithm>

#include "engine/data/ComponentRegistry.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 Camera::perspective(float aspect) const {
    const float n = std::max(nearClip, 1e-4f);
    const float f = std::max(farClip, n * 1.001f);
    return glm::perspective(glm::radians(glm::clamp(fieldOfView, 1.f, 179.f)), std::max(aspect, 1e-4f), n, f);
}

void registerRenderComponents(ComponentRegistry& r) {
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<MeshFilter>("MeshFilter");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<ScreenEffect>("ScreenEffect");
}

} // namespace engine
