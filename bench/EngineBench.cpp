/*
 * Times the engine's process call with a default instrument and an empty MIDI buffer at three
 * block sizes, which leaves the cost a block has without notes.
 */
#include "engine/SampEngine.h"

#include <benchmark/benchmark.h>

// The empty block loop: hand-off, clearing, MIDI walk, master ramp and meter.
static void BM_EngineIdleBlock (benchmark::State& state)
{
    const int n = (int) state.range (0);
    auto engine = std::make_unique<smp::Engine>();
    engine->prepare (48000.0);
    engine->setInstrument (std::make_shared<const smp::Instrument>());

    std::vector<float> l ((size_t) n), r ((size_t) n);
    // Only the first pair is set, matching the count of 1 passed to process; the rest stay null.
    float* left[8] { l.data() };
    float* right[8] { r.data() };
    juce::MidiBuffer midi;
    smp::Controls controls;

    for (auto _ : state)
    {
        engine->process (left, right, 1, n, midi, controls);
        benchmark::DoNotOptimize (l.data());
    }

    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (BM_EngineIdleBlock)->Arg (32)->Arg (256)->Arg (1024);
