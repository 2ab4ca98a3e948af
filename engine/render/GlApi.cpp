#include "engine/render/GlApi.h"

#include <string>

namespace engine {

GlApi gl;

const char* loadGl(GlProcLookup lookup) {
    // Contexts made current each frame reload nothing: one lookup gives the same entry
    // points for every context it serves.
    static GlProcLookup loadedWith = nullptr;
    if (lookup == loadedWith) return nullptr;
    GlApi table;
    static std::string missing;
#define T2_GL_LOAD(type, name)                                                                                         \
    table.name = reinterpret_cast<type>(lookup("gl" #name));                                                           \
    if (!table.name) {                                                                                                 \
        missing = "gl" #name;                                                                                          \
        return missing.c_str();                                                                                        \
    }
    T2_GL_FUNCTIONS(T2_GL_LOAD)
#undef T2_GL_LOAD
    gl = table;
    loadedWith = lookup;
    return nullptr;
}

bool attachColourAndDepth(GLuint framebuffer, const GLuint renderbuffers[2], int width, int height) {
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace engine
