// An extra looped sound of the engine that fades in and out across a band of revs
// and follows the throttle or the rev limiter: a car's list of them sits in its
// template, on its EngineSound.
#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/data/Reflect.h"

namespace engine {
class AudioSource;
class GameObject;
} // namespace engine

namespace sound {

class EngineAudioHarmonic {
public:
    enum EngineHarmonicPlayCondition { ehpsAccelPressed = 0, ehpsAccelReleased = 1, ehpsEnyway = 2, ehpsLimiter = 3 };

    std::string sound; // resource path of the looped clip ("Sounds/Engine/tone110")
    bool loop = true;
    bool playImmideately = true;      // starts playing when created
    glm::vec3 localPosition{0.f};     // where on the car it sounds
    float minRPM = 0.f, maxRPM = 0.f; // rpm: the band in which it is heard
    float rpm_delta = 0.f;            // rpm: maxRPM - minRPM, worked out by Init
    float pitch = 1.f;                // pitch at a normalised engine speed of 1
    float volume = 1.f;               // peak volume, in the middle of the band
    EngineHarmonicPlayCondition playCondition = ehpsEnyway;
    float v = 0.f; // the gate now: 0 or 1

    engine::AudioSource* source = nullptr; // made by Init, on a child object of `car`

    static void reflect(engine::Fields<EngineAudioHarmonic>& f);

    // Makes the harmonic's source on a new child of `car`, at localPosition.
    void Init(engine::GameObject& car, std::string_view name);
    // Pitch and volume for the engine speed now; nothing without a source.
    // factor: (rpm - the engine's start-sound rpm) / maxRpm.
    void SetHarmonic(float rpm, float maxRpm, float factor, bool AccelPressed, bool limiter);
};

inline constexpr std::string_view kPlayConditionNames[] = {"ehpsAccelPressed", "ehpsAccelReleased", "ehpsEnyway",
                                                           "ehpsLimiter"};
inline const auto& enumNames(EngineAudioHarmonic::EngineHarmonicPlayCondition) { return kPlayConditionNames; }

} // namespace sound
