#include "engine/render/RenderComponents.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataError.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 Camera::perspective(float aspect) const {
    const float n = std::max(nearClip, 1e-4f);
    const float f = std::max(farClip, n * 1.001f);
    return glm::perspective(glm::radians(glm::clamp(fieldOfView, 1.f, 179.f)), std::max(aspect, 1e-4f), n, f);
}

std::shared_ptr<const MeshData> meshOf(const MeshFilter& f, std::string* why) {
    auto kept = [](std::optional<MeshData> m) { return m ? std::make_shared<const MeshData>(std::move(*m)) : nullptr; };
    if (!f.vertices.empty()) return kept(meshFromLists(f.vertices, f.triangles, f.normals, f.uvs, why));
    if (auto m = primitiveMesh(f.mesh)) return kept(std::move(m));
    Resources& resources = f.engine().resources();
    if (!resources.resourceExists(f.mesh, ".mesh")) {
        if (why)
            *why = "no mesh named '" + f.mesh +
                   "' (box, sphere, cylinder, plane, wheel or a mesh resource) and no vertices";
        return nullptr;
    }
    try {
        return loadMeshResource(resources, f.mesh);
    } catch (const DataError& e) {
        if (why) *why = e.what();
        return nullptr;
    }
}

void registerRenderComponents(ComponentRegistry& r) {
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<MeshFilter>("MeshFilter");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<ScreenEffect>("ScreenEffect");
}

} // namespace engine
