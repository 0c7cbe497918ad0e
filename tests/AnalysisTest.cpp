#include "model/Analysis.h"
#include "model/Onsets.h"
#include "model/PitchDetect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{

constexpr double twoPi = 6.283185307179586;

std::shared_ptr<smp::SampleData> makeSample (int channels, int frames, double rate,
                                             const std::function<float (int)>& signal)
{
    auto s = std::make_shared<smp::SampleData>();
    s->sampleRate = rate;
    s->buffer.setSize (channels, frames);

    for (int i = 0; i < frames; ++i)
    {
        const float v = signal (i);

        for (int c = 0; c < channels; ++c)
            s->buffer.setSample (c, i, v);
    }

    return s;
}

std::function<float (int)> sine (double hz, double rate, float level)
{
    return [=] (int i) { return level * (float) std::sin (twoPi * hz * i / rate); };
}

double noteOf (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); }

} // namespace

// Sines across the range and the decimation factors: 44.1 and 48 kHz are
// searched at half their rate, 96 and 192 kHz at a quarter. (Above about
// 2 kHz the refinement's bias passes 0.05 semitone.)
TEST (Analysis, SinesGiveTheirNote)
{
    struct Case { double rate; double hz; int channels; };
    const Case cases[] {
        { 44100.0, 55.0, 1 },   { 44100.0, 261.63, 2 }, { 44100.0, 440.0, 1 }, { 44100.0, 1046.5, 1 },
        { 48000.0, 82.41, 2 },  { 48000.0, 440.0, 2 },  { 48000.0, 1318.5, 1 },
        { 96000.0, 110.0, 1 },  { 96000.0, 440.0, 2 },  { 96000.0, 1046.5, 1 },
        { 192000.0, 440.0, 1 }, { 192000.0, 73.42, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz at " + juce::String (c.rate));
        auto s = makeSample (c.channels, (int) c.rate, c.rate, sine (c.hz, c.rate, 0.8f));
        smp::analyse (*s);

        EXPECT_NEAR (s->pitch, noteOf (c.hz), 0.05);
        EXPECT_GE (s->pitchConf, 0.75f);
    }
}

TEST (Analysis, OneSecondOf440)
{
    auto s = makeSample (1, 44100, 44100.0, sine (440.0, 44100.0, 1.0f));
    s->rootNote = 64;
    s->loopStart = 10;
    s->loopEnd = 20;
    s->name = "Tone";
    smp::analyse (*s);

    EXPECT_NEAR (s->pitch, 69.0, 0.05);
    EXPECT_GT (s->pitchConf, 0.97f);
    EXPECT_EQ (s->hits, std::vector<int> { 0 });
    EXPECT_EQ (s->bpm, 0.0f);
    EXPECT_EQ (s->peakMin.size(), 1024u);
    EXPECT_EQ (s->peakMax.size(), 1024u);

    // Metadata is not the analysis's business.
    EXPECT_EQ (s->rootNote, 64);
    EXPECT_EQ (s->loopStart, 10);
    EXPECT_EQ (s->loopEnd, 20);
    EXPECT_EQ (s->name, "Tone");
}

TEST (Analysis, SignalsWithoutPitch)
{
    juce::Random random (7);
    const auto noise = [&random] (int) { return random.nextFloat() * 2.0f - 1.0f; };

    // 0.1 s: the detector runs and reports, but the sample is too short to keep it.
    auto brief = makeSample (1, 4410, 44100.0, sine (440.0, 44100.0, 1.0f));
    smp::analyse (*brief);
    EXPECT_EQ (brief->pitch, -1.0f);
    EXPECT_GT (brief->pitchConf, 0.75f);

    // Below 600 frames after decimation there is nothing to detect.
    auto tiny = makeSample (1, 500, 44100.0, sine (440.0, 44100.0, 1.0f));
    smp::analyse (*tiny);
    EXPECT_EQ (tiny->pitch, -1.0f);
    EXPECT_EQ (tiny->pitchConf, 0.0f);
    EXPECT_EQ (tiny->peakMin.size(), 500u);
    EXPECT_EQ (tiny->hits, std::vector<int> { 0 });    // two hops, and the first is loud

    auto quiet = makeSample (1, 44100, 44100.0, sine (440.0, 44100.0, 5e-5f));
    smp::analyse (*quiet);
    EXPECT_EQ (quiet->pitch, -1.0f);
    EXPECT_EQ (quiet->pitchConf, 0.0f);

    auto hiss = makeSample (2, 48000, 48000.0, noise);
    smp::analyse (*hiss);
    EXPECT_EQ (hiss->pitch, -1.0f);
    EXPECT_LT (hiss->pitchConf, 0.75f);
}

// Rates above 30 kHz are halved and above 70 kHz quartered before the
// search, which needs 600 frames after that.
TEST (Analysis, DecimationBeforeTheSearch)
{
    struct Case { double rate; int frames; bool searched; };
    const Case cases[] {
        { 22050.0, 600, true },   { 22050.0, 599, false },  { 30000.0, 600, true },
        { 44100.0, 1200, true },  { 44100.0, 1199, false }, { 70000.0, 1200, true },
        { 70000.0, 1199, false }, { 96000.0, 2400, true },  { 96000.0, 2399, false },
        { 192000.0, 2400, true }, { 192000.0, 2399, false },
    };

    for (const auto& c : cases)
    {
        std::vector<float> x ((size_t) c.frames);

        for (int i = 0; i < c.frames; ++i)
            x[(size_t) i] = (float) std::sin (twoPi * 2000.0 * i / c.rate);

        float confidence = 0.0f;
        const float note = smp::detectPitch (x.data(), c.frames, c.rate, confidence);

        EXPECT_EQ (confidence > 0.0f, c.searched) << c.rate << " " << c.frames;
        EXPECT_EQ (note >= 0.0f, c.searched) << c.rate << " " << c.frames;
    }
}

TEST (Analysis, SilenceAndRerunReset)
{
    auto s = makeSample (2, 44100, 44100.0, [] (int) { return 0.0f; });
    s->pitch = 60.0f;
    s->pitchConf = 1.0f;
    s->bpm = 120.0f;
    s->hits = { 1, 2, 3 };
    smp::analyse (*s);

    EXPECT_EQ (s->pitch, -1.0f);
    EXPECT_EQ (s->pitchConf, 0.0f);
    EXPECT_EQ (s->bpm, 0.0f);
    EXPECT_TRUE (s->hits.empty());
    ASSERT_EQ (s->peakMax.size(), 1024u);

    for (size_t i = 0; i < s->peakMax.size(); ++i)
        ASSERT_TRUE (s->peakMin[i] == 0.0f && s->peakMax[i] == 0.0f);

    // A sample without frames keeps the reset results.
    smp::SampleData empty;
    empty.hits = { 5 };
    empty.peakMin = { -1.0f };
    smp::analyse (empty);
    EXPECT_TRUE (empty.hits.empty());
    EXPECT_TRUE (empty.peakMin.empty());
    EXPECT_EQ (empty.pitch, -1.0f);

    // One hop only: a single onset at 0 whatever the audio.
    auto shortSilence = makeSample (1, 300, 44100.0, [] (int) { return 0.0f; });
    smp::analyse (*shortSilence);
    EXPECT_EQ (shortSilence->hits, std::vector<int> { 0 });
}

TEST (Analysis, CorruptRatesAreHarmless)
{
    for (double rate : { 0.0, -44100.0, std::nan (""), 1.0e300 })
    {
        auto s = makeSample (1, 20000, 44100.0, sine (440.0, 44100.0, 1.0f));
        s->sampleRate = rate;
        smp::analyse (*s);

        EXPECT_EQ (s->pitch, -1.0f);
        EXPECT_EQ (s->bpm, 0.0f);
        EXPECT_EQ (s->peakMax.size(), 1024u);
    }
}

// Confidence falls when the frames do not back each other up. The tones
// decay so that the loudest point, where the frames are taken from, is at
// the start.
TEST (Analysis, ConfidenceNeedsAgreeingFrames)
{
    const double rate = 44100.0;
    const auto tone = [rate] (double hz, int i) {
        return (float) (std::exp (-i / 22050.0) * std::sin (twoPi * hz * i / rate));
    };

    // Tone for 0.1 s, then silence: only the first frame is loud enough.
    auto single = makeSample (1, 44100, rate, [&] (int i) { return i < 4410 ? tone (440.0, i) : 0.0f; });
    smp::analyse (*single);
    EXPECT_GT (single->pitchConf, 0.8f);
    EXPECT_LE (single->pitchConf, 0.85f);
    EXPECT_NEAR (single->pitch, 69.0, 0.05);

    // Two tones a fifth apart: two frames that disagree.
    auto split = makeSample (1, 44100, rate, [&] (int i) {
        if (i < 4410)
            return tone (440.0, i);
        return i < 8820 ? 0.8f * tone (660.0, i) : 0.0f;
    });
    smp::analyse (*split);
    EXPECT_GT (split->pitchConf, 0.45f);
    EXPECT_LE (split->pitchConf, 0.5f);
    EXPECT_EQ (split->pitch, -1.0f);
}

TEST (Analysis, ClickTrainsGiveHitsAndTempo)
{
    struct Case { double rate; double seconds; int clicks; float bpm; };
    const Case cases[] {
        { 48000.0, 2.0, 8, 120.0f },    // candidates 30, 60, 120, 240
        { 44100.0, 3.0, 6, 160.0f },    // 20, 40, 80, 160
        { 96000.0, 1.0, 4, 120.0f },    // 60, 120
        { 44100.0, 2.0, 3, 0.0f },      // too few onsets
        { 48000.0, 0.8, 4, 0.0f },      // too short for a tempo
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.clicks) + " clicks in " + juce::String (c.seconds) + " s");
        const int frames = (int) (c.seconds * c.rate);
        const int spacing = frames / c.clicks;
        const int burst = (int) (0.03 * c.rate);
        juce::Random random (3);

        auto s = makeSample (2, frames, c.rate, [&] (int i) {
            const int into = i % spacing;
            if (into >= burst)
                return 0.0f;
            const float decay = std::exp (-(float) into / (0.008f * (float) c.rate));
            return decay * (random.nextFloat() * 2.0f - 1.0f);
        });
        smp::analyse (*s);

        const int hop = std::max (32, (int) std::floor (0.004 * c.rate));
        ASSERT_EQ ((int) s->hits.size(), c.clicks);

        for (int k = 0; k < c.clicks; ++k)
        {
            const int at = k * spacing;
            EXPECT_LE (s->hits[(size_t) k], at);
            EXPECT_GE (s->hits[(size_t) k], at - 2 * hop);
        }

        EXPECT_FLOAT_EQ (s->bpm, c.bpm);
        EXPECT_EQ (s->pitch, -1.0f);
    }
}

