// The desktop window: SDL2 with an OpenGL 3.3 core context, high-DPI aware.
#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/render/GlApi.h"
#include "engine/render/GpuContext.h"

namespace engine {
namespace {

void* sdlLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

class WindowContext final : public GpuContext {
public:
    explicit WindowContext(const WindowOptions& o) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("window: SDL video failed to start: ") + SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        window_ =
            SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!window_) fail("could not be opened");
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) fail("has no OpenGL 3.3 core context");
        SDL_GL_MakeCurrent(window_, context_);
        SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
        if (const char* missing = loadGl(sdlLookup)) fail(std::string("lacks ") + missing);
    }

    ~WindowContext() override { release(); }

    GpuApi api() const override { return GpuApi::DesktopGL; }
    void makeCurrent() override {
        SDL_GL_MakeCurrent(window_, context_);
        loadGl(sdlLookup);
    }
    glm::ivec2 drawableSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return {w, h};
    }
    unsigned framebuffer() const override { return 0; }
    void present() override { SDL_GL_SwapWindow(window_); }
    bool pumpEvents() override {
        SDL_Event event;
        bool open = true;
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
    [[noreturn]] void fail(const std::string& what) {
        std::string message = "window " + what + ": " + SDL_GetError();
        release();
        throw std::runtime_error(message);
    }
    void release() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

} // namespace

std::unique_ptr<GpuContext> createWindowContext(const WindowOptions& options) {
    return std::make_unique<WindowContext>(options);
}

} // namespace engine
