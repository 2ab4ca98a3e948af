// Base of every behaviour attached to a scene object. The engine calls the entry
// points below in the frame order written down once in Engine::runFrame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Ref.h"

namespace engine {

class Engine;
class GameObject;
class PassLists;
struct Time;

// The entry points the engine calls from lists of the components that have them:
// start, then the frame passes. One bit each in an EntryPoints mask.
enum class Pass : uint8_t { Start, FixedUpdate, Update, LateUpdate, OnGui };
constexpr int kPassCount = 5;
using EntryPoints = uint8_t;
constexpr EntryPoints passBit(Pass p) { return EntryPoints(1u << unsigned(p)); }
constexpr EntryPoints kAllEntryPoints = EntryPoints((1u << kPassCount) - 1);
constexpr EntryPoints kFramePasses = EntryPoints(kAllEntryPoints & ~passBit(Pass::Start));

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Entry points, all optional.
    virtual void awake() {}       // once, when the object is first active after creation
    virtual void onEnable() {}    // each time it becomes active and enabled
    virtual void onDisable() {}   // each time it stops being active and enabled
    virtual void start() {}       // once, before its first frame
    virtual void update() {}      // every frame
    virtual void fixedUpdate() {} // every physics step
    virtual void lateUpdate() {}  // after every frame's updates
    virtual void onGui() {}       // immediate-mode drawing pass
    virtual void onDestroy() {}   // before the object is freed
    virtual void onTriggerEnter(const TriggerEvent&) {}
    virtual void onTriggerExit(const TriggerEvent&) {}
    virtual void onCollisionEnter(const CollisionEvent&) {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}

    GameObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    const Time& time() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    const LifeToken& lifeToken() const { return life_; }
    // The listed entry points this component's class overrides; all of them when it
    // was made without its class being known (see makeComponent).
    EntryPoints entryPoints() const { return framePasses_ ? entryPoints_ : EntryPoints(entryPoints_ & ~kFramePasses); }

protected:
    // Keeps the frame passes off a component whose class overrides one of them. A class
    // that overrides none needs no call: the passes visit only the classes that have
    // them. Its awake, start, enable and event entry points still run.
    void skipFramePasses() { framePasses_ = false; }

private:
    friend class GameObject;
    friend class Engine;
    friend class PassLists;
    template <class T, class... Args>
    friend std::unique_ptr<T> makeComponent(Args&&... args);
    GameObject* owner_ = nullptr;
    LifeToken life_ = makeLifeToken();
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false; // onEnable was called and onDisable not yet
    bool destroyPending_ = false;
    bool framePasses_ = true; // update, fixedUpdate, lateUpdate and onGui are wanted
    EntryPoints entryPoints_ = kAllEntryPoints;
};

// The listed entry points that T overrides, told by the type of the member: one
// declared by Component itself means nobody overrode it.
template <class T>
constexpr EntryPoints entryPointsOf() {
    using Entry = void (Component::*)();
    EntryPoints m = 0;
    if (!std::is_same_v<decltype(&T::start), Entry>) m |= passBit(Pass::Start);
    if (!std::is_same_v<decltype(&T::fixedUpdate), Entry>) m |= passBit(Pass::FixedUpdate);
    if (!std::is_same_v<decltype(&T::update), Entry>) m |= passBit(Pass::Update);
    if (!std::is_same_v<decltype(&T::lateUpdate), Entry>) m |= passBit(Pass::LateUpdate);
    if (!std::is_same_v<decltype(&T::onGui), Entry>) m |= passBit(Pass::OnGui);
    return m;
}

// dynamic_cast<T*>(&c), remembered per class of component. The cast walks the class
// hierarchy comparing type names each time it is asked, and lookups by type ask it of
// every component they pass, every frame; the answer depends only on the component's
// class, so each class is asked once (per thread) and the result kept as the offset of
// its T part, or none.
template <class T>
T* componentAs(Component& c) {
    static_assert(std::is_base_of_v<Component, T>);
    if constexpr (std::is_same_v<T, Component>) {
        return &c;
    } else {
        struct Known {
            const std::type_info* type;
            std::ptrdiff_t offset;
        };
        constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
        static thread_local std::vector<Known> known;
        const std::type_info* type = &typeid(c);
        for (const Known& k : known)
            if (k.type == type)
                return k.offset == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(&c) + k.offset);
        T* t = dynamic_cast<T*>(&c);
        known.push_back({type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(&c) : kNotA});
        return t;
    }
}

// Makes a component that knows which entry points its class has, so the engine visits
// it only in those passes. One made otherwise (std::make_unique) is visited in all.
template <class T, class... Args>
std::unique_ptr<T> makeComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->entryPoints_ = entryPointsOf<T>();
    return c;
}

} // namespace engine
