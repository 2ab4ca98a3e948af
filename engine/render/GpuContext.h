// Where frames are drawn: a desktop window (SDL2, OpenGL 3.3 core) or an off-screen
// target (EGL without any surface, drawing into a framebuffer object). The renderer
// only talks to this interface; the shader prelude follows api().
#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

enum class GpuApi { DesktopGL, GLES };

class GpuContext {
public:
    virtual ~GpuContext() = default;
    virtual GpuApi api() const = 0;
    virtual void makeCurrent() = 0;
    // Size in pixels of what a frame is drawn into (a window's drawable, high-DPI included).
    virtual glm::ivec2 drawableSize() const = 0;
    // Pixels per inch of what a frame is drawn into (96 where nothing better is known).
    virtual float dpi() const { return 96.f; }
    // The framebuffer a frame is drawn into: 0 for a window, an object of ours off screen.
    virtual unsigned framebuffer() const = 0;
    // Ends a frame: swaps a window's buffers; waits for the drawing off screen.
    virtual void present() = 0;
    // Off screen: the target takes a new size. A window ignores it (the user sizes it).
    virtual void resize(glm::ivec2) {}
    // A window handles its system events (resizes, the close button); false once the
    // user has asked to close it. Off screen there is nothing to handle.
    virtual bool pumpEvents() { return true; }
    // A window: fills the screen (the desktop's own mode) or goes back to its size.
    virtual void setFullscreen(bool) {}
    virtual bool fullscreen() const { return false; }
    virtual void setVsync(bool) {}
    // One line saying what runs the drawing ("OpenGL 4.5 core, llvmpipe").
    virtual std::string description() const = 0;
};

struct WindowOptions {
    std::string title = "T2";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool highDpi = true;
    bool fullscreen = false;
    // The renderer reads the window's events each frame and quits the engine when it is
    // closed; off when another system (input) takes the events instead.
    bool pumpEvents = true;
};

// Both throw std::runtime_error saying what failed. Without a display to show a window
// on (no X11 or Wayland answers and SDL_VIDEODRIVER asks for nothing else) the window
// says so rather than drawing where nobody sees.
std::unique_ptr<GpuContext> createWindowContext(const WindowOptions& options);
// An EGL context with no display server; api chooses desktop GL 3.3 core or GLES 3.0.
std::unique_ptr<GpuContext> createOffscreenContext(glm::ivec2 size, GpuApi api = GpuApi::DesktopGL);

} // namespace engine