TEST (Analysis, OnsetsKeepTheirDistance)
{
    // Hits 20 ms apart: only those 70 ms after the last onset count.
    const double rate = 48000.0;
    std::vector<float> x (48000, 0.0f);

    for (int at = 0; at < 48000; at += 960)
        for (int j = 0; j < 48 && at + j < 48000; ++j)
            x[(size_t) (at + j)] = 1.0f;

    const auto hits = smp::findOnsets (x.data(), (int) x.size(), rate);
    ASSERT_GE (hits.size(), 2u);

    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE (hits[i] - hits[i - 1], (int) (0.07 * rate) - 192);

    EXPECT_EQ (smp::guessTempo (96000, 48000.0, 8), 120.0f);
    EXPECT_EQ (smp::guessTempo (48000 * 64, 48000.0, 8), 120.0f);     // 64 s holds 128 beats
    EXPECT_EQ (smp::guessTempo (48000 * 65, 48000.0, 8), 0.0f);
}

TEST (Analysis, OverviewPoints)
{
    // Each point covers its stretch of the mono mix, with 0 included.
    const int frames = 3000;
    auto s = makeSample (2, frames, 44100.0, [] (int i) { return 0.25f + (float) i / 3000.0f; });
    s->buffer.setSample (1, 1500, -2.0f);   // mono -0.625 at frame 1500
    smp::analyse (*s);

    const auto mono = smp::monoMix (s->buffer, 0, frames);
    ASSERT_EQ (s->peakMin.size(), 1024u);
    ASSERT_EQ (s->peakMax.size(), 1024u);

    for (int i = 0; i < 1024; ++i)
    {
        const int a = i * frames / 1024;
        const int b = std::max (a + 1, (i + 1) * frames / 1024);
        float lo = 0.0f, hi = 0.0f;

        for (int j = a; j < b; ++j)
        {
            lo = std::min (lo, mono[(size_t) j]);
            hi = std::max (hi, mono[(size_t) j]);
        }

        ASSERT_EQ (s->peakMin[(size_t) i], lo) << i;
        ASSERT_EQ (s->peakMax[(size_t) i], hi) << i;
    }

    EXPECT_EQ (*std::min_element (s->peakMin.begin(), s->peakMin.end()), -0.625f);
    EXPECT_EQ (std::count (s->peakMin.begin(), s->peakMin.end(), 0.0f), 1023);
}

