#include "model/Analysis.h"

#include "model/Onsets.h"
#include "model/PitchDetect.h"

#include <algorithm>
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

    // Point i of n over f frames covers [i f / n, (i + 1) f / n), with at
    // least one frame. The bounds are stepped along rather than divided out:
    // 64-bit divisions would cost more than the search of a short point.
    class PointBounds
    {
    public:
        PointBounds (int frames, int pointCount) noexcept
            : step (frames / pointCount), carry (frames % pointCount), points (pointCount) {}

        int start() const noexcept { return a; }
        int end() const noexcept { return std::max (a + 1, b); }

        void next() noexcept
        {
            a = b;
            b += step;
            remainder += carry;

            if (remainder >= points)
            {
                remainder -= points;
                ++b;
            }
        }

    private:
        int step, carry, points;
        int a = 0, b = 0, remainder = 0;
    };

    // Below this many frames a point, the library's set-up would cost more
    // than its search saves.
    constexpr int shortPoint = 32;

    // Overview points of fewer than shortPoint frames. Doubling passes over
    // the whole mix give the smallest and largest value of every run of
    // `run` frames, where run is the power of two that every point's length
    // lies between (run .. 2 run); a point is then covered by two runs that
    // overlap, one from each end.
    void shortPoints (const float* mono, int frames, int points, float* peakMin, float* peakMax)
    {
        int run = 1;

        while (run * 2 <= frames / points)
            run *= 2;

        juce::HeapBlock<float> loRuns, hiRuns;
        const float* lo = mono;
        const float* hi = mono;

        if (run > 1)
        {
            loRuns.malloc ((size_t) frames);
            hiRuns.malloc ((size_t) frames);

            for (int i = 0; i + 1 < frames; ++i)
            {
                loRuns[i] = std::min (mono[i], mono[i + 1]);
                hiRuns[i] = std::max (mono[i], mono[i + 1]);
            }

            // In place: entry i + step is read before it is itself updated.
            // Only runs that end inside the mix are formed.
            for (int step = 2; step < run; step *= 2)
                for (int i = 0; i + 2 * step <= frames; ++i)
                {
                    loRuns[i] = std::min (loRuns[i], loRuns[i + step]);
                    hiRuns[i] = std::max (hiRuns[i], hiRuns[i + step]);
                }

            lo = loRuns.get();
            hi = hiRuns.get();
        }

        PointBounds bounds (frames, points);

        for (int i = 0; i < points; ++i)
        {
            bounds.next();
            const int a = bounds.start(), b = bounds.end();
            peakMin[i] = std::min (std::min (lo[a], lo[b - run]), 0.0f);
            peakMax[i] = std::max (std::max (hi[a], hi[b - run]), 0.0f);
        }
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

    if (frames / points < shortPoint)
    {
        shortPoints (mono, frames, points, peakMin.data(), peakMax.data());
        return;
    }

    PointBounds bounds (frames, points);

    for (int i = 0; i < points; ++i)
    {
        bounds.next();
        const auto range = minMaxWithZero (mono + bounds.start(), bounds.end() - bounds.start());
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
