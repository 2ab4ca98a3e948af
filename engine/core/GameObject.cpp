#include "engine/core/GameObject.h"

#include <algorithm>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string objectName) : name(std::move(objectName)), engine_(&engine) {}

GameObject::~GameObject() = default;

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActivationKeepingShape();
}

void GameObject::refreshActivationKeepingShape() {
    refreshActivation(scene() != nullptr, !parent_ || parent_->activeInHierarchy());
}

void GameObject::refreshActivation() {
    ++engine_->structureEpoch_;
    refreshActivation(scene() != nullptr, !parent_ || parent_->activeInHierarchy());
}

bool GameObject::refreshActivation(bool inScene, bool parentActive) {
    ++engine_->changeEpoch_;
    const bool live = inScene && !destroyPending_;
    const bool active = live && parentActive && activeSelf_;
    // The state above is handed down, so no object walks to its root. Only an entry
    // point can change it meanwhile (switch something off, move an object); after one
    // has run, it is looked up again.
    bool ranEntry = false;
    bool activeNow = active;
    // Index loops: entry points may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyPending_) continue;
        // A failing entry point is logged; the rest of the subtree still comes to life.
        if (active && !c->awoken_) {
            c->awoken_ = true;
            engine_->guarded(*c, "awake", [c] { c->awake(); });
            ranEntry = true;
        }
        if (ranEntry) activeNow = activeInHierarchy();
        const bool want = active && c->enabled_ && activeNow;
        if (want && !c->enableNotified_) {
            c->enableNotified_ = true;
            engine_->passes_.switchedOn(*c);
            engine_->guarded(*c, "onEnable", [c] { c->onEnable(); });
            ranEntry = true;
        } else if (!want && c->enableNotified_) {
            c->enableNotified_ = false;
            engine_->passes_.switchedOff(*c);
            engine_->guarded(*c, "onDisable", [c] { c->onDisable(); });
            ranEntry = true;
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        if (ranEntry) {
            children_[i]->refreshActivation();
        } else {
            ranEntry = children_[i]->refreshActivation(inScene, activeNow && activeSelf_);
        }
    }
    return ranEntry;
}

GameObject* GameObject::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::child(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name == childName && !c->destroyPending_) return c.get();
    return nullptr;
}

GameObject* GameObject::find(std::string_view path) const {
    const GameObject* o = this;
    while (!path.empty() && o) {
        const size_t slash = path.find('/');
        o = o->child(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(o);
}

bool GameObject::isDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

GameObject& GameObject::createChild(std::string childName) {
    return adoptChild(std::make_unique<GameObject>(*engine_, std::move(childName)));
}

GameObject& GameObject::adoptChild(std::unique_ptr<GameObject> child) {
    GameObject& ref = *child;
    child->parent_ = this;
    child->scene_ = nullptr;
    children_.push_back(std::move(child));
    // A tree outside every scene was never live (objects leave a scene only to be
    // freed or placed again at once), so nothing in it needs waking or switching off
    // until it joins one: building a tree bottom-up does not walk it again per level.
    if (scene()) {
        ref.refreshActivation();
    } else {
        ++engine_->changeEpoch_;
        ++engine_->structureEpoch_;
    }
    return ref;
}

std::unique_ptr<GameObject> GameObject::detach() {
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (parent_) list = &parent_->children_;
    else if (scene_) list = &scene_->roots_;
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return nullptr;
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    parent_ = nullptr;
    scene_ = nullptr;
    return self;
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_ && (newParent || scene_)) return;
    if (newParent == this || (newParent && newParent->isDescendantOf(this))) return; // no cycles
    const glm::mat4 world = localToWorld();
    Scene* home = scene();
    std::unique_ptr<GameObject> self = detach();
    if (!self) return;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else if (home) {
        scene_ = home;
        home->roots_.push_back(std::move(self));
    }
    if (keepWorld) {
        const glm::mat4 parentWorld = parent_ ? parent_->localToWorld() : glm::mat4(1.f);
        const glm::mat4 local = glm::inverse(parentWorld) * world;
        transform.localPosition = glm::vec3(local[3]);
        glm::vec3 s(glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])),
                    glm::length(glm::vec3(local[2])));
        // A mirrored pose (one negative scale) keeps its mirror in the scale, not the rotation.
        if (glm::determinant(glm::mat3(local)) < 0.f) s.x = -s.x;
        transform.localScale = s;
        glm::mat3 r(glm::vec3(local[0]) / s.x, glm::vec3(local[1]) / s.y, glm::vec3(local[2]) / s.z);
        transform.localRotation = glm::normalize(glm::quat_cast(r));
    }
    engine_->passes_.moved(*this);
    refreshActivation();
}

glm::mat4 GameObject::localToWorld() const {
    const glm::mat4 local = transform.localMatrix();
    return parent_ ? parent_->localToWorld() * local : local;
}

glm::vec3 GameObject::position() const {
    // The local position carried up through each parent's scale, rotation and position:
    // the same point as the world matrix's, without building a matrix per level.
    glm::vec3 p = transform.localPosition;
    for (const GameObject* o = parent_; o; o = o->parent_)
        p = o->transform.localPosition + o->transform.localRotation * (o->transform.localScale * p);
    return p;
}

void GameObject::setPosition(const glm::vec3& world) {
    transform.localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

glm::quat GameObject::rotation() const {
    return parent_ ? parent_->rotation() * transform.localRotation : transform.localRotation;
}

void GameObject::setRotation(const glm::quat& world) {
    transform.localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

glm::vec3 GameObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * transform.localScale : transform.localScale;
}

glm::vec3 GameObject::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.f));
}

glm::vec3 GameObject::inverseTransformPoint(const glm::vec3& world) const {
    // Undone level by level from the root down (position, rotation, scale), without
    // building and inverting the world matrix.
    const glm::vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    return (glm::inverse(transform.localRotation) * (p - transform.localPosition)) / transform.localScale;
}

glm::vec3 GameObject::transformDirection(const glm::vec3& local) const { return rotation() * local; }

Component& GameObject::addComponent(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    refreshActivation();
    return ref;
}

} // namespace engine
