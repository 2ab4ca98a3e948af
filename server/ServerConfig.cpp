/*
 * Builds the server's configuration from a JSON file and two environment variables, and refuses to
 * start with values the server could not work with. loadConfig() reads the secrets first, then the
 * optional settings over the defaults in ServerConfig, and checks ranges last, so the checks cover
 * defaults and file values alike. Failures it detects are thrown with the path in the message.
 */
#include "server/ServerConfig.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "t2/BuildInfo.h"

namespace t2::server {

std::string defaultConfigPath() {
    if (const auto installed = t2build::installedDataDir(); !installed.empty())
        return (installed / "server" / "dev.json").string();
    return T2_SERVER_DEFAULT_CONFIG;
}

namespace {

std::string secret(const char* envName, const nlohmann::json& online, const char* key) {
    // A variable that is set but empty counts as unset, and the file's value is used.
    if (const char* env = std::getenv(envName); env && *env) return env;
    // A value that is not a string counts as absent, so the caller reports a missing secret and
    // not a wrong type.
    if (online.contains(key) && online[key].is_string()) return online[key].get<std::string>();
    return {};
}

} // namespace

ServerConfig loadConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read config " + path);
    nlohmann::json doc;
    try {
        // The parser's own message is dropped, as it can quote text from the file, which may hold
        // the signing key.
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) { throw std::runtime_error("config " + path + " is not valid JSON"); }
    const nlohmann::json online = doc.value("online", nlohmann::json::object());
    const nlohmann::json server = doc.value("server", nlohmann::json::object());

    ServerConfig c;
    c.scorePrefix = secret("T2_SCORE_PREFIX", online, "score_prefix");
    c.scoreKey = secret("T2_SCORE_KEY", online, "score_key");
    if (c.scorePrefix.empty() || c.scoreKey.empty())
        throw std::runtime_error("no signing prefix or key: set T2_SCORE_PREFIX and T2_SCORE_KEY or "
                                 "online.score_prefix and online.score_key in " +
                                 path);
    try {
        const auto reply = server.value("settings_reply", nlohmann::json::object());
        // A missing key keeps the default already in c, while one of the wrong type throws.
        // Numbers convert to the default's type: a page_rows of 10.9 is read as 10.
        c.settings.aRate = reply.value("ARate", c.settings.aRate);
        c.settings.avRate = reply.value("AVRate", c.settings.avRate);
        c.settings.ruCaption = reply.value("AVRuCaption", std::string{});
        c.settings.enCaption = reply.value("AVEnCaption", std::string{});
        c.settings.link = reply.value("AVLink", std::string{});
        c.pageRows = server.value("page_rows", c.pageRows);
        c.minScore = server.value("min_score", c.minScore);
        c.maxScore = server.value("max_score", c.maxScore);
        c.postBurst = server.value("post_burst", c.postBurst);
        c.postPerSecond = server.value("post_per_second", c.postPerSecond);
        c.threads = server.value("threads", c.threads);
        c.requestTimeoutMs = server.value("request_timeout_ms", c.requestTimeoutMs);
        c.maxPerAddress = server.value("max_connections_per_address", c.maxPerAddress);
        c.maxConnections = server.value("max_connections", c.maxConnections);
        c.trustedProxy = server.value("trusted_proxy", c.trustedProxy);
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("config " + path + ": a server setting has the wrong type");
    }
    if (!online::isSendable(c.settings))
        throw std::runtime_error("config " + path + ": settings_reply texts may not hold commas or control characters");
    // The upper bound also keeps the row offset of a listing, page times pageRows, from
    // overflowing.
    if (c.pageRows < 1 || c.pageRows > 1000) throw std::runtime_error("config " + path + ": page_rows must be 1..1000");
    // Both comparisons are strict: a minimum of 0, or one equal to the maximum, is refused.
    if (!(c.minScore > 0 && c.minScore < c.maxScore)) throw std::runtime_error("config " + path + ": bad score range");
    // Unlike the other limits, a thread count below 1 is raised to 1 without an error.
    if (c.threads < 1) c.threads = 1;
    if (c.requestTimeoutMs < 100 || c.maxPerAddress < 1 || c.maxConnections < 1)
        throw std::runtime_error("config " + path +
                                 ": request_timeout_ms must be at least 100 and the "
                                 "connection caps at least 1");
    return c;
}

} // namespace t2::server
