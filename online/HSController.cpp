/*
 * Talks to the score service in coroutines that wait for a reply without blocking the frame.
 * PostScores and SendPending both end in post, which stores the time, signs and sends it, and
 * clears it once the server has given a final answer. GetScores is independent of that path and
 * only fills a label. The signing values and addresses are read in awake, so it must run before
 * any request.
 */
#include "online/HSController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "online/OnlineConfig.h"
#include "online/protocol/ScoreWire.h"

namespace online {

namespace {

namespace wire = t2::online;

// Starts a GET through the engine's client; null when the game runs without one.
std::shared_ptr<engine::HttpRequest> startGet(engine::Engine& engine, std::string url) {
    auto* http = engine.service<engine::HttpClient>();
    return http ? http->get(std::move(url)) : nullptr;
}

const char* kNoNetwork = "no network client";

} // namespace

// Addresses already set in the scene win over the settings; the signing values come from the
// settings alone.
void HSController::awake() {
    const auto& settings = engine().settings();
    secretKey = online::scoreKey(settings);
    prefix_ = online::scorePrefix(settings);
    const std::string server = online::scoreServer(settings);
    if (addScoreURL.empty()) addScoreURL = server + std::string(wire::kAddScorePath) + "?";
    if (highscoreURL.empty()) highscoreURL = server + std::string(wire::kDisplayPath) + "?";
}

std::string HSController::Md5Sum(const std::string& strToEncrypt) const {
    return wire::md5Hex(prefix_ + strToEncrypt + secretKey);
}

void HSController::start() {
    if (sendPendingOnStart && !gameObject().destroyPending() && online::pendingScore(engine().securePrefs()))
        engine().startSequence(*this, SendPending({}));
}

engine::Sequence HSController::PostScores(std::string name, float score, std::string guid,
                                          std::function<void()> doLast) {
    return post({std::move(name), wire::formatScore(score), std::move(guid)}, std::move(doLast));
}

// Does not send a second copy while a post is in flight, but waits for that one, so doLast still
// runs after it ends. With nothing pending doLast runs at once.
engine::Sequence HSController::SendPending(std::function<void()> doLast) {
    if (sending_) return afterPost(std::move(doLast)); // the pending time is on its way already
    if (const auto pending = online::pendingScore(engine().securePrefs())) return post(*pending, std::move(doLast));
    if (doLast) doLast();
    return {};
}

engine::Sequence HSController::afterPost(std::function<void()> doLast) {
    co_await engine::waitUntil([this] { return !sending_; });
    if (doLast) doLast();
}

// The score and callback are taken by value because the coroutine outlives the call that started
// it.
engine::Sequence HSController::post(online::PendingScore score, std::function<void()> doLast) {
    if (secretKey.empty() || prefix_.empty()) {
        // An unsigned post would only be refused: say why once, here.
        engine::logError("There was an error posting the high score: no signing values in the settings "
                         "(online.score_prefix, online.score_key)");
        if (doLast) doLast();
        co_return;
    }
    // Kept before it is sent: a lost connection or a killed game keeps it for later.
    auto& store = engine().securePrefs();
    online::keepPending(store, score);
    // The signature covers the name directly followed by the formatted score, the same strings
    // that go into the query; the guid is not signed.
    const std::string hash = Md5Sum(score.name + score.score);
    auto request = startGet(engine(), addScoreURL + wire::buildPostQuery(score.name, score.score, hash, score.guid));
    sending_ = true;
    if (request) co_await engine::untilDone(request);
    sending_ = false;
    // Status 0 stands for no client at all and counts as unanswered. So 403 drops the pending
    // time, while 0, 408, 429 and 503 keep it for another try.
    const long status = request ? request->status() : 0;
    // A refusal is for good (a bad name or signature); a busy server is asked again later.
    const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
    if (request && (request->ok() || refused)) online::answered(store, score);
    if (!request || !request->ok())
        engine::logWarning("There was an error posting the high score: " + (request ? request->error() : kNoNetwork) +
                           (refused ? "" : "; kept to send again"));
    if (doLast) doLast();
}

engine::Sequence HSController::GetScores(engine::Ref<engine::Text> text, int from, engine::Ref<engine::Text> guid,
                                         std::function<void()> doLast) {
    if (from < 0) from = 0;
    // Copied before the wait, so later changes to that label do not affect this request.
    const std::string id = guid ? guid->text : std::string();
    auto request = startGet(engine(), highscoreURL + wire::buildListingQuery(from, id));
    if (request) co_await engine::untilDone(request);
    const std::string body = request && request->ok()
                                 ? request->text()
                                 : std::string(kListingErrorText) + (request ? request->error() : kNoNetwork);
    // Tested only after the wait, since the label may have gone with its screen in the meantime;
    // doLast runs either way.
    if (text) text->text = body;
    if (doLast) doLast();
}

} // namespace online
