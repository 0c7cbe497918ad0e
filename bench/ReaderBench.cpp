/*
 * Each benchmark builds the same tone and looped region, then times one reader filling a 32-frame
 * stereo chunk. The playback position and the grain state are set up once, outside the timed loop,
 * and handed to every call, so setup costs stay out of the figure.
 */
#include "engine/ClassicReader.h"
#include "engine/StretchReader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// The two playback readers alone, chunk by chunk as a voice calls them, on four seconds of a
// stereo tone: Classic at a fractional step through a crossfaded loop, Stretch with 60 ms
// grains. The figure to read is the time per output sample.

namespace
{
    struct Tone
    {
        std::vector<float> left, right;

        // The seed is fixed, so every run reads the same samples. Left and right each draw their
        // own noise value, so the channels are not mere scaled copies.
        Tone()
        {
            const int frames = 44100 * 4;
            std::mt19937 gen (1);
            std::uniform_real_distribution<float> noise (-0.02f, 0.02f);

            for (int i = 0; i < frames; ++i)
            {
                const double t = i / 44100.0;
                const auto v = (float) (0.4 * std::sin (6.283185307 * 220.0 * t) + 0.2 * std::sin (6.283185307 * 331.0 * t));
                left.push_back (v + noise (gen));
                right.push_back (0.9f * v + noise (gen));
            }
        }
    };

    // The region points into the tone's vectors without owning them: the Tone must outlive it, and
    // its vectors must not grow meanwhile.
    smp::PlayRegion loopedRegion (const Tone& tone)
    {
        smp::PlayRegion region;
        region.left = tone.left.data();
        region.right = tone.right.data();
        region.frames = (int) tone.left.size();
        region.end = region.frames;
        region.loopStart = 20000;
        // With 176400 frames the loop runs from 20000 to 175400, and the 2000-frame crossfade is
        // shorter than the lead-in before the loop start.
        region.loopEnd = region.frames - 1000;
        region.xfade = 2000;
        region.loopMode = smp::loopmode::loop;
        return region;
    }

    constexpr int chunk = 32;
}

static void BM_ClassicReaderLoop (benchmark::State& state)
{
    const Tone tone;
    const auto region = loopedRegion (tone);
    double pos = 0.0;
    float l[chunk], r[chunk];

    for (auto _ : state)
    {
        smp::readClassic (region, true, pos, 0.918, l, r, chunk);
        // Marks the output as used, so the compiler cannot drop the work that fills it.
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
    }

    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_ClassicReaderLoop);

static void BM_StretchReaderLoop (benchmark::State& state)
{
    const Tone tone;
    const auto region = loopedRegion (tone);
    smp::StretchState grains;
    grains.grainPhase = { 0.5f, 1.0f };

    smp::StretchMotion motion;
    motion.hop = smp::stretchHop (60.0f, 48000.0);
    motion.step = 0.918;
    // This gives 0.7344 against a step of 0.918, so the two rates differ.
    motion.advance = 0.8 * 0.918;
    float l[chunk], r[chunk];

    for (auto _ : state)
    {
        smp::readStretch (region, true, grains, motion, l, r, chunk);
        benchmark::DoNotOptimize (l);
        benchmark::DoNotOptimize (r);
    }

    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_StretchReaderLoop);
