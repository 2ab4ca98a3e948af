/*
 * Turns scene and object names into engine calls for the buttons. Both fadeTo and callOn look
 * their object up anew on each call, so no reference is kept across scene changes.
 */
#include "ui/SceneCalls.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/widgets/UiEvent.h"
#include "ui/FaderUI.h"

namespace ui {

bool sceneExists(engine::Engine& engine, const std::string& name) {
    const auto path = engine.resources().scenePath(name);
    std::error_code ec;
    // The error_code overload gives false on a file system failure instead of throwing, and an
    // empty path is caught before it is dereferenced.
    return path && std::filesystem::is_regular_file(*path, ec);
}

void fadeTo(engine::Engine& engine, const std::string& scene) {
    if (engine::GameObject* object = engine.find("Fader"))
        if (auto* fader = object->getComponent<FaderUI>()) return fader->FadeOut(scene);
    // Reached when either the object or its FaderUI is absent.
    if (scene == "Quit") engine.quit();
    else engine.loadScene(scene);
}

bool callOn(const engine::Component& sender, std::string_view object, const std::string& method) {
    engine::GameObject* target = sender.engine().find(object);
    if (!target) return false;
    engine::PersistentCall call;
    call.target = target;
    call.method = method;
    return engine::invokePersistentCall(sender, call, {});
}

} // namespace ui
