#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

AudioSource::AudioSource() : history_(kHistory * 2, 0.f) {}

AudioSource::~AudioSource() {
    if (mixer_) mixer_->remove(this);
}

// mixer_ is set only while the mixer holds this source, so neither outlives the other's pointer.
void AudioSource::onEnable() {
    mixer_ = engine().service<AudioMixer>();
    if (mixer_) mixer_->add(this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    playing_ = false;
    if (mixer_) mixer_->remove(this);
    mixer_ = nullptr;
}

bool AudioSource::ensureClip() {
    if (clip_ && (loadedPath_ == clip || clip.empty())) return true;
    if (clip.empty()) {
        if (!clip_) logError("AudioSource on '" + gameObject().name + "': no clip to play");
        return bool(clip_);
    }
    AudioMixer* mixer = engine().service<AudioMixer>();
    if (!mixer) {
        logError("AudioSource on '" + gameObject().name + "': no audio system installed");
        return false;
    }
    try {
        clip_ = mixer->loadClip(clip);
        loadedPath_ = clip;
        return true;
    } catch (const AudioError& e) {
        logError("AudioSource on '" + gameObject().name + "': " + e.what());
        clip_.reset();
        loadedPath_.clear();
        return false;
    }
}

void AudioSource::play() {
    position_ = 0.0;
    if (stream_) {
        playing_ = true;
        return;
    }
    playing_ = ensureClip() && clip_->frames() > 0;
}

void AudioSource::stop() {
    playing_ = false;
    position_ = 0.0;
}

double AudioSource::time() const { return clip_ ? position_ / clip_->sampleRate() : 0.0; }

void AudioSource::setTime(double seconds) {
    if (!clip_) return;
    position_ = std::clamp(seconds * clip_->sampleRate(), 0.0, double(clip_->frames()));
}

void AudioSource::setStream(std::shared_ptr<AudioStream> s) {
    setClip(nullptr);
    stream_ = std::move(s);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
    playing_ = false;
    position_ = 0.0;
    stream_.reset();
    clip_ = std::move(c);
    clip.clear();
    loadedPath_.clear();
}

void AudioSource::record(float left, float right) {
    history_[historyHead_ * 2] = left;
    history_[historyHead_ * 2 + 1] = right;
    historyHead_ = (historyHead_ + 1) & (kHistory - 1);
}

void AudioSource::mixInto(float* out, size_t frames, int outputRate, float gainLeft, float gainRight) {
    const AudioClip& c = *clip_;
    const size_t n = c.frames();
    const double stepSize = double(std::max(pitch, 0.01f) * dopplerFactor_) * c.sampleRate() / outputRate;
    const float v = std::clamp(volume, 0.f, 1.f);
    for (size_t f = 0; f < frames; ++f) {
        float l = 0.f, r = 0.f;
        if (playing_) {
            if (loop && position_ >= double(n)) position_ = std::fmod(position_, double(n));
            {
                // Linear interpolation; past the last frame a loop reads its first frame.
                const size_t i = size_t(position_);
                const float frac = float(position_ - double(i));
                const bool hasNext = i + 1 < n || loop;
                const size_t j = i + 1 < n ? i + 1 : 0;
                const float l0 = c.sample(i, 0), r0 = c.sample(i, 1);
                const float l1 = hasNext ? c.sample(j, 0) : 0.f, r1 = hasNext ? c.sample(j, 1) : 0.f;
                l = (l0 + (l1 - l0) * frac) * v * gainLeft;
                r = (r0 + (r1 - r0) * frac) * v * gainRight;
                position_ += stepSize;
                if (!loop && position_ >= double(n)) {
                    playing_ = false; // a clip that is not looped ends by itself
                    position_ = 0.0;
                }
            }
        }
        out[2 * f] += l;
        out[2 * f + 1] += r;
        record(l, r);
    }
}

void AudioSource::mixStream(float* out, size_t frames, int outputRate, float gainLeft, float gainRight) {
    streamBlock_.assign(frames * 2, 0.f);
    const double rate = double(outputRate) / double(std::max(pitch, 0.01f) * dopplerFactor_);
    if (!stream_->read(streamBlock_.data(), frames, rate)) playing_ = false;
    const float v = std::clamp(volume, 0.f, 1.f);
    for (size_t f = 0; f < frames; ++f) {
        const float l = streamBlock_[2 * f] * v * gainLeft, r = streamBlock_[2 * f + 1] * v * gainRight;
        out[2 * f] += l;
        out[2 * f + 1] += r;
        record(l, r);
    }
}

void AudioSource::getOutputData(std::vector<float>& samples, int channel) const {
    const size_t count = samples.size();
    const int ch = channel == 1 ? 1 : 0;
    for (size_t k = 0; k < count; ++k) {
        if (count - k > kHistory) {
            samples[k] = 0.f;
            continue;
        }
        // k = count - 1 is the newest frame, one before the head.
        const size_t back = count - k;
        const size_t index = (historyHead_ + kHistory - back) & (kHistory - 1);
        samples[k] = history_[index * 2 + size_t(ch)];
    }
}

void AudioSource::getSpectrumData(std::vector<float>& spectrum, int channel) const {
    std::vector<float> block(spectrum.size() * 2);
    getOutputData(block, channel);
    magnitudeSpectrum(block.data(), block.size(), spectrum.data(), spectrum.size());
}

void magnitudeSpectrum(const float* input, size_t count, float* bins, size_t binCount) {
    if (count == 0) {
        std::fill(bins, bins + binCount, 0.f);
        return;
    }
    const double w = 2.0 * std::numbers::pi / double(count);
    for (size_t k = 0; k < binCount; ++k) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < count; ++i) {
            const size_t phase = (k * i) % count; // exact angles: no drift over the block
            re += input[i] * std::cos(w * double(phase));
            im -= input[i] * std::sin(w * double(phase));
        }
        bins[k] = float(std::sqrt(re * re + im * im) / double(count));
    }
}

void AudioListener::onEnable() {
    if (auto* m = engine().service<AudioMixer>()) m->addListener(this);
}

void AudioListener::onDisable() {
    if (auto* m = engine().service<AudioMixer>()) m->removeListener(this);
}

} // namespace engine
