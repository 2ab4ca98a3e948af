// One loaded scene: its name and its root objects. The engine holds the current
// scene and a second, never-unloaded one for objects that live across scene loads.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    GameObject& createObject(std::string objectName);
    // Takes a built object tree as a new root and brings its components to life.
    GameObject& addRoot(std::unique_ptr<GameObject> root);

    // First active object of that name, depth first in hierarchy order. A name with
    // slashes is a path: its first segment is found that way, the rest walked as children.
    GameObject* find(std::string_view nameOrPath) const;

private:
    friend class GameObject;
    friend class Engine;
    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

} // namespace engine
