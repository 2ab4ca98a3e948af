// The renderer: every frame, the cameras that draw into textures and then those of the
// screen (each set in increasing depth) clear to their colour and draw the active
// MeshRenderers on the layers they see within each layer's distance: the sky dome
// first, opaque surfaces near to far, transparent ones far to near, with the lights,
// the sun's shadows, the ambient light and linear fog; then each camera's screen
// effects, and last the screen-plane overlay. Installed as an engine system and as the
// Renderer service; the Null renderer keeps the materials, textures and quality level
// so that game code runs the same headless.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Image.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Overlay.h"

namespace engine {

class Camera;
class Light;
class MeshFilter;
class ScreenEffect;
class MeshRenderer;

struct RenderMode {
    enum Kind { Window, Offscreen, Null };
    Kind kind = Null;
    glm::ivec2 size{0};             // Offscreen
    WindowOptions window;           // Window
    GpuApi api = GpuApi::DesktopGL; // Offscreen: GLES runs the shaders as a phone would

    static RenderMode windowed(WindowOptions o = {}) { return {Window, {o.width, o.height}, o, GpuApi::DesktopGL}; }
    static RenderMode offscreen(int width, int height, GpuApi api = GpuApi::DesktopGL) {
        return {Offscreen, {width, height}, {}, api};
    }
    static RenderMode null() { return {}; }
};

struct RenderSettings {
    glm::vec3 ambientColor{0.2f, 0.2f, 0.2f};
    bool fog = false;
    glm::vec3 fogColor{0.5f, 0.5f, 0.5f};
    float fogStart = 0.f; // distance from the camera where fog begins
    float fogEnd = 300.f; // and where it hides everything
    // Sun shadows: the map's width and height in texels (0: none, whatever the sun asks),
    // set by the quality level; and how far from the camera shadows are drawn.
    int shadowMapSize = 1024;
    float shadowDistance = 50.f;
};

// Quality levels, lowest first, as the settings and the game's quality controls name them.
inline constexpr int kQualityLevels = 6; // 0 fastest .. 5 best
inline constexpr int kDefaultQuality = 3;
inline constexpr int kAntialiasFrom = 4; // quality levels that smooth the edges of the picture
inline constexpr int kTrilinearFrom = 4; // quality levels that blend between mip levels of pictures
// Quality levels that average four filtered shadow lookups for a sun with soft shadows;
// below, one lookup (its 2 x 2 filtering still softens the edge) at a quarter of the cost.
inline constexpr int kSoftShadowFrom = 4;
inline constexpr int kCoatFrom = 1; // quality levels that draw the sun's highlight and mirrored sky on _ClearCoat

struct RenderStats {
    int cameras = 0;
    int drawn = 0;          // mesh draws over all cameras
    int culled = 0;         // renderers a camera's culling mask left out
    int distanceCulled = 0; // renderers beyond their layer's draw distance
    int frustumCulled = 0;  // renderers wholly outside a camera's view
    int smallCulled = 0;    // renderers under two pixels tall on the picture
    int coarse = 0;         // renderers drawn with a coarser level of their mesh, being small on the picture
    int triangles = 0;      // of the mesh draws
    int instanced = 0;      // objects drawn as copies of one mesh in a shared draw
    int shadowCasters = 0;  // surfaces in the sun's shadow map
    int shadowDraws = 0;    // draw calls that drew them (copies of one mesh share one); 0 when the map was kept
    int effects = 0;        // screen effect passes
    int texts = 0;          // TextMesh draws
    int overlayQuads = 0;
    int overlayDraws = 0; // draw calls of the overlay pass

    bool shadowKept = false; // the sun's map of the last frame was still right, not drawn again
};

class Renderer : public EngineSystem {
public:
    explicit Renderer(const RenderMode& mode); // throws std::runtime_error when no context can be made
    ~Renderer() override;

    RenderSettings& settings() { return settings_; }
    const RenderMode& mode() const { return mode_; }
    GpuContext* context() const { return context_.get(); } // nullptr for Null
    bool drawing() const { return context_ != nullptr; }
    const RenderStats& lastFrame() const { return stats_; }
    long framesRendered() const { return frames_; }

