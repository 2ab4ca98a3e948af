// Writes what the mixer plays to a 16-bit PCM WAV file as it goes, so a run can be
// listened to afterwards. The header's lengths are brought up to date every second of
// sound and when the file is closed, so a run that is killed leaves a playable file
// of all but its last second.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

class WavWriter {
public:
    // Opens (and truncates) the file; throws AudioError naming it when it cannot.
    WavWriter(const std::filesystem::path& file, int sampleRate, int channels);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Interleaved float samples in -1..1 (clipped beyond), `frames` frames of all channels.
    void write(const float* samples, size_t frames);
    // Writes the header's lengths and closes the file; returns whether every write
    // reached the file. Called by the destructor when not called before.
    bool close();

    uint64_t framesWritten() const { return frames_; }
    const std::filesystem::path& path() const { return path_; }

private:
    void writeHeader();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    int rate_;
    int channels_;
    uint64_t frames_ = 0;
    uint64_t framesAtHeader_ = 0;
    bool ok_ = true;
};

} // namespace engine
