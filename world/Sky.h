// The day clock of a driving scene, on the scene object "Sky": it advances the time of
// day, publishes whether it is night and saves the time between stages. The blended
// sky looks (dome textures, sun, ambient and fog) build on this clock.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace world {

class Sky : public engine::Component {
public:
    float DayTime = 0.4f;    // fraction of a day since midnight (0.5 is noon)
    float DayTimeLast = 0.f; // the previous frame's DayTime
    float DayLength = 60.f;  // real seconds per day
    float DayBegin = 0.25f;  // night is before DayBegin
    float DayEnd = 0.85f;    // and after DayEnd
    bool isNight = false;    // published for the lights and the traffic

    void awake() override; // reads the saved time of day
    void update() override;

    // Writes DayTime to the saved state.
    void SaveDayTime();
    // Night at time t (the edges themselves are day).
    bool nightAt(float t) const { return t < DayBegin || t > DayEnd; }

    static void reflect(engine::Fields<Sky>& f) {
        f("DayTime", &Sky::DayTime)("DayLength", &Sky::DayLength)("DayBegin", &Sky::DayBegin)("DayEnd", &Sky::DayEnd);
    }
};

} // namespace world
