#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() = default;

GameObject& Scene::createObject(std::string objectName) {
    return addRoot(std::make_unique<GameObject>(*engine_, std::move(objectName)));
}

GameObject& Scene::addRoot(std::unique_ptr<GameObject> root) {
    GameObject& ref = *root;
    root->scene_ = this;
    root->parent_ = nullptr;
    roots_.push_back(std::move(root));
    ref.refreshActivation();
    return ref;
}

namespace {
GameObject* findActive(const GameObject& o, std::string_view name) {
    if (!o.activeSelf() || o.destroyPending()) return nullptr;
    if (o.name == name) return const_cast<GameObject*>(&o);
    for (auto& c : o.children())
        if (GameObject* hit = findActive(*c, name)) return hit;
    return nullptr;
}
} // namespace

GameObject* Scene::find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    for (auto& r : roots_) {
        GameObject* hit = findActive(*r, first);
        if (!hit) continue;
        if (slash == std::string_view::npos) return hit;
        GameObject* rest = hit->find(nameOrPath.substr(slash + 1));
        if (rest && rest->activeInHierarchy()) return rest;
    }
    return nullptr;
}

} // namespace engine
