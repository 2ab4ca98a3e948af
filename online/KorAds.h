// The ad scheduler on the scene object "KorAds". For now a stand-in without an ad
// network: the driving controls may already call PossibleAdShow when the player
// leaves a drive, and it only notes the call in the log.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

class KorAds : public engine::Component {
public:
    KorAds() { skipFramePasses(); }

    // Maybe shows an ad as the player leaves a drive; here it logs "KorAds.PossibleAdShow".
    void PossibleAdShow();

    static void reflect(engine::Fields<KorAds>&) {}
};
