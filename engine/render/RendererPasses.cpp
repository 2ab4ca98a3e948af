// The renderer's passes around the cameras' own drawing: the sun's shadow map before
// them, the screen effects after each.
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlUtil.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Whether every caster is the same mesh as in `drawn` and none of its points has moved
// further than `tolerance`: the move of the mesh's centre plus what the change of its
// rotation and scale can turn a point of its bounding sphere by.
bool castersWithin(const std::vector<Renderer::Gpu::ShadowCaster>& drawn,
                   const std::vector<Renderer::Gpu::ShadowCaster>& now, float tolerance) {
    if (drawn.size() != now.size()) return false;
    for (size_t i = 0; i < now.size(); ++i) {
        const GpuMesh* mesh = now[i].mesh;
        if (drawn[i].mesh != mesh) return false;
        const glm::mat4 change = now[i].model - drawn[i].model;
        float turn = 0.f; // the Frobenius norm of the linear part's change bounds its stretch
        for (int c = 0; c < 3; ++c) turn += glm::dot(glm::vec3(change[c]), glm::vec3(change[c]));
        const float moved = glm::length(glm::vec3(change * glm::vec4(mesh->centre, 1.f)));
        if (moved + std::sqrt(turn) * mesh->radius > tolerance) return false;
    }
    return true;
}

} // namespace

