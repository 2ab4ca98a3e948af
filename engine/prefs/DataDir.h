// Where the game keeps the player's saved state on this machine.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Picks the data folder: the --data-dir flag when non-empty, else $T2_DATA_DIR,
// else $XDG_DATA_HOME/t2, else $HOME/.local/share/t2. Creates it with its parents.
// Throws std::runtime_error naming the folder when it cannot be created.
std::filesystem::path resolveDataDir(const std::string& flagValue);

} // namespace engine
