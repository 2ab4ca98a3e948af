#include "engine/core/Engine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/data/DataError.h"
#include "engine/data/ObjectLoader.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"

namespace engine {
namespace {

// Holds the saves of both stores while it lives: all the saves asked for meanwhile
// (a car restoring its parts saves after each) are written once, as it ends, so
// before the frame or the scene load returns and nothing is lost on a kill after it.
class SaveHold {
public:
    SaveHold(prefs::TypedStore& plain, prefs::TypedStore& secure) : stores_{&plain, &secure} {
        for (auto* s : stores_) s->holdSaves();
    }
    SaveHold(const SaveHold&) = delete;
    SaveHold& operator=(const SaveHold&) = delete;
    ~SaveHold() {
        for (auto* s : stores_) {
            try {
                s->releaseSaves(); // a failure is logged by the store
            } catch (const std::exception& e) {
                logError(std::string("prefs: save at the end of the frame failed: ") + e.what());
            }
        }
    }

private:
    prefs::TypedStore* stores_[2];
};

} // namespace

Engine::Engine(const EngineConfig& config)
    : config_(config), resources_(config.assetsDir), random_(config.seed), passes_(*this) {
    settings_.load(config_.assetsDir / "config" / "settings.json", config_.dataDir / "settings.json");
    time_.fixedDeltaTime = config_.fixedStep > 0.f ? config_.fixedStep : settings_.getFloat("physics.step", 0.01f);
    maxSteps_ =
        config_.maxStepsPerFrame > 0 ? config_.maxStepsPerFrame : settings_.getInt("physics.max_steps_per_frame", 10);
    screen_.width = std::max(1, settings_.getInt("window.width", screen_.width));
    screen_.height = std::max(1, settings_.getInt("window.height", screen_.height));
    const std::string key = settings_.getString("prefs.encryption_key");
    if (key.empty())
        throw std::runtime_error("setting prefs.encryption_key is missing (assets/config/settings.json or " +
                                 (config_.dataDir / "settings.json").string() + ")");
    plain_ = std::make_unique<PlainStore>(config_.dataDir / settings_.getString("prefs.plain_file", "prefs.json"));
    secure_ = std::make_unique<EncryptedStore>(
        config_.dataDir / settings_.getString("prefs.encrypted_file", "progress.t2s"), key);
    scene_ = std::make_unique<Scene>(*this, "");
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
}

Engine::~Engine() { shutdown(); }

void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    sequences_.clear();
    passes_.hold(); // for good: no frame runs after this
    passes_.clear();
    for (auto& r : scene_->roots_) tearDown(*r);
    for (auto& r : persistent_->roots_) tearDown(*r);
    scene_->roots_.clear();
    persistent_->roots_.clear();
    plain_->save();
    secure_->save();
    for (auto it = shutdownHooks_.rbegin(); it != shutdownHooks_.rend(); ++it) (*it)();
    shutdownHooks_.clear();
}

void Engine::reportFailure(Component& c, const char* entry, const char* what) {
    logError(std::string(entry) + " of " + registry_.nameOf(c) + " on '" + c.gameObject().name + "': " + what);
}

namespace {

// The frame passes' entry points, by pass.
struct PassEntry {
    const char* name;
    void (Component::*call)();
};
constexpr PassEntry kPassEntries[kPassCount] = {{"start", &Component::start},
                                                {"fixedUpdate", &Component::fixedUpdate},
                                                {"update", &Component::update},
                                                {"lateUpdate", &Component::lateUpdate},
                                                {"onGui", &Component::onGui}};

} // namespace

template <class Fn>
void Engine::forEachIn(Pass pass, Fn&& fn) {
    // A snapshot: components switched on during the pass wait for the next one. Plain
    // pointers are safe within a pass: objects are freed only at the end of the frame
    // or by a scene switch, which ends the pass. While nothing was switched on or off
    // since the snapshot, the flags of the component and its object tell all.
    const std::vector<Component*>& list = passes_.list(pass);
    if (list.empty()) return;
    live_.assign(list.begin(), list.end());
    const uint64_t epoch = changeEpoch_, scene = sceneGeneration_;
    for (Component* c : live_) {
        if (c->destroyPending_ || c->owner_->destroyPending_) continue;
        if (changeEpoch_ != epoch && !c->isActiveAndEnabled()) continue;
        fn(*c);
        if (sceneGeneration_ != scene) return;
    }
}

