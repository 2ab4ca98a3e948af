/*
 * Answers HTTP requests for the score server and logs a line for each answer. Posts take their own
 * path: post() checks them in order and queues them in the store, whose callback sends the answer
 * later, often on another thread. Other requests go through route(), which returns a response that
 * handle() sends before it returns. The rate limiter and the store are shared by the calling
 * threads, and the config and store are held by reference, so both must outlive the service.
 */
#include "server/ScoreService.h"

#include "online/protocol/ScoreWire.h"
#include "online/protocol/SettingsWire.h"
#include "server/Query.h"

#include <openssl/crypto.h>

#include <chrono>
#include <cstdio>
#include <future>

namespace t2::server {

namespace {

using Clock = std::chrono::steady_clock;

HttpResponse reply(int status, std::string body) { return HttpResponse{status, std::move(body) + "\n"}; }

bool isLowerHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isGuid(const std::string& s) {
    if (s.empty() || s.size() > kMaxGuidBytes) return false;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes are refused, while bytes from 0x80 up pass. Without the unsigned cast they
        // would be negative where char is signed and fail the test.
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

} // namespace

ScoreService::ScoreService(const ServerConfig& config, ScoreStore& store)
    : config_(config), store_(store), limiter_(config.postBurst, config.postPerSecond) {}

void ScoreService::handle(const HttpRequest& request, Reply answer) {
    // The path alone in the log: the query (with its signature) is never written. The front lets
    // only printable ASCII into a path, so a line stays one line.
    Reply logged = [start = Clock::now(), method = request.method, path = request.path.substr(0, 200),
                    answer = std::move(answer)](HttpResponse response) {
        // For a post this includes the wait in the store's queue and for its commit, as the
        // wrapper runs only when the answer is ready.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::fprintf(stderr, "%s %s %d %.2fms\n", method.c_str(), path.c_str(), response.status, ms);
        answer(std::move(response));
    };
    HttpResponse response;
    try {
        const bool isPost =
            request.path == online::kAddScorePath && (request.method == "GET" || request.method == "HEAD");
        // HEAD stores a post just as GET does. Nothing is sent from here: post() or the store's
        // callback calls logged.
        if (isPost) return post(request, logged);
        response = route(request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "t2-server: %s\n", e.what());
        response = reply(500, "internal error");
    }
    // Called outside the try, so an exception thrown while this response is sent does not lead to
    // a second answer.
    logged(std::move(response));
}

HttpResponse ScoreService::handle(const HttpRequest& request) {
    std::promise<HttpResponse> promise;
    auto answer = promise.get_future();
    handle(request, [&promise](HttpResponse r) { promise.set_value(std::move(r)); });
    return answer.get();
}

// Goes by the path alone: a display request with a wrong method counts as waiting too, though
// route() refuses it without asking the store.
bool ScoreService::answersAtOnce(const HttpRequest& request) { return request.path != online::kDisplayPath; }

HttpResponse ScoreService::route(const HttpRequest& request) {
    const std::string& path = request.path;
    // The add-score path is listed so that a wrong method on it gets 405 and not 404; its GET and
    // HEAD never come here.
    const bool known = path == "/health" || path == online::kSettingsPath || path == online::kAddScorePath ||
                       path == online::kDisplayPath;
    if (!known) return reply(404, "not found");
    if (request.method != "GET" && request.method != "HEAD") return reply(405, "only GET is served");
    if (path == "/health") return reply(200, "ok");
    // Built without reply(), which would add a newline to the formatted text.
    if (path == online::kSettingsPath) return HttpResponse{200, online::formatSettings(config_.settings)};
    return listing(request);
}

void ScoreService::post(const HttpRequest& request, const Reply& answer) {
    const auto refuse = [&answer](int status, std::string body) { answer(reply(status, std::move(body))); };
    // Comes before any parsing, so malformed and badly signed posts use up tokens too.
    if (!limiter_.allow(request.client)) return refuse(429, "too many posts, try again later");
    const auto query = Query::parse(request.query);
    if (!query) return refuse(400, "unreadable query");
    const std::string* name = query->single("name");
    const std::string* score = query->single("score");
    const std::string* hash = query->single("hash");
    const std::string* guid = query->single("guid");
    if (!name || !score || !hash || !guid) return refuse(400, "need one each of name, score, hash and guid");
    // A UTF-8 character takes at most four bytes, so this bounds the bytes to be signed before the
    // name itself is checked.
    if (name->size() > online::kMaxNameChars * 4) return refuse(400, "name too long");
    if (!isGuid(*guid)) return refuse(400, "bad guid");
    if (!isLowerHex32(*hash)) return refuse(400, "hash must be 32 lower-case hex digits");
    const auto seconds = online::parseScoreText(*score);
    if (!seconds) return refuse(400, "score must be a plain decimal number of seconds");

    // Signs the name and score as posted, after decoding. The normal form would not do: a client
    // that signed "7.250" would not match "7.25".
    const std::string expected = online::scoreSignature(config_.scorePrefix, *name, *score, config_.scoreKey);
    // The time taken does not depend on where the texts differ. It reads expected.size() bytes of
    // both, so the signature may not be longer than the 32 digits checked above.
    if (CRYPTO_memcmp(expected.data(), hash->data(), expected.size()) != 0) return refuse(403, "bad signature");

    // Range and name rules come after the signature, so a wrongly signed post gets 403 whatever
    // its time.
    if (*seconds < config_.minScore || *seconds > config_.maxScore) return refuse(400, "score out of range");
    if (const auto problem = online::checkName(*name); problem != online::NameProblem::None)
        return refuse(400, online::describe(problem));

    // The callback holds its own copy of answer because it can run after this call has returned.
    // The braces follow ScorePost's field order; name and scoreText are both strings, so swapping
    // them would still compile.
    store_.enqueue({*guid, *name, *seconds, normalScoreText(*score), *hash}, [answer](const PostResult& r) {
        if (!r.error.empty()) {
            std::fprintf(stderr, "score store: %s\n", r.error.c_str());
            return answer(reply(503, "scores unavailable"));
        }
        if (r.outcome == PostOutcome::Replayed)
            return answer(reply(409, "this signature was already used for another post"));
        // Added and Improved both read "stored"; "kept" means the device's earlier time was at
        // least as fast.
        answer(reply(200, r.outcome == PostOutcome::Kept ? "kept" : "stored"));
    });
}

HttpResponse ScoreService::listing(const HttpRequest& request) {
    const auto query = Query::parse(request.query);
    if (!query) return reply(400, "unreadable query");
    std::int64_t page = 0;
    if (query->count("from") > 0) {
        const std::string* from = query->single("from");
        if (!from) return reply(400, "from given twice");
        const auto parsed = parsePageNumber(*from);
        if (!parsed) return reply(400, "from must be a page number: digits only");
        page = *parsed;
    }
    // The guid is checked but has no effect on the rows; it may be absent or empty.
    if (query->count("guid") > 0) {
        const std::string* guid = query->single("guid");
        if (!guid || (!guid->empty() && !isGuid(*guid))) return reply(400, "bad guid");
    }
    std::vector<online::ListingRow> rows;
    // With page_rows at most 1000 the offset stays below about 1.1e15, well within 64 bits. A
    // later page gets an empty listing without a call to the store.
    constexpr std::int64_t kLastPage = std::int64_t{1} << 40; // far beyond any table, and no overflow
    if (page <= kLastPage) {
        try {
            for (auto& s : store_.ranking(page * config_.pageRows, config_.pageRows))
                rows.push_back({std::move(s.name), std::move(s.scoreText)});
        } catch (const std::exception& e) {
            // Caught here so that a failing store gives 503; handle() would turn it into 500.
            std::fprintf(stderr, "score store: %s\n", e.what());
            return reply(503, "scores unavailable");
        }
    }
    return HttpResponse{200, online::formatListing(rows)};
}

} // namespace t2::server
