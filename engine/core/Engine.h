// The engine: owns the current scene, the objects that live across scene loads, the
// clocks, the random numbers, the settings, the two saved-state stores and the
// registry of component types, and runs frames in one fixed order (runFrame).
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/PassLists.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Resources.h"

namespace engine {

class PlainStore;
class EncryptedStore;
class Engine;

struct EngineConfig {
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir; // the user's data folder, already resolved
    uint32_t seed = 1;
    float fixedStep = 0.f;    // physics step in seconds; 0 takes the setting "physics.step"
    int maxStepsPerFrame = 0; // 0 takes the setting "physics.max_steps_per_frame"
};

// A layer that takes part in every frame: input, physics, rendering, audio.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void gatherInput(Engine&) {}
    // One physics step after the components' fixedUpdate: the world step, then its
    // trigger and collision callbacks.
    virtual void physicsStep(Engine&, float dt) {}
    virtual void render(Engine&) {}
    virtual void sceneLoaded(Engine&) {}
};

// The picture the player sees: its size in pixels (the window's drawable, the off-screen
// target, or the window.width/height settings when headless) and its pixel density.
// The windowing and rendering layers keep it current; the widgets lay out against it.
struct Screen {
    int width = 1280;
    int height = 720;
    float dpi = 96.f;
};

class Engine {
public:
    explicit Engine(const EngineConfig& config);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Services.
    ComponentRegistry& registry() { return registry_; }
    Resources& resources() { return resources_; }
    Settings& settings() { return settings_; }
    PlainStore& prefs() { return *plain_; }
    EncryptedStore& securePrefs() { return *secure_; }
    Random& random() { return random_; }
    const Time& time() const { return time_; }
    Screen& screen() { return screen_; }
    const std::filesystem::path& dataDir() const { return config_.dataDir; }
    void addSystem(EngineSystem* system) { systems_.push_back(system); }
    void removeSystem(EngineSystem* system) { std::erase(systems_, system); }
    // Makes a system the engine's service of its type and a part of every frame until
    // shutdown, when it is removed and deleted (after the scenes are gone).
    template <class T>
    T& adoptSystem(std::unique_ptr<T> system) {
        T* s = system.release();
        addSystem(s);
        setService<T>(s);
        atShutdown([this, s] {
            removeSystem(s);
            setService<T>(nullptr);
            delete s;
        });
        return *s;
    }

    // One service object per type that components reach through the engine (the
    // physics world, the widget context). The engine does not own them.
    template <class T>
    void setService(T* service) {
        const size_t slot = serviceSlot<std::remove_cv_t<T>>();
        if (services_.size() <= slot) services_.resize(slot + 1, nullptr);
        services_[slot] = service;
    }
    template <class T>
    T* service() const {
        const size_t slot = serviceSlot<std::remove_cv_t<T>>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }

    // Scenes.
    Scene& scene() { return *scene_; }
    const std::string& sceneName() const { return scene_->name(); }
    // Loads assets/scenes/<name>.json at the end of the current frame. A scene that
    // fails to load is logged and the current one stays.
    void loadScene(std::string name) { pendingScene_ = std::move(name); }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // Loads a scene at once; throws DataError naming the file and the place. Saves
    // asked for while the scene is built are written once, as it returns.
    void loadSceneNow(const std::string& name);

    // Objects.
    GameObject& createObject(std::string name);
    // First active object of that name in the current scene, then among the kept ones.
    GameObject* find(std::string_view nameOrPath) const;
    // Builds a template from a resource path, under parent or as a root of the scene.
    // Returns nullptr (and logs why) when the resource is missing or malformed.
    GameObject* instantiate(std::string_view resourcePath, GameObject* parent = nullptr);
    // Destroyed at the end of the frame; references to them read empty from then on.
    void destroy(GameObject* object);
    void destroy(Component* component);
    // Keeps the component's root object across scene loads, one instance per type:
    // when one of the same type is already kept, this one's object is destroyed and
    // false is returned.
    bool keepAcrossScenes(Component& component);
    const Scene& keptObjects() const { return *persistent_; }

