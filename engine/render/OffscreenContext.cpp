// Off-screen drawing with no display server: EGL on Mesa's surfaceless platform, a
// context with no surface at all, and a framebuffer object of our own as the target.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <stdexcept>
#include <string>

#include "engine/render/GlApi.h"
#include "engine/render/GpuContext.h"

namespace engine {
namespace {

std::string eglFailure(const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
    return "off-screen context: " + what + " failed (EGL error " + code + ")";
}

void* eglLookup(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

class OffscreenContext final : public GpuContext {
public:
    OffscreenContext(glm::ivec2 size, GpuApi api) : api_(api) {
        // The surfaceless platform first; EGL's default display (EGL_PLATFORM picks it) after.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor))
                throw std::runtime_error(eglFailure("eglInitialize"));
        }
        if (!eglBindAPI(api == GpuApi::GLES ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
            std::string e = eglFailure("eglBindAPI");
            eglTerminate(display_);
            throw std::runtime_error(e);
        }
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, api == GpuApi::GLES ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        eglChooseConfig(display_, configAttribs, &config, 1, &count);
        const EGLint glAttribs[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context_ = eglCreateContext(display_, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                    api == GpuApi::GLES ? esAttribs : glAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            std::string e = eglFailure("eglCreateContext");
            eglTerminate(display_);
            throw std::runtime_error(e);
        }
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            std::string e = eglFailure("eglMakeCurrent without a surface");
            eglDestroyContext(display_, context_);
            eglTerminate(display_);
            throw std::runtime_error(e);
        }
        if (const char* missing = loadGl(eglLookup)) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
            eglTerminate(display_);
            throw std::runtime_error(std::string("off-screen context: no ") + missing);
        }
        gl.GenFramebuffers(1, &fbo_);
        gl.GenRenderbuffers(2, rbo_);
        resize(size);
    }

    ~OffscreenContext() override {
        makeCurrent();
        gl.DeleteFramebuffers(1, &fbo_);
        gl.DeleteRenderbuffers(2, rbo_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        // The display is shared by every context of the process: eglTerminate here
        // would pull it from under another live one.
    }

    GpuApi api() const override { return api_; }
    void makeCurrent() override {
        eglBindAPI(api_ == GpuApi::GLES ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        loadGl(eglLookup);
    }
    glm::ivec2 drawableSize() const override { return size_; }
    unsigned framebuffer() const override { return fbo_; }
    void present() override { gl.Finish(); }

    void resize(glm::ivec2 size) override {
        size = glm::max(size, glm::ivec2(1));
        if (size == size_) return;
        size_ = size;
        if (!attachColourAndDepth(fbo_, rbo_, size.x, size.y))
            throw std::runtime_error("off-screen context: the framebuffer of " + std::to_string(size.x) + "x" +
                                     std::to_string(size.y) + " is incomplete");
    }

    std::string description() const override {
        auto text = [](GLenum e) {
            const GLubyte* s = gl.GetString(e);
            return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
        };
        return "off screen (EGL, no surface): " + text(GL_VERSION) + ", " + text(GL_RENDERER);
    }

private:
    GpuApi api_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0;
    GLuint rbo_[2] = {0, 0};
    glm::ivec2 size_{0};
};

} // namespace

std::unique_ptr<GpuContext> createOffscreenContext(glm::ivec2 size, GpuApi api) {
    return std::make_unique<OffscreenContext>(size, api);
}

} // namespace engine
