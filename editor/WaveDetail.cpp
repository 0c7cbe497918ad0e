/*
 * Answers min/max queries over a frame range from stored block extremes, reading raw frames just
 * at the ragged ends. range rebuilds the level when it is given another sample, so callers need no
 * separate setup, but alternating between two samples would rebuild it on each switch.
 */
#include "editor/WaveDetail.h"

namespace smpui
{

bool WaveDetail::worthIt (const smp::SampleData& s, double framesPerColumn)
{
    // With 256 frames per block, a column must span at least 1024 frames and the sample must have
    // at least 16384.
    return s.channels() > 0 && framesPerColumn >= 4.0 * block && s.frames() >= 64 * block;
}

void WaveDetail::build (const smp::SamplePtr& sample)
{
    of = sample;
    const int n = sample->frames();
    const float* data = sample->buffer.getReadPointer (0);
    // Rounded up so that a short last block gets a point too: 600 frames give 3 points, the last
    // over 88 frames.
    const int points = (n + block - 1) / block;
    lows.resize ((size_t) points);
    highs.resize ((size_t) points);

    for (int p = 0; p < points; ++p)
    {
        const int a = p * block;
        const auto r = juce::FloatVectorOperations::findMinAndMax (data + a, juce::jmin (block, n - a));
        lows[(size_t) p] = r.getStart();
        highs[(size_t) p] = r.getEnd();
    }
}

juce::Range<float> WaveDetail::range (const smp::SamplePtr& sample, int from, int to)
{
    // Neither owner ordering before the other means both share one control block. The weak
    // reference keeps that block from being reused, so a new sample cannot pass for the old one.
    const bool same = ! of.owner_before (sample) && ! sample.owner_before (of) && ! of.expired();
    if (! same)
        build (sample);

    const float* data = sample->buffer.getReadPointer (0);
    const int n = sample->frames();
    from = juce::jlimit (0, n - 1, from);
    to = juce::jlimit (from, n - 1, to);

    // Whole blocks from the level, the partial ones at either end from the frames.
    const int firstWhole = (from + block - 1) / block, lastWhole = (to + 1) / block - 1;
    // No whole block fits, as with frames 300 to 600: firstWhole is 2 and lastWhole is 1.
    if (lastWhole < firstWhole)
        return juce::FloatVectorOperations::findMinAndMax (data + from, to - from + 1);

    float lo = lows[(size_t) firstWhole], hi = highs[(size_t) firstWhole];
    for (int p = firstWhole + 1; p <= lastWhole; ++p)
    {
        lo = juce::jmin (lo, lows[(size_t) p]);
        hi = juce::jmax (hi, highs[(size_t) p]);
    }

    auto take = [&] (int a, int count)
    {
        if (count > 0)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (data + a, count);
            lo = juce::jmin (lo, r.getStart());
            hi = juce::jmax (hi, r.getEnd());
        }
    };
    // For frames 300 to 1100 the whole blocks are 2 and 3, so these calls read 212 frames from 300
    // and 77 from 1024.
    take (from, firstWhole * block - from);
    take ((lastWhole + 1) * block, to - (lastWhole + 1) * block + 1);
    return { lo, hi };
}

} // namespace smpui
