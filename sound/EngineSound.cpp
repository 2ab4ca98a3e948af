#include "sound/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "sound/ExhaustNote.h"
#include "vehicle/CarController.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Wheel.h"

namespace sound {

void EngineSound::reflect(engine::Fields<EngineSound>& f) {
    using S = EngineSound;
    f("cylinders", &S::cylinders)("pipeHz", &S::pipeHz)("unevenness", &S::unevenness)("volume", &S::volume)(
        "engineStartRpm", &S::engineStartRpm)("stockExhaust", &S::stockExhaust)("harmonics", &S::harmonics)(
        "spatial", &S::spatial)("minDistance", &S::minDistance)("maxDistance", &S::maxDistance)("doppler", &S::doppler);
}

void EngineSound::findParts() {
    engine::GameObject& car = gameObject();
    carSound_ = car.getComponent<vehicle::CarSound>();
    drivetrain_ = car.getComponent<vehicle::Drivetrain>();
    controller_ = car.getComponent<vehicle::CarController>();
    body_ = car.getComponent<engine::Rigidbody>();
    wheels_ = car.getComponentsInChildren<vehicle::Wheel>();
}

void EngineSound::start() {
    findParts();
    // A car built without sound (the proving tools, most tests) stays silent.
    if (!engine().service<engine::AudioMixer>()) return;
    EngineVoice voice;
    voice.cylinders = cylinders;
    voice.pipeHz = pipeHz;
    voice.unevenness = unevenness;
    if (drivetrain_) {
        voice.idleRpm = drivetrain_->idleRpm;
        voice.maxRpm = drivetrain_->revLimit;
        startMaxRpm_ = drivetrain_->revLimit;
        // Louder with the swept volume: the Oka's twin is quiet beside the Gelik's V8.
        voice.level = std::clamp(drivetrain_->stockDisplacement / kReferenceLitres, 0.6f, 2.2f);
    }
    // Each car its own noise, the same on every run.
    uint32_t seed = 7;
    for (char c : gameObject().name) seed = seed * 31u + uint32_t(uint8_t(c));
    synth_ = std::make_shared<EngineSynth>(voice, seed);
    lastPosition_ = gameObject().position();
    synth_->set(readState());

    engine::GameObject& holder = engine().createObject("EngineAudio");
    holder.setParent(&gameObject(), false);
    source_ = &holder.addComponent<engine::AudioSource>();
    source_->volume = volume;
    source_->spatial = spatial;
    source_->minDistance = minDistance;
    source_->maxDistance = maxDistance;
    source_->doppler = spatial ? doppler : 0.f;
    source_->setStream(synth_);
    source_->play();

    for (size_t i = 0; i < harmonics.size(); ++i) harmonics[i].Init(gameObject(), "Harmonic" + std::to_string(i));
    for (EngineAudioHarmonic& h : harmonics) {
        if (!h.source) continue;
        h.source->spatial = spatial;
        h.source->minDistance = minDistance;
        h.source->maxDistance = maxDistance;
        h.source->doppler = source_->doppler;
    }
}

EngineState EngineSound::readState() const {
    EngineState s;
    if (const vehicle::Drivetrain* d = drivetrain_) {
        s.running = d->running;
        s.maxBoost = d->maxBoost;
        s.rpm = d->rpm;
        s.load = d->throttle;
        s.limiter = d->limiter;
        s.boost = d->boost;
        s.blowOffs = d->blowOffCount;
    } else {
        // A car without a drivetrain of its own (traffic driven along the road): revs
        // from its speed, as if in a middle gear, at a light throttle.
        s.rpm = kTrafficIdleRpm + kTrafficRpmPerMps * speed();
        s.load = kTrafficLoad;
    }
    s.exhaust = stockExhaust;
    if (const vehicle::CarSound* cs = carSound_) {
        s.turbo = cs->turbo;
        s.turboSound = cs->turboSoundFactor;
        s.drossels = cs->drossels;
        // A level of 0 means no exhaust part has set one since the car started, or one was
        // removed: the stock exhaust then sounds at the driver's level from outside.
        s.exhaustVolume =
            cs->exhaustVolume > 0.f ? cs->exhaustVolume : (controller_ ? controller_->muffler_vol_out_car : 0.8f);
        if (const engine::GameObject* pipe = cs->exhaustSource.get())
            if (const ExhaustNote* note = pipe->getComponent<ExhaustNote>(); note && cs->exhaustPlaying)
                s.exhaust = note->character();
    }
    float slip = 0.f;
    for (const vehicle::Wheel* w : wheels_)
        if (w->grounded) slip = std::max({slip, std::fabs(w->slipRatio), std::fabs(w->slipAngle)});
    s.tyreSlip = slip;
    s.speed = spatial ? 0.f : speed(); // the wind is the listener's own, not a passing car's
    return s;
}

float EngineSound::speed() const { return body_ ? glm::length(body_->velocity()) : movedSpeed_; }

void EngineSound::fixedUpdate() {
    if (!drivetrain_) return;
    const vehicle::Drivetrain& d = *drivetrain_;
    const float maxRpm = std::max(startMaxRpm_, 1.f);
    const float factor = (d.rpm - engineStartRpm) / maxRpm;
    for (EngineAudioHarmonic& h : harmonics) h.SetHarmonic(d.rpm, maxRpm, factor, d.throttle > 0.5f, d.limiter);
}

void EngineSound::update() {
    if (!synth_) return;
    const glm::vec3 at = gameObject().position();
    if (time().deltaTime > 0.f) movedSpeed_ = glm::length(at - lastPosition_) / time().deltaTime;
    lastPosition_ = at;
    if (source_) source_->volume = volume;
    synth_->set(readState());
}

} // namespace sound
