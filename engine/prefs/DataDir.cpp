#include "engine/prefs/DataDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace {

// An empty variable counts as unset, as the XDG rules ask.
const char* envValue(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

std::filesystem::path pickDataDir(const std::string& flagValue) {
    if (!flagValue.empty()) return flagValue;
    if (const char* dir = envValue("T2_DATA_DIR")) return dir;
    // XDG says relative values are invalid and must be ignored.
    if (const char* xdg = envValue("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "t2";
    if (const char* home = envValue("HOME")) return std::filesystem::path(home) / ".local" / "share" / "t2";
    throw std::runtime_error("no data folder: pass --data-dir or set T2_DATA_DIR, XDG_DATA_HOME or HOME");
}

} // namespace

std::filesystem::path resolveDataDir(const std::string& flagValue) {
    std::filesystem::path dir = pickDataDir(flagValue);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && !std::filesystem::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) throw std::runtime_error("cannot create data folder '" + dir.string() + "': " + ec.message());
    return dir;
}

} // namespace engine
