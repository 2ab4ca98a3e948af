// Materials shared by name: every MeshRenderer naming the same sharedMaterial draws with
// one Material, so the game sets a property once ("_EmissionLM" on the night lights, the
// sky's "_a1") and every surface using it follows. Works headless too.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/render/Material.h"

namespace engine {

class Resources;

class MaterialLibrary {
public:
    explicit MaterialLibrary(Resources* resources = nullptr) : resources_(resources) {}

    // The material of that name. The first ask loads the resource "<name>.json" (a
    // material object as scene files write it); without one, or when it does not read,
    // a default lit material is made (and a bad file logged).
    std::shared_ptr<Material> get(const std::string& name);
    std::shared_ptr<Material> find(const std::string& name) const;
    // Gives the name a material made by code, replacing what it had.
    void put(const std::string& name, std::shared_ptr<Material> material);

private:
    Resources* resources_;
    std::map<std::string, std::shared_ptr<Material>> materials_;
};

} // namespace engine
