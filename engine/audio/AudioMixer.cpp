#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr size_t kDeviceBufferFrames = 1024;
constexpr uint32_t kMinQueuedFrames = 2048;  // about 43 ms ahead of the speaker
constexpr uint32_t kMaxQueuedFrames = 12000; // a quarter second: beyond it the queue is dropped
} // namespace

int64_t AudioMixer::framesAt(double seconds) { return int64_t(std::floor(seconds * kSampleRate + 1e-6)); }

float softLimit(float x) {
    constexpr float knee = 0.8f;
    const float a = std::fabs(x);
    if (a <= knee) return x;
    const float bent = knee + (1.f - knee) * std::tanh((a - knee) / (1.f - knee));
    return std::copysign(std::min(bent, 1.f), x);
}

AudioMixer::AudioMixer(Engine& engine, bool headless) : engine_(engine), headless_(headless) {}

AudioMixer::~AudioMixer() {
    finishRecording();
    for (AudioSource* s : sources_) s->mixer_ = nullptr;
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::shared_ptr<const AudioClip> AudioMixer::loadClip(std::string_view path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    const std::string name(path);
    if (!isPlainRelativeName(path)) throw AudioError("'" + name + "': not a plain relative resource path");
    auto& res = engine_.resources();
    std::error_code ec;
    std::shared_ptr<const AudioClip> clip;
    const bool hasExt = name.ends_with(".wav") || name.ends_with(".ogg");
    for (const char* ext : {"", ".wav", ".ogg"}) {
        if (hasExt != (*ext == 0)) continue;
        const auto file = res.resourcePath(path, ext);
        if (file && std::filesystem::is_regular_file(*file, ec)) {
            clip = AudioClip::loadFile(*file, res.displayName(*file));
            break;
        }
    }
    if (!clip) clip = synth::builtinClip(path);
    if (!clip)
        throw AudioError(name + ": no sound of that name (looked for assets/resources/" + name +
                         (hasExt ? "" : ".wav or .ogg") + " and the built-in sounds)");
    clips_.emplace(name, clip);
    return clip;
}

void AudioMixer::putClip(std::string path, std::shared_ptr<const AudioClip> clip) {
    clips_[std::move(path)] = std::move(clip);
}

void AudioMixer::add(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioMixer::remove(AudioSource* s) { std::erase(sources_, s); }
void AudioMixer::addListener(AudioListener* l) {
    std::erase(listeners_, l);
    listeners_.push_back(l);
}
void AudioMixer::removeListener(AudioListener* l) { std::erase(listeners_, l); }

void AudioMixer::spatialGains(const AudioSource& s, float& left, float& right) const {
    left = right = 1.f;
    if (!s.spatial || listeners_.empty()) return;
    const GameObject& ear = listeners_.back()->gameObject();
    const glm::vec3 offset = s.gameObject().position() - ear.position();
    const float d = glm::length(offset);
    const float minD = std::max(s.minDistance, 1e-3f);
    const float maxD = std::max(s.maxDistance, minD);
    const float gain = minD / std::clamp(d, minD, maxD); // inverse distance between the two
    float pan = 0.f;                                     // -1 left .. 1 right
    if (d > 1e-4f) pan = std::clamp(glm::dot(offset / d, ear.right()), -1.f, 1.f);
    // Equal power, raised so that the centre stays at full level.
    const float angle = (pan + 1.f) * float(std::numbers::pi) / 4.f;
    left = gain * std::min(1.f, std::sqrt(2.f) * std::cos(angle));
    right = gain * std::min(1.f, std::sqrt(2.f) * std::sin(angle));
}

float dopplerShift(glm::vec3 toSource, glm::vec3 sourceVelocity, glm::vec3 listenerVelocity, float amount) {
    constexpr float kSpeedOfSound = 343.f; // m/s
    const float d = glm::length(toSource);
    if (d < 1e-4f || amount <= 0.f) return 1.f;
    const glm::vec3 u = toSource / d;
    // Closing speeds along the line between them, the source's counted towards the listener.
    const float listenerClosing =
        std::clamp(glm::dot(listenerVelocity, u) * amount, -0.5f * kSpeedOfSound, 0.5f * kSpeedOfSound);
    const float sourceClosing =
        std::clamp(-glm::dot(sourceVelocity, u) * amount, -0.5f * kSpeedOfSound, 0.5f * kSpeedOfSound);
    return std::clamp((kSpeedOfSound + listenerClosing) / (kSpeedOfSound - sourceClosing), 0.5f, 2.f);
}

void AudioMixer::updateDoppler(AudioSource& s, double seconds) const {
    const glm::vec3 at = s.gameObject().position();
    if (!s.spatial || s.doppler <= 0.f || listeners_.empty() || seconds <= 0.0) {
        s.dopplerFactor_ = 1.f;
    } else {
        const glm::vec3 velocity = s.heardBefore_ ? (at - s.lastPosition_) / float(seconds) : glm::vec3(0.f);
        s.dopplerFactor_ =
            dopplerShift(at - listeners_.back()->gameObject().position(), velocity, listenerVelocity_, s.doppler);
    }
    if (seconds > 0.0) {
        s.lastPosition_ = at;
        s.heardBefore_ = true;
    }
}

void AudioMixer::mix(size_t frames) {
    lastOutput_.assign(frames * kChannels, 0.f);
    // The listener's velocity over this block, for the Doppler effect.
    const double seconds = double(frames) / kSampleRate;
    const AudioListener* ear = listeners_.empty() ? nullptr : listeners_.back();
    if (ear && seconds > 0.0) {
        const glm::vec3 at = ear->gameObject().position();
        listenerVelocity_ = ear == lastListener_ ? (at - listenerLastPosition_) / float(seconds) : glm::vec3(0.f);
        listenerLastPosition_ = at;
        lastListener_ = ear;
    }
    // Sources may stop, and components may go, while we mix: work on a copy.
    const std::vector<AudioSource*> playing = sources_;
    for (AudioSource* s : playing) {
        const bool sounding = s->playing_ && (s->clip_ || s->stream_);
        float gl = 0.f, gr = 0.f;
        if (sounding) {
            spatialGains(*s, gl, gr);
            updateDoppler(*s, seconds);
        }
        if (sounding && s->stream_) s->mixStream(lastOutput_.data(), frames, kSampleRate, gl, gr);
        else if (sounding) s->mixInto(lastOutput_.data(), frames, kSampleRate, gl, gr);
        else
            for (size_t f = 0; f < frames; ++f) s->record(0.f, 0.f);
    }
    for (float& x : lastOutput_) x = softLimit(x);
    framesMixed_ += frames;
    if (recorder_) recorder_->write(lastOutput_.data(), frames);
    if (device_) SDL_QueueAudio(device_, lastOutput_.data(), Uint32(lastOutput_.size() * sizeof(float)));
}

void AudioMixer::recordTo(std::unique_ptr<WavWriter> writer) {
    finishRecording();
    recorder_ = std::move(writer);
}

bool AudioMixer::finishRecording() {
    if (!recorder_) return false;
    const bool ok = recorder_->close();
    if (!ok) logError("Audio: the recording " + recorder_->path().string() + " could not be written whole");
    recorder_.reset();
    return ok;
}

void AudioMixer::openDevice() {
    deviceTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log(std::string("Audio: no sound device (") + SDL_GetError() + "), playing to the null device");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = Uint16(kDeviceBufferFrames);
    want.callback = nullptr; // we queue from the frame loop
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        log(std::string("Audio: no sound device (") + SDL_GetError() + "), playing to the null device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void AudioMixer::render(Engine& engine) {
    if (!headless_ && !deviceTried_) openDevice();
    // Frames due by the game clock (a double, unlike the frame's float length), so
    // that frames of 0.01 s mix exactly 480 each and no fraction is lost over time.
    const double now = engine.time().gameTime;
    if (!clockStarted_) {
        clockStarted_ = true;
        clockFrames_ = framesAt(now) - std::llround(double(engine.time().deltaTime) * kSampleRate);
    }
    const int64_t due = framesAt(now);
    size_t frames = due > clockFrames_ ? size_t(due - clockFrames_) : 0;
    clockFrames_ = std::max(clockFrames_, due);
    if (device_) {
        const uint32_t queued = SDL_GetQueuedAudioSize(device_) / (kChannels * sizeof(float));
        if (queued > kMaxQueuedFrames) SDL_ClearQueuedAudio(device_); // the game fell behind the clock: catch up
        else if (queued + frames < kMinQueuedFrames) frames = kMinQueuedFrames - queued; // keep the speaker fed
    }
    mix(frames);
}

AudioMixer& installAudio(Engine& engine, bool headless) {
    if (AudioMixer* existing = engine.service<AudioMixer>()) return *existing;
    return engine.adoptSystem(std::make_unique<AudioMixer>(engine, headless));
}

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
    registry.add<AudioListener>("AudioListener");
}

} // namespace engine
