// The car's sound controller on the game's side: plays the synthesised engine note
// (EngineSynth) from what the simulation reports on the car's CarSound, its drivetrain
// and its wheels, and the car's list of harmonics. On the car's root object. With
// `spatial` set (traffic) it is heard from where the car is, falling off with distance
// and pitched by the Doppler effect as it passes; a car without a drivetrain is heard
// at revs worked out from its speed.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "sound/EngineAudioHarmonic.h"
#include "sound/EngineSynth.h"

namespace engine {
class AudioSource;
class Rigidbody;
} // namespace engine

namespace vehicle {
class CarController;
class CarSound;
class Drivetrain;
class Wheel;
} // namespace vehicle

namespace sound {

// Revs of a car heard without a drivetrain: idle plus this much per m/s, at this throttle.
inline constexpr float kTrafficIdleRpm = 1500.f;
inline constexpr float kTrafficRpmPerMps = 40.f;
inline constexpr float kTrafficLoad = 0.4f;
// Litres of an engine heard at the note's own level.
inline constexpr float kReferenceLitres = 1.5f;

class EngineSound : public engine::Component {
public:
    int cylinders = 4;
    float pipeHz = 110.f;       // Hz: the exhaust pipe's resonance
    float unevenness = 0.1f;    // 0..1: how much the cylinders' firings differ
    float volume = 1.f;         // 0..1: the whole car's level
    float engineStartRpm = 0.f; // rpm at which the harmonics' pitch factor is 0
    ExhaustCharacter stockExhaust;
    std::vector<EngineAudioHarmonic> harmonics;
    bool spatial = false;      // heard from where the car is (other cars), not in the ears
    float minDistance = 4.f;   // m: full level up to here when spatial
    float maxDistance = 250.f; // m
    float doppler = 1.f;       // when spatial: the Doppler effect's strength

    static void reflect(engine::Fields<EngineSound>& f);

    void start() override;
    void fixedUpdate() override; // the harmonics, every physics step
    void update() override;      // the engine note, every frame

    EngineSynth* synth() const { return synth_.get(); }
    engine::AudioSource* source() const { return source_; }
    // What the car is doing, as the note hears it.
    EngineState readState() const;

private:
    void findParts();
    float speed() const; // m/s: the body's, or how fast the object moved in the last frame

    vehicle::CarSound* carSound_ = nullptr;
    vehicle::Drivetrain* drivetrain_ = nullptr;
    vehicle::CarController* controller_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
    std::vector<vehicle::Wheel*> wheels_;
    std::shared_ptr<EngineSynth> synth_;
    engine::AudioSource* source_ = nullptr;
    float startMaxRpm_ = 6000.f;
    glm::vec3 lastPosition_{0.f};
    float movedSpeed_ = 0.f;
};

} // namespace sound
