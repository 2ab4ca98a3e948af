// The rear-view mirror: a camera on the car looking back that draws into a small
// texture (MirrorReflection, on the "Effects/MirrorCamera" template, with LRMirror to
// flip its picture left to right as a mirror shows it), and the car's own mirror surface
// that shows the texture (CustomMirror, on the car template).
#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"

namespace presentation {

class MirrorReflection : public engine::Component {
public:
    static constexpr int kDefaultSize = 128; // pixels, unless "mirrorquality" says otherwise
    int m_TextureSize = kDefaultSize;
    std::string m_ReflectionTexture; // the texture's name, once made
    // The material that shows the texture: the template's own until a car's mirror
    // surface takes its place.
    engine::Material material;
    std::shared_ptr<engine::Material> MirrorMaterial;

    static void reflect(engine::Fields<MirrorReflection>& f) {
        f("m_TextureSize", &MirrorReflection::m_TextureSize)("MirrorMaterial", &MirrorReflection::material);
    }
    void awake() override;
    // Makes the texture, m_TextureSize from "mirrorquality", and points the camera and
    // MirrorMaterial's "_MainTex" at it.
    void InitMirror();
    void SetMirrorTextureToCustomProperty(engine::Material& m, const std::string& property) const;
    // Sets the float on MirrorMaterial; m is not used.
    void SetValueToCustomProperty(engine::Material& m, const std::string& property, float value);
};

class CustomMirror : public engine::Component {
public:
    engine::Material MirrorMaterial;
    std::string mirror; // path from the car to the mirror surface's object

    static void reflect(engine::Fields<CustomMirror>& f) {
        f("MirrorMaterial", &CustomMirror::MirrorMaterial)("mirror", &CustomMirror::mirror);
    }
    // Puts the picture of the mirror camera's MirrorReflection on the mirror surface,
    // bright enough to read at night.
    void Init(engine::GameObject& mirrorCam);
};

// Mirrors its camera's picture left to right: a projection flipped in x, and the faces
// culled the other way round, as the flip turns every triangle's winding.
class LRMirror : public engine::Component {
public:
    static void reflect(engine::Fields<LRMirror>&) {}
    void lateUpdate() override;
    void onDisable() override;
};

} // namespace presentation
