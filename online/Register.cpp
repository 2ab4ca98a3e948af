#include "online/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "online/HSController.h"
#include "online/KorAds.h"
#include "online/KorLeaderboard.h"
#include "online/KorServer.h"
#include "online/MsgEvacuator.h"

namespace online {

void registerComponents(engine::ComponentRegistry& r) {
    r.add<KorAds>("KorAds");
    r.add<KorServer>("KorServer");
    r.add<HSController>("HSController");
    r.add<KorLeaderboard>("KorLeaderboard");
    r.add<MsgEvacuator>("MsgEvacuator");
    // What buttons and menu commands may ask of the ad scheduler.
    r.addOperation<KorAds>("ShowNextAd", &KorAds::ShowNextAd);
    r.addOperation<KorAds>("PossibleAdShow", &KorAds::PossibleAdShow);
    r.addOperation<KorAds>("ShowInterstital", &KorAds::ShowInterstital);
    r.addOperation<KorAds>("ShowRewarded", &KorAds::ShowRewarded);
    r.addOperation<KorAds>("BreakTask", &KorAds::BreakTask);
    // The tow-truck offer's buttons.
    r.addOperation<MsgEvacuator>("OnViewAdButtonPressed", &MsgEvacuator::OnViewAdButtonPressed);
    r.addOperation<MsgEvacuator>("OnExitButtonPressed", &MsgEvacuator::OnExitButtonPressed);
    // The leaderboard's buttons.
    r.addOperation<KorLeaderboard>("Up", &KorLeaderboard::Up);
    r.addOperation<KorLeaderboard>("Down", &KorLeaderboard::Down);
    r.addOperation<KorLeaderboard>("Publish", &KorLeaderboard::Publish);
    r.addOperation<KorLeaderboard>("ExitScene", &KorLeaderboard::ExitScene);
    r.addOperation<KorLeaderboard>("Refresh", &KorLeaderboard::Refresh);
}

} // namespace online