void Renderer::drawShadowMap(Frame& f, const Light& sun, const Camera& main) {
    if (!gpu_->ensureShadowMap(settings_.shadowMapSize)) return;
    const float reach = std::max(settings_.shadowDistance, 1.f);
    const glm::vec3 eye = main.gameObject().position();
    const glm::vec3 centre = eye + main.gameObject().forward() * (reach * 0.5f);
    const glm::vec3 travel = glm::normalize(sun.gameObject().forward());
    const glm::vec3 up = std::abs(travel.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAt(centre - travel * (reach * 2.f), centre, up);
    const float half = reach * 0.6f;
    const glm::mat4 proj = glm::ortho(-half, half, -half, half, 0.1f, reach * 4.f);
    f.shadowMatrix = proj * view;
    f.shadows = true;
    f.softShadows = sun.shadows == LightShadows::Soft && quality_ >= kSoftShadowFrom;
    f.shadowStrength = glm::clamp(sun.shadowStrength, 0.f, 1.f);

    // What casts: the surfaces in the shadowed box. When they and the sun's view are as
    // they were for the map of the last frame (a still scene), that map is right as it is.
    std::vector<Gpu::ShadowCaster> casters;
    const Frustum box(f.shadowMatrix);
    for (size_t at = 0; at < f.meshes.size(); ++at) {
        const MeshRenderer* r = f.meshes[at];
        const Material& m = r->activeMaterial();
        if (!r->castShadows || m.transparent || m.shader == "sky") continue;
        if (!main.seesLayer(r->gameObject().layer)) continue;
        const Frame::Placed& placed = f.placedAt(at, *gpu_);
        const GpuMesh* mesh = placed.mesh;
        if (!mesh) continue;
        const glm::mat4& model = placed.model;
        if (box.touches(glm::vec3(model * glm::vec4(mesh->centre, 1.f)), mesh->radius * maxScale(model)))
            casters.push_back({mesh, model});
    }
    stats_.shadowCasters = int(casters.size());
    // A caster that moved less than half a texel since the map was drawn (a car settling
    // on its springs) leaves the map as it is; the drawn poses stay the reference, so a
    // slow creep still redraws it once it adds up.
    const float texel = 2.f * half / float(std::max(gpu_->shadowSize, 1));
    if (gpu_->shadowDrawn && gpu_->shadowView == f.shadowMatrix &&
        castersWithin(gpu_->shadowCasters, casters, texel * 0.5f)) {
        stats_.shadowKept = true;
        return;
    }
    gpu_->shadowDrawn = true;
    gpu_->shadowView = f.shadowMatrix;
    gpu_->shadowCasters = std::move(casters);

    gl.BindFramebuffer(GL_FRAMEBUFFER, gpu_->shadowFbo);
    gl.Viewport(0, 0, gpu_->shadowSize, gpu_->shadowSize);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    // Only the faces towards the sun: of a closed shape they are the nearest to it anyway,
    // so the map is the same for half the triangles; an open one (the ground, a roof)
    // casts with the side it turns to the sun. The sun's view does not mirror as the
    // cameras' does, so the outward faces wind the other way round in it.
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CCW);
    gl.Disable(GL_BLEND);
    gl.UseProgram(gpu_->shadowProgram);
    gl.UniformMatrix4fv(gpu_->shadowViewProj, 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
    // Depth alone does not care for the order: the casters of one mesh go in one draw.
    std::unordered_map<const GpuMesh*, std::vector<glm::mat4>> byMesh;
    std::vector<const GpuMesh*> meshes;
    for (const Gpu::ShadowCaster& c : gpu_->shadowCasters) {
        std::vector<glm::mat4>& models = byMesh[c.mesh];
        if (models.empty()) meshes.push_back(c.mesh);
        models.push_back(c.model);
    }
    for (const GpuMesh* mesh : meshes) {
        const std::vector<glm::mat4>& models = byMesh[mesh];
        gl.BindVertexArray(mesh->vao);
        gpu_->setInstanceModels(models);
        gl.DrawElementsInstanced(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(models.size()));
    }
    stats_.shadowDraws = int(meshes.size());
    gl.BindVertexArray(0);
}

void Renderer::runEffects(const std::vector<std::pair<const ScreenEffect*, const EffectSource*>>& effects,
                          unsigned framebuffer, glm::ivec2 size) {
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_FALSE);
    gl.BindVertexArray(gpu_->emptyVao);
    static const char* kCopy = "void main() { fragColor = vec4(texture(u_source, v_uv).rgb, 1.0); }";
    // The camera drew into target 0; each effect reads one target and writes the other,
    // the last writes the camera's own destination.
    const glm::vec2 sizef(size);
    auto run = [&](EffectProgram& e, GLuint from, GLuint history) {
        gl.UseProgram(e.id);
        gl.Uniform1i(e.source, 0);
        gl.Uniform1i(e.history, 1);
        gl.Uniform2fv(e.size, 1, glm::value_ptr(sizef));
        bindTexture(1, history);
        bindTexture(0, from);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
    };
    for (size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        const GLuint from = gpu_->effectTargets[i % 2].texture;
        const GLuint into = last ? framebuffer : gpu_->effectTargets[(i + 1) % 2].fbo;
        const auto& [component, source] = effects[i];
        EffectProgram* e = gpu_->effect(component->effect, source->body);
        EffectProgram* copy = gpu_->effect("__copy", kCopy);
        if (!e) e = copy; // a broken effect passes the picture on unchanged
        if (!e) continue;
        gl.UseProgram(e->id);
        auto location = [&](const std::string& name) {
            auto it = e->uniforms.find(name);
            if (it == e->uniforms.end())
                it = e->uniforms.emplace(name, gl.GetUniformLocation(e->id, name.c_str())).first;
            return it->second;
        };
        for (const auto& [name, v] : source->defaults)
            if (GLint at = location(name); at >= 0) gl.Uniform1f(at, v);
        for (const auto& [name, v] : component->params)
            if (GLint at = location(name); at >= 0) gl.Uniform1f(at, v);
        for (const auto& [name, v] : component->vectors)
            if (GLint at = location(name); at >= 0) gl.Uniform4fv(at, 1, glm::value_ptr(v));

        if (component->keepHistory && copy) {
            // Read last frame's output, write this frame's into the other picture, then
            // pass it on.
            Gpu::History& h = gpu_->histories[component];
            h.lastUsed = gpu_->frame;
            bool ready = true;
            for (ColourTarget& t : h.pictures) {
                const bool fresh = t.size != size;
                ready = t.ensure(size) && ready;
                if (fresh && ready) { // a new picture starts black
                    gl.ClearColor(0.f, 0.f, 0.f, 1.f);
                    gl.Clear(GL_COLOR_BUFFER_BIT);
                }
            }
            if (ready) {
                ColourTarget& read = h.pictures[h.current];
                ColourTarget& write = h.pictures[1 - h.current];
                gl.BindFramebuffer(GL_FRAMEBUFFER, write.fbo);
                gl.Viewport(0, 0, size.x, size.y);
                run(*e, from, read.texture);
                h.current = 1 - h.current;
                gl.BindFramebuffer(GL_FRAMEBUFFER, into);
                gl.Viewport(0, 0, size.x, size.y);
                run(*copy, write.texture, gpu_->black);
                ++stats_.effects;
                continue;
            }
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, into);
        gl.Viewport(0, 0, size.x, size.y);
        run(*e, from, gpu_->black);
        ++stats_.effects;
    }
    gl.DepthMask(GL_TRUE);
    gl.BindVertexArray(0);
}

} // namespace engine
