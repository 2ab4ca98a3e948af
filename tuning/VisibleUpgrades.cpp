#include "tuning/VisibleUpgrades.h"

#include "engine/core/Log.h"
#include "presentation/HeadLamps.h"
#include "tuning/Upgradable.h"

namespace tuning {

using engine::GameObject;

namespace {

void setLight(GameObject* lamp, float intensity, const glm::vec4& colour) {
    if (!lamp) return;
    if (engine::Light* light = lamp->getComponent<engine::Light>()) {
        light->intensity = intensity;
        light->color = glm::vec3(colour);
    }
}

} // namespace

void UpgradeXenon::InstallXenon(Upgradable& car, const UpgradeXenon* part, bool bSetup) {
    presentation::HeadLamps* lamps = car.carRoot().getComponent<presentation::HeadLamps>();
    if (!lamps) return; // a car without headlights
    if (bSetup) {
        if (!part) return;
        setLight(lamps->Spotlight.get(), part->XenonBrightness, part->XenonColor);
        setLight(lamps->SpotlightFar.get(), part->XenonBrightness, part->XenonColor);
    } else {
        setLight(lamps->Spotlight.get(), car.light_near_intensity, car.light_near_color);
        setLight(lamps->SpotlightFar.get(), car.light_far_intensity, car.light_far_color);
    }
}

void UpgradeBoostGauge::InstallBoostGauge(Upgradable& car, const UpgradeBoostGauge* part, bool bSetup) {
    presentation::DashBoard* dash = car.ds.get();
    if (!dash) return;
    if (bSetup) {
        if (!part) return;
        dash->boost_gauge_arrow = part->boost_arrow.get();
        dash->boost_gauge_arrow_start = part->start_angle_boost_arrow;
        dash->boost_gauge_factor = part->boost_arrow_factor;
    } else {
        // Off as on a car that never had one, like the second tachometer below.
        dash->boost_gauge_arrow.reset();
        dash->boost_gauge_arrow_start = 0.f;
        dash->boost_gauge_factor = 0.f;
        dash->boost_gauge_arrow_actual = 0.f;
    }
}

void UpgradeTacho::Apply(Upgradable& car, bool bSetup) {
    presentation::DashBoard* dash = car.ds.get();
    if (!dash) return;
    if (bSetup) {
        dash->tachoMeterNeedleOnBoard2 = tacho_needle.get();
        dash->RPMFactor2 = RPMFactor;
        dash->tachoMeterNeedleAngle2 = tacho_needle_start_angle;
    } else {
        dash->tachoMeterNeedleOnBoard2.reset();
        dash->RPMFactor2 = 0.f;
        dash->tachoMeterNeedleAngle2 = 0.f;
    }
}

void SwitchDash::reflect(engine::Fields<SwitchDash>& f) {
    using S = SwitchDash;
    f("db", &S::db)("new_speedo_arrow", &S::new_speedo_arrow)("new_tacho_arrow", &S::new_tacho_arrow)(
        "new_RPMfactor", &S::new_RPMfactor)("new_speedoFactor", &S::new_speedoFactor)(
        "new_speedoAngle", &S::new_speedoAngle)("new_tachoAngle", &S::new_tachoAngle)(
        "old_speedo_arrow", &S::old_speedo_arrow)("old_tacho_arrow", &S::old_tacho_arrow)(
        "old_RPMfactor", &S::old_RPMfactor)("old_speedoFactor", &S::old_speedoFactor)(
        "old_speedoAngle", &S::old_speedoAngle)("old_tachoAngle", &S::old_tachoAngle);
}

void SwitchDash::Apply(Upgradable&, bool bSetup) {
    if (!db) {
        engine::logWarning("SwitchDash: part '" + gameObject().name + "' names no dashboard");
        return;
    }
    if (bSetup) {
        RememberOldDashboardValues();
        SetNewValuesToDashBoard();
    } else {
        ReturnOldValuesToDashboard();
    }
}

void SwitchDash::RememberOldDashboardValues() {
    if (!db) return;
    old_speedo_arrow = db->speedoMeterNeedleOnBoard.get();
    old_tacho_arrow = db->tachoMeterNeedleOnBoard.get();
    old_RPMfactor = db->RPMFactor;
    old_speedoFactor = db->speedoMeterFactor;
    old_speedoAngle = db->speedoMeterNeedleAngle;
    old_tachoAngle = db->tachoMeterNeedleAngle;
}

void SwitchDash::SetNewValuesToDashBoard() {
    if (!db) return;
    db->speedoMeterNeedleOnBoard = new_speedo_arrow.get();
    db->tachoMeterNeedleOnBoard = new_tacho_arrow.get();
    db->RPMFactor = new_RPMfactor;
    db->speedoMeterFactor = new_speedoFactor;
    db->speedoMeterNeedleAngle = new_speedoAngle;
    db->tachoMeterNeedleAngle = new_tachoAngle;
}

void SwitchDash::ReturnOldValuesToDashboard() {
    if (!db) return;
    db->speedoMeterNeedleOnBoard = old_speedo_arrow.get();
    db->tachoMeterNeedleOnBoard = old_tacho_arrow.get();
    db->RPMFactor = old_RPMfactor;
    db->speedoMeterFactor = old_speedoFactor;
    db->speedoMeterNeedleAngle = old_speedoAngle;
    db->tachoMeterNeedleAngle = old_tachoAngle;
}

void UpgradeMaterial::Apply(Upgradable&, bool bSetup) {
    for (const auto& mesh : parts)
        if (engine::MeshRenderer* m = mesh.get()) m->material = bSetup ? mtlInstalled : mtlDefault;
}

void UpgradeVisibleParts::Apply(Upgradable&, bool bSetup) {
    for (const auto& o : visibleParts)
        if (GameObject* g = o.get()) g->setActive(bSetup);
    for (const auto& o : hiddenParts)
        if (GameObject* g = o.get()) g->setActive(!bSetup);
}

} // namespace tuning
