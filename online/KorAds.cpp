#include "online/KorAds.h"

#include "engine/core/Log.h"

void KorAds::PossibleAdShow() { engine::log("KorAds.PossibleAdShow"); }
