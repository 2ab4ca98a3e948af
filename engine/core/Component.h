// Base of every behaviour attached to a scene object. The engine calls the entry
// points below in the frame order written down once in Engine::runFrame.
#pragma once
#include "engine/core/Events.h"
#include "engine/core/Ref.h"

namespace engine {

class Engine;
class GameObject;
struct Time;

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

protected:
    // A component that only holds data and reacts to calls (a part record, a collider)
    // says so in its constructor; the frame passes then skip it. Its awake, start,
    // enable and event entry points still run.
    void skipFramePasses() { framePasses_ = false; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    LifeToken life_ = makeLifeToken();
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false; // onEnable was called and onDisable not yet
    bool destroyPending_ = false;
    bool framePasses_ = true; // update, fixedUpdate, lateUpdate and onGui are wanted
};

} // namespace engine
