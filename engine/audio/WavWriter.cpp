/*
 * Appends clipped 16-bit samples behind a 44-byte header that is rewritten in place as the file
 * grows. The constructor writes a header for zero frames to reserve its space, write renews it
 * once rate_ more frames have gone out, and close writes the final one. A failure recorded in ok_
 * is never cleared.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {
// Lowest byte first is the order WAV requires, whatever the machine's own order.
void putU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
void putU16(unsigned char* p, uint16_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
constexpr size_t kHeaderBytes = 44;
constexpr uint64_t kMaxDataBytes = 0xffffffffull - kHeaderBytes; // the format's 32-bit sizes
} // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int sampleRate, int channels)
    : path_(file), rate_(sampleRate), channels_(channels) {
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_) throw AudioError("cannot write " + file.string() + ": " + std::strerror(errno));
    writeHeader();
}

WavWriter::~WavWriter() { close(); }

void WavWriter::writeHeader() {
    const uint64_t bytes = std::min<uint64_t>(frames_ * uint64_t(channels_) * 2, kMaxDataBytes);
    unsigned char h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    // This size leaves out the first 8 bytes of the file: 192000 bytes of samples give 192036.
    putU32(h + 4, uint32_t(36 + bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putU32(h + 16, 16);
    putU16(h + 20, 1); // PCM
    putU16(h + 22, uint16_t(channels_));
    putU32(h + 24, uint32_t(rate_));
    putU32(h + 28, uint32_t(rate_ * channels_ * 2));
    putU16(h + 32, uint16_t(channels_ * 2));
    putU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, uint32_t(bytes));
    // The header goes over the start of the file, so the end is remembered for later samples to
    // append there. On the first call it is 0, and the position after the header is already right.
    const long end = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    // fwrite stands left of && so that it still runs after an earlier failure.
    ok_ = std::fwrite(h, 1, kHeaderBytes, file_) == kHeaderBytes && ok_;
    if (end > long(kHeaderBytes)) std::fseek(file_, end, SEEK_SET);
    std::fflush(file_);
    framesAtHeader_ = frames_;
}

void WavWriter::write(const float* samples, size_t frames) {
    if (!file_ || frames == 0) return;
    if ((frames_ + frames) * uint64_t(channels_) * 2 > kMaxDataBytes) return; // the file is full: keep what it holds
    std::vector<int16_t> pcm(frames * size_t(channels_));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
    ok_ = std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), file_) == pcm.size() && ok_;
    frames_ += frames;
    if (frames_ - framesAtHeader_ >= uint64_t(rate_)) writeHeader();
}

// A second call finds no file and returns the same result, so the destructor can follow an
// explicit close.
bool WavWriter::close() {
    if (!file_) return ok_;
    writeHeader();
    ok_ = std::fclose(file_) == 0 && ok_;
    file_ = nullptr;
    return ok_;
}

} // namespace engine
