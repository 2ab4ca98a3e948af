// A small spectrum display: 16 bars, the component's children, whose heights follow
// the analysed source's spectrum every frame, with the level and pitch worked out too.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {
class AudioSource;
class RectTransform;
} // namespace engine

namespace sound {

class AudioFx : public engine::Component {
public:
    static constexpr int QSamples = 64;       // samples and spectrum bins read per frame
    static constexpr float RefValue = 0.1f;   // level of 0 dB
    static constexpr float Threshold = 0.02f; // smallest spectrum value counted as a peak
    static constexpr int kBars = 16;
    static constexpr float kBarGain = 70.f; // bar height per bin value and bin index
    static constexpr float kBarMaxHeight = 40.f;

    float RmsValue = 0.f, DbValue = 0.f, PitchValue = 0.f; // the last analysis: level, dB, Hz
    std::vector<float> _samples, _spectrum;
    float _fSample = 48000.f; // Hz of the output
    engine::AudioSource* source = nullptr;
    std::vector<engine::RectTransform*> images; // the bars
    float av = 0.f;                             // the last bar's height

    static void reflect(engine::Fields<AudioFx>&) {}

    void start() override;
    void update() override;
    void AnalyzeSound();
    void ShowSpectrum();
};

} // namespace sound
