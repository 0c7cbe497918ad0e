#include "model/Analysis.h"

#include "model/Onsets.h"
#include "model/PitchDetect.h"

#include <algorithm>
#include <cstdint>

namespace smp
{

std::vector<float> monoMix (const juce::AudioBuffer<float>& buffer, int first, int end)
{
    const int frames = buffer.getNumSamples();
    const int s = std::clamp (first, 0, frames);
    const int e = std::min (end, frames);

    if (e < s)
        return {};

    std::vector<float> mono ((size_t) (e - s), 0.0f);
    const int channels = buffer.getNumChannels();

    if (channels == 0 || e == s)
        return mono;

    float* out = mono.data();
    const int n = e - s;

    if (channels == 1)
    {
        std::copy_n (buffer.getReadPointer (0, s), n, out);
    }
    else if (channels == 2)
    {
        const float* l = buffer.getReadPointer (0, s);
        const float* r = buffer.getReadPointer (1, s);

        for (int i = 0; i < n; ++i)
            out[i] = (l[i] + r[i]) * 0.5f;
    }
    else
    {
        for (int c = 0; c < channels; ++c)
        {
            const float* in = buffer.getReadPointer (c, s);

            for (int i = 0; i < n; ++i)
                out[i] += in[i];
        }

        const float count = (float) channels;

        for (int i = 0; i < n; ++i)
            out[i] /= count;
    }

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

        float lo = 0.0f, hi = 0.0f;

        for (int j = a; j < b; ++j)
        {
            lo = std::min (lo, mono[j]);
            hi = std::max (hi, mono[j]);
        }

        peakMin[(size_t) i] = lo;
        peakMax[(size_t) i] = hi;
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

    const auto mono = monoMix (sample.buffer, 0, frames);
    const double rate = sample.sampleRate;

    overview (mono.data(), frames, sample.peakMin, sample.peakMax);

    float confidence = 0.0f;
    const float note = detectPitch (mono.data(), frames, rate, confidence);
    sample.pitchConf = confidence;

    // Very short sounds give unreliable periods, so they keep no pitch.
    if (note >= 0.0f && note <= 127.0f && confidence >= 0.75f && rate > 0.0 && frames / rate >= 0.12)
        sample.pitch = note;

    sample.hits = findOnsets (mono.data(), frames, rate);
    sample.bpm = guessTempo (frames, rate, sample.hits.size());
}

} // namespace smp
