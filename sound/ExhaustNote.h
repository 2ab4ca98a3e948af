// What an exhaust part sounds like. It sits on the part's object, which the part's
// UpgradeMuffler names as its sound: once the part is fitted the car's sound
// controller points at it, and the engine sound plays the exhaust this way.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "sound/EngineSynth.h"

namespace sound {

class ExhaustNote : public engine::Component {
public:
    ExhaustNote() { skipFramePasses(); }
    float loudness = 1.f; // factor on the exhaust's level
    float rasp = 0.f;     // 0..1: how much of the firings' sharp edge gets through
    float boom = 0.5f;    // 0..1: weight of the pipe's low resonance
    float crackle = 0.f;  // 0..1: pops on the overrun at high revs

    static void reflect(engine::Fields<ExhaustNote>& f) {
        f("loudness", &ExhaustNote::loudness)("rasp", &ExhaustNote::rasp)("boom", &ExhaustNote::boom)(
            "crackle", &ExhaustNote::crackle);
    }
    ExhaustCharacter character() const { return {loudness, rasp, boom, crackle}; }
};

} // namespace sound
