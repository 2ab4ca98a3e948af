#include "presentation/PerlinNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace presentation {

namespace {

// A fixed permutation (any shuffle of 0..255 works; this one is made by a small LCG so
// that every build and platform shakes the same way).
const std::array<uint8_t, 512>& permutation() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[size_t(i)] = uint8_t(i);
        uint32_t s = 0x2545F491u;
        for (int i = 255; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            const int j = int((s >> 8) % uint32_t(i + 1));
            std::swap(p[size_t(i)], p[size_t(j)]);
        }
        std::array<uint8_t, 512> t{};
        for (int i = 0; i < 512; ++i) t[size_t(i)] = p[size_t(i & 255)];
        return t;
    }();
    return table;
}

float fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

// Dot of one of eight unit-ish gradients with the offset from the lattice corner.
float grad(int hash, float x, float y) {
    switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
    }
}

} // namespace

float perlinNoise(float x, float y) {
    const auto& p = permutation();
    const float fx = std::floor(x), fy = std::floor(y);
    const int xi = int(fx) & 255, yi = int(fy) & 255;
    x -= fx;
    y -= fy;
    const float u = fade(x), v = fade(y);
    const int a = p[size_t(xi)] + yi, b = p[size_t(xi + 1)] + yi;
    const float n00 = grad(p[size_t(a)], x, y), n10 = grad(p[size_t(b)], x - 1.f, y);
    const float n01 = grad(p[size_t(a + 1)], x, y - 1.f), n11 = grad(p[size_t(b + 1)], x - 1.f, y - 1.f);
    const float nx0 = n00 + u * (n10 - n00), nx1 = n01 + u * (n11 - n01);
    const float n = nx0 + v * (nx1 - nx0); // within about -1..1
    return std::clamp(0.5f * n + 0.5f, 0.f, 1.f);
}

} // namespace presentation