// Every point against a plain search of its stretch, for lengths around the
// powers of two that points of one to thirty-odd frames are built from.
TEST (Analysis, OverviewPointsAtManyLengths)
{
    juce::Random random (9);

    for (int frames : { 1, 2, 7, 1023, 1024, 1025, 2047, 2048, 2049, 3000, 4095, 4096, 4097, 8191,
                        11025, 16385, 32767, 32768, 40000, 100003 })
    {
        std::vector<float> x ((size_t) frames);

        for (auto& v : x)
            v = random.nextFloat() * 2.0f - 1.0f + (random.nextBool() ? 0.5f : -0.5f);

        std::vector<float> lo, hi;
        smp::overview (x.data(), frames, lo, hi);
        const int points = std::min (frames, 1024);
        ASSERT_EQ ((int) lo.size(), points);
        ASSERT_EQ ((int) hi.size(), points);

        for (int i = 0; i < points; ++i)
        {
            const int a = (int) ((int64_t) i * frames / points);
            const int b = std::max (a + 1, (int) ((int64_t) (i + 1) * frames / points));
            const float wantLo = std::min (*std::min_element (x.begin() + a, x.begin() + b), 0.0f);
            const float wantHi = std::max (*std::max_element (x.begin() + a, x.begin() + b), 0.0f);
            ASSERT_EQ (lo[(size_t) i], wantLo) << frames << " frames, point " << i;
            ASSERT_EQ (hi[(size_t) i], wantHi) << frames << " frames, point " << i;
        }
    }
}

