#include "FxTestRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace morvin_test;
using T = qd::SendFx;

namespace
{

Stereo sine (size_t n, double hz, float amp = 1.0f, double rate = 48000.0)
{
    Stereo s (n);

    for (size_t i = 0; i < n; ++i)
        s.l[i] = s.r[i] = amp * (float) std::sin (2.0 * 3.14159265358979 * hz * (double) i / rate);

    return s;
}

// Period of a ringing signal by autocorrelation: the first lag whose
// correlation comes near the best one, refined by a parabola.
double periodOf (const std::vector<float>& x, size_t from, size_t length, int maxLag)
{
    std::vector<double> r ((size_t) maxLag + 2, 0.0);

    for (int lag = 0; lag <= maxLag + 1; ++lag)
        for (size_t i = from; i < from + length; ++i)
            r[(size_t) lag] += (double) x[i] * x[i + (size_t) lag];

    // Skip the lobe around lag 0.
    int start = 1;

    while (start < maxLag && r[(size_t) start + 1] < r[(size_t) start])
        ++start;

    double best = 0.0;

    for (int lag = start; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);

    for (int lag = start; lag <= maxLag; ++lag)
    {
        const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];

        if (b >= 0.9 * best && b >= a && b >= c)
            return lag + 0.5 * (a - c) / (a - 2.0 * b + c);
    }

    return 0.0;
}

} // namespace

TEST (FxInsert, BitcrusherQuantisesToItsBits)
{
    // Hold each value long enough for the tone filter to settle on it, then
    // every settled output sits on the grid of 2^(16 - 13 x BITS) levels.
    struct Case { float bits; float levels; };

    for (const auto c : { Case { 1.0f, 8.0f }, Case { 12.0f / 13.0f, 16.0f }, Case { 10.0f / 13.0f, 64.0f } })
    {
        SCOPED_TRACE ("levels " + std::to_string (c.levels));
        FxRig rig (T::bitcrusher, { 0.9f, c.bits, 1.0f, 0.0f });
        const auto in = sine (48000, 3.0, 0.97f);
        const auto out = rig.run (in);

        std::set<int> steps;
        int settled = 0;

        for (size_t i = 1; i < out.size(); ++i)
        {
            if (std::abs (out.l[i] - out.l[i - 1]) > 1e-7f)
                continue;

            ++settled;
            const float scaled = out.l[i] * c.levels;
            ASSERT_NEAR (scaled, std::round (scaled), 1e-4f) << "sample " << i;
            steps.insert ((int) std::round (scaled));
        }

        EXPECT_GT (settled, 30000);
        EXPECT_LE (*steps.rbegin(), (int) c.levels);
        EXPECT_GE (*steps.begin(), -(int) c.levels);

        if (c.levels == 8.0f)
        {
            EXPECT_EQ (steps.size(), 17u);   // the slow sine passes every level from -1 to 1
        }
    }
}

TEST (FxInsert, BitcrusherTakesAValueEverySampleAtFullRate)
{
    // RATE 0 at 48000 Hz samples every sample; at 96000 Hz every second one.
    for (const double rate : { 48000.0, 96000.0 })
    {
        FxRig rig (T::bitcrusher, { 0.0f, 0.0f, 1.0f, 0.0f }, rate);
        int taken = 0;
        float in = 0.0f, out = 0.0f, lastHeld = -1.0f;

        for (int i = 0; i < 1000; ++i)
        {
            in = (float) (i + 1) / 1024.0f;   // on the 65536-level grid
            rig.fx->process (&in, &in, &out, &out, 1, T::bitcrusher, rig.p.data(), 120.0);

            if (rig.fx->held[0] != lastHeld)
            {
                ++taken;
                lastHeld = rig.fx->held[0];
            }
        }

        EXPECT_NEAR (taken, rate == 48000.0 ? 1000 : 500, 1) << rate;
    }
}

TEST (FxInsert, DriveAndFoldGiveSilenceForSilence)
{
    // The offset BIAS or SYMMETRY adds is taken off again, at any setting.
    const Stereo silence (48000);

    for (const int type : { (int) T::overdrive, (int) T::wavefolder })
        for (const float bias : { 0.0f, 0.13f, 0.37f, 0.5f, 0.71f, 0.9f, 1.0f })
            for (const float drive : { 0.0f, 0.5f, 1.0f })
                for (const float lowCut : { 0.0f, 1.0f })
                {
                    FxRig rig (type, { drive, 0.5f, bias, lowCut });
                    const auto out = rig.run (silence);
                    ASSERT_EQ (peakOf (out.l), 0.0f) << type << " bias " << bias << " drive " << drive;
                    ASSERT_EQ (peakOf (out.r), 0.0f) << type << " bias " << bias << " drive " << drive;

                    // And they come back to silence after a sound.
                    const auto loud = rig.run (sine (4800, 220.0));
                    ASSERT_GT (peakOf (loud.l), 0.05f);
                    const auto after = rig.run (silence);
                    ASSERT_LT (peakOf (after.l, 24000), 1e-6f) << type << " bias " << bias;
                }
}

TEST (FxInsert, OverdriveAtRestPassesASmallSignal)
{
    // DRIVE 0, BIAS 0.5, TONE 1, LOW CUT 0: 0.6 x the input, bar the filters.
    FxRig rig (T::overdrive, { 0.0f, 1.0f, 0.5f, 0.0f });
    const auto in = sine (48000, 1000.0, 0.01f);
    const auto out = rig.run (in);
    EXPECT_NEAR (peakOf (out.l, 24000), 0.006f, 0.0002f);
}

TEST (FxInsert, ResonatorRingsAtItsNote)
{
    // CHORD 0.2 is 1, 2, 3, 4: the left combs (ratios 1 and 3) repeat at the
    // root's period. PITCH 0, 0.5, 1 are notes 28, 52, 76.
    struct Case { float pitch; int note; };

    for (const auto c : { Case { 0.0f, 28 }, Case { 0.5f, 52 }, Case { 1.0f, 76 }, Case { 0.26f, 40 } })
    {
        SCOPED_TRACE ("note " + std::to_string (c.note));
        FxRig rig (T::resonatorType, { c.pitch, 1.0f, 0.2f, 0.0f });
        Stereo in (48000);
        in.l[0] = 1.0f;
        const auto out = rig.run (in);

        const double hz = 440.0 * std::pow (2.0, (c.note - 69) / 12.0);
        const double period = periodOf (out.l, 4000, 16000, 2400);
        EXPECT_NEAR (48000.0 / period, hz, hz * 0.002);
        EXPECT_EQ (peakOf (out.r), 0.0f);           // nothing fed the right combs
    }
}

TEST (FxInsert, RingModAtRestIsA20HzCarrier)
{
    // FREQ 0, LFO 0: a constant input comes out as a 20 Hz sine.
    FxRig rig (T::ringModType, { 0.0f, 0.0f, 1.0f, 0.0f });
    Stereo in (48000);
    std::fill (in.l.begin(), in.l.end(), 0.5f);
    std::fill (in.r.begin(), in.r.end(), 0.5f);
    const auto out = rig.run (in);

    int crossings = 0;

    for (size_t i = 1; i < out.size(); ++i)
        if ((out.l[i - 1] < 0.0f) != (out.l[i] < 0.0f))
            ++crossings;

    EXPECT_NEAR (crossings, 40, 1);
    EXPECT_NEAR (peakOf (out.l), 0.5f, 0.01f);
    EXPECT_EQ (out.l, out.r);   // STEREO 0: one carrier for both sides
}