void Engine::runPass(Pass pass) {
    const PassEntry& entry = kPassEntries[size_t(pass)];
    forEachIn(pass, [&](Component& c) {
        if (c.started_) guarded(c, entry.name, [&] { (c.*entry.call)(); });
    });
}

void Engine::runPendingStarts() {
    // Starts may create objects whose components start in the same pass.
    for (int round = 0; round < 8 && !passes_.list(Pass::Start).empty(); ++round) {
        bool any = false;
        forEachIn(Pass::Start, [&](Component& c) {
            if (c.started_) return;
            c.started_ = true;
            any = true;
            guarded(c, "start", [&] { c.start(); });
        });
        passes_.dropStarted();
        if (!any) break;
    }
}

void Engine::runFrame(double frameTime) {
    SaveHold saves(*plain_, *secure_);
    frameTime = std::max(0.0, frameTime); // clocks never run backwards
    time_.deltaTime = float(frameTime);
    time_.gameTime += frameTime;
    time_.sceneTime += frameTime;
    ++time_.frameCount;

    for (auto* s : systems_) s->gatherInput(*this);
    runPendingStarts();

    const int steps = fixedStepsForFrame(accumulator_, frameTime, time_.fixedDeltaTime, maxSteps_);
    for (int i = 0; i < steps; ++i) {
        runPass(Pass::FixedUpdate);
        for (auto* s : systems_) s->physicsStep(*this, time_.fixedDeltaTime);
        ++time_.fixedStepCount;
    }

    runPendingStarts();
    runPass(Pass::Update);
    runSequences();
    runPass(Pass::LateUpdate);

    for (auto* s : systems_) s->render(*this);
    runPass(Pass::OnGui);

    flushDestroyed();
    if (!pendingScene_.empty()) {
        const std::string name = std::exchange(pendingScene_, {});
        try {
            loadSceneNow(name);
        } catch (const std::exception& e) { logError(std::string("scene '") + name + "' not loaded: " + e.what()); }
    }
}

void Engine::loadSceneNow(const std::string& name) {
    SaveHold saves(*plain_, *secure_);
    auto file = resources_.scenePath(name);
    if (!file) throw DataError(name, "", "bad scene name");
    const nlohmann::json& doc = resources_.loadJson(*file);
    // Build the new scene in full before the old one goes, so a bad file changes nothing.
    auto roots = buildSceneObjects(*this, resources_.displayName(*file), doc);
    switchToScene(name, std::move(roots));
}

void Engine::switchToScene(const std::string& name, std::vector<std::unique_ptr<GameObject>> roots) {
    // The pass lists are read off the new hierarchy in one walk once it stands.
    passes_.hold();
    for (auto& r : scene_->roots_) tearDown(*r);
    scene_->roots_.clear();
    // Destroys still queued for the old scene read empty now; those for kept objects stay.
    ++sceneGeneration_;
    ++changeEpoch_;
    ++structureEpoch_;
    scene_ = std::make_unique<Scene>(*this, name);
    time_.sceneTime = 0.0;
    for (auto& r : roots) scene_->addRoot(std::move(r));
    passes_.release();
    if (!passes_.held()) passes_.rebuild(*scene_, *persistent_);
    for (auto* s : systems_) s->sceneLoaded(*this);
}

GameObject& Engine::createObject(std::string name) { return scene_->createObject(std::move(name)); }

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (GameObject* o = scene_->find(nameOrPath)) return o;
    return persistent_->find(nameOrPath);
}

