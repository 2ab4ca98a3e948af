/*
 * Keeps one shared Material per name: get fills the map on a miss, find only looks, and put
 * replaces the entry.
 */
#include "engine/render/MaterialLibrary.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace engine {

std::shared_ptr<Material> MaterialLibrary::get(const std::string& name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    auto m = std::make_shared<Material>();
    if (resources_) {
        if (auto path = resources_->resourcePath(name); path && std::filesystem::is_regular_file(*path)) {
            // Reading may fail after some properties were set, so the catch resets the whole
            // material. The result is stored either way, and a bad file is tried and logged once,
            // not on each ask.
            try {
                LoadContext ctx;
                FieldCodec<Material>::read(*m, resources_->loadJson(*path), ctx);
            } catch (const std::exception& e) {
                *m = Material{};
                logError("material '" + name + "' (" + resources_->displayName(*path) + "): " + e.what() +
                         "; a plain lit material is used");
            }
        }
    }
    materials_[name] = m;
    return m;
}

std::shared_ptr<Material> MaterialLibrary::find(const std::string& name) const {
    auto it = materials_.find(name);
    return it != materials_.end() ? it->second : nullptr;
}

// Holders of the earlier pointer keep the earlier material. Null becomes a default one.
void MaterialLibrary::put(const std::string& name, std::shared_ptr<Material> material) {
    materials_[name] = material ? std::move(material) : std::make_shared<Material>();
}

} // namespace engine
