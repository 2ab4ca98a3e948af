/*
 * Turns clock, distance and speed samples of a run into split times, then sets them beside the
 * car's saved slip. Arm fixes the moment the reaction counts from, Start clears the slip, and each
 * Sample is compared with the one before to find the marks crossed in between. The sample that
 * reaches 1000 m calls finish, which reads the old best, saves a faster run and fills the panel;
 * later samples are ignored.
 */
#include "garage/TimeSlip.h"

#include <cstdio>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "tuning/Upgradable.h"

namespace garage {

namespace {

constexpr float kFeet60 = 18.288f; // 60 ft in metres

struct Field {
    float SlipTimes::*value;
    const char* key;
};
// best() reads and finish() writes through this table, so both use the same keys. Renaming a key
// leaves values already saved under the old one unread.
const Field kFields[] = {{&SlipTimes::reaction, "reaction"}, {&SlipTimes::ft60, "ft60"},
                         {&SlipTimes::t100, "t100"},         {&SlipTimes::t400, "t400"},
                         {&SlipTimes::trap400, "trap400"},   {&SlipTimes::t1000, "t1000"}};

std::string slipKey(const std::string& car, const char* field) { return car + "_slip_" + field; }

std::string cell(float v, const char* format) {
    if (v < 0.f) return "-";
    char b[32];
    std::snprintf(b, sizeof b, format, double(v));
    return b;
}

} // namespace

void TimeSlip::Arm(float t) {
    armedAt_ = t;
    if (panel) panel->setActive(false);
}

void TimeSlip::Start(float t) {
    // Repeated calls are ignored, so the reaction and splits of the run under way survive.
    if (started_) return;
    started_ = true;
    run_ = {};
    run_.reaction = std::max(0.f, t - armedAt_);
    lastTime_ = lastDistance_ = lastSpeed_ = 0.f;
}

void TimeSlip::Sample(float runTime, float distance, float speedKmh) {
    if (!started_ || finished_) return;
    // When a mark was crossed between the last sample and this one, by straight-line
    // interpolation of the quantity that defines it.
    auto crossed = [&](float& slot, float before, float now, float mark) {
        if (slot >= 0.f || now < mark) return false;
        // With 390 m at 12.0 s and 410 m at 12.5 s, the 400 m mark gives f = 0.5 and a time of
        // 12.25 s. The fallback of 1 avoids a division by zero and takes the current sample's
        // time.
        const float f = now > before ? (mark - before) / (now - before) : 1.f;
        slot = lastTime_ + (runTime - lastTime_) * std::clamp(f, 0.f, 1.f);
        return true;
    };
    crossed(run_.ft60, lastDistance_, distance, kFeet60);
    crossed(run_.t100, lastSpeed_, speedKmh, 100.f);
    if (crossed(run_.t400, lastDistance_, distance, 400.f)) {
        // Needs the previous sample, so it comes before the last values are overwritten. Halfway
        // between 150 and 152 km/h gives a trap speed of 151.
        const float f = distance > lastDistance_ ? (400.f - lastDistance_) / (distance - lastDistance_) : 1.f;
        run_.trap400 = lastSpeed_ + (speedKmh - lastSpeed_) * std::clamp(f, 0.f, 1.f);
    }
    const bool done = crossed(run_.t1000, lastDistance_, distance, 1000.f);
    lastTime_ = runTime, lastDistance_ = distance, lastSpeed_ = speedKmh;
    if (done) finish();
}

std::string TimeSlip::carName() const {
    engine::GameObject* o = engine().find("Upgradable");
    const tuning::Upgradable* u = o ? o->getComponent<tuning::Upgradable>() : nullptr;
    return u ? u->car_name : std::string();
}

SlipTimes TimeSlip::best(const std::string& car) const {
    SlipTimes b;
    const auto& store = engine().securePrefs();
    for (const Field& f : kFields) b.*f.value = store.getFloat(slipKey(car, f.key), -1.f);
    return b;
}

void TimeSlip::finish() {
    finished_ = true;
    const std::string car = carName();
    SlipTimes previous = best(car);
    // The 400 m time alone decides, and the whole slip is replaced, so the saved figures come from
    // one run even if an older split was better.
    if (!car.empty() && (previous.t400 < 0.f || run_.t400 < previous.t400)) {
        auto& store = engine().securePrefs();
        for (const Field& f : kFields) store.setFloat(slipKey(car, f.key), run_.*f.value);
        store.save();
    }
    const bool english = engine().prefs().getString(keys::kLang, "EN") != "RU";
    // previous was read before the save, so the best column shows the slip this run had to beat.
    const Columns c = format(run_, previous, english);
    if (labelSlip) labelSlip->text = c.names;
    if (labelRun) labelRun->text = c.run;
    if (labelBest) labelBest->text = c.best;
    if (panel) panel->setActive(true);
}

TimeSlip::Columns TimeSlip::format(const SlipTimes& r, const SlipTimes& b, bool en) {
    const char* s = en ? " s" : " с";
    Columns c;
    c.names = en ? "TIME SLIP" : "КАРТОЧКА ЗАЕЗДА";
    c.run = en ? "this run" : "этот заезд";
    c.best = en ? "best" : "лучший";
    auto line = [&](const char* name, float SlipTimes::*v, const char* unit, const char* fmt) {
        c.names += std::string("\n") + name;
        c.run += "\n" + cell(r.*v, fmt) + (r.*v >= 0.f ? unit : "");
        c.best += "\n" + cell(b.*v, fmt) + (b.*v >= 0.f ? unit : "");
    };
    line(en ? "Reaction" : "Реакция", &SlipTimes::reaction, s, "%.3f");
    line(en ? "60 ft" : "60 футов", &SlipTimes::ft60, s, "%.3f");
    line(en ? "0-100 km/h" : "0-100 км/ч", &SlipTimes::t100, s, "%.2f");
    line(en ? "400 m" : "400 м", &SlipTimes::t400, s, "%.3f");
    line(en ? "400 m trap" : "Скорость на 400 м", &SlipTimes::trap400, en ? " km/h" : " км/ч", "%.1f");
    line(en ? "1000 m" : "1000 м", &SlipTimes::t1000, s, "%.3f");
    // A first recorded 400 m time counts as a new best; an equal time does not.
    if (r.t400 >= 0.f && (b.t400 < 0.f || r.t400 < b.t400)) c.run += en ? "\nnew best" : "\nновый рекорд";
    return c;
}

} // namespace garage
