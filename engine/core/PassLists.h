// The components each pass of the frame visits, one list per pass, kept up to date
// as components are switched on (added, enabled, their object activated) and off
// (disabled, deactivated, destroyed), so a pass visits only the components whose
// class has that entry point. A list holds the active and enabled components in
// hierarchy order: the current scene's roots, then the kept objects', each object's
// components in order before its children. The start list holds those switched on
// that have not started yet.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Engine;
class GameObject;
class Scene;

class PassLists {
public:
    explicit PassLists(const Engine& engine) : engine_(engine) {}

    const std::vector<Component*>& list(Pass pass) const { return lists_[size_t(pass)]; }

    // The component was switched on or off (its onEnable or onDisable is due).
    void switchedOn(Component& c);
    void switchedOff(Component& c);
    // The object's subtree moved in the hierarchy (a new parent, kept across scenes):
    // what is on in it takes its new place.
    void moved(const GameObject& subtree);
    // Drops the started components from the start list.
    void dropStarted();

    // While held (a scene switch, shutdown), switching on and off is not followed;
    // rebuild() then reads the lists off the hierarchy in one walk.
    void hold() { ++holds_; }
    void release() { --holds_; }
    bool held() const { return holds_ > 0; }
    void clear();
    void rebuild(const Scene& scene, const Scene& kept);

private:
    static bool wantsStart(const Component& c);
    void insert(std::vector<Component*>& list, Component& c);
    void remove(std::vector<Component*>& list, Component& c);
    void collect(const GameObject& o);
    void movedBelow(const GameObject& o);
    // Whether a comes before b in hierarchy order.
    bool precedes(const Component& a, const Component& b);

    const Engine& engine_;
    std::array<std::vector<Component*>, kPassCount> lists_;
    std::vector<const GameObject*> chainA_, chainB_; // scratch for precedes
    int holds_ = 0;
};

} // namespace engine
