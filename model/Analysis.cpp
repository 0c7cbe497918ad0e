#include "model/Analysis.h"

#include "model/Onsets.h"
#include "model/PitchDetect.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace smp
{

namespace
{
    // Smallest and largest of n values and 0 (the library's search is
    // vectorised; min and max are exact, so the result does not depend on it).
    std::pair<float, float> minMaxWithZero (const float* x, int n) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
        return { std::min (range.getStart(), 0.0f), std::max (range.getEnd(), 0.0f) };
    }

    // The average of all channels over n frames from s, written to out.
    void mixDown (const juce::AudioBuffer<float>& buffer, int s, int n, float* out) noexcept
    {
        const int channels = buffer.getNumChannels();

        if (n <= 0)
            return;

        if (channels == 0)
        {
            std::fill_n (out, n, 0.0f);
            return;
        }

        const float* left = buffer.getReadPointer (0, s);

        if (channels == 1)
        {
            std::copy_n (left, n, out);
        }
        else if (channels == 2)
        {
            const float* right = buffer.getReadPointer (1, s);

            for (int i = 0; i < n; ++i)
                out[i] = (left[i] + right[i]) * 0.5f;
        }
        else
        {
            std::copy_n (left, n, out);

            for (int c = 1; c < channels; ++c)
            {
                const float* in = buffer.getReadPointer (c, s);

                for (int i = 0; i < n; ++i)
                    out[i] += in[i];
            }

            const float count = (float) channels;

            for (int i = 0; i < n; ++i)
                out[i] /= count;
        }
    }
} // namespace

std::vector<float> monoMix (const juce::AudioBuffer<float>& buffer, int first, int end)
{
    const int frames = buffer.getNumSamples();
    const int s = std::clamp (first, 0, frames);
    const int e = std::min (end, frames);

    if (e < s)
        return {};

    std::vector<float> mono ((size_t) (e - s));
    mixDown (buffer, s, e - s, mono.data());
    return mono;
}

void overview (const float* mono, int frames, std::vector<float>& peakMin, std::vector<float>& peakMax)
{
    peakMin.clear();
    peakMax.clear();

    if (frames <= 0)
        return;

    const int points = std::min (frames, 1024);
    peakMin.resize ((size_t) points);
    peakMax.resize ((size_t) points);

    // 64-bit products: point × frames passes 2^31 for long samples.
    const auto f = (int64_t) frames;

    for (int i = 0; i < points; ++i)
    {
        const auto a = (int) ((int64_t) i * f / points);
        const auto b = std::max (a + 1, (int) ((int64_t) (i + 1) * f / points));

        const auto range = minMaxWithZero (mono + a, b - a);
        peakMin[(size_t) i] = range.first;
        peakMax[(size_t) i] = range.second;
    }
}

void analyse (SampleData& sample)
{
    sample.hits.clear();
    sample.peakMin.clear();
    sample.peakMax.clear();
    sample.pitch = -1.0f;
    sample.pitchConf = 0.0f;
    sample.bpm = 0.0f;

    const int frames = sample.frames();

    if (frames <= 0)
        return;

    // The same mix as monoMix, into a block that needs no clearing first.
    juce::HeapBlock<float> mono ((size_t) frames);
    mixDown (sample.buffer, 0, frames, mono.get());
    const double rate = sample.sampleRate;

    overview (mono.get(), frames, sample.peakMin, sample.peakMax);

    float confidence = 0.0f;
    const float note = detectPitch (mono.get(), frames, rate, confidence);
    sample.pitchConf = confidence;

    // Very short sounds give unreliable periods, so they keep no pitch.
    if (note >= 0.0f && note <= 127.0f && confidence >= 0.75f && rate > 0.0 && frames / rate >= 0.12)
        sample.pitch = note;

    sample.hits = findOnsets (mono.get(), frames, rate);
    sample.bpm = guessTempo (frames, rate, sample.hits.size());
}

} // namespace smp
