/*
 * Turns shader text and pixel arrays into GL objects and describes vertex layouts for the passes
 * that draw. Pixels travel from loadPngTexture through uploadImage, which flips the rows, to
 * makeTexture, which sets up the texture between bindForSetup and endSetup so that the units in
 * use keep their bindings. Everything goes through the `gl` function table and acts on its global
 * state, so a context must be current.
 */
#include "engine/render/GlUtil.h"

#include <stb/stb_image.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ShaderPrelude.h"

namespace engine {

namespace {

// Puts the prelude for the API and stage in front of the body before compiling. A failed shader is
// deleted before the throw, so the caller has nothing to free.
GLuint compile(GpuApi api, GLenum stage, const char* body, const std::string& what) {
    const std::string source =
        withPrelude(api, stage == GL_VERTEX_SHADER ? ShaderStage::Vertex : ShaderStage::Fragment, body);
    GLuint s = gl.CreateShader(stage);
    const char* text = source.c_str();
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A log longer than 2047 characters is cut; the zeroed buffer reads as an empty text if GL
        // writes nothing.
        char info[2048] = {};
        gl.GetShaderInfoLog(s, sizeof info, nullptr, info);
        gl.DeleteShader(s);
        throw std::runtime_error("renderer: the " + what + " " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 " shader does not compile: " + info);
    }
    return s;
}

} // namespace

GLuint makeProgram(GpuApi api, const char* vertex, const char* fragment, std::initializer_list<const char*> attributes,
                   const std::string& what) {
    GLuint vs = compile(api, GL_VERTEX_SHADER, vertex, what);
    GLuint fs = 0;
    // The vertex shader already exists here, so a fragment stage that throws must not leave it
    // behind.
    try {
        fs = compile(api, GL_FRAGMENT_SHADER, fragment, what);
    } catch (...) {
        gl.DeleteShader(vs);
        throw;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    GLuint location = 0;
    // Locations take effect at linking, so they are bound before LinkProgram. The first name gets
    // 0, the second 1, the same numbering setFloatAttributes uses.
    for (const char* a : attributes) gl.BindAttribLocation(p, location++, a);
    gl.LinkProgram(p);
    // Attached shaders are only marked for deletion and go away with the program, so these two
    // need no owner from here on, whether or not the link succeeded.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        gl.GetProgramInfoLog(p, sizeof info, nullptr, info);
        gl.DeleteProgram(p);
        throw std::runtime_error("renderer: the " + what + " shader does not link: " + info);
    }
    return p;
}

void bindForSetup(GLenum target, GLuint texture) {
    gl.ActiveTexture(GLenum(GL_TEXTURE0 + kScratchUnit));
    gl.BindTexture(target, texture);
}

void endSetup() { gl.ActiveTexture(GL_TEXTURE0); }

GLuint makeTexture(int w, int h, const uint8_t* rgba, bool mipmaps, bool clamp) {
    GLuint t = 0;
    gl.GenTextures(1, &t);
    bindForSetup(GL_TEXTURE_2D, t);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A null `rgba` gives storage with undefined contents, since no unpack buffer is bound here.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        gl.GenerateMipmap(GL_TEXTURE_2D);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default shrinking filter reads mip levels; with level 0 alone the texture would
        // count as incomplete, so the filter must be set here too.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    endSetup();
    return t;
}

GLuint uploadImage(const Image& image, GLuint texture, bool mipmaps, bool clamp) {
    const int w = std::max(image.width, 1), h = std::max(image.height, 1);
    // Starts as opaque white, which is what remains when the image is empty or holds fewer bytes
    // than its size calls for. Otherwise row y lands in row h - 1 - y: with 4 rows, row 0 goes to
    // row 3.
    std::vector<uint8_t> flipped(size_t(w) * size_t(h) * 4, 255);
    if (!image.empty() && image.rgba.size() >= size_t(w) * size_t(h) * 4)
        for (int y = 0; y < h; ++y)
            std::memcpy(&flipped[size_t(h - 1 - y) * size_t(w) * 4], &image.rgba[size_t(y) * size_t(w) * 4],
                        size_t(w) * 4);
    // The old name is dead after this; the caller must keep the returned one instead.
    if (texture) gl.DeleteTextures(1, &texture);
    return makeTexture(w, h, flipped.data(), mipmaps, clamp);
}

// The texture needs its mip levels already made, as both filters read them.
void setMipFilter(GLuint texture, bool trilinear) {
    bindForSetup(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    endSetup();
}

GLuint loadPngTexture(Engine& engine, const std::string& name, const std::string& who) {
    // The name must be longer than the extension itself, so ".png" alone does not count as having
    // one.
    const bool hasExt = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    auto path = engine.resources().resourcePath(name, hasExt ? "" : ".png");
    if (!path) {
        logError(who + ": texture name '" + name +
                 "' is not a plain relative path; drawn with the fallback colour (magenta)");
        return 0;
    }
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the buffer w * h * 4 bytes whatever the file holds; `n` only
    // receives the file's own count.
    stbi_uc* px = stbi_load(path->string().c_str(), &w, &h, &n, 4);
    if (!px) {
        logError(who + ": texture '" + name + "' could not be loaded (" + engine.resources().displayName(*path) + ": " +
                 (stbi_failure_reason() ? stbi_failure_reason() : "unknown") +
                 "); drawn with the fallback colour (magenta)");
        return 0;
    }
    Image img{w, h, std::vector<uint8_t>(px, px + size_t(w) * size_t(h) * 4)};
    stbi_image_free(px);
    return uploadImage(img, 0, true);
}

// Sizes {3, 3, 2} give a stride of 8 floats, 32 bytes, and offsets of 0, 12 and 24 bytes.
void setFloatAttributes(std::initializer_list<int> sizes) {
    int stride = 0;
    for (int n : sizes) stride += n;
    GLuint index = 0;
    int offset = 0;
    for (int n : sizes) {
        gl.EnableVertexAttribArray(index);
        gl.VertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                               reinterpret_cast<void*>(size_t(offset) * sizeof(float)));
        ++index;
        offset += n;
    }
}

void StreamBuffers::create(std::initializer_list<int> attributeSizes) {
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.GenBuffers(1, &ibo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    // The index buffer binding is stored in the vertex array, so it is made while `vao` is bound.
    // The vertex buffer is recorded by setFloatAttributes instead, which therefore has to follow
    // both binds.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    setFloatAttributes(attributeSizes);
    gl.BindVertexArray(0);
}

// GL ignores the name 0, so calling this twice, or before create, deletes nothing.
void StreamBuffers::destroy() {
    gl.DeleteBuffers(1, &vbo);
    gl.DeleteBuffers(1, &ibo);
    gl.DeleteVertexArrays(1, &vao);
    vao = vbo = ibo = 0;
}

} // namespace engine
