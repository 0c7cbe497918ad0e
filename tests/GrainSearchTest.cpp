#include "engine/GrainSearch.h"

#include <gtest/gtest.h>

#include <cmath>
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
        const double plain = smp::alignGrainReference (x.data(), start, end, play, newest);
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
