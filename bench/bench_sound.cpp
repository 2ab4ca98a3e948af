// What the car's sound costs each frame: one frame (1/60 s at 48 kHz) of the engine
// note, four and eight cylinders at full throttle with the turbo, the tyres and the
// wind all sounding, and one frame of a built-in tune as the music player streams it.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "sound/EngineSynth.h"

namespace {

void BM_EngineNoteFrame(benchmark::State& state) {
    sound::EngineVoice voice;
    voice.cylinders = int(state.range(0));
    sound::EngineSynth synth(voice);
    sound::EngineState s;
    s.rpm = 5000.f;
    s.load = 1.f;
    s.turbo = true;
    s.boost = 0.6f;
    s.maxBoost = 0.8f;
    s.tyreSlip = 0.5f;
    s.speed = 40.f;
    std::vector<float> block(800 * 2);
    for (auto _ : state) {
        synth.set(s);
        synth.read(block.data(), 800, 48000.0);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_EngineNoteFrame)->Arg(4)->Arg(8);

// One frame of a built-in tune as the music player streams it.
void BM_TuneFrame(benchmark::State& state) {
    double seconds = 0;
    auto tune = engine::synth::builtinTune("Sounds/Music/track1", seconds);
    std::vector<float> block(800 * 2);
    for (auto _ : state) {
        if (!tune->read(block.data(), 800, 48000.0)) tune = engine::synth::builtinTune("Sounds/Music/track1", seconds);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_TuneFrame);

} // namespace
BENCHMARK_MAIN();
