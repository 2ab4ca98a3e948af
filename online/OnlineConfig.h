// Where the online services are and how posts are signed, from the game's settings:
//   online.settings_server  base address of the settings service (no trailing "/")
//   online.score_server     base address of the score service
//   online.score_prefix     signing prefix shared with the score service (33 characters)
//   online.score_key        signing key shared with the score service (20 characters)
// The signing values are secrets: they are read from the settings only and never logged.
#pragma once
#include <string>

namespace engine {
class Settings;
}

namespace online {

// A local t2-server, when the settings name no server.
inline constexpr const char* kDefaultServer = "http://127.0.0.1:8080";

std::string settingsServer(const engine::Settings& settings);
std::string scoreServer(const engine::Settings& settings);
std::string scorePrefix(const engine::Settings& settings);
std::string scoreKey(const engine::Settings& settings);

} // namespace online
