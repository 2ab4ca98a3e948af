/*
 * Plays one clip on a car, audible only inside a band of revs. Init comes first: it makes the
 * source and works out rpm_delta. SetHarmonic then turns revs, throttle and limiter into pitch and
 * volume on each call.
 */
#include "sound/EngineAudioHarmonic.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace sound {

void EngineAudioHarmonic::reflect(engine::Fields<EngineAudioHarmonic>& f) {
    using H = EngineAudioHarmonic;
    f("sound", &H::sound)("loop", &H::loop)("playImmideately", &H::playImmideately)("localPosition", &H::localPosition)(
        "minRPM", &H::minRPM)("maxRPM", &H::maxRPM)("pitch", &H::pitch)("volume", &H::volume)("playCondition",
                                                                                              &H::playCondition);
}

void EngineAudioHarmonic::Init(engine::GameObject& car, std::string_view name) {
    engine::GameObject& holder = car.engine().createObject(std::string(name));
    holder.setParent(&car, false);
    holder.transform.localPosition = localPosition;
    source = &holder.addComponent<engine::AudioSource>();
    source->clip = sound;
    source->loop = loop;
    // Silent until SetHarmonic first sets a level, so a clip started below is not heard before the
    // revs are known.
    source->volume = 0.f;
    if (playImmideately) source->play();
    rpm_delta = maxRPM - minRPM;
}

void EngineAudioHarmonic::SetHarmonic(float rpm, float maxRpm, float factor, bool AccelPressed, bool limiter) {
    (void)maxRpm; // the pitch follows factor, which the caller works out from it
    if (!source) return;
    switch (playCondition) {
    case ehpsAccelPressed: v = AccelPressed ? 1.f : 0.f; break;
    case ehpsAccelReleased: v = AccelPressed ? 0.f : 1.f; break;
    case ehpsEnyway: v = 1.f; break;
    case ehpsLimiter: v = limiter ? 1.f : 0.f; break;
    }
    source->pitch = pitch * factor;
    if (!(rpm > minRPM && rpm < maxRPM) || rpm_delta <= 0.f) {
        source->volume = 0.f;
        return;
    }
    // Half a sine across the band, so it fades at both edges: for 2000 to 4000 rpm, 3000 gives
    // sin(1.57), the full v * volume, and 2500 gives sin(0.785), about 0.71 of it.
    source->volume = v * volume * std::sin((rpm - minRPM) * 3.141f / rpm_delta);
}

} // namespace sound
