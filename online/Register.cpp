/*
 * Binds four component classes to text names, then gives KorLeaderboard five named operations,
 * each tied to one of its member functions.
 */
#include "online/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "online/HSController.h"
#include "online/KorAds.h"
#include "online/KorLeaderboard.h"
#include "online/KorServer.h"

namespace online {

void registerComponents(engine::ComponentRegistry& r) {
    // The string is the registered name, kept apart from the C++ identifier, so renaming a class
    // does not by itself change it.
    r.add<KorAds>("KorAds");
    r.add<KorServer>("KorServer");
    r.add<HSController>("HSController");
    r.add<KorLeaderboard>("KorLeaderboard");
    // The leaderboard's buttons.
    r.addOperation<KorLeaderboard>("Up", &KorLeaderboard::Up);
    r.addOperation<KorLeaderboard>("Down", &KorLeaderboard::Down);
    r.addOperation<KorLeaderboard>("Publish", &KorLeaderboard::Publish);
    r.addOperation<KorLeaderboard>("ExitScene", &KorLeaderboard::ExitScene);
    r.addOperation<KorLeaderboard>("Refresh", &KorLeaderboard::Refresh);
}

} // namespace online
