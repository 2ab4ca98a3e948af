// A scene object: name, tag, layer, active flag, a place in the transform hierarchy
// and the components attached to it. Objects own their children and components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;
class Scene;

class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;
    int layer = 0; // 0..31

    Transform transform;

    Engine& engine() const { return *engine_; }
    Scene* scene() const;
    const LifeToken& lifeToken() const { return life_; }

    // Activation. Turning an object on or off reaches the components of its whole subtree.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t index) const;
    GameObject* child(std::string_view childName) const; // direct child, first match
    // A path of child names such as "Cameras/CarCam"; empty path is this object.
    GameObject* find(std::string_view path) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Moves this object under newParent (nullptr: a root of its scene). keepWorld keeps the world pose.
    void setParent(GameObject* newParent, bool keepWorld = true);
    bool isDescendantOf(const GameObject* ancestor) const;
    // Adds a new empty child object.
    GameObject& createChild(std::string childName);
    // Takes ownership of a detached object tree as the last child.
    GameObject& adoptChild(std::unique_ptr<GameObject> child);

    // World pose.
    glm::mat4 localToWorld() const;
    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;
    glm::vec3 forward() const { return transformDirection({0, 0, 1}); }
    glm::vec3 right() const { return transformDirection({1, 0, 0}); }
    glm::vec3 up() const { return transformDirection({0, 1, 0}); }

    // Components.
    Component& addComponent(std::unique_ptr<Component> component);
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        return static_cast<T&>(addComponent(makeComponent<T>(std::forward<Args>(args)...)));
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyPending_)
                if (T* t = componentAs<T>(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        forEachComponent<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls fn(T&) for each component getComponents<T>() lists, in the same order,
    // without making the list: for walks over whole trees every frame. fn must not add
    // or remove components of this object.
    template <class T, class Fn>
    void forEachComponent(Fn&& fn) const {
        for (auto& c : components_)
            if (T* t = componentAs<T>(*c); t && !c->destroyPending_) fn(*t);
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }

    bool destroyPending() const { return destroyPending_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        forEachComponent<T>([&](T& t) { out.push_back(&t); });
        for (auto& ch : children_) ch->template collectInChildren<T>(out, includeInactive);
    }

    // Brings every component of the subtree in line with the current activation state.
    void refreshActivation();
    // The same after an object or a component was only switched on or off.
    void refreshActivationKeepingShape();
    // The same, told whether the object is in a scene and everything above it is
    // active; true when an entry point ran.
    bool refreshActivation(bool inScene, bool parentActive);
    std::unique_ptr<GameObject> detach();

    Engine* engine_;
    Scene* scene_ = nullptr; // set on roots; children ask their root
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    LifeToken life_ = makeLifeToken();
    bool activeSelf_ = true;
    bool destroyPending_ = false;
};

} // namespace engine
