/*
 * Reads the service addresses and signing values from the settings; only the addresses have a
 * default and lose trailing slashes.
 */
#include "online/OnlineConfig.h"

#include "engine/core/Settings.h"

namespace online {

namespace {

// Trailing slashes are cut because the settings request appends a path with its own: "base//"
// becomes "base", and an empty value stays empty.
std::string baseAddress(const engine::Settings& settings, const char* key) {
    std::string base = settings.getString(key, kDefaultServer);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

} // namespace

std::string settingsServer(const engine::Settings& settings) { return baseAddress(settings, "online.settings_server"); }
std::string scoreServer(const engine::Settings& settings) { return baseAddress(settings, "online.score_server"); }
std::string scorePrefix(const engine::Settings& settings) { return settings.getString("online.score_prefix"); }
std::string scoreKey(const engine::Settings& settings) { return settings.getString("online.score_key"); }

} // namespace online
