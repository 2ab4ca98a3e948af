// The audio system: mixes every playing AudioSource into a float stereo stream at
// 48 kHz, once per frame in the render hook, for as long as the frame lasted.
//
// On a desktop the stream goes to an SDL audio device, opened on the first frame;
// when none opens (no sound card) it falls back to the null device after one log
// line. Headless engines always use the null device: nothing is played, but the mix
// runs exactly as it would, and lastOutput() holds what would have been heard.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioSource;
class AudioListener;
class WavWriter;

class AudioMixer : public EngineSystem {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    AudioMixer(Engine& engine, bool headless);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Clip of a resource path: Sounds/x.wav or Sounds/x.ogg under assets/resources
    // (the path may carry its extension), else a built-in recipe (Synth.h). Loaded
    // once and kept. Throws AudioError naming the path when none exists or the file
    // cannot be read.
    std::shared_ptr<const AudioClip> loadClip(std::string_view path);
    // Makes a clip made in code answer to a path.
    void putClip(std::string path, std::shared_ptr<const AudioClip> clip);

    // Mixes `frames` frames now and hands them to the device. The render hook calls
    // it with the frame's length; tests may call it directly.
    void mix(size_t frames);

    // Writes everything mixed from now on to this file as well (nullptr stops). The
    // render hook mixes exactly the game clock's frames on the null device, so the file
    // of a headless or picture run lasts exactly as long as its frames.
    void recordTo(std::unique_ptr<WavWriter> writer);
    // Closes the recording; false when a write failed (or nothing was recorded).
    bool finishRecording();

    // The frames mixed by the last render (or mix call), interleaved left, right.
    const std::vector<float>& lastOutput() const { return lastOutput_; }
    // Frames mixed since the start.
    uint64_t framesMixed() const { return framesMixed_; }
    int sampleRate() const { return kSampleRate; }
    bool headless() const { return headless_; }
    // An SDL device is open and playing the mix.
    bool deviceOpen() const { return device_ != 0; }

    void render(Engine& engine) override;

private:
    friend class AudioSource;
    friend class AudioListener;
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void addListener(AudioListener* l);
    void removeListener(AudioListener* l);
    void openDevice();
    void spatialGains(const AudioSource& s, float& left, float& right) const;
    void updateDoppler(AudioSource& s, double seconds) const;

    Engine& engine_;
    bool headless_;
    bool deviceTried_ = false;
    uint32_t device_ = 0;
    static int64_t framesAt(double seconds);
    bool clockStarted_ = false;
    int64_t clockFrames_ = 0; // game clock in output frames as of the last render
    uint64_t framesMixed_ = 0;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<float> lastOutput_;
    std::unique_ptr<WavWriter> recorder_;
    glm::vec3 listenerVelocity_{0.f};
    glm::vec3 listenerLastPosition_{0.f};
    const AudioListener* lastListener_ = nullptr;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

// Pitch factor of the Doppler effect for a sound heard along `toSource` (listener to
// source), both velocities in m/s, scaled by `amount`; kept within half and twice.
float dopplerShift(glm::vec3 toSource, glm::vec3 sourceVelocity, glm::vec3 listenerVelocity, float amount);

// Soft limiter of the sum: unchanged up to ±0.8, then bent towards ±1, never past it.
float softLimit(float x);

// Creates the mixer as a system and service (engine.service<AudioMixer>()); calling
// it again returns the one already installed. Removed at shutdown.
AudioMixer& installAudio(Engine& engine, bool headless);

// AudioSource and AudioListener for scene files.
void registerAudioComponents(ComponentRegistry& registry);

} // namespace engine
