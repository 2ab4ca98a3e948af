#include "engine/render/OverlayPass.h"

#include <algorithm>
#include <vector>

#include "engine/render/GlUtil.h"
#include "engine/render/Shaders.h"

namespace engine {

OverlayPass::OverlayPass(GpuApi api, std::function<GLuint(const std::string&)> resourceTexture, GLuint white)
    : resourceTexture_(std::move(resourceTexture)), white_(white) {
    program_ = makeProgram(api, shaders::kOverlayVertex, shaders::kOverlayFragment, {"a_position", "a_uv", "a_color"},
                           "overlay");
    screen_ = gl.GetUniformLocation(program_, "u_screen");
    tex_ = gl.GetUniformLocation(program_, "u_tex");
    buffers_.create({2, 2, 4});
}

OverlayPass::~OverlayPass() {
    for (auto& [_, u] : images_) gl.DeleteTextures(1, &u.texture);
    buffers_.destroy();
    gl.DeleteProgram(program_);
}

GLuint OverlayPass::textureFor(const OverlayTexture& t) {
    if (t.pixels) {
        Uploaded& u = images_[t.pixels];
        if (!u.texture || u.version != t.version || u.width != t.pixels->width || u.height != t.pixels->height) {
            // Interface pictures end at their edges: no wrapping into the opposite side.
            u.texture = uploadImage(*t.pixels, u.texture, false, true);
            u.version = t.version;
            u.width = t.pixels->width;
            u.height = t.pixels->height;
        }
        u.lastUsed = frame_;
        return u.texture;
    }
    if (!t.resource.empty()) return resourceTexture_(t.resource);
    return white_;
}

int OverlayPass::draw(const OverlayList& list, glm::ivec2 target) {
    if (list.quads.empty()) return 0;
    // The list was laid out for screenSize; a picture of another size takes it scaled.
    const glm::vec2 screen = glm::vec2(list.screenSize.x > 0 ? list.screenSize.x : target.x,
                                       list.screenSize.y > 0 ? list.screenSize.y : target.y);
    const glm::vec2 scale = glm::vec2(target) / screen;

    std::vector<float> vertices;
    vertices.reserve(list.quads.size() * 32);
    for (const OverlayQuad& q : list.quads)
        for (int i = 0; i < 4; ++i)
            vertices.insert(vertices.end(), {q.corners[i].x, q.corners[i].y, q.uvs[i].x, q.uvs[i].y, q.color.r,
                                             q.color.g, q.color.b, q.color.a});

    gl.BindVertexArray(buffers_.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffers_.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    if (indexCapacity_ < list.quads.size()) {
        indexCapacity_ = std::max(list.quads.size(), indexCapacity_ * 2);
        std::vector<uint32_t> indices;
        indices.reserve(indexCapacity_ * 6);
        for (uint32_t i = 0; i < indexCapacity_; ++i)
            indices.insert(indices.end(), {4 * i, 4 * i + 1, 4 * i + 2, 4 * i, 4 * i + 2, 4 * i + 3});
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_.ibo);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                      GL_STATIC_DRAW);
    }

    gl.UseProgram(program_);
    gl.Uniform2fv(screen_, 1, &screen.x);
    gl.Uniform1i(tex_, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.Viewport(0, 0, target.x, target.y);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    // Colour blends by alpha; the picture's own alpha stays opaque where it was.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Runs of quads with the same texture and clip go in one call, keeping list order.
    int calls = 0;
    size_t start = 0;
    while (start < list.quads.size()) {
        const OverlayQuad& first = list.quads[start];
        size_t end = start + 1;
        while (end < list.quads.size() && list.quads[end].texture == first.texture &&
               list.quads[end].clip == first.clip)
            ++end;
        const glm::vec4 clip = first.clip;
        if (clip.z > 0.f && clip.w > 0.f) {
            gl.Enable(GL_SCISSOR_TEST);
            const glm::ivec2 lo = glm::ivec2(glm::floor(glm::vec2(clip.x, clip.y) * scale));
            const glm::ivec2 hi = glm::ivec2(glm::ceil(glm::vec2(clip.x + clip.z, clip.y + clip.w) * scale));
            gl.Scissor(lo.x, lo.y, std::max(hi.x - lo.x, 0), std::max(hi.y - lo.y, 0));
        } else {
            gl.Disable(GL_SCISSOR_TEST);
        }
        GLuint tex = white_;
        if (first.texture >= 0 && size_t(first.texture) < list.textures.size())
            tex = textureFor(list.textures[size_t(first.texture)]);
        gl.BindTexture(GL_TEXTURE_2D, tex);
        gl.DrawElements(GL_TRIANGLES, GLsizei((end - start) * 6), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(start * 6 * sizeof(uint32_t)));
        ++calls;
        start = end;
    }
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
    gl.BindVertexArray(0);
    return calls;
}

void OverlayPass::endFrame() {
    ++frame_;
    for (auto it = images_.begin(); it != images_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            gl.DeleteTextures(1, &it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
