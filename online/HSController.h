// The score service's client: builds, signs and sends the two requests of the leaderboard,
// publishing a best time and fetching a page of the ranking. Each request is a step
// sequence that the screen starts; it waits for its answer across frames.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Text.h"
#include "online/PendingScore.h"

namespace online {

// How the text of a failed listing request begins; the error itself follows.
inline constexpr std::string_view kListingErrorText = "There was an error getting the high score: ";

class HSController : public engine::Component {
public:
    // The signing key shared with the score service; taken from the setting
    // "online.score_key" when the component wakes, never from scene data.
    std::string secretKey;
    // "<score server>/tamber2/addscore.php?" and "<score server>/tamber2/display.php?";
    // empty in the scene takes the setting "online.score_server".
    std::string addScoreURL;
    std::string highscoreURL;

    // Sends the time still pending from an earlier run when the component starts: set on
    // the controller that lives across scenes, so the time goes out at the game's start.
    bool sendPendingOnStart = false;

    void awake() override;
    void start() override;

    // Sends the signed post of a best time and logs a failure; shows nothing. The time is
    // kept as pending until the server has answered it; doLast runs when the post ends.
    engine::Sequence PostScores(std::string name, float score, std::string guid, std::function<void()> doLast = {});
    // Sends the pending time, if there is one, then calls doLast.
    engine::Sequence SendPending(std::function<void()> doLast);
    // Fetches the page `from` (0 when negative), puts the reply body or an error text into
    // `text`, then calls doLast.
    engine::Sequence GetScores(engine::Ref<engine::Text> text, int from, engine::Ref<engine::Text> guid,
                               std::function<void()> doLast);
    // MD5 of the signing prefix + strToEncrypt + secretKey, 32 lower-case hex digits.
    std::string Md5Sum(const std::string& strToEncrypt) const;

    static void reflect(engine::Fields<HSController>& f) {
        f("addScoreURL", &HSController::addScoreURL)("highscoreURL", &HSController::highscoreURL)(
            "sendPendingOnStart", &HSController::sendPendingOnStart);
    }

private:
    engine::Sequence post(online::PendingScore score, std::function<void()> doLast);
    engine::Sequence afterPost(std::function<void()> doLast);
    bool sending_ = false; // a post is waiting for its answer
    std::string prefix_;   // the signing prefix, from "online.score_prefix"
};

} // namespace online
