// The timed run on the test ground: starts by itself when the car first rolls forward in
// a forward gear, then takes 0-100, 0-150, 0-200 and 100-200 km/h, the 400 m and 1000 m
// times and the top speed, shows them on the scene's labels and keeps the best 0-100 time
// (with a check copy) in the encrypted store.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Text.h"
#include "garage/TimeSlip.h"
#include "vehicle/Drivetrain.h"

namespace modes {

class GameControl;

class Measure : public engine::Component {
public:
    enum class mUnit { muKmh = 0, muSeconds = 1 };

    bool inited = false; // Activate found the car: a run may start
    engine::Ref<engine::GameObject> car;
    engine::Ref<vehicle::Drivetrain> dt;
    engine::Ref<GameControl> gc; // the scene's game control, which holds the car
    std::string lang = "EN";     // language of the built texts, read at Activate
    // Result labels, one per measured figure.
    engine::Ref<engine::Text> laMaxSpeed, la1000m, la400m, la100kmh, la150kmh, la200kmh, la100200kmh;
    engine::Ref<engine::Text> laWait;   // label shown until the results appear
    engine::Ref<garage::TimeSlip> slip; // the run's time slip, on the scene object "TimeSlip" when there is one
    // Seconds to each speed (100-200: from 100 to 200 km/h) and over each distance.
    float result_100kmh = 0.f, result_150kmh = 0.f, result_200kmh = 0.f, result_100200kmh = 0.f;
    float result_400m = 0.f, result_1000m = 0.f;
    float result_maxspeed = 0.f; // km/h
    // Which of those figures this run has already reached.
    bool score100kmh = false, score150kmh = false, score200kmh = false, score100200kmh = false;
    bool score400m = false, score1000m = false;
    bool started = false;   // the car moved off in a forward gear
    float start_time = 0.f; // scene clock at the start of the run
    float tracktime = 0.f;  // seconds since the start

    // Takes the car from "GameControl" and arms the run.
    void Activate();
    void fixedUpdate() override; // start detection and top speed
    void update() override;      // clock, labels, milestones
    // Hitting the ground's end barriers leaves for the menu at once.
    void onCollisionEnter(const engine::CollisionEvent&) override;

    void UpdateLabels();
    // Keeps a new 0-100 time when it beats the stored one or none was ever stored.
    void SubmitScore100kmh();
    // "Accel 0-100 km/h:.85 s"; the prefix and "-" without a result; empty before the start.
    // format ".00" is two decimals without a leading zero below 1, "0." a whole number.
    std::string formatResult(bool has_score, const std::string& prefix, float result, const std::string& format,
                             mUnit units) const;

    static void reflect(engine::Fields<Measure>& f) {
        using M = Measure;
        f("laMaxSpeed", &M::laMaxSpeed)("la1000m", &M::la1000m)("la400m", &M::la400m)("la100kmh", &M::la100kmh)(
            "la150kmh", &M::la150kmh)("la200kmh", &M::la200kmh)("la100200kmh", &M::la100200kmh)("laWait", &M::laWait)(
            "lang", &M::lang);
    }

private:
    float speedZ() const; // the car's world z velocity, m/s
    void showResultLabels();
};

// Number formats of the result labels: ".00" (7.456 -> "7.46", 0.85 -> ".85"), "0." (186.7
// -> "187") and "00.00" (7.45 -> "07.45"). Other formats fall back to two decimals.
std::string formatNumber(float value, const std::string& format);

// The check copy of the best 0-100 time: the time plus kOffset under its own key.

} // namespace modes
namespace bestTime {
inline constexpr int kOffset = 1234;
inline constexpr float kTolerance = 0.01f; // seconds
inline constexpr const char* kCheckKey = "result_100kmh_plus_1234";
} // namespace bestTime
