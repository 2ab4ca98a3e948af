// The renderer: every frame, each active Camera (in increasing depth) clears to its
// colour and draws the active MeshRenderers on the layers it sees, opaque ones near
// to far, then transparent ones far to near, with the scene's lights, the ambient
// light and linear fog. Installed as an engine system and as the Renderer service.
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
#include "engine/render/Overlay.h"

namespace engine {

class MeshFilter;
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
};

struct RenderStats {
    int cameras = 0;
    int drawn = 0;  // mesh draws over all cameras
    int culled = 0; // renderers a camera's culling mask left out
    int overlayQuads = 0;
    int overlayDraws = 0; // draw calls of the overlay pass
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
    void drawOverlay(Engine& engine, unsigned framebuffer, glm::ivec2 size);

    RenderMode mode_;
    RenderSettings settings_;
    RenderStats stats_;
    long frames_ = 0;
    std::unique_ptr<GpuContext> context_;
    std::unique_ptr<Gpu> gpu_;
    std::vector<OverlaySource*> overlaySources_;
};

// Makes the renderer for the mode, adds it as a system and the Renderer service, and
// frees it at the engine's shutdown. Throws std::runtime_error when Window or Offscreen
// cannot get a context; Null never touches the GPU.
Renderer& installRenderer(Engine& engine, const RenderMode& mode);

} // namespace engine
