/*
 * Stores a material's properties by name and fills them from JSON. Three names, "_EmissionLM",
 * "_Color" and "_MainTex", live in fields of their own and the rest in maps; the setters, getters
 * and has-methods all make the same split, so a new dedicated field needs a branch in each of its
 * three. FieldCodec's read goes through the setters and so follows the split as well.
 */
#include "engine/render/Material.h"

namespace engine {

void Material::setFloat(const std::string& name, float v) {
    if (name == "_EmissionLM") emission = v;
    else floats[name] = v;
}

// `def` has no effect for "_EmissionLM", whose field always holds a value.
float Material::getFloat(const std::string& name, float def) const {
    if (name == "_EmissionLM") return emission;
    auto it = floats.find(name);
    return it != floats.end() ? it->second : def;
}

void Material::setColor(const std::string& name, glm::vec4 v) {
    if (name == "_Color") color = v;
    else colors[name] = v;
}

glm::vec4 Material::getColor(const std::string& name, glm::vec4 def) const {
    if (name == "_Color") return color;
    auto it = colors.find(name);
    return it != colors.end() ? it->second : def;
}

void Material::setTexture(const std::string& name, const std::string& texture) {
    if (name == "_MainTex") mainTex = texture;
    else textures[name] = texture;
}

const std::string& Material::getTexture(const std::string& name) const {
    // Returned by reference for names not set, so it has to outlive the call.
    static const std::string none;
    if (name == "_MainTex") return mainTex;
    auto it = textures.find(name);
    return it != textures.end() ? it->second : none;
}

bool Material::hasFloat(const std::string& name) const { return name == "_EmissionLM" || floats.count(name); }
bool Material::hasColor(const std::string& name) const { return name == "_Color" || colors.count(name); }
// An empty main texture counts as not set, while another name stored with an empty text counts as
// set.
bool Material::hasTexture(const std::string& name) const {
    return name == "_MainTex" ? !mainTex.empty() : textures.count(name) > 0;
}

// Keys are applied one by one: those absent leave `m` as it was, and those read before an error
// stay applied.
void FieldCodec<Material>::read(Material& m, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) throw FieldError("expected an object of material properties");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = *it;
        try {
            if (key == "shader") {
                FieldCodec<std::string>::read(m.shader, v, ctx);
            } else if (key == "transparent") {
                FieldCodec<bool>::read(m.transparent, v, ctx);
            } else if (!key.empty() && key[0] == '_') {
                // The JSON type, not the name, picks the kind of property.
                if (v.is_number()) {
                    m.setFloat(key, v.get<float>());
                } else if (v.is_string()) {
                    m.setTexture(key, v.get<std::string>());
                } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
                    // Alpha stays 1 when only three numbers are given: [0.2, 0.4, 0.6] becomes
                    // (0.2, 0.4, 0.6, 1).
                    glm::vec4 c(1.f);
                    for (size_t i = 0; i < v.size(); ++i) {
                        if (!v[i].is_number()) throw FieldError("expected a colour of 3 or 4 numbers");
                        c[int(i)] = v[i].get<float>();
                    }
                    m.setColor(key, c);
                } else {
                    throw FieldError("expected a number, a colour of 3 or 4 numbers or a texture name");
                }
            } else {
                throw FieldError("unknown field '" + key +
                                 "' of Material (shader, transparent, or a property starting with '_')");
            }
        } catch (const FieldError& e) {
            // An unknown field's message already names the key, so it passes unchanged; the others
            // get the key put in front. The match is on the text, so the wording thrown above and
            // this prefix must change together.
            if (std::string(e.what()).rfind("unknown field", 0) == 0) throw;
            throw FieldError("material property '" + key + "': " + e.what());
        }
    }
}

} // namespace engine
