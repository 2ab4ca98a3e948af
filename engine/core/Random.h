// Seeded random numbers, one generator for the whole game so a seed replays a run.
#pragma once
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed), seed_(seed) {}
    void reseed(uint32_t seed) {
        gen_.seed(seed);
        seed_ = seed;
    }
    uint32_t seed() const { return seed_; }

    // min inclusive, max exclusive; returns min when the range is empty.
    int range(int min, int max);
    // Both ends inclusive.
    float range(float min, float max);
    // Uniform in [0, 1].
    float value() { return range(0.f, 1.f); }

private:
    std::mt19937 gen_;
    uint32_t seed_;
};

} // namespace engine
