/*
 * Ties the sound components, and three AudioTrack methods as operations, to text names in the
 * caller's registry; EngineAudioHarmonic has no entry because it is a plain class held in
 * EngineSound's harmonics list, not a component.
 */
#include "sound/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "sound/AudioFx.h"
#include "sound/AudioTrack.h"
#include "sound/EngineSound.h"
#include "sound/ExhaustNote.h"

namespace sound {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<EngineSound>("EngineSound");
    registry.add<ExhaustNote>("ExhaustNote");
    registry.add<AudioTrack>("AudioTrack");
    registry.add<AudioFx>("AudioFx");
    registry.addOperation<AudioTrack>("LoadRandomTrack", &AudioTrack::LoadRandomTrack);
    registry.addOperation<AudioTrack>("SwitchTrack", &AudioTrack::SwitchTrack);
    registry.addOperation<AudioTrack>("SwitchVolume", &AudioTrack::SwitchVolume);
}

} // namespace sound
