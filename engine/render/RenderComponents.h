// The components scene files use to be drawn: cameras, lights, meshes and their
// materials, screen effects. They hold data only; the Renderer reads them every frame.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class ComponentRegistry;

// A screen effect's float parameters by name, written in scene files as an object of numbers.
struct EffectParams : std::map<std::string, float> {};
template <>
struct FieldCodec<EffectParams> {
    static void read(EffectParams& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_object()) throw FieldError("expected an object of numbers");
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it->is_number()) throw FieldError("'" + it.key() + "': expected a number");
            v[it.key()] = it->get<float>();
        }
    }
};

class Camera : public Component {
public:
    float fieldOfView = 60.f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1.f};
    int cullingMask = -1; // bit n set: objects on layer n are drawn
    float depth = 0.f;    // cameras draw in increasing depth; later ones draw over
    // How far objects of each layer are drawn (from the camera to the object's origin);
    // 0, or a missing entry, is the far clip plane.
    std::vector<float> layerCullDistances;
    // Non-empty: the camera draws into the texture of this name, targetSize pixels, which
    // materials can name like any other texture; it then draws before the screen's cameras.
    // The size is clamped to 1..4096.
    std::string targetTexture;
    int targetWidth = 256, targetHeight = 256;
    // Flips which faces are culled, for a projection that mirrors the picture.
    bool invertCulling = false;

    bool seesLayer(int layer) const { return layer >= 0 && layer < 32 && (unsigned(cullingMask) >> layer) & 1u; }
    // 0 for a layer drawn to the far plane.
    float cullDistance(int layer) const {
        return layer >= 0 && size_t(layer) < layerCullDistances.size() ? layerCullDistances[size_t(layer)] : 0.f;
    }

    // The projection from fieldOfView and the clip planes, for a picture of that aspect.
    glm::mat4 perspective(float aspect) const;
    // What is drawn with: the custom projection when one is set, else perspective().
    glm::mat4 projection(float aspect) const { return customProjection_ ? projection_ : perspective(aspect); }
    void setProjection(const glm::mat4& m) {
        projection_ = m;
        customProjection_ = true;
    }
    void resetProjection() { customProjection_ = false; }
    bool hasCustomProjection() const { return customProjection_; }

    static void reflect(Fields<Camera>& f) {
        f("fieldOfView", &Camera::fieldOfView)("nearClip", &Camera::nearClip)("farClip", &Camera::farClip)(
            "clearColor", &Camera::clearColor)("cullingMask", &Camera::cullingMask)("depth", &Camera::depth)(
            "layerCullDistances", &Camera::layerCullDistances)("targetTexture", &Camera::targetTexture)(
            "targetWidth", &Camera::targetWidth)("targetHeight", &Camera::targetHeight)("invertCulling",
                                                                                        &Camera::invertCulling);
    }

private:
    glm::mat4 projection_{1.f};
    bool customProjection_ = false;
};

enum class LightType { Directional, Spot, Point };
inline std::vector<std::string_view> enumNames(LightType) { return {"directional", "spot", "point"}; }
enum class LightShadows { None, Hard, Soft };
inline std::vector<std::string_view> enumNames(LightShadows) { return {"none", "hard", "soft"}; }

// Shines along its object's forward (+Z) axis; point lights shine every way. Scene files
// write the kind as "lightType" ("type" names the component). The sun (the brightest
// directional light) casts shadows when `shadows` asks and the quality level allows.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    glm::vec3 color{1.f};
    float intensity = 1.f;
    float range = 10.f;     // spot and point: where the light has faded out
    float spotAngle = 30.f; // spot: full cone angle, degrees
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.f; // 0: no darkening, 1: the sun's light fully kept out

    static void reflect(Fields<Light>& f) {
        f("lightType", &Light::type)("color", &Light::color)("intensity", &Light::intensity)("range", &Light::range)(
            "spotAngle", &Light::spotAngle)("shadows", &Light::shadows)("shadowStrength", &Light::shadowStrength);
    }
};

