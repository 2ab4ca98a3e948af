/*
 * Puts the player's car into the scene and gets it ready. start loads the car saved by index,
 * places it at the saved point and hands it to the highway stage if there is one; the mirror,
 * which is mounted on that car, and the controls follow, with the menu scene taking its own path
 * for the controls. Loading can be repeated: the former car is removed first.
 */
#include "modes/GameControl.h"

#include <cstdio>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/RenderComponents.h"
#include "highway/Highway.h"
#include "modes/Measure.h"
#include "presentation/Mirror.h"

namespace modes {

namespace {

constexpr const char* kStartPos = "StartPos";

bool inMenu(engine::Engine& e) { return e.sceneName() == "menu"; }

} // namespace

void GameControl::start() {
    Activate();
    if (!inMenu(engine())) activateControls();
}

void GameControl::Activate() {
    LoadLocalPlayerCarOffline();
    if (engine().sceneName() != "polygon") return;
    if (engine::GameObject* m = engine().find("measure"))
        if (auto* measure = m->getComponent<Measure>()) measure->Activate();
}

void GameControl::LoadLocalPlayerCarOffline() {
    if (engine::GameObject* old = car.get()) {
        // Renamed at once so that a look-up by the car's name this frame finds the new one.
        old->name += "(destroyed)";
        old->setActive(false);
        engine().destroy(old);
        // Emptied so that a failed instantiate below leaves no car rather than the one being
        // destroyed.
        car.reset();
    }
    engine::EncryptedStore& store = engine().securePrefs();
    const auto& names = catalogue::T2::CarNames();
    int index = store.getInt(keys::kCar, 0);
    // A saved index of -1, or one equal to the roster's size, falls back to 0 for this load; the
    // saved value itself is left alone.
    if (index < 0 || index >= int(names.size())) {
        engine::logWarning("GameControl: saved car index " + std::to_string(index) + " is outside the roster, using 0");
        index = 0;
    }
    const std::string& name = names[size_t(index)];
    engine::log("playerCar:" + name);
    engine::GameObject* created = engine().instantiate(name);
    if (!created) return; // the engine logged why
    created->name = name;
    car = created;

    playerPoint = store.getString(keys::kPlayerPoint, kStartPos);
    engine::GameObject* point = engine().find(playerPoint);
    // The saved point may not exist in this scene, so StartPos is tried next. If that is missing
    // too, the car stays where it was created.
    if (!point) {
        playerPoint = kStartPos;
        point = engine().find(playerPoint);
    }
    if (point) placeCar(point->position(), point->rotation());
    // Highway's road, traffic, distance label and end test each do nothing until this is set, and
    // a replaced car must be set again.
    if (engine::GameObject* h = engine().find("highway"))
        if (auto* stage = h->getComponent<highway::Highway>()) stage->car = created;
    PrepareParams();
}

void GameControl::placeCar(const glm::vec3& position, const glm::quat& rotation) {
    if (engine::GameObject* c = car.get()) engine::placeAt(*c, position, rotation);
}

void GameControl::PrepareParams() {
    LoadMirror();
    if (!inMenu(engine())) loadControlElements();
    else initCarControllerDirectly();
}

void GameControl::LoadMirror() {
    engine::GameObject* c = car.get();
    if (!c) return;
    if (engine().securePrefs().getInt("mirror", 0) != 1) return;
    engine::GameObject* mount = c->find("MirrorCamPos");
    if (!mount) {
        engine::logWarning("GameControl: car '" + c->name + "' has no MirrorCamPos, no mirror");
        return;
    }
    engine::GameObject* mirror = engine().instantiate("Effects/MirrorCamera", mount);
    if (!mirror) return;
    mirror->transform.localPosition = glm::vec3(0.f);
    mirror->setRotation(mount->rotation());
    auto* camera = mirror->getComponent<engine::Camera>();
    // The mirror sees as far as the scene's own camera: SkyCam if present, otherwise Cam.
    engine::GameObject* source = engine().find("SkyCam");
    if (!source) source = engine().find("Cam");
    if (camera && source)
        if (auto* sourceCamera = source->getComponent<engine::Camera>()) camera->farClip = sourceCamera->farClip;
    if (auto* reflection = mirror->getComponent<presentation::MirrorReflection>()) reflection->InitMirror();
    if (auto* custom = c->getComponent<presentation::CustomMirror>()) custom->Init(*mirror);
}

void GameControl::HideMessage() { hideMessageSystem(); }

void GameControl::RestorePlayer() { RestorePlayerAction(); }

void GameControl::RestorePlayerAction() {
    engine::GameObject* c = car.get();
    engine::GameObject* point = engine().find("vp1");
    if (!c || !point) {
        engine::logWarning("GameControl.RestorePlayer: no car or no \"vp1\" in this scene");
        return;
    }
    // Back onto the road across, keeping how far along it the car had come.
    const glm::vec3 road = point->position();
    const glm::vec3 from = c->position();
    // Unlike Highway::RestorePlayer, which goes back to the start, only x and y come from the
    // marker: a car at x 12, z 850 with "vp1" at x 2 lands at x 2, z 850, turned the marker's way.
    const glm::vec3 to{road.x, road.y, from.z};
    placeCar(to, point->rotation());
    char line[128];
    std::snprintf(line, sizeof line, "GameControl.RestorePlayer: the car from x=%.2f z=%.2f back on the road at x=%.2f",
                  from.x, from.z, to.x);
    engine::log(line);
}

} // namespace modes
