// How a surface looks: a shader by name and named properties, as scene files write them
// and as the game sets them while it runs ("_Color", "_MainTex", "_EmissionLM", "_a1"...).
// A shader reads the properties it knows and ignores the rest; one that is not set reads
// as the shader's default. "_Cutoff" (above 0, on an opaque material) cuts a surface out
// by its texture's alpha: what is less opaque is not drawn, the rest is drawn whole, with
// the opaque surfaces (plants, fences: cheaper than blending and hidden by what is in front).
#pragma once
#include <map>
#include <string>

#include <glm/glm.hpp>

#include "engine/data/Reflect.h"

namespace engine {

struct Material {
    // "lit" (lights, ambient, fog, sun shadows), "unlit" (colour times texture, fog), or
    // "sky" (the dome: drawn first, behind everything, centred on the camera).
    std::string shader = "lit";
    glm::vec4 color{1.f};     // _Color
    std::string mainTex;      // _MainTex: a texture name (a camera target, a picture set by code, a PNG)
    float emission = 0.f;     // _EmissionLM: adds colour x emission x _Illum regardless of light
    bool transparent = false; // blended by colour alpha, drawn after the opaque ones, far to near

    // Every other property by name.
    std::map<std::string, float> floats;
    std::map<std::string, glm::vec4> colors;
    std::map<std::string, std::string> textures;

    void setFloat(const std::string& name, float v);
    float getFloat(const std::string& name, float def = 0.f) const;
    void setColor(const std::string& name, glm::vec4 v);
    glm::vec4 getColor(const std::string& name, glm::vec4 def = glm::vec4(1.f)) const;
    // A texture property names a texture: a PNG resource, a procedural picture or a camera's target.
    void setTexture(const std::string& name, const std::string& texture);
    const std::string& getTexture(const std::string& name) const; // empty when not set
    bool hasFloat(const std::string& name) const;
    bool hasColor(const std::string& name) const;
    bool hasTexture(const std::string& name) const;
};

// Scene files write a material as an object: "shader", "transparent", and any property
// whose name starts with "_": a number is a float, a list of 3 or 4 numbers a colour, a
// text a texture. Other keys are errors.
template <>
struct FieldCodec<Material> {
    static void read(Material& m, const nlohmann::json& j, LoadContext& ctx);
};

} // namespace engine
