#include "online/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "online/HSController.h"
#include "online/KorAds.h"
#include "online/KorLeaderboard.h"
#include "online/KorServer.h"

namespace online {

void registerComponents(engine::ComponentRegistry& r) {
    r.add<KorAds>("KorAds");
    r.add<KorServer>("KorServer");
    r.add<HSController>("HSController");
    r.add<KorLeaderboard>("KorLeaderboard");
}

} // namespace online
