#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

AudioClip::AudioClip(std::vector<float> samples, int channels, int sampleRate, std::string name)
    : samples_(std::move(samples)), channels_(channels), rate_(sampleRate), name_(std::move(name)) {
    if (channels_ != 1 && channels_ != 2) throw AudioError(name_ + ": a clip has one or two channels");
    if (rate_ <= 0) throw AudioError(name_ + ": the sample rate must be positive");
    samples_.resize(samples_.size() - samples_.size() % size_t(channels_));
}

std::shared_ptr<const AudioClip> AudioClip::decodeWav(const void* data, size_t size, const std::string& name) {
    if (size == 0) throw AudioError(name + ": not a readable WAV file (the file is empty)");
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) throw AudioError(name + ": " + SDL_GetError());
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        throw AudioError(name + ": not a readable WAV file (" + SDL_GetError() + ")");
    const int outChannels = std::min<int>(spec.channels, 2);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, Uint8(outChannels), spec.freq) <
        0) {
        SDL_FreeWAV(buffer);
        throw AudioError(name + ": unsupported WAV sample format (" + SDL_GetError() + ")");
    }
    std::vector<Uint8> work(size_t(length) * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) throw AudioError(name + ": " + SDL_GetError());
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    return std::make_shared<AudioClip>(std::move(samples), outChannels, spec.freq, name);
}

std::shared_ptr<const AudioClip> AudioClip::decodeOgg(const void* data, size_t size, const std::string& name) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(static_cast<const unsigned char*>(data), int(size), &error, nullptr);
    if (!v) throw AudioError(name + ": not a readable Ogg Vorbis file (decoder error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = std::min(info.channels, 2);
    std::vector<float> samples;
    std::vector<float> block(4096 * size_t(info.channels));
    for (;;) {
        const int got = stb_vorbis_get_samples_float_interleaved(v, info.channels, block.data(), int(block.size()));
        if (got <= 0) break;
        for (int f = 0; f < got; ++f)
            for (int c = 0; c < channels; ++c) samples.push_back(block[size_t(f) * size_t(info.channels) + size_t(c)]);
    }
    stb_vorbis_close(v);
    return std::make_shared<AudioClip>(std::move(samples), channels, int(info.sample_rate), name);
}

std::shared_ptr<const AudioClip> AudioClip::loadFile(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AudioError(name + ": cannot open " + file.string());
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string ext = file.extension().string();
    if (ext == ".wav") return decodeWav(bytes.data(), bytes.size(), name);
    if (ext == ".ogg") return decodeOgg(bytes.data(), bytes.size(), name);
    throw AudioError(name + ": unknown sound file type '" + ext + "' (expected .wav or .ogg)");
}

} // namespace engine