    void render(Engine& engine) override;

    // Draws the current state of the scenes at the given size (0: the drawable's) into
    // a target of its own and reads it back. nullopt for the Null renderer.
    std::optional<Image> renderImage(Engine& engine, glm::ivec2 size = {0, 0});
    // Whatever the current target holds now, read back; nullopt for the Null renderer.
    std::optional<Image> readTarget();
    // The last picture a camera drew into the texture of that name; nullopt when none has.
    std::optional<Image> cameraPicture(const std::string& texture);

    // Shared materials by name (MeshRenderer::sharedMaterial).
    MaterialLibrary& materials() { return materials_; }

    // A picture made by code, used as a texture by that name (before PNG resources of the
    // same name). Setting it again replaces it; the GPU copy follows on the next frame.
    void setTexture(const std::string& name, Image image);
    void removeTexture(const std::string& name);
    const Image* texture(const std::string& name) const;

    // A screen effect shader by name: `body` declares its float uniforms and main(), and
    // sees v_uv, u_source (the picture so far), u_size and fragColor (GLES 3.0 GLSL).
    // defaults gives every uniform's value when a ScreenEffect does not set it.
    void registerEffect(const std::string& name, std::string body, std::map<std::string, float> defaults = {});
    bool hasEffect(const std::string& name) const { return effects_.count(name) > 0; }

    // 0 (fastest) .. kQualityLevels - 1; sets the shadow map size: none below 2, then
    // 512, 1024, 2048, and smooths the edges from kAntialiasFrom. Out-of-range values are clamped.
    void setQualityLevel(int level);
    int qualityLevel() const { return quality_; }

    // Screen-plane drawing: every source is asked, in the order added, for its quads once
    // per drawn frame, and the quads go over all cameras and screen effects. The source
    // stays the caller's; remove it before it goes. Adding one twice keeps one entry.
    void addOverlaySource(OverlaySource* source);
    void removeOverlaySource(OverlaySource* source);

    // engine.screen() takes the drawable's size and density (every drawn frame does this).
    void keepScreenCurrent(Engine& engine) const;

    struct Gpu; // GL objects, inside the library only

private:
    void drawScene(Engine& engine, unsigned framebuffer, glm::ivec2 size);
    struct Frame;
    void drawCamera(Frame& frame, Camera& cam, unsigned framebuffer, glm::ivec2 size);
    void drawShadowMap(Frame& frame, const Light& sun, const Camera& main);
    struct EffectSource {
        std::string body;
        std::map<std::string, float> defaults;
    };
    void runEffects(const std::vector<std::pair<const ScreenEffect*, const EffectSource*>>& effects,
                    unsigned framebuffer, glm::ivec2 size);
    friend Renderer& installRenderer(Engine& engine, const RenderMode& mode);
    void drawOverlay(Engine& engine, unsigned framebuffer, glm::ivec2 size);

    RenderMode mode_;
    RenderSettings settings_;
    RenderStats stats_;
    long frames_ = 0;
    std::unique_ptr<GpuContext> context_;
    std::unique_ptr<Gpu> gpu_;
    std::vector<OverlaySource*> overlaySources_;
    MaterialLibrary materials_;
    struct Procedural {
        Image image;
        uint64_t version = 0;
    };
    std::map<std::string, Procedural> procedural_;
    uint64_t proceduralVersion_ = 0;
    std::map<std::string, EffectSource> effects_;
    static constexpr const char* kAntialiasEffect = "__antialias";
    std::unique_ptr<ScreenEffect> antialias_; // the edge smoothing, run as a screen effect
    int quality_ = kDefaultQuality;
};

// Makes the renderer for the mode, adds it as a system and the Renderer service, and
// frees it at the engine's shutdown. The quality level comes from the setting
// "render.quality", the shadow distance from "render.shadow_distance". Throws std::runtime_error when Window or
// Offscreen cannot get a context; Null never touches the GPU.
Renderer& installRenderer(Engine& engine, const RenderMode& mode);

} // namespace engine
