// The player's own gamepad mappings: a file in SDL's game-controller database format
// (one "GUID,name,a:b0,b:b1,...,platform:Linux," line per pad), so a pad SDL does not
// know can be mapped without a rebuild.
#pragma once
#include <filesystem>

namespace engine {

// Adds the mappings of file to those SDL knows, or replaces them; a mapping for a pad
// that is plugged in takes effect at once. Blank lines, # comments and the lines of
// other systems are skipped; a missing file is skipped, and bad lines are logged and
// change nothing. Returns the number of mappings taken.
int addControllerMappings(const std::filesystem::path& file);

} // namespace engine
