// The renderer's passes around the cameras' own drawing: the sun's shadow map before
// them, the screen effects after each.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlUtil.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/Renderer.h"

namespace engine {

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
    f.softShadows = sun.shadows == LightShadows::Soft;
    f.shadowStrength = glm::clamp(sun.shadowStrength, 0.f, 1.f);

    gl.BindFramebuffer(GL_FRAMEBUFFER, gpu_->shadowFbo);
    gl.Viewport(0, 0, gpu_->shadowSize, gpu_->shadowSize);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_CULL_FACE); // open shapes (the ground plane) cast from either side
    gl.Disable(GL_BLEND);
    gl.UseProgram(gpu_->shadowProgram);
    gl.UniformMatrix4fv(gpu_->shadowViewProj, 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
    for (MeshRenderer* r : f.meshes) {
        const Material& m = r->activeMaterial();
        if (!r->castShadows || m.transparent || m.shader == "sky") continue;
        if (!main.seesLayer(r->gameObject().layer)) continue;
        const GpuMesh* mesh = gpu_->meshFor(*r);
        if (!mesh) continue;
        const glm::mat4 model = r->gameObject().localToWorld();
        gl.UniformMatrix4fv(gpu_->shadowModel, 1, GL_FALSE, glm::value_ptr(model));
        gl.BindVertexArray(mesh->vao);
        gl.DrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
        ++stats_.shadowCasters;
    }
    gl.BindVertexArray(0);
}

void Renderer::runEffects(const std::vector<std::pair<const ScreenEffect*, const EffectSource*>>& effects,
                          unsigned framebuffer, glm::ivec2 size) {
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_FALSE);
    gl.BindVertexArray(gpu_->emptyVao);
    // The camera drew into target 0; each effect reads one target and writes the other,
    // the last writes the camera's own destination.
    const glm::vec2 sizef(size);
    for (size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        const ColourTarget& from = gpu_->effectTargets[i % 2];
        gl.BindFramebuffer(GL_FRAMEBUFFER, last ? framebuffer : gpu_->effectTargets[(i + 1) % 2].fbo);
        gl.Viewport(0, 0, size.x, size.y);
        const auto& [component, source] = effects[i];
        EffectProgram* e = gpu_->effect(component->effect, source->body);
        if (!e) { // a broken effect passes the picture on unchanged
            e = gpu_->effect("__copy", "void main() { fragColor = vec4(texture(u_source, v_uv).rgb, 1.0); }");
            if (!e) continue;
        }
        gl.UseProgram(e->id);
        gl.Uniform1i(e->source, 0);
        gl.Uniform2fv(e->size, 1, glm::value_ptr(sizef));
        auto set = [&](const std::string& name, float v) {
            auto it = e->uniforms.find(name);
            if (it == e->uniforms.end()) it = e->uniforms.emplace(name, gl.GetUniformLocation(e->id, name.c_str())).first;
            if (it->second >= 0) gl.Uniform1f(it->second, v);
        };
        for (const auto& [name, v] : source->defaults) set(name, v);
        for (const auto& [name, v] : component->params) set(name, v);
        bindTexture(0, from.texture);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.effects;
    }
    gl.DepthMask(GL_TRUE);
    gl.BindVertexArray(0);
}

} // namespace engine
