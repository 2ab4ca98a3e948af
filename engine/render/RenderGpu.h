// The renderer's GL objects: programs, uploaded meshes and textures, camera targets,
// the sun's shadow map and the screen effects' pictures. Inside the render library only.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlApi.h"
#include "engine/render/GlUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/OverlayPass.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMeshPass.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ScreenEffect;
class TextMesh;

inline constexpr int kMaxLights = 8;
// Where the surface programs take a per-instance model matrix (four locations).
inline constexpr GLuint kModelAttribute = 3;

// The six planes of a view-projection's clip volume, for spheres wholly outside it.
struct Frustum {
    explicit Frustum(const glm::mat4& viewProj);
    bool touches(const glm::vec3& centre, float radius) const;
    glm::vec4 plane[6];
};
// The largest stretch a matrix gives any of its axes.
float maxScale(const glm::mat4& m);

struct GpuMeshLod;
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    glm::vec3 centre{0.f}; // a sphere round every vertex, in the mesh's own space
    float radius = 0.f;
    std::vector<GpuMeshLod> coarser; // its coarser levels, finest first (MeshLod)
    // A small mesh keeps its vertices (position, normal, uv) and indices on the CPU too:
    // many copies of it go to the GPU moved into the world, as one plain draw (see
    // Renderer::Gpu::fillBatch).
    std::vector<float> vertices;
    std::vector<uint32_t> indices;

    // What to draw when its bounding sphere is that many pixels tall on the picture.
    const GpuMesh& forPixels(float pixels) const;
};
struct GpuMeshLod {
    float belowPixels;
    GpuMesh mesh;
};
// How tall on a picture size.y high a sphere of that radius looks from that far away
// through that projection, in pixels; a camera inside it sees it as huge.
float pixelsTall(float radius, float distance, const glm::mat4& projection, int height);

// What a surface's shader does; each combination is a program of its own.
enum MeshFeature : unsigned {
    kFeatureLit = 1u << 0,
    kFeatureLights = 1u << 1, // spot and point lights
    kFeatureShadow = 1u << 2,
    kFeatureSoftShadow = 1u << 3,
    kFeatureReflect = 1u << 4, // the sky looks _Sky1/_Sky2
    kFeatureFog = 1u << 5,
    kFeatureMainTex = 1u << 6,
    kFeatureEmission = 1u << 7,
    kFeatureIllumTex = 1u << 8,
    kFeatureCutout = 1u << 9,     // _Cutoff: alpha-tested, drawn with the opaque surfaces
    kFeatureInstanced = 1u << 10, // model matrices per instance, for many copies in one draw
    kFeatureCoat = 1u << 11,      // clear coat, polish, glass: the sun's highlight and the mirrored sky (_ClearCoat)
    kFeatureFogVertex = 1u << 12, // with kFeatureFog: the fog worked out per vertex (small meshes)
};
inline constexpr unsigned kMeshFeatureCount = 13;
// Above the feature bits: how many spot and point lights reach the draw (with
// kFeatureLights), compiled in so the shader loops exactly that often.
inline constexpr unsigned kLightCountShift = 16;

struct MeshProgram {
    GLuint id = 0;
    unsigned features = 0;
    long pass = -1; // the camera pass whose shared uniforms it holds
    GLint model, viewProj, normalMatrix, color, mainTex, illum, emission, ambient, sunDir, sunColor, lightPos, lightDir,
        lightColor, cameraPos, fog, fogColor, shadowMap, shadowMatrix, shadow, sky1, sky2, reflect, cutoff, coat;
};

struct SkyProgram {
    GLuint id = 0;
    GLint model, viewProj, mainTex, tex, color, sky1, sky2, blend;
};

// A picture drawn into: a colour texture with a depth buffer.
struct ColourTarget {
    GLuint fbo = 0, texture = 0, depth = 0;
    glm::ivec2 size{0};
    bool ensure(glm::ivec2 size); // (re)makes it at that size; false when incomplete
    void release();
    long lastDrawn = 0; // frame number, for camera targets nobody draws any more
};

struct EffectProgram {
    GLuint id = 0; // 0: failed to build, skipped
    GLint source = -1, size = -1, history = -1;
    std::map<std::string, GLint> uniforms;
};

