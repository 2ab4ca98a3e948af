// A sound playing on a scene object, and the listener that hears the spatial ones.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class AudioMixer;

// Sound made while it plays (an engine note, a tune from a pattern): the mixer asks for
// each block as it mixes, on the main thread. `rate` is the output rate divided by the
// source's pitch and Doppler factor, so a stream that counts its time by it follows both.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Writes `frames` stereo frames, interleaved left, right, into out (overwriting).
    // Returns false once the stream has ended; the source then stops.
    virtual bool read(float* out, size_t frames, double rate) = 0;
};

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Resource path of the clip ("Sounds/Horn"); loaded by the mixer on first play.
    std::string clip;
    bool loop = false;
    float volume = 1.f;        // 0..1
    float pitch = 1.f;         // playback rate factor, > 0: 2 plays an octave up and twice as fast
    bool playOnAwake = false;  // plays whenever the source becomes enabled
    bool spatial = false;      // attenuated by distance and panned by the listener
    float minDistance = 1.f;   // full volume up to here
    float maxDistance = 500.f; // no further fall-off beyond
    float doppler = 0.f;       // spatial only: 1 shifts the pitch by the real Doppler effect, 0 none

    static void reflect(Fields<AudioSource>& f) {
        f("clip", &AudioSource::clip)("loop", &AudioSource::loop)("volume", &AudioSource::volume)(
            "pitch", &AudioSource::pitch)("playOnAwake", &AudioSource::playOnAwake)("spatial", &AudioSource::spatial)(
            "minDistance", &AudioSource::minDistance)("maxDistance", &AudioSource::maxDistance)("doppler",
                                                                                                &AudioSource::doppler);
    }

    // Plays from the start. A clip that cannot be loaded is logged and nothing plays.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    // Position in the clip, seconds.
    double time() const;
    void setTime(double seconds);

    // A clip made in code; replaces the path's clip. nullptr clears the source.
    void setClip(std::shared_ptr<const AudioClip> c);
    const std::shared_ptr<const AudioClip>& loadedClip() const { return clip_; }
    // Sound made as it plays, in place of a clip; play() starts it, it ends when its
    // read says so. nullptr clears it. Setting a clip clears the stream and back.
    void setStream(std::shared_ptr<AudioStream> s);
    const std::shared_ptr<AudioStream>& stream() const { return stream_; }
    // The pitch factor of the Doppler effect in the last mix (1 when not moving).
    float dopplerFactor() const { return dopplerFactor_; }

    // The last samples.size() samples of one channel (0 left, 1 right) this source
    // produced, after volume and panning, oldest first; zeros before it ever played.
    void getOutputData(std::vector<float>& samples, int channel) const;
    // Magnitude spectrum of the last 2 × spectrum.size() output samples of one channel,
    // rectangular window: bin i holds frequency i × sampleRate / (2 × size). A sine
    // of amplitude a centred on a bin reads a / 2 there.
    void getSpectrumData(std::vector<float>& spectrum, int channel) const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioMixer;
    static constexpr size_t kHistory = 8192; // frames kept for getOutputData, a power of two

    bool ensureClip();
    // Adds this source's next `frames` frames into out (interleaved stereo) with the
    // given channel gains, and records them.
    void mixInto(float* out, size_t frames, int outputRate, float gainLeft, float gainRight);
    void mixStream(float* out, size_t frames, int outputRate, float gainLeft, float gainRight);
    void record(float left, float right);

    AudioMixer* mixer_ = nullptr; // while registered with it
    std::shared_ptr<const AudioClip> clip_;
    std::shared_ptr<AudioStream> stream_;
    std::vector<float> streamBlock_;
    float dopplerFactor_ = 1.f;
    glm::vec3 lastPosition_{0.f}; // where the mixer last heard it, for the Doppler effect
    bool heardBefore_ = false;
    std::string loadedPath_;
    bool playing_ = false;
    double position_ = 0.0;      // in clip frames
    std::vector<float> history_; // kHistory stereo frames, a ring
    size_t historyHead_ = 0;
};

// Where spatial sources are heard from; the most recently enabled one counts.
class AudioListener : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    static void reflect(Fields<AudioListener>&) {}
};

// Plain DFT magnitude of `input` (rectangular window) into bins 0..bins-1, scaled by
// 1 / input.size(); the car audio's spectrum reads 64 bins of 128 samples.
void magnitudeSpectrum(const float* input, size_t count, float* bins, size_t binCount);

} // namespace engine
