/*
 * Keeps one unsent time as three stored strings and counts it as present only when its score text
 * parses. keepPending fills the record and answered empties it, each saving the store at once
 * after a change.
 */
#include "online/PendingScore.h"

#include "engine/prefs/EncryptedStore.h"
#include "online/protocol/ScoreWire.h"

namespace online {

namespace {

constexpr const char* kName = "pending_score_name";
constexpr const char* kScore = "pending_score";
constexpr const char* kGuid = "pending_score_guid";

} // namespace

std::optional<PendingScore> pendingScore(const engine::EncryptedStore& store) {
    PendingScore p{store.getString(kName, ""), store.getString(kScore, ""), store.getString(kGuid, "")};
    if (p.score.empty() || !t2::online::parseScoreText(p.score)) return std::nullopt;
    return p;
}

bool keepPending(engine::EncryptedStore& store, const PendingScore& score) {
    if (const auto old = pendingScore(store)) {
        // The dereference holds because pendingScore returns only records whose score parses.
        const double was = *t2::online::parseScoreText(old->score);
        const auto now = t2::online::parseScoreText(score.score);
        // The times are seconds, so smaller wins: against a pending 9.50, 10.20 is refused, while
        // 9.10 or an equal 9.50 replaces it.
        if (now && was < *now) return false;
    }
    store.setString(kName, score.name);
    store.setString(kScore, score.score);
    store.setString(kGuid, score.guid);
    store.save();
    return true;
}

void answered(engine::EncryptedStore& store, const PendingScore& score) {
    const auto p = pendingScore(store);
    if (!p || p->name != score.name || p->score != score.score || p->guid != score.guid) return;
    store.setString(kScore, "");
    store.setString(kName, "");
    store.setString(kGuid, "");
    store.save();
}

} // namespace online
