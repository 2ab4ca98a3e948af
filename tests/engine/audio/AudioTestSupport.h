// An engine with the audio system on the null device, over a test assets folder,
// and small measurements of what the mixer produced.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "tests/support/TestEngine.h"

namespace audiotest {

struct AudioTest : ::testing::Test {
    t2test::TestAssets assets;
    t2test::TempDir data;
    std::unique_ptr<engine::Engine> engine_;
    engine::AudioMixer* mixer = nullptr;

    AudioTest() {
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        config.dataDir = data.path();
        engine_ = std::make_unique<engine::Engine>(config);
        mixer = &engine::installAudio(*engine_, true);
        engine::registerAudioComponents(engine_->registry());
    }

    engine::Engine& engine() { return *engine_; }

    // A source on an object of its own, playing a clip made in code.
    engine::AudioSource& source(const engine::AudioClip& clip, float volume = 1.f, float pitch = 1.f,
                                bool loop = false) {
        auto& s = engine().createObject("Source" + std::to_string(count_++)).addComponent<engine::AudioSource>();
        s.setClip(std::make_shared<const engine::AudioClip>(clip));
        s.volume = volume;
        s.pitch = pitch;
        s.loop = loop;
        s.play();
        return s;
    }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine().runFrame(dt);
    }

    // One channel of the last frame's mix.
    std::vector<float> channel(int c) const {
        std::vector<float> out;
        const auto& mix = mixer->lastOutput();
        for (size_t i = size_t(c); i < mix.size(); i += 2) out.push_back(mix[i]);
        return out;
    }

private:
    int count_ = 0;
};

inline float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0.f : float(std::sqrt(sum / double(s.size())));
}

inline float peak(const std::vector<float>& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::fabs(x));
    return p;
}

inline int peakBin(const std::vector<float>& spectrum) {
    int best = 0;
    for (size_t i = 1; i < spectrum.size(); ++i)
        if (spectrum[i] > spectrum[size_t(best)]) best = int(i);
    return best;
}

// Frequency from upward zero crossings, interpolated at both ends.
inline double measuredHz(const std::vector<float>& s, int rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0.f && s[i] >= 0.f) {
            const double at = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

// Captures log lines while alive.
struct LogLines {
    std::vector<std::string> lines;
    engine::LogSink previous;
    LogLines() {
        previous = engine::setLogSink([this](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogLines() { engine::setLogSink(previous); }
    bool has(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// A PCM16 WAV file's bytes.
inline std::string wav16(const std::vector<int16_t>& samples, int channels, int rate) {
    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out += "data";
    u32(bytes);
    out.append(reinterpret_cast<const char*>(samples.data()), bytes);
    return out;
}

} // namespace audiotest
