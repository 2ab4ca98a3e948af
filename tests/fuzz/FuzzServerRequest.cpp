// The service's request handling: routing, the strict query reading, name and score
// checks, the signature and the store, for any request target. The input is the target
// as a client sends it ("/tamber2/display.php?&from=0&guid=g"); the store is a real SQLite
// file in a temporary folder. Every answer must be a real HTTP status with a body the
// game can read.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "server/ScoreService.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"

namespace {

struct Service {
    t2::server::ServerConfig config;
    std::unique_ptr<t2::server::SqliteScoreStore> store;
    std::unique_ptr<t2::server::ScoreService> service;

    Service() {
        config = t2::server::loadConfig(t2::server::defaultConfigPath());
        config.postBurst = 0; // no rate limit: every input reaches the checks behind it
        const auto dir = std::filesystem::temp_directory_path() / ("t2-fuzz-server-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<t2::server::SqliteScoreStore>((dir / "scores.sqlite").string());
        service = std::make_unique<t2::server::ScoreService>(config, *store);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static Service s;
    const std::string_view target(reinterpret_cast<const char*>(bytes), size);
    t2::server::HttpRequest request;
    request.method = "GET";
    const size_t q = target.find('?');
    request.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) request.query = std::string(target.substr(q + 1));
    request.client = "127.0.0.1";
    const t2::server::HttpResponse response = s.service->handle(request);
    if (response.status < 100 || response.status > 599) std::abort();
    return 0;
}