TEST (Analysis, OverviewOfALongSample)
{
    // Past 2^31 / 1024 frames the point boundaries need 64-bit products.
    const int frames = 3000000;
    std::vector<float> x ((size_t) frames, 0.0f);
    x[(size_t) frames - 1] = 1.0f;
    x[(size_t) frames / 2] = -1.0f;

    std::vector<float> lo, hi;
    smp::overview (x.data(), frames, lo, hi);

    ASSERT_EQ (hi.size(), 1024u);
    EXPECT_EQ (hi.back(), 1.0f);
    EXPECT_EQ (lo[512], -1.0f);
    EXPECT_EQ (std::count (hi.begin(), hi.end(), 1.0f), 1);
    EXPECT_EQ (std::count (lo.begin(), lo.end(), -1.0f), 1);
}

TEST (Analysis, MonoMix)
{
    juce::AudioBuffer<float> b (2, 10);

    for (int i = 0; i < 10; ++i)
    {
        b.setSample (0, i, (float) i);
        b.setSample (1, i, 1.0f);
    }

    EXPECT_EQ (smp::monoMix (b, 2, 5), (std::vector<float> { 1.5f, 2.0f, 2.5f }));
    EXPECT_EQ (smp::monoMix (b, -3, 2).size(), 2u);
    EXPECT_EQ (smp::monoMix (b, 8, 50).size(), 2u);
    EXPECT_TRUE (smp::monoMix (b, 6, 4).empty());
    EXPECT_TRUE (smp::monoMix (b, 20, 30).empty());   // both ends at the frame count

    juce::AudioBuffer<float> three (3, 4);
    three.clear();
    three.setSample (2, 1, 3.0f);
    EXPECT_EQ (smp::monoMix (three, 0, 4), (std::vector<float> { 0.0f, 1.0f, 0.0f, 0.0f }));

    juce::AudioBuffer<float> none;
    EXPECT_TRUE (smp::monoMix (none, 0, 0).empty());
}

