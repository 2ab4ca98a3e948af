/*
 * Binds the garage's component classes, and three of their methods, to the strings by which data
 * can name them.
 */
#include "garage/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "garage/Garage.h"
#include "garage/ShopDyno.h"
#include "garage/TimeSlip.h"
#include "garage/UpgradeButton.h"
#include "garage/UpgradesTrigger.h"
#include "garage/wndUpgrades.h"

namespace garage {

// The strings are separate from the C++ names: a class can be renamed freely, but changing its
// string breaks data that still uses the old one.
void registerComponents(engine::ComponentRegistry& r) {
    r.add<UpgradeButton>("UpgradeButton");
    r.addOperation<UpgradeButton>("OnClick", &UpgradeButton::OnClick);
    r.addOperation<UpgradeButton>("PlayAudio", &UpgradeButton::PlayAudio);
    r.add<wndUpgrades>("wndUpgrades");
    r.addOperation<wndUpgrades>("SetupUpgradeButtons", &wndUpgrades::SetupUpgradeButtons);
    r.add<UpgradesTrigger>("UpgradesTrigger");
    r.add<ShopDyno>("ShopDyno");
    r.add<Garage>("Garage");
    r.add<ShowFactoryStatus>("ShowFactoryStatus");
    r.add<TimeSlip>("TimeSlip");
}

} // namespace garage