    // Changes whenever an object or component is added, destroyed, switched on or off
    // or moved in the hierarchy: what was read off the hierarchy holds while it stays.
    uint64_t hierarchyVersion() const { return changeEpoch_; }
    // Changes with the hierarchy's shape and its components (added, destroyed, moved), but
    // not when an object or a component is only switched on or off: what depends on which
    // components exist where (the root canvases) holds while it stays, even while thousands
    // of plants come and go from view.
    uint64_t structureVersion() const { return structureEpoch_; }
    // The components a pass visits, in the order it visits them.
    const std::vector<Component*>& passMembers(Pass pass) const { return passes_.list(pass); }

    // Step sequences resumed once per frame while their owner is active.
    void startSequence(Component& owner, Sequence sequence);
    // co_await engine().waitSeconds(s): continue once s seconds have passed.
    WaitUntil waitSeconds(double seconds);

    // One frame of frameTime seconds, in this order: input; as many physics steps as
    // the accumulated time needs (fixedUpdate, then the systems' physics step); start
    // of new components; update; step sequences; lateUpdate; rendering and the
    // immediate-mode pass (onGui); deferred destroys; a pending scene load. The
    // stores' saves asked for during the frame are written once, at its end.
    void runFrame(double frameTime);
    // The longest frame the physics steps cover; a longer one loses the rest.
    double maxFrameTime() const { return maxSteps_ * double(time_.fixedDeltaTime); }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Tears the scenes down, saves both stores, then runs the shutdown hooks (last
    // added first). Called by the destructor too.
    void shutdown();
    void atShutdown(std::function<void()> hook) { shutdownHooks_.push_back(std::move(hook)); }

private:
    friend class GameObject; // activation runs components' awake, onEnable and onDisable through guarded()
                             // and keeps the pass lists

    template <class Fn>
    void forEachIn(Pass pass, Fn&& fn);
    void runPass(Pass pass);
    void runPendingStarts();
    void runSequences();
    void flushDestroyed();
    void tearDown(GameObject& o);
    void tearDown(Component& c);
    void switchToScene(const std::string& name, std::vector<std::unique_ptr<GameObject>> roots);
    // Runs one entry point; a failing component is reported and the frame goes on.
    template <class Fn>
    void guarded(Component& c, const char* entry, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) { reportFailure(c, entry, e.what()); } catch (...) {
            reportFailure(c, entry, "unknown exception");
        }
    }
    void reportFailure(Component& c, const char* entry, const char* what);

    EngineConfig config_;
    Settings settings_;
    Resources resources_;
    ComponentRegistry registry_;
    Random random_;
    Time time_;
    Screen screen_;
    double accumulator_ = 0.0;
    int maxSteps_ = 10;
    std::unique_ptr<PlainStore> plain_;
    std::unique_ptr<EncryptedStore> secure_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingScene_;
    std::vector<Ref<GameObject>> doomedObjects_;
    std::vector<Ref<Component>> doomedComponents_;
    struct RunningSequence {
        Ref<Component> owner;
        Sequence sequence;
    };
    std::list<RunningSequence> sequences_; // a list: a running sequence may start another
    std::vector<EngineSystem*> systems_;
    // Each service type's place in services_, handed out on first use: components look
    // services up every frame, and this is an index where a map of types compared names.
    static size_t nextServiceSlot() {
        static std::atomic<size_t> next{0};
        return next++;
    }
    template <class T>
    static size_t serviceSlot() {
        static const size_t slot = nextServiceSlot();
        return slot;
    }
    std::vector<void*> services_; // by serviceSlot; nullptr where there is none
    PassLists passes_;
    std::vector<Component*> live_; // the current pass's snapshot
    uint64_t changeEpoch_ = 1;     // bumped whenever anything is switched on or off, added, destroyed or moved
    uint64_t structureEpoch_ = 1;  // the same but for objects and components switched on or off
    uint64_t sceneGeneration_ = 0; // bumped by every scene switch
    std::vector<std::function<void()>> shutdownHooks_;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

} // namespace engine