namespace
{
    // The definition summed plainly in double.
    std::vector<double> plainDifference (const std::vector<float>& x, int window, int maxLag)
    {
        std::vector<double> d ((size_t) maxLag + 1, 0.0);

        for (int tau = 1; tau <= maxLag; ++tau)
            for (int j = 0; j < window; ++j)
            {
                const double e = (double) x[(size_t) j] - (double) x[(size_t) (j + tau)];
                d[(size_t) tau] += e * e;
            }

        return d;
    }

    enum class Shape { noise, offsetNoise, tone, clicks, constant };

    std::vector<float> shaped (Shape shape, int size, juce::Random& random)
    {
        std::vector<float> x ((size_t) size, 0.0f);

        for (int i = 0; i < size; ++i)
        {
            const float noise = random.nextFloat() - 0.5f;

            switch (shape)
            {
                case Shape::noise:       x[(size_t) i] = noise; break;
                case Shape::offsetNoise: x[(size_t) i] = 100.0f + 1e-3f * noise; break;
                case Shape::tone:        x[(size_t) i] = 0.7f * (float) std::sin (twoPi * i / 36.75); break;
                case Shape::clicks:      x[(size_t) i] = i % 397 == 5 ? 0.9f : 0.0f; break;
                case Shape::constant:    x[(size_t) i] = -0.375f; break;
            }
        }

        return x;
    }
} // namespace

// Against the definition, over the detector's window and lag ranges and past
// them: lag counts far beyond one transform are taken in several pieces.
// The error is bounded by the energy about the mean, so a large offset must
// not cost precision; a constant signal differs at no lag at all.
TEST (PitchDetect, DifferenceFunctionMatchesItsDefinition)
{
    struct Case { int window, maxLag; Shape shape; };
    const Case cases[] {
        { 1001, 300, Shape::noise },        { 2048, 801, Shape::noise },     { 2048, 1745, Shape::tone },
        { 300, 299, Shape::clicks },        { 2048, 801, Shape::offsetNoise }, { 1, 1, Shape::noise },
        { 5, 20000, Shape::noise },         { 2048, 20000, Shape::tone },    { 1500, 3000, Shape::clicks },
        { 2048, 1745, Shape::constant },    { 700, 9000, Shape::offsetNoise }, { 9000, 10000, Shape::tone },
        { 2048, 40, Shape::noise },         { 1000, 200, Shape::tone },
    };

    juce::Random random (11);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.window) + " x " + juce::String (c.maxLag) + ", shape " + juce::String ((int) c.shape));
        const auto x = shaped (c.shape, c.window + c.maxLag, random);
        const auto want = plainDifference (x, c.window, c.maxLag);

        std::vector<double> d ((size_t) c.maxLag + 1, -1.0);
        smp::differenceFunction (x.data(), c.window, c.maxLag, d.data());

        double mean = 0.0, spread = 0.0;

        for (float v : x)
            mean += v;

        mean /= (double) x.size();

        for (float v : x)
            spread += (v - mean) * (v - mean);

        EXPECT_EQ (d[0], 0.0);

        for (int tau = 1; tau <= c.maxLag; ++tau)
        {
            if (c.shape == Shape::constant)
                ASSERT_EQ (d[(size_t) tau], 0.0) << tau;
            else
                ASSERT_NEAR (d[(size_t) tau], want[(size_t) tau], 1e-11 * spread) << tau;
        }
    }
}

