#include "online/HSController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "online/OnlineConfig.h"
#include "online/protocol/ScoreWire.h"

namespace {

namespace wire = t2::online;

// Starts a GET through the engine's client; null when the game runs without one.
std::shared_ptr<engine::HttpRequest> startGet(engine::Engine& engine, std::string url) {
    auto* http = engine.service<engine::HttpClient>();
    return http ? http->get(std::move(url)) : nullptr;
}

const char* kNoNetwork = "no network client";

} // namespace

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

engine::Sequence HSController::PostScores(std::string name, float score, std::string guid) {
    if (secretKey.empty() || prefix_.empty()) {
        // An unsigned post would only be refused: say why once, here.
        engine::logError("There was an error posting the high score: no signing values in the settings "
                         "(online.score_prefix, online.score_key)");
        co_return;
    }
    const std::string scoreText = wire::formatScore(score);
    const std::string hash = Md5Sum(name + scoreText);
    auto request = startGet(engine(), addScoreURL + wire::buildPostQuery(name, scoreText, hash, guid));
    if (request) co_await engine::untilDone(request);
    if (!request || !request->ok())
        engine::logWarning("There was an error posting the high score: " + (request ? request->error() : kNoNetwork));
}

engine::Sequence HSController::GetScores(engine::Ref<engine::Text> text, int from, engine::Ref<engine::Text> guid,
                                         std::function<void()> doLast) {
    if (from < 0) from = 0;
    const std::string id = guid ? guid->text : std::string();
    auto request = startGet(engine(), highscoreURL + wire::buildListingQuery(from, id));
    if (request) co_await engine::untilDone(request);
    const std::string body = request && request->ok()
                                 ? request->text()
                                 : std::string(kListingErrorText) + (request ? request->error() : kNoNetwork);
    if (text) text->text = body;
    if (doLast) doLast();
}
