// Built-in sounds made at load time, so the repository carries no sound files for
// them. Each recipe also answers to a resource path (builtinClip), tried when no
// .wav or .ogg of that path exists:
//   Sounds/Engine/tone<Hz>   engine tone with that fundamental, e.g. Sounds/Engine/tone110
//   Sounds/Horn              car horn
//   Sounds/UI/click, Sounds/UI/chime
//   Sounds/Music/track1 .. track3
#pragma once
#include <memory>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {
class AudioStream;
}

namespace engine::synth {

constexpr int kRate = 48000;

// A sine of the given amplitude.
AudioClip sine(float hz, double seconds, float amplitude = 1.f, int rate = kRate);
// A stack of harmonics over `fundamentalHz` (falling 1/k, odd ones stronger, as a
// combustion engine's firing pulses sound). The clip holds a whole number of periods,
// about half a second, so that it loops without a seam; the fundamental is rounded
// to the nearest one that fits the loop exactly.
AudioClip engineTone(float fundamentalHz, int harmonics = 8, int rate = kRate);
AudioClip horn(double seconds = 0.8);
AudioClip click();
AudioClip chime();
// Music: chords, bass and a drum pattern; index 0, 1 or 2 picks the tune. Stereo.
AudioClip musicTrack(int index, double seconds);
// Length in seconds of the built-in tracks Sounds/Music/track1..3.
double builtinTrackLength(int index);
// A built-in track made as it plays (the music player's way: a whole track made at
// once takes a few tenths of a second), with its length; nullptr for other paths.
std::shared_ptr<AudioStream> builtinTune(std::string_view path, double& seconds);

// The recipe for a resource path, or nullptr when there is none.
std::shared_ptr<const AudioClip> builtinClip(std::string_view path);

} // namespace engine::synth
