// Makes an engine ready to run the game's scenes: registers every component type that
// scene and template files may name, installs physics, and binds the stores the
// catalogue's helpers read. The executable adds the player-facing systems (window,
// input, sound, network) that tests install only where they need them.
#pragma once
#include <filesystem>
#include <string>

namespace engine {
class Engine;
}

namespace app {

void installGame(engine::Engine& engine);

// The shipped assets: the folder given (--assets), else $T2_ASSETS_DIR, else the data
// folder of an installed game, else the source tree the program was built from.
std::filesystem::path findAssets(const std::string& given = {});

} // namespace app