// The buffers and transform plans are kept between calls and shared by
// threads: no call may see what an earlier one of another size left behind,
// and threads that start at once, planning sizes nobody has used yet, must
// all get what a single thread gets afterwards.
TEST (PitchDetect, DifferenceFunctionIsTheSameOnEveryThreadAndCall)
{
    struct Size { int window, maxLag; };
    const Size sizes[] { { 2048, 1745 }, { 300, 299 }, { 2048, 20000 }, { 1200, 500 }, { 77, 33 }, { 2048, 801 } };
    constexpr size_t sizeCount = std::size (sizes);
    juce::Random random (5);
    std::vector<std::vector<float>> inputs;

    for (const auto& s : sizes)
        inputs.push_back (shaped (Shape::noise, s.window + s.maxLag, random));

    constexpr int threadCount = 8, rounds = 3;
    std::vector<std::vector<std::vector<double>>> seen ((size_t) threadCount);
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t]
        {
            while (! go.load())
                std::this_thread::yield();

            auto& mine = seen[(size_t) t];
            mine.assign (sizeCount * rounds, {});

            for (size_t k = 0; k < sizeCount * rounds; ++k)
            {
                // Each thread goes through the sizes in its own order.
                const size_t i = (k * 5 + (size_t) t) % sizeCount;
                mine[k].resize ((size_t) sizes[i].maxLag + 1);
                smp::differenceFunction (inputs[i].data(), sizes[i].window, sizes[i].maxLag, mine[k].data());
            }
        });

    go = true;

    for (auto& th : threads)
        th.join();

    for (size_t i = 0; i < sizeCount; ++i)
    {
        std::vector<double> want ((size_t) sizes[i].maxLag + 1);
        smp::differenceFunction (inputs[i].data(), sizes[i].window, sizes[i].maxLag, want.data());

        for (int t = 0; t < threadCount; ++t)
            for (size_t k = 0; k < sizeCount * rounds; ++k)
                if ((k * 5 + (size_t) t) % sizeCount == i)
                    ASSERT_EQ (seen[(size_t) t][k], want) << "thread " << t << ", size " << i;
    }
}

TEST (PitchDetect, RefinementStaysWithinHalfASample)
{
    struct Case { double a, b, c, want; };
    const Case cases[] {
        { 0.4, 0.1, 0.4, 20.0 },            // symmetric minimum
        { 0.3, 0.1, 0.5, 20.0 - 1.0 / 6 },  // vertex of the parabola through the three points
        { 0.1, 0.2, 0.35, 19.5 },           // rising: not a minimum at all
        { 0.5, 0.4, 0.3 + 2e-9, 20.5 },     // nearly straight: a tiny denominator
        { 0.2, 0.5, 0.2, 20.0 },            // a maximum
        { 0.3, 0.2, 0.1, 20.0 },            // straight line: no refinement
    };

    for (const auto& c : cases)
    {
        const double lag = smp::refineLag (c.a, c.b, c.c, 20);
        EXPECT_NEAR (lag, c.want, 1e-6) << c.a << " " << c.b << " " << c.c;
        EXPECT_LE (std::abs (lag - 20.0), 0.5);
    }
}