struct Renderer::Gpu {
    GpuApi api;
    std::unordered_map<unsigned, MeshProgram> meshPrograms; // by features, built on first use
    long pass = 0;                                          // camera passes drawn, for MeshProgram::pass
    SkyProgram sky;
    GLuint shadowProgram = 0;
    GLint shadowViewProj = -1;
    GLuint emptyVao = 0;  // the effects' triangle needs no vertex data
    GLuint instances = 0; // the model matrices of an instanced draw, written before each
    // Writes them there and points the bound vertex array's a_model at them, a copy each.
    void setInstanceModels(const std::vector<glm::mat4>& models) const;
    // Small meshes (meshes[i] moved by models[i]), written into one buffer and left bound
    // for a draw of the returned index count with no model transform; 0 when one keeps no
    // vertices for it. The software rasteriser runs its whole vertex pipeline once per
    // instance of an instanced draw; a few dozen corners moved here cost far less than that.
    GLsizei fillBatch(const std::vector<const GpuMesh*>& meshes, const std::vector<glm::mat4>& models);
    StreamBuffers batch;

    // Primitives and mesh resources by name; nullopt: no such mesh, or it does not read.
    std::unordered_map<std::string, std::optional<GpuMesh>> named;
    struct InlineMesh {
        GpuMesh mesh;
        long lastUsed = 0;
    };
    std::unordered_map<uint64_t, InlineMesh> inlineMeshes; // by content, so edited lists upload anew
    long frame = 0;
    std::unordered_map<std::string, GLuint> textures; // PNG files; 0: failed to load, the fallback is used
    bool trilinear = true;                            // how the PNG files are filtered now
    struct Uploaded {
        GLuint texture = 0;
        uint64_t version = 0;
    };
    std::unordered_map<std::string, Uploaded> procedural;
    std::map<std::string, ColourTarget> cameraTargets; // by texture name
    // Names of camera targets freed after long disuse: they read black, not as files.
    std::set<std::string> retiredTargets;
    ColourTarget effectTargets[2];
    // Effects that keep their last output: two pictures each, read one, write the other.
    struct History {
        ColourTarget pictures[2];
        int current = 0;
        long lastUsed = 0;
    };
    std::map<const ScreenEffect*, History> histories;
    std::map<std::string, EffectProgram> effects;
    GLuint shadowFbo = 0, shadowMap = 0;
    int shadowSize = 0;
    // What the shadow map holds: the sun's view and the casters drawn into it.
    struct ShadowCaster {
        const GpuMesh* mesh;
        glm::mat4 model;
    };
    bool shadowDrawn = false; // false: the map holds nothing to keep
    glm::mat4 shadowView{1.f};
    std::vector<ShadowCaster> shadowCasters;
    GLuint white = 0, black = 0, fallback = 0;
    GLuint drawingInto = 0;         // the colour texture being drawn now, never sampled meanwhile
    std::set<std::string> reported; // problems logged once each
    std::unique_ptr<OverlayPass> overlay;
    std::unique_ptr<TextMeshPass> text;
    Engine* engine = nullptr; // the engine of the frame being drawn
    const Renderer* owner = nullptr;

    explicit Gpu(GpuApi api, const Renderer& owner);
    ~Gpu();

    void reportOnce(const std::string& line);
    // Meshes of lists nobody has drawn for a while (edited, or their object gone) are freed.
    void endFrame();
    const GpuMesh* meshFor(const MeshRenderer& r);
    // A texture by name: a camera's target, a procedural picture, then a PNG resource
    // (the fallback colour when it does not load); `empty` when the name is empty. The
    // object's name is for the log line of a texture that does not load.
    GLuint namedTexture(const std::string& name, const GameObject* object, GLuint empty);
    GLuint namedTexture(const std::string& name, const GameObject* object) { return namedTexture(name, object, white); }
    bool ensureShadowMap(int size);
    // The surface program with these features, built on first use.
    MeshProgram& meshProgram(unsigned features);
    EffectProgram* effect(const std::string& name, const std::string& body);
};

// What one frame draws, gathered from the scenes once.
struct Renderer::Frame {
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    // Of each of `meshes`, worked out when a pass first needs it and kept for the others
    // (the shadow map, every camera): its GPU mesh (nullptr: not drawn) and where its
    // object is in the world.
    struct Placed {
        bool known = false;
        const GpuMesh* mesh = nullptr;
        glm::mat4 model{1.f};
    };
    std::vector<Placed> placed; // one per mesh renderer, sized once they are gathered
    const Placed& placedAt(size_t i, Gpu& gpu);
    std::vector<Light*> lights;
    std::vector<TextMesh*> texts;
    bool shadows = false; // the sun's shadow map is drawn this frame
    bool softShadows = false;
    float shadowStrength = 1.f;
    glm::mat4 shadowMatrix{1.f};
    // The lights every surface program sees.
    glm::vec3 sunDir{0.f, 1.f, 0.f}, sunColor{0.f};
    int lightCount = 0;
    glm::vec4 lightPos[kMaxLights], lightDir[kMaxLights];
    glm::vec3 lightColor[kMaxLights];
};

} // namespace engine
