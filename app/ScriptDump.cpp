// What a scripted run shows at its end: the scene and the active text labels.
#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "engine/core/Engine.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"

namespace app {

namespace {

void collect(const engine::GameObject& o, std::string& out) {
    if (!o.activeInHierarchy()) return;
    auto line = [&](const std::string& text) {
        const nlohmann::json j = {{"object", o.name}, {"text", text}};
        out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    };
    for (auto* t : o.getComponents<engine::Text>())
        if (t->enabled()) line(t->text);
    for (auto* t : o.getComponents<engine::TextMesh>())
        if (t->enabled()) line(t->text);
    for (auto& child : o.children()) collect(*child, out);
}

} // namespace

std::string dumpLabels(engine::Engine& engine) {
    // First the scene the run ended in, so a run that changes scenes can be checked.
    std::string out =
        nlohmann::json{{"scene", engine.sceneName()}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
        "\n";
    for (auto& root : engine.scene().roots()) collect(*root, out);
    for (auto& root : engine.keptObjects().roots()) collect(*root, out);
    return out;
}

} // namespace app
