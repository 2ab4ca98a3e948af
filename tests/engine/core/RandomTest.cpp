// The game's seeded random numbers: a seed replays the same series, and draws stay
// inside their ranges.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "tests/support/TestEngine.h"

namespace {

std::vector<double> draws(engine::Random& r, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(r.range(0, 1000));
        out.push_back(r.range(-5.f, 5.f));
        out.push_back(r.value());
    }
    return out;
}

TEST(Random, SameSeedSameNumbers) {
    engine::Random a(42), b(42), c(43);
    const auto first = draws(a, 200);
    EXPECT_EQ(first, draws(b, 200));
    EXPECT_NE(first, draws(c, 200));

    // Reseeding starts the series over.
    a.reseed(42);
    EXPECT_EQ(draws(a, 200), first);
    EXPECT_EQ(a.seed(), 42u);

    // The engine's generator is seeded from its configuration.
    t2test::TestAssets assets;
    t2test::TestEngine eng(assets.path(), 42);
    EXPECT_EQ(eng->random().seed(), 42u);
    EXPECT_EQ(draws(eng->random(), 200), first);
}

TEST(Random, DrawsStayInTheirRanges) {
    engine::Random r(7);
    struct IntCase {
        int min, max;
        std::set<int> all; // every value that may come out
    };
    const IntCase ints[] = {
        {0, 4, {0, 1, 2, 3}}, // max is exclusive
        {-3, -1, {-3, -2}},   // negative
        {5, 6, {5}},          // a single value
        {5, 5, {5}},          // empty range gives min
        {7, 3, {7}},          // reversed range gives min
    };
    for (const IntCase& c : ints) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(r.range(c.min, c.max));
        EXPECT_EQ(seen, c.all) << c.min << ".." << c.max;
    }

    struct FloatCase {
        float min, max;
    };
    for (const FloatCase c : {FloatCase{0.f, 1.f}, FloatCase{-2.5f, -0.5f}, FloatCase{1e-3f, 1e6f}, FloatCase{3.f, 3.f},
                              FloatCase{4.f, 1.f}}) {
        float lo = c.max, hi = c.min;
        for (int i = 0; i < 5000; ++i) {
            const float v = r.range(c.min, c.max);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (c.max <= c.min) ASSERT_EQ(v, c.min);
            else ASSERT_TRUE(v >= c.min && v <= c.max) << v << " outside " << c.min << ".." << c.max;
        }
        if (c.max > c.min) {
            // Spread over the whole range, not stuck in one end of it.
            const float span = c.max - c.min;
            EXPECT_LT(lo, c.min + 0.01f * span);
            EXPECT_GT(hi, c.max - 0.01f * span);
        }
    }
    for (int i = 0; i < 1000; ++i) {
        const float v = r.value();
        ASSERT_TRUE(v >= 0.f && v <= 1.f) << v;
    }
}

} // namespace

TEST(Random, SeriesIsTheSameOnEveryPlatform) {
    // The generator is fully specified and the draws use our own arithmetic, so these
    // numbers hold for desktop and phone builds alike; a replay depends on it.
    engine::Random r(2026);
    std::vector<int> ints;
    for (int i = 0; i < 4; ++i) ints.push_back(r.range(0, 1000));
    EXPECT_EQ(ints, (std::vector<int>{219, 766, 413, 961}));
    EXPECT_FLOAT_EQ(r.range(-5.f, 5.f), 4.76635456f);
}
