// The time slip of a test-ground run: reaction (from the prompt to the car moving off),
// 60 ft, 0-100 km/h, 400 m with its trap speed and 1000 m, each set between the two
// frames that straddle its mark, so it does not depend on the frame rate. Once the car
// has passed 1000 m the slip is shown beside the car's best (the slip with the best
// 400 m time, kept in the saved state per car) and a better one is saved.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Text.h"

namespace garage {

struct SlipTimes {
    float reaction = -1.f, ft60 = -1.f, t100 = -1.f, t400 = -1.f, trap400 = -1.f,
          t1000 = -1.f; // s, km/h; -1 not reached
};

class TimeSlip : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel; // shown once the run has passed 1000 m
    engine::Ref<engine::Text> labelSlip;   // the slip's lines: what each figure is
    engine::Ref<engine::Text> labelRun;    // this run's figures
    engine::Ref<engine::Text> labelBest;   // the car's best before this run

    TimeSlip() { skipFramePasses(); }

    // Called by the test ground's measurement: armed at `t` (scene clock), the run
    // started at `t`, and the run's clock, distance from the start line and speed.
    void Arm(float t);
    void Start(float t);
    void Sample(float runTime, float distance, float speedKmh);

    const SlipTimes& times() const { return run_; }
    bool finished() const { return finished_; }
    // The car's best slip as saved ("<car>_slip_t400" and the rest); t400 -1 for none.
    SlipTimes best(const std::string& car) const;
    // The slip's three columns in a language: names, this run, the best.
    struct Columns {
        std::string names, run, best;
    };
    static Columns format(const SlipTimes& run, const SlipTimes& best, bool english);

    static void reflect(engine::Fields<TimeSlip>& f) {
        f("panel", &TimeSlip::panel)("labelSlip", &TimeSlip::labelSlip)("labelRun", &TimeSlip::labelRun)(
            "labelBest", &TimeSlip::labelBest);
    }

private:
    void finish();
    std::string carName() const;

    SlipTimes run_;
    float armedAt_ = 0.f;
    bool started_ = false, finished_ = false;
    float lastTime_ = 0.f, lastDistance_ = 0.f, lastSpeed_ = 0.f;
};

} // namespace garage
