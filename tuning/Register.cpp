#include "tuning/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "tuning/KorCarDescription.h"
#include "tuning/Upgradable.h"
#include "tuning/Upgrade.h"
#include "tuning/UpgradeEffects.h"
#include "tuning/UpgradeWheels.h"

namespace tuning {

void registerComponents(engine::ComponentRegistry& r) {
    r.add<Upgradable>("Upgradable");
    r.add<Upgrade>("Upgrade");
    r.add<KorCarDescription>("KorCarDescription");
    r.add<UpgradeGearbox>("UpgradeGearbox");
    r.add<UpgradeMuffler>("UpgradeMuffler");
    r.add<UpgradeEngine>("UpgradeEngine");
    r.add<UpgradeLPack>("UpgradeLPack");
    r.add<UpgradeNozzles>("UpgradeNozzles");
    r.add<NewPerfomance>("NewPerfomance");
    r.add<UpgradeECU>("UpgradeECU");
    r.add<UpgradeTurbo>("UpgradeTurbo");
    r.add<UpgradeWeight>("UpgradeWeight");
    r.add<UpgradeAero>("UpgradeAero");
    r.add<UpgradeSuspension>("UpgradeSuspension");
    r.add<UpgradeWheels>("UpgradeWheels");
    r.add<UpgradeXenon>("UpgradeXenon");
    r.add<UpgradeBoostGauge>("UpgradeBoostGauge");
    r.add<SwitchDash>("SwitchDash");
    r.add<UpgradeMaterial>("UpgradeMaterial");
    r.add<UpgradeVisibleParts>("UpgradeVisibleParts");
    r.add<UpgradeTacho>("UpgradeTacho");
}

} // namespace tuning