GameObject* Engine::instantiate(std::string_view resourcePath, GameObject* parent) {
    std::unique_ptr<GameObject> tree;
    try {
        tree = buildTemplate(*this, resourcePath);
    } catch (const std::exception& e) {
        logError(std::string("instantiate '") + std::string(resourcePath) + "': " + e.what());
        return nullptr;
    }
    return parent ? &parent->adoptChild(std::move(tree)) : &scene_->addRoot(std::move(tree));
}

void Engine::destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    auto mark = [](auto& self, GameObject& o) -> void {
        o.destroyPending_ = true;
        for (auto& ch : o.children_) self(self, *ch);
    };
    mark(mark, *object);
    ++changeEpoch_;
    ++structureEpoch_;
    doomedObjects_.emplace_back(object);
}

void Engine::destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    ++changeEpoch_;
    ++structureEpoch_;
    doomedComponents_.emplace_back(component);
}

void Engine::tearDown(Component& c) {
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        passes_.switchedOff(c);
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
    if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    c.awoken_ = false;
}

void Engine::tearDown(GameObject& o) {
    o.destroyPending_ = true;
    for (auto& c : o.components_) tearDown(*c);
    for (auto& ch : o.children_) tearDown(*ch);
}

void Engine::flushDestroyed() {
    // onDestroy may destroy more; keep going until the queues are empty.
    if (!doomedObjects_.empty() || !doomedComponents_.empty()) { // lists of the freed go stale
        ++changeEpoch_;
        ++structureEpoch_;
    }
    while (!doomedObjects_.empty() || !doomedComponents_.empty()) {
        auto comps = std::exchange(doomedComponents_, {});
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            tearDown(*c);
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::exchange(doomedObjects_, {});
        for (auto& ref : objs) {
            GameObject* o = ref.get();
            if (!o) continue;
            tearDown(*o);
            o->detach(); // frees the tree
        }
    }
}

bool Engine::keepAcrossScenes(Component& component) {
    const std::type_info& type = typeid(component);
    // A kept instance counts while it is switched off, too; only one on its way out does not.
    auto holdsAnother = [&](auto& self, const GameObject& o) -> bool {
        if (o.destroyPending_) return false;
        for (auto& c : o.components_) {
            const Component& other = *c;
            if (&other != &component && !other.destroyPending_ && typeid(other) == type) return true;
        }
        for (auto& ch : o.children_)
            if (self(self, *ch)) return true;
        return false;
    };
    for (auto& r : persistent_->roots_) {
        if (holdsAnother(holdsAnother, *r)) {
            destroy(&component.gameObject());
            return false;
        }
    }
    GameObject* root = &component.gameObject();
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistent_.get()) return true;
    std::unique_ptr<GameObject> tree = root->detach();
    if (!tree) return true;
    passes_.moved(persistent_->addRoot(std::move(tree)));
    return true;
}

void Engine::startSequence(Component& owner, Sequence sequence) {
    RunningSequence run{Ref<Component>(&owner), std::move(sequence)};
    bool alive = true;
    guarded(owner, "sequence", [&] { alive = run.sequence.step(); });
    if (alive && !run.sequence.done()) sequences_.push_back(std::move(run));
}

WaitUntil Engine::waitSeconds(double seconds) {
    // Counted on the game clock: it runs with the scene clock but does not restart at a
    // scene load, so a wait on a kept object that spans a load is not stretched.
    const double until = time_.gameTime + seconds;
    return waitUntil([this, until] { return time_.gameTime >= until; });
}

void Engine::runSequences() {
    // Sequences started during this pass are resumed from the next frame on.
    size_t count = sequences_.size();
    for (auto it = sequences_.begin(); count-- > 0;) {
        Component* owner = it->owner.get();
        bool alive = owner && !owner->destroyPending_ && !owner->gameObject().destroyPending() &&
                     owner->gameObject().activeInHierarchy();
        if (alive) {
            // A throw, from the sequence or from the condition it waits on, ends it.
            alive = false;
            guarded(*owner, "sequence", [&] { alive = it->sequence.step(); });
        }
        it = alive ? std::next(it) : sequences_.erase(it);
    }
}

} // namespace engine
