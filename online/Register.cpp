#include "online/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "online/KorAds.h"

namespace online {

void registerComponents(engine::ComponentRegistry& r) {
    r.add<KorAds>("KorAds");
}

} // namespace online