// Which mesh an object has: a primitive or a mesh resource by name ("box", or
// "Meshes/Vaz2107/Body" for assets/resources/Meshes/Vaz2107/Body.mesh), or inline lists
// (when `vertices` is not empty the lists win), which suit small hand-written meshes.
class MeshFilter : public Component {
public:
    std::string mesh;
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    std::vector<glm::vec3> normals; // optional, one per vertex
    std::vector<glm::vec2> uvs;     // optional, one per vertex

    static void reflect(Fields<MeshFilter>& f) {
        f("mesh", &MeshFilter::mesh)("vertices", &MeshFilter::vertices)("triangles", &MeshFilter::triangles)(
            "normals", &MeshFilter::normals)("uvs", &MeshFilter::uvs);
    }
};

// The mesh a filter stands for, as the renderer draws it: its lists, its primitive or its
// mesh resource (read once and shared by every filter naming it). nullptr, with why,
// when none of them reads.
std::shared_ptr<const MeshData> meshOf(const MeshFilter& filter, std::string* why = nullptr);

// Draws the MeshFilter of its object with a material: its own, or one shared with other
// renderers, so that setting a property once changes them all.
class MeshRenderer : public Component {
public:
    Material material;
    // A material resource ("Materials/Night" for assets/resources/Materials/Night.json)
    // from the renderer's MaterialLibrary; when set it is drawn instead of `material`.
    std::string sharedMaterial;
    // Set by code (or filled from sharedMaterial at the first draw); wins over both.
    std::shared_ptr<Material> shared;
    bool castShadows = true;
    bool receiveShadows = true;
    // Not drawn while its mesh's bounding sphere is less than this many pixels tall on the
    // picture (2 and under are never drawn): for details such as a car's dashboard, which
    // no one sees through the windows from afar.
    float cullBelowPixels = 0.f;

    // The material the renderer draws now.
    Material& activeMaterial() { return shared ? *shared : material; }
    const Material& activeMaterial() const { return shared ? *shared : material; }
    static void reflect(Fields<MeshRenderer>& f) {
        f("material", &MeshRenderer::material)("sharedMaterial", &MeshRenderer::sharedMaterial)(
            "castShadows", &MeshRenderer::castShadows)("receiveShadows", &MeshRenderer::receiveShadows)(
            "cullBelowPixels", &MeshRenderer::cullBelowPixels);
    }
};

// A screen effect's vec4 parameters by name, written as an object of 4-number lists.
struct EffectVectors : std::map<std::string, glm::vec4> {};
template <>
struct FieldCodec<EffectVectors> {
    static void read(EffectVectors& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_object()) throw FieldError("expected an object of lists of 4 numbers");
        v.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                FieldCodec<glm::vec4>::read(v[it.key()], *it, ctx);
            } catch (const FieldError& e) { throw FieldError("'" + it.key() + "': " + e.what()); }
        }
    }
};

// A full-screen effect on its camera's picture, run after the camera has drawn and
// before the screen-plane overlay; several on one camera run in their component order.
// `effect` names a shader of the renderer ("colorGrade", "vignette", or one registered
// with Renderer::registerEffect); `params` and `vectors` set its float and vec4
// uniforms by name. With keepHistory the shader also sees u_history, its own output of
// the previous frame (black at first and after a resize), for trails and motion blur.
class ScreenEffect : public Component {
public:
    std::string effect;
    EffectParams params;
    EffectVectors vectors;
    bool keepHistory = false;

    void setFloat(const std::string& name, float v) { params[name] = v; }
    void setVector(const std::string& name, glm::vec4 v) { vectors[name] = v; }
    static void reflect(Fields<ScreenEffect>& f) {
        f("effect", &ScreenEffect::effect)("params", &ScreenEffect::params)("vectors", &ScreenEffect::vectors)(
            "keepHistory", &ScreenEffect::keepHistory);
    }
};

void registerRenderComponents(ComponentRegistry& registry);

} // namespace engine
