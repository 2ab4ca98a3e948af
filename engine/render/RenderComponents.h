// The components scene files use to be drawn: cameras, lights, meshes and their
// materials. They hold data only; the Renderer reads them every frame.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class ComponentRegistry;

class Camera : public Component {
public:
    float fieldOfView = 60.f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1.f};
    int cullingMask = -1; // bit n set: objects on layer n are drawn
    float depth = 0.f;    // cameras draw in increasing depth; later ones draw over

    Camera() { skipFramePasses(); }
    bool seesLayer(int layer) const { return layer >= 0 && layer < 32 && (unsigned(cullingMask) >> layer) & 1u; }
    static void reflect(Fields<Camera>& f) {
        f("fieldOfView", &Camera::fieldOfView)("nearClip", &Camera::nearClip)("farClip", &Camera::farClip)(
            "clearColor", &Camera::clearColor)("cullingMask", &Camera::cullingMask)("depth", &Camera::depth);
    }
};

enum class LightType { Directional, Spot, Point };
inline std::vector<std::string_view> enumNames(LightType) { return {"directional", "spot", "point"}; }

// Shines along its object's forward (+Z) axis; point lights shine every way. Scene files
// write the kind as "lightType" ("type" names the component).
class Light : public Component {
public:
    LightType type = LightType::Directional;
    glm::vec3 color{1.f};
    float intensity = 1.f;
    float range = 10.f;     // spot and point: where the light has faded out
    float spotAngle = 30.f; // spot: full cone angle, degrees

    Light() { skipFramePasses(); }
    static void reflect(Fields<Light>& f) {
        f("lightType", &Light::type)("color", &Light::color)("intensity", &Light::intensity)("range", &Light::range)(
            "spotAngle", &Light::spotAngle);
    }
};

// Which mesh an object has: a primitive by name, or inline lists (when `vertices` is
// not empty the lists win).
class MeshFilter : public Component {
public:
    std::string mesh;
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    std::vector<glm::vec3> normals; // optional, one per vertex
    std::vector<glm::vec2> uvs;     // optional, one per vertex

    MeshFilter() { skipFramePasses(); }
    static void reflect(Fields<MeshFilter>& f) {
        f("mesh", &MeshFilter::mesh)("vertices", &MeshFilter::vertices)("triangles", &MeshFilter::triangles)(
            "normals", &MeshFilter::normals)("uvs", &MeshFilter::uvs);
    }
};

// How a mesh's surface looks. "lit" takes the lights, ambient and fog; "unlit" shows
// its colour (times the texture) as it is, fog still applied.
struct Material {
    std::string shader = "lit";
    glm::vec4 color{1.f};     // _Color
    std::string mainTex;      // _MainTex: a PNG under assets/resources, ".png" optional
    float emission = 0.f;     // _EmissionLM: adds colour x emission regardless of light
    bool transparent = false; // blended by colour alpha, drawn after the opaque ones, far to near

    static void reflect(Fields<Material>& f) {
        f("shader", &Material::shader)("_Color", &Material::color)("_MainTex", &Material::mainTex)(
            "_EmissionLM", &Material::emission)("transparent", &Material::transparent);
    }
};

// Draws the MeshFilter of its object with a material.
class MeshRenderer : public Component {
public:
    Material material;

    MeshRenderer() { skipFramePasses(); }
    static void reflect(Fields<MeshRenderer>& f) { f("material", &MeshRenderer::material); }
};

void registerRenderComponents(ComponentRegistry& registry);

} // namespace engine
