#include "engine/input/ControllerMappings.h"

#include <SDL.h>

#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"

namespace engine {

namespace {

// The system a line is for ("platform:Linux,"), empty when it names none.
std::string platformOf(const std::string& line) {
    const std::string field = "platform:";
    const size_t at = line.find(field);
    if (at == std::string::npos) return {};
    const size_t from = at + field.size();
    return line.substr(from, line.find(',', from) - from);
}

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && SDL_strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

} // namespace

int addControllerMappings(const std::filesystem::path& file) {
    // The player's file: read without blocking, so a FIFO or a device in its place is
    // refused instead of holding up the start.
    prefs::ReadResult read = prefs::readWholeFile(file, 16u << 20);
    if (read.status == prefs::ReadResult::Status::Missing) {
        log("input: no gamepad mappings of the player's (" + file.string() + "), SDL's own only");
        return 0;
    }
    if (read.status != prefs::ReadResult::Status::Ok) {
        logWarning("input: gamepad mappings " + file.string() + " not read (" + read.reason + "), SDL's own only");
        return 0;
    }
    std::istringstream in(std::move(read.bytes));
    // Line by line rather than SDL_GameControllerAddMappingsFromFile, so that a bad line
    // is reported by number and a line that names no system applies here too.
    const std::string here = SDL_GetPlatform();
    int added = 0, bad = 0, lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line.erase(0, start);
        if (const std::string platform = platformOf(line); !platform.empty() && !sameText(platform, here)) continue;
        if (SDL_GameControllerAddMapping(line.c_str()) >= 0) {
            ++added;
        } else if (++bad == 1) {
            logWarning("input: " + file.string() + ":" + std::to_string(lineNo) + ": not a gamepad mapping (" +
                       SDL_GetError() + "), skipped");
        }
    }
    if (bad > 1) logWarning("input: " + std::to_string(bad - 1) + " more bad line(s) in " + file.string() + " skipped");
    if (added == 0 && bad == 0) log("input: no gamepad mapping for this system in " + file.string());
    if (added > 0) log("input: " + std::to_string(added) + " gamepad mapping(s) from " + file.string());
    return added;
}

} // namespace engine
