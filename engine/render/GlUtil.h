// Small GL helpers the renderer's passes share: programs from the built-in shader
// bodies, textures from pixels or PNG resources. Inside the render library only.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/render/GlApi.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Image.h"

namespace engine {

class Engine;

// Compiles and links; attributes are bound to locations in list order. Throws
// std::runtime_error naming `what` and the compiler's message.
GLuint makeProgram(GpuApi api, const char* vertex, const char* fragment, std::initializer_list<const char*> attributes,
                   const std::string& what);

// Describes interleaved float vertices to the bound vertex array and buffer:
// attribute i takes sizes[i] floats, one after the other, for every vertex.
void setFloatAttributes(std::initializer_list<int> sizes);

// A vertex array with its own vertex and index buffers, for geometry a pass writes anew
// every frame; the attributes as setFloatAttributes takes them.
struct StreamBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    void create(std::initializer_list<int> attributeSizes);
    void destroy();
};

// Texture units the draws use keep their bindings while textures are made: making and
// setting up a texture happens on this spare unit, and unit 0 is left active after.
inline constexpr int kScratchUnit = 7;
// Binds a texture for setting it up on the spare unit.
void bindForSetup(GLenum target, GLuint texture);
// Unit 0 active again once set-up is done.
void endSetup();

// An RGBA texture, rows bottom first (as texture coordinates count them); repeating, or
// ending at its edges with clamp.
GLuint makeTexture(int width, int height, const uint8_t* rgba, bool mipmaps, bool clamp = false);
// The same from a top-row-first Image; `texture` is deleted and a new one made.
GLuint uploadImage(const Image& image, GLuint texture = 0, bool mipmaps = false, bool clamp = false);
// How a mipmapped texture is shrunk: blended between two mip levels (trilinear), or read
// from the nearest one, which a software rasteriser does in about half the time.
void setMipFilter(GLuint texture, bool trilinear);

inline void bindTexture(int unit, GLuint texture) {
    gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
    gl.BindTexture(GL_TEXTURE_2D, texture);
}

// A PNG under the resources by name (".png" optional); 0, with a log line naming
// `who`, when the name is not a plain path or the file does not load.
GLuint loadPngTexture(Engine& engine, const std::string& name, const std::string& who);

} // namespace engine
