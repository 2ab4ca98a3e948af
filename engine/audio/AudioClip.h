// Sound data: interleaved float samples (one or two channels) at a sample rate of
// their own. Clips come from .wav or .ogg files or from the built-in recipes of
// Synth.h, and are shared between the sources that play them.
#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A clip that cannot be found or read; the message names the path and the reason.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    AudioClip() = default;
    // samples are interleaved, samples.size() a multiple of channels (1 or 2).
    AudioClip(std::vector<float> samples, int channels, int sampleRate, std::string name = {});

    int channels() const { return channels_; }
    int sampleRate() const { return rate_; }
    size_t frames() const { return channels_ ? samples_.size() / size_t(channels_) : 0; }
    double length() const { return rate_ ? double(frames()) / rate_ : 0.0; }
    const std::vector<float>& samples() const { return samples_; }
    // One channel of one frame; a mono clip answers the same for both channels.
    float sample(size_t frame, int channel) const {
        return samples_[frame * size_t(channels_) + size_t(channels_ == 1 ? 0 : channel)];
    }
    const std::string& name() const { return name_; }

    // Decoders; they throw AudioError naming `name` for data they cannot read.
    static std::shared_ptr<const AudioClip> decodeWav(const void* data, size_t size, const std::string& name);
    static std::shared_ptr<const AudioClip> decodeOgg(const void* data, size_t size, const std::string& name);
    // Reads a .wav or .ogg file, by its extension.
    static std::shared_ptr<const AudioClip> loadFile(const std::filesystem::path& file, const std::string& name);

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int rate_ = 48000;
    std::string name_;
};

} // namespace engine
