/*
 * Gives a mirror camera a texture to draw into, puts that texture on the car's mirror surface and
 * flips the picture left to right. InitMirror() builds the texture name that Init() hands to the
 * surface's material, so it has to run first.
 */
#include "presentation/Mirror.h"

#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"

namespace presentation {

void MirrorReflection::awake() {
    if (!MirrorMaterial) MirrorMaterial = std::make_shared<engine::Material>(material);
}

void MirrorReflection::InitMirror() {
    m_TextureSize = engine().securePrefs().getInt("mirrorquality", kDefaultSize);
    // Each mirror its own texture; the object's address tells instances apart.
    m_ReflectionTexture = "__MirrorReflection" + std::to_string(reinterpret_cast<uintptr_t>(&gameObject()));
    if (auto* cam = gameObject().getComponent<engine::Camera>()) {
        cam->targetTexture = m_ReflectionTexture;
        cam->targetWidth = cam->targetHeight = m_TextureSize;
    }
    // Repeats the check in awake(), so this also works if called before it.
    if (!MirrorMaterial) MirrorMaterial = std::make_shared<engine::Material>(material);
    SetMirrorTextureToCustomProperty(*MirrorMaterial, "_MainTex");
}

void MirrorReflection::SetMirrorTextureToCustomProperty(engine::Material& m, const std::string& property) const {
    m.setTexture(property, m_ReflectionTexture);
}

void MirrorReflection::SetValueToCustomProperty(engine::Material&, const std::string& property, float value) {
    if (MirrorMaterial) MirrorMaterial->setFloat(property, value);
}

void CustomMirror::Init(engine::GameObject& mirrorCam) {
    engine::log("CustomMirror.Init");
    auto* reflection = mirrorCam.getComponent<MirrorReflection>();
    engine::GameObject* surface = gameObject().find(mirror);
    auto* renderer = surface ? surface->getComponent<engine::MeshRenderer>() : nullptr;
    if (!reflection || !renderer) {
        engine::logWarning("CustomMirror: no mirror camera or no surface '" + mirror + "'");
        return;
    }
    auto shown = std::make_shared<engine::Material>(MirrorMaterial);
    // Renderer and reflection share this one material, so what is set through either shows on the
    // surface.
    renderer->shared = shown;
    // Must come before SetValueToCustomProperty(), which ignores the material passed to it and
    // writes to this one.
    reflection->MirrorMaterial = shown;
    reflection->SetMirrorTextureToCustomProperty(*shown, "_MainTex");
    reflection->SetMirrorTextureToCustomProperty(*shown, "_Illum");
    reflection->SetValueToCustomProperty(*shown, "_EmissionLM", 3.f);
}

void LRMirror::lateUpdate() {
    auto* cam = gameObject().getComponent<engine::Camera>();
    if (!cam) return;
    cam->resetProjection();
    // The lower bound of 1 keeps an unset target size from dividing by zero.
    const float aspect = float(std::max(cam->targetWidth, 1)) / float(std::max(cam->targetHeight, 1));
    // The scale negates x before projecting, which mirrors the image. It also reverses the
    // triangles' winding, so culling is inverted below; otherwise front faces would vanish.
    cam->setProjection(cam->perspective(aspect) * glm::scale(glm::mat4(1.f), glm::vec3(-1.f, 1.f, 1.f)));
    cam->invertCulling = true;
}

// Undoes the flip and the culling together, since either alone would draw the scene wrongly.
void LRMirror::onDisable() {
    if (auto* cam = gameObject().getComponent<engine::Camera>()) {
        cam->resetProjection();
        cam->invertCulling = false;
    }
}

} // namespace presentation
