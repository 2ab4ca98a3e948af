/*
 * Turns one audio source's output into level, decibel and pitch readings and a row of bars. Each
 * update analyses before it draws, because the bar heights come from the spectrum just stored.
 * Without a source the analysis is skipped and the previous readings stay.
 */
#include "sound/AudioFx.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/RectTransform.h"

namespace sound {

void AudioFx::start() {
    _samples.assign(QSamples, 0.f);
    _spectrum.assign(QSamples, 0.f);
    if (auto* mixer = engine().service<engine::AudioMixer>()) _fSample = float(mixer->sampleRate());
    images.clear();
    const engine::GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount() && images.size() < kBars; ++i)
        if (auto* r = self.child(i)->getComponent<engine::RectTransform>()) images.push_back(r);
}

void AudioFx::update() {
    AnalyzeSound();
    ShowSpectrum();
}

void AudioFx::AnalyzeSound() {
    if (!source) return;
    source->getOutputData(_samples, 0);
    double sum = 0.0;
    for (float s : _samples) sum += double(s) * s;
    RmsValue = float(std::sqrt(sum / QSamples));
    // Silence gives log10(0), minus infinity, which the floor turns into -160.
    DbValue = std::max(-160.f, 20.f * std::log10(RmsValue / RefValue));
    source->getSpectrumData(_spectrum, 0);
    float maxV = 0.f;
    int maxN = 0;
    for (int i = 0; i < QSamples; ++i)
        if (_spectrum[size_t(i)] > maxV && _spectrum[size_t(i)] > Threshold) {
            maxV = _spectrum[size_t(i)];
            maxN = i;
        }
    float freqN = float(maxN);
    // Shifts the peak towards its stronger neighbour; the end bins lack one, and maxN is also 0
    // when nothing passed Threshold.
    if (maxN > 0 && maxN < QSamples - 1) {
        const float dL = _spectrum[size_t(maxN - 1)] / _spectrum[size_t(maxN)];
        const float dR = _spectrum[size_t(maxN + 1)] / _spectrum[size_t(maxN)];
        freqN += 0.5f * (dR * dR - dL * dL);
    }
    // The bins span half the sample rate: at 48000 Hz, bin 10 gives 3750 Hz.
    PitchValue = freqN * (_fSample / 2.f) / QSamples;
}

void AudioFx::ShowSpectrum() {
    for (size_t i = 0; i < images.size() && i < size_t(kBars); ++i) {
        const float bin = i < _spectrum.size() ? _spectrum[i] : 0.f;
        // The index boosts higher bins: 0.1 in bar 2 gives 14, in bar 10 the cap of 40.
        av = std::min(bin * float(i) * kBarGain, kBarMaxHeight);
        images[i]->sizeDelta.y = av;
    }
}

} // namespace sound
