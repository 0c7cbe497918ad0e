#include "engine/GrainSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
    std::vector<float> signal (int frames, unsigned seed)
    {
        // Two detuned partials and a little noise: a tone with a clear best alignment.
        std::mt19937 gen (seed);
        std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
        std::vector<float> x ((size_t) frames);
        const double f1 = 0.013 + 0.01 * (seed % 7), f2 = f1 * 2.71;

        for (int i = 0; i < frames; ++i)
            x[(size_t) i] = (float) (0.6 * std::sin (f1 * i) + 0.3 * std::sin (f2 * i + seed)) + noise (gen);

        return x;
    }

    // The search as its description reads, written as plainly as possible: every fourth shift
    // within 480 frames scored over every second frame of the 384-frame windows, then the seven
    // shifts around the best scored over every frame. A score is the correlation with what the
    // newest grain reads next over the square root of the shifted window's energy.
    double plainAlign (const float* left, int start, int end, double playPos, double newestGrainPos)
    {
        constexpr int window = 384, reach = 480;

        if (left == nullptr || ! (std::abs (playPos) < 4.0e18 && std::abs (newestGrainPos) < 4.0e18))
            return playPos;

        const auto c = (int64_t) std::floor (playPos);
        const auto q = (int64_t) std::floor (newestGrainPos);

        if (c < start || q < start || std::abs (q - c) < 2 || q + window >= end || c + window >= end)
            return playPos;

        const int lo = (int) std::max<int64_t> ((int64_t) start - c, -reach);
        const int hi = (int) std::min<int64_t> ((int64_t) end - (window + 1) - c, reach);

        auto measure = [&] (int s, int stride)
        {
            double e = 1e-9, corr = 0.0;

            for (int j = 0; j < window; j += stride)
            {
                const double x = left[c + s + j];
                e += x * x;
                corr += x * left[q + j];
            }

            return corr / std::sqrt (e);
        };

        // The unshifted window must be beaten by more than 1e-6.
        int bestShift = 0;
        double best = measure (0, 2) + 1e-6;

        for (int s = lo; s <= hi; s += 4)
        {
            const double score = measure (s, 2);

            if (score > best)
            {
                best = score;
                bestShift = s;
            }
        }

        double bestFine = -1e30;
        int fineShift = bestShift;

        for (int s = std::max (bestShift - 3, lo); s <= std::min (bestShift + 3, hi); ++s)
        {
            const double score = measure (s, 1);

            if (score > bestFine)
            {
                bestFine = score;
                fineShift = s;
            }
        }

        return (double) c + (double) fineShift + (newestGrainPos - std::floor (newestGrainPos));
    }
}

TEST (GrainSearch, MatchesThePlainSearch)
{
    std::mt19937 gen (7);

    for (unsigned seed = 0; seed < 200; ++seed)
    {
        const auto x = signal (6000, seed);
        std::uniform_real_distribution<double> at (0.0, 6000.0);
        const int start = (int) (seed % 3) * 300;
        const int end = 6000 - (int) (seed % 5) * 200;
        const double play = at (gen), newest = at (gen);

        const double fast = smp::alignGrain (x.data(), start, end, play, newest);
        const double plain = plainAlign (x.data(), start, end, play, newest);
        ASSERT_DOUBLE_EQ (fast, plain) << "seed " << seed << " play " << play << " newest " << newest;
    }
}

TEST (GrainSearch, FindsTheMatchingPhaseAndKeepsTheSubFramePhase)
{
    // A sine of period 100: the newest grain reads at 2037.25, the play position is 3010.6. The
    // new grain starts on the same phase (frames ...37) within 480 frames of the play position,
    // a quarter frame on.
    std::vector<float> x (8000);

    for (int i = 0; i < 8000; ++i)
        x[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979323846 * i / 100.0);

    const double p = smp::alignGrain (x.data(), 0, 8000, 3010.6, 2037.25);
    EXPECT_DOUBLE_EQ (std::fmod (p - 37.25, 100.0), 0.0);
    EXPECT_LE (std::abs (p - 3010.25), 480.0);
}

TEST (GrainSearch, NoSearchNearTheEdgesOrWhenTogether)
{
    const auto x = signal (4000, 3);
    struct Case { int start, end; double play, newest; };

    for (const auto& c : { Case { 0, 4000, 1000.5, 1001.0 },     // grains together
                           Case { 500, 4000, 400.0, 1000.0 },    // play position before the start
                           Case { 500, 4000, 1000.0, 400.0 },    // newest grain before the start
                           Case { 0, 4000, 3616.0, 1000.0 },     // play window reaches the end
                           Case { 0, 4000, 1000.0, 3616.0 } })   // newest window reaches the end
        EXPECT_EQ (smp::alignGrain (x.data(), c.start, c.end, c.play, c.newest), c.play);

    // Shifts stay inside the play range: the window never reads at or past `end`.
    const double p = smp::alignGrain (x.data(), 0, 4000, 3600.0, 1000.0);
    EXPECT_LE (p + 384.0, 4000.0);
}
