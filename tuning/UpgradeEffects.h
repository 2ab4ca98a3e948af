// Effect components a part object may carry next to its record, one header per family.
// The tuned car calls each one's Apply in a fixed order: set applies the effect, clear
// reverses it.
#pragma once
#include "tuning/BoostUpgrades.h"
#include "tuning/ChassisUpgrades.h"
#include "tuning/DrivetrainUpgrades.h"
#include "tuning/ExhaustUpgrade.h"
#include "tuning/UpgradeEffect.h"
#include "tuning/VisibleUpgrades.h"
