#include "model/Analysis.h"

#include <benchmark/benchmark.h>

#include <cmath>

// A minute of stereo at 48 kHz: plucked tones with overtones every half
// second over a little noise, so that every stage of the analysis has work.
static std::unique_ptr<smp::SampleData> minuteOfStereo()
{
    const double rate = 48000.0;
    const int frames = (int) (60.0 * rate);
    auto s = std::make_unique<smp::SampleData>();
    s->sampleRate = rate;
    s->buffer.setSize (2, frames);
    juce::Random random (1);

    for (int i = 0; i < frames; ++i)
    {
        const int into = i % 24000;
        const double t = into / rate;
        const double hz = 110.0 * std::pow (2.0, (i / 24000 % 12) / 12.0);
        const double env = std::exp (-t * 6.0);
        double v = 0.0;

        for (int h = 1; h <= 4; ++h)
            v += std::sin (6.283185307179586 * hz * h * t) / h;

        const float noise = 0.01f * (random.nextFloat() - 0.5f);
        s->buffer.setSample (0, i, (float) (0.5 * env * v) + noise);
        s->buffer.setSample (1, i, (float) (0.45 * env * v) - noise);
    }

    return s;
}

static void BM_AnalyseMinuteStereo48k (benchmark::State& state)
{
    auto s = minuteOfStereo();

    for (auto _ : state)
    {
        smp::analyse (*s);
        benchmark::DoNotOptimize (s->hits.data());
    }

    state.counters["pitch"] = s->pitch;
    state.counters["hits"] = (double) s->hits.size();
    state.SetItemsProcessed (state.iterations() * s->frames());
}
BENCHMARK (BM_AnalyseMinuteStereo48k)->Unit (benchmark::kMillisecond);

// A quarter second at 44.1 kHz: the pitch search dominates short samples,
// whose cost does not shrink with their length.
static void BM_AnalyseQuarterSecond44k (benchmark::State& state)
{
    auto s = std::make_unique<smp::SampleData>();
    s->sampleRate = 44100.0;
    s->buffer.setSize (1, 11025);

    for (int i = 0; i < 11025; ++i)
        s->buffer.setSample (0, i, 0.5f * (float) std::sin (6.283185307179586 * 220.0 * i / 44100.0));

    for (auto _ : state)
    {
        smp::analyse (*s);
        benchmark::DoNotOptimize (s->hits.data());
    }

    state.counters["pitch"] = s->pitch;
}
BENCHMARK (BM_AnalyseQuarterSecond44k)->Unit (benchmark::kMicrosecond);
