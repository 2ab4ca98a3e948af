// The desktop window: SDL2 with an OpenGL 3.3 core context, high-DPI aware, resizable,
// full screen on the desktop's own mode when asked.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/render/GlApi.h"
#include "engine/render/GpuContext.h"

namespace engine {
namespace {

// Resolves one GL entry point by name. Both loadGl calls that use it come after
// SDL_GL_MakeCurrent, because SDL can look functions up reliably only once a context exists.
void* sdlLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

// Holds one reference on SDL's video subsystem, one window and one GL context. The constructor
// either ends with all three or throws with whatever it had taken given back.
class WindowContext final : public GpuContext {
public:
    explicit WindowContext(const WindowOptions& o) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("no display to open a window on (") + SDL_GetError() +
                                     "); run with --headless, or --screenshot FILE.png to draw off screen");
        // SDL falls back to drivers that show nothing; only take them when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        // A variable that is set but empty counts as not asked for, the same as one that is
        // missing.
        if (driver && (!asked || !*asked) &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
             std::strcmp(driver, "evdev") == 0)) {
            // Undone by hand: there is no window to release yet, and a destructor does not run for
            // an object whose constructor throws.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("no display to open a window on (neither X11 nor Wayland answers); run with "
                                     "--headless, or --screenshot FILE.png to draw off screen");
        }
        // The attributes have to be set before SDL_CreateWindow, which already picks the pixel
        // format from them; set later they would not reach this window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ =
            SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!window_) fail("could not be opened");
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) fail("has no OpenGL 3.3 core context");
        SDL_GL_MakeCurrent(window_, context_);
        // The swap interval belongs to the current context, so this has to follow
        // SDL_GL_MakeCurrent.
        SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
        if (const char* missing = loadGl(sdlLookup)) fail(std::string("lacks ") + missing);
    }

    ~WindowContext() override { release(); }

    GpuApi api() const override { return GpuApi::DesktopGL; }
    void makeCurrent() override {
        SDL_GL_MakeCurrent(window_, context_);
        // On some platforms function addresses hold only for the context they were looked up in,
        // so they are fetched again, after the switch.
        loadGl(sdlLookup);
    }
    glm::ivec2 drawableSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }
    float dpi() const override {
        float ddpi = 0.f;
        const int display = SDL_GetWindowDisplayIndex(window_);
        // A failed query or a figure of 1 or less counts as unknown and drops to the estimate
        // below.
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 1.f) return ddpi;
        // Unknown: 96 per window point, times the drawable's pixels per point.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // A window 1280 points wide with a drawable of 2560 pixels gives 96 * 2560 / 1280 = 192. A
        // width of zero would divide by zero, hence the plain 96.
        return w > 0 ? 96.f * float(drawableSize().x) / float(w) : 96.f;
    }
    void setFullscreen(bool on) override {
        // Without this return, asking for full screen twice would overwrite windowed_ with the
        // full-screen size.
        if (on == fullscreen()) return;
        if (on) SDL_GetWindowSize(window_, &windowed_.x, &windowed_.y);
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Back to the size it had; not every window manager (or none) restores it.
        if (!on && windowed_.x > 0) SDL_SetWindowSize(window_, windowed_.x, windowed_.y);
    }
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this mask finds the
    // desktop mode used here too.
    bool fullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
    void setVsync(bool on) override { SDL_GL_SetSwapInterval(on ? 1 : 0); }
    unsigned framebuffer() const override { return 0; }
    void present() override { SDL_GL_SwapWindow(window_); }
    bool pumpEvents() override {
        SDL_Event event;
        bool open = true;
        // Goes on after a close request, so the queue is empty on return and nothing is left over
        // for the next call.
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                open = false;
        return open;
    }
    std::string description() const override {
        const GLubyte* v = gl.GetString(GL_VERSION);
        const GLubyte* r = gl.GetString(GL_RENDERER);
        return std::string("window: ") + (v ? reinterpret_cast<const char*>(v) : "?") + ", " +
               (r ? reinterpret_cast<const char*>(r) : "?");
    }

private:
    // For constructor failures after the video subsystem is up. The message is built first, since
    // the SDL calls in release may replace the error text.
    [[noreturn]] void fail(const std::string& what) {
        std::string message = "window " + what + ": " + SDL_GetError();
        release();
        throw std::runtime_error(message);
    }
    void release() {
        // The context goes before the window it was made for, and the subsystem last. Either
        // pointer may still be null when the constructor fails halfway.
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    glm::ivec2 windowed_{0}; // the window's size before it went full screen
};

} // namespace

std::unique_ptr<GpuContext> createWindowContext(const WindowOptions& options) {
    return std::make_unique<WindowContext>(options);
}

} // namespace engine
