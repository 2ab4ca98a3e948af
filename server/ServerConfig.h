#pragma once
// What t2-server reads at start: a JSON file (the development one is server/config/dev.json),
// with the signing prefix and key taken from T2_SCORE_PREFIX and T2_SCORE_KEY when set.
#include "online/protocol/SettingsWire.h"

#include <string>

namespace t2::server {

struct ServerConfig {
    std::string scorePrefix; // secret: never logged
    std::string scoreKey;    // secret: never logged
    online::RemoteSettings settings;
    int pageRows = 10;           // rows per page of the listing; `from` counts pages
    double minScore = 1.0;       // seconds
    double maxScore = 1000.0;    // seconds
    double postBurst = 10;       // posts an address may send at once; 0 turns the limit off
    double postPerSecond = 1;    // posts an address earns back per second
    int threads = 64;            // workers answering complete requests; idle sockets hold none
    int requestTimeoutMs = 5000; // a whole request (and a keep-alive pause) must arrive within it
    int maxPerAddress = 32;      // open connections one client address may hold
    int maxConnections = 10000;  // open connections in all
    std::string trustedProxy;    // the reverse proxy's address: its X-Forwarded-For names the client
};

// The development configuration: the installed copy when the service is installed, else
// the source tree's.
std::string defaultConfigPath();

// Throws std::runtime_error with a message that never holds a secret.
ServerConfig loadConfig(const std::string& path);

} // namespace t2::server
