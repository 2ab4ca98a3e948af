// Measurements of sound for the tests: level, the fundamental of a note, how bright it
// is, and the energy in a band of frequencies.
#pragma once
#include <cmath>
#include <numbers>
#include <vector>

namespace soundtest {

inline double rms(const std::vector<float>& s, size_t from = 0, size_t to = size_t(-1)) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Every `factor`-th average of the signal: a rough low-pass and a lower rate.
inline std::vector<float> decimate(const std::vector<float>& s, size_t factor) {
    std::vector<float> out;
    for (size_t i = 0; i + factor <= s.size(); i += factor) {
        double sum = 0;
        for (size_t k = 0; k < factor; ++k) sum += s[i + k];
        out.push_back(float(sum / double(factor)));
    }
    return out;
}

// The fundamental of a periodic stretch (Hz), by normalised autocorrelation: the
// shortest period whose correlation comes close to the best one, so that a note with
// a strong octave does not read an octave low. 0 when nothing is periodic.
inline double fundamentalHz(const std::vector<float>& s, size_t from, size_t count, double rate, double minHz,
                            double maxHz) {
    if (from + count > s.size()) return 0.0;
    std::vector<double> x(s.begin() + long(from), s.begin() + long(from + count));
    double mean = 0;
    for (double v : x) mean += v;
    mean /= double(count);
    for (double& v : x) v -= mean;
    const size_t minLag = size_t(rate / maxHz), maxLag = std::min(size_t(rate / minHz), count / 2);
    std::vector<double> r(maxLag + 2, 0.0);
    double best = 0;
    for (size_t lag = minLag; lag <= maxLag + 1; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i + lag < count; ++i) {
            xy += x[i] * x[i + lag];
            xx += x[i] * x[i];
            yy += x[i + lag] * x[i + lag];
        }
        r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
        if (lag <= maxLag) best = std::max(best, r[lag]);
    }
    if (best < 0.3) return 0.0;
    for (size_t lag = std::max<size_t>(minLag, 1); lag <= maxLag; ++lag) {
        if (r[lag] < 0.85 * best || r[lag] < r[lag - 1] || r[lag] < r[lag + 1]) continue;
        const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
        const double d = a - 2 * b + c;
        const double shift = d != 0 ? 0.5 * (a - c) / d : 0.0;
        return rate / (double(lag) + shift);
    }
    return 0.0;
}

// Energy of the signal in a band (Hz), by a plain DFT over the bins in it.
inline double bandEnergy(const std::vector<float>& s, size_t from, size_t count, double rate, double lo, double hi) {
    double sum = 0;
    const double binHz = rate / double(count);
    for (size_t k = size_t(std::ceil(lo / binHz)); double(k) * binHz <= hi && k < count / 2; ++k) {
        double re = 0, im = 0;
        const double w = 2 * std::numbers::pi * double(k) / double(count);
        for (size_t i = 0; i < count; ++i) {
            re += s[from + i] * std::cos(w * double(i));
            im -= s[from + i] * std::sin(w * double(i));
        }
        sum += (re * re + im * im) / (double(count) * double(count));
    }
    return sum;
}

} // namespace soundtest
