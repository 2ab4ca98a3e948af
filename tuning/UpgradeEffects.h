// Effect components a part object may carry next to its record, one header per family.
// The tuned car calls each one's Apply in a fixed order: set applies the effect, clear
// reverses it.
#pragma once
#include "tuning/BoostUpgrades.h"
#include "tuning/ChassisUpgrades.h"
#include "tuning/DrivetrainUpgrades.h"
#include "tuning/ExhaustUpgrade.h"
#include "tuning/UpgradeEffect.h"

// Lights, gauges and looks.
class UpgradeXenon : public UpgradeEffect {};
class UpgradeBoostGauge : public UpgradeEffect {};
class SwitchDash : public UpgradeEffect {};
class UpgradeMaterial : public UpgradeEffect {};
class UpgradeVisibleParts : public UpgradeEffect {};
class UpgradeTacho : public UpgradeEffect {};
