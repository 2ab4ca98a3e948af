#include "server/ScoreService.h"

#include "online/protocol/ScoreWire.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <chrono>
#include <charconv>
#include <cstdio>

namespace t2::server {

namespace {

using Clock = std::chrono::steady_clock;
thread_local Clock::time_point requestStart;

constexpr const char* kText = "text/plain; charset=utf-8";

void refuse(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_content(why + "\n", kText);
}

// The single value of a query field, or nothing when it is absent or repeated.
const std::string* single(const httplib::Request& req, const char* key) {
    if (req.get_param_value_count(key) != 1) return nullptr;
    return &req.params.find(key)->second;
}

bool isLowerHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isPrintable(const std::string& s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

ScoreService::ScoreService(const ServerConfig& config, ScoreStore& store)
    : config_(config), store_(store), limiter_(config.postBurst, config.postPerSecond) {}

void ScoreService::install(httplib::Server& server) {
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count();
        // req.path is the path alone: the query (with its signature) is never written. Control
        // bytes a client put in the path are shown as "?" so a line stays one line.
        std::string path = req.path.substr(0, 200);
        for (char& c : path)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        std::fprintf(stderr, "%s %s %d %.2fms\n", req.method.c_str(), path.c_str(), res.status, ms);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(res.status == 404 ? "not found\n" : "request refused\n", kText);
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "internal error");
    });

    server.Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\n", kText); });

    server.Get(std::string(online::kSettingsPath), [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(online::formatSettings(config_.settings), kText);
    });

    server.Get(std::string(online::kAddScorePath), [this](const httplib::Request& req, httplib::Response& res) {
        if (!limiter_.allow(req.remote_addr)) return refuse(res, 429, "too many posts, try again later");
        const std::string* name = single(req, "name");
        const std::string* score = single(req, "score");
        const std::string* hash = single(req, "hash");
        const std::string* guid = single(req, "guid");
        if (!name || !score || !hash || !guid) return refuse(res, 400, "need one each of name, score, hash and guid");
        if (name->size() > online::kMaxNameChars * 4) return refuse(res, 400, "name too long");
        if (guid->empty() || guid->size() > kMaxGuidBytes || !isPrintable(*guid)) return refuse(res, 400, "bad guid");
        if (!isLowerHex32(*hash)) return refuse(res, 400, "hash must be 32 lower-case hex digits");
        const auto seconds = online::parseScoreText(*score);
        if (!seconds) return refuse(res, 400, "score must be a plain decimal number of seconds");

        const std::string expected = online::scoreSignature(config_.scorePrefix, *name, *score, config_.scoreKey);
        if (CRYPTO_memcmp(expected.data(), hash->data(), expected.size()) != 0)
            return refuse(res, 403, "bad signature");

        if (*seconds < config_.minScore || *seconds > config_.maxScore) return refuse(res, 400, "score out of range");
        if (const auto problem = online::checkName(*name); problem != online::NameProblem::None)
            return refuse(res, 400, online::describe(problem));

        PostOutcome outcome;
        try {
            outcome = store_.submit(*guid, *name, *seconds, *score);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "score store: %s\n", e.what());
            return refuse(res, 503, "scores unavailable");
        }
        res.set_content(outcome == PostOutcome::Kept ? "kept\n" : "stored\n", kText);
    });

    server.Get(std::string(online::kDisplayPath), [this](const httplib::Request& req, httplib::Response& res) {
        std::int64_t page = 0;
        if (req.has_param("from")) {
            const std::string* from = single(req, "from");
            if (!from) return refuse(res, 400, "from given twice");
            const char* begin = from->data();
            const char* end = begin + from->size();
            const auto parsed = std::from_chars(begin, end, page);
            if (from->empty() || parsed.ptr != end ||
                (parsed.ec != std::errc{} && parsed.ec != std::errc::result_out_of_range))
                return refuse(res, 400, "from must be a whole number");
            if (parsed.ec == std::errc::result_out_of_range) page = (*from)[0] == '-' ? 0 : INT64_MAX;
        }
        if (page < 0) page = 0;
        std::vector<online::ListingRow> rows;
        constexpr std::int64_t kLastPage = std::int64_t{1} << 40;  // far beyond any table, and no overflow
        if (page <= kLastPage) {
            try {
                for (auto& s : store_.ranking(page * config_.pageRows, config_.pageRows))
                    rows.push_back({std::move(s.name), std::move(s.scoreText)});
            } catch (const std::exception& e) {
                std::fprintf(stderr, "score store: %s\n", e.what());
                return refuse(res, 503, "scores unavailable");
            }
        }
        res.set_content(online::formatListing(rows), kText);
    });
}

}  // namespace t2::server
