/*
 * Times one acceleration run of the player's car. Activate binds the car, its drivetrain and the
 * optional time slip; fixedUpdate then watches for the start and tracks the top speed, while
 * update reads the clock, refreshes the labels and stamps each figure once. Both steps read the
 * scene clock, so start_time from the physics step and tracktime from the frame step can be
 * subtracted. A new 0-100 time goes on to the encrypted store.
 */
#include "modes/Measure.h"

#include <cmath>
#include <cstdio>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "modes/GameControl.h"
#include "ui/Language.h"

namespace modes {

namespace {

// Speeds just under 100, 150 and 200 km/h, in m/s.
constexpr float k100 = 27.77f, k150 = 41.655f, k200 = 55.54f;

// One label and the figure it shows. The member pointers let showResultLabels and UpdateLabels
// walk the same table, so a new figure needs a row here and no further branch.
struct LabelRow {
    engine::Ref<engine::Text> Measure::*label;
    const char* en;
    const char* ru;
    float Measure::*value;
    bool Measure::*has; // nullptr: always has a value
    const char* format;
    Measure::mUnit unit;
};

const LabelRow kRows[] = {
    {&Measure::la100kmh, "Accel 0-100 km/h:", "Разгон 0-100 км/ч:", &Measure::result_100kmh, &Measure::score100kmh,
     ".00", Measure::mUnit::muSeconds},
    {&Measure::la100200kmh, "Accel 100-200 km/h:", "Разгон 100-200 км/ч:", &Measure::result_100200kmh,
     &Measure::score100200kmh, ".00", Measure::mUnit::muSeconds},
    {&Measure::la150kmh, "Accel 0-150 km/h:", "Разгон 0-150 км/ч:", &Measure::result_150kmh, &Measure::score150kmh,
     ".00", Measure::mUnit::muSeconds},
    {&Measure::la200kmh, "Accel 0-200 km/h:", "Разгон 0-200 км/ч:", &Measure::result_200kmh, &Measure::score200kmh,
     ".00", Measure::mUnit::muSeconds},
    {&Measure::laMaxSpeed, "Max Speed:", "Макс. скорость:", &Measure::result_maxspeed, nullptr, "0.",
     Measure::mUnit::muKmh},
    {&Measure::la400m, "Time 0-400 m:", "Время 0-400 м:", &Measure::result_400m, &Measure::score400m, ".00",
     Measure::mUnit::muSeconds},
    {&Measure::la1000m, "Time 0-1000 m:", "Время 0-1000 м:", &Measure::result_1000m, &Measure::score1000m, ".00",
     Measure::mUnit::muSeconds},
};

} // namespace

// Rounds the absolute value first and puts the sign back last, so that trimming or padding zeros
// works on digits alone.
std::string formatNumber(float value, const std::string& format) {
    char buf[64];
    if (format == "0.") {
        std::snprintf(buf, sizeof buf, "%ld", std::lround(value));
        return buf;
    }
    const bool negative = value < 0.f;
    std::snprintf(buf, sizeof buf, "%.2f", double(std::fabs(value)));
    std::string digits = buf;
    if (format == ".00") {
        // Matches at the start only: "0.85" becomes ".85", while "10.50" keeps its zero.
        if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
    } else if (format == "00.00") {
        while (digits.find('.') < 2) digits.insert(0, "0");
    }
    // A small negative value that rounds to nothing, such as -0.004 in the ".00" format, comes out
    // as ".00" without a minus.
    return negative && digits != ".00" ? "-" + digits : digits;
}

// Sets inited even when no car was found; the run then still cannot start, because fixedUpdate
// also requires dt.
void Measure::Activate() {
    engine::GameObject* control = engine().find("GameControl");
    gc = control ? control->getComponent<GameControl>() : nullptr;
    lang = ui::savedLanguage(engine());
    car = gc ? gc->car.get() : nullptr;
    dt = car ? car->getComponent<vehicle::Drivetrain>() : nullptr;
    engine::GameObject* slipObject = engine().find("TimeSlip");
    slip = slipObject ? slipObject->getComponent<garage::TimeSlip>() : nullptr;
    if (slip) slip->Arm(float(time().sceneTime));
    inited = true;
}

// Signed, and 0 without a car or body. The start test needs the sign, to tell rolling forward from
// rolling back; the other users take the absolute value.
float Measure::speedZ() const {
    engine::GameObject* c = car.get();
    if (!c) return 0.f;
    auto* body = c->getComponent<engine::Rigidbody>();
    return body ? body->velocity().z : 0.f;
}

void Measure::showResultLabels() {
    for (const LabelRow& row : kRows)
        if (engine::Text* t = (this->*row.label).get()) t->gameObject().setActive(true);
    if (engine::Text* wait = laWait.get()) wait->gameObject().setActive(false);
}

void Measure::fixedUpdate() {
    // Passes once: started is not cleared again in this class, so a later stop or gear change
    // leaves start_time alone.
    if (inited && !started && dt && speedZ() > 0.f && dt->gear >= 2) {
        started = true;
        start_time = float(time().sceneTime);
        showResultLabels();
        if (slip) slip->Start(start_time);
    }
    if (started) result_maxspeed = std::max(result_maxspeed, std::fabs(speedZ()) * 3.6f);
}

// The labels are written before the milestones are taken, so a new figure shows from the next
// frame on. Times are those of the first frame past a mark, not interpolated.
void Measure::update() {
    tracktime = float(time().sceneTime) - start_time;
    UpdateLabels();
    if (!started) return;
    const float v = std::fabs(speedZ());
    auto take = [&](bool& taken, float& result, bool reached) {
        if (!reached || taken) return false;
        taken = true;
        result = tracktime;
        return true;
    };
    // take returns true only in the frame that first passes the mark, so the store is written at
    // most once per run.
    if (take(score100kmh, result_100kmh, v > k100)) SubmitScore100kmh();
    take(score150kmh, result_150kmh, v > k150);
    take(score200kmh, result_200kmh, v > k200);
    // This is the world z coordinate, so 400 m and 1000 m are counted from z = 0 and not from
    // where the car stood at the start.
    const float z = car ? car->position().z : 0.f;
    take(score400m, result_400m, z > 400.f);
    take(score1000m, result_1000m, z > 1000.f);
    if (slip) slip->Sample(tracktime, z, v * 3.6f);
    // Derived from the other two: 100 km/h at 7.5 s and 200 km/h at 20.5 s give 13 s.
    if (score100kmh && score200kmh && !score100200kmh) {
        score100200kmh = true;
        result_100200kmh = result_200kmh - result_100kmh;
    }
}

void Measure::onCollisionEnter(const engine::CollisionEvent&) { engine().loadScene("menu"); }

void Measure::UpdateLabels() {
    if (lang != "EN" && lang != "RU") return;
    for (const LabelRow& row : kRows) {
        engine::Text* t = (this->*row.label).get();
        if (!t) continue;
        const bool has = row.has ? this->*row.has : true;
        t->text = formatResult(has, lang == "EN" ? row.en : row.ru, this->*row.value, row.format, row.unit);
    }
}

std::string Measure::formatResult(bool has_score, const std::string& prefix, float result, const std::string& format,
                                  mUnit units) const {
    // Keeps the labels blank until the run starts, although update refreshes them from the first
    // frame.
    if (!started) return "";
    std::string suffix;
    if (units == mUnit::muKmh) suffix = lang == "EN" ? " km/h" : " км/ч";
    else if (units == mUnit::muSeconds) suffix = lang == "EN" ? " s" : " с";
    if (!has_score) return prefix + "-";
    return prefix + formatNumber(result, format) + suffix;
}

void Measure::SubmitScore100kmh() {
    engine::EncryptedStore& store = engine().securePrefs();
    float best = store.getFloat(keys::kResult100, 1000000.f);
    const float check = store.getFloat(bestTime::kCheckKey, -1.f);
    if (best < 3.f) best = 1000000.f; // too quick to be a real run
    // A check value of -1 means that no copy was stored, and the new time is then kept whatever
    // best says. Otherwise it must be strictly faster: against a stored 7.45, 7.30 is kept and
    // another 7.45 is not.
    if (check != -1.f && !(best > result_100kmh)) return;
    store.setFloat(keys::kResult100, result_100kmh);
    store.setBool(keys::kHasResult100, true);
    // Must change together with the time itself, since lbResult100kmh compares the two: 7.30 is
    // stored with 1241.30.
    store.setFloat(bestTime::kCheckKey, result_100kmh + float(bestTime::kOffset));
    store.save();
}

} // namespace modes
