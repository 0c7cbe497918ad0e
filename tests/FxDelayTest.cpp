#include "FxTestRig.h"
#include "engine/fx/Saturator.h"

#include <gtest/gtest.h>

using namespace morvin_test;
using T = qd::SendFx;

namespace
{

// Index of the first sample whose magnitude passes `threshold`.
size_t firstAbove (const std::vector<float>& x, float threshold, size_t from = 0)
{
    for (size_t i = from; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return i;

    return SIZE_MAX;
}

} // namespace

TEST (FxDelay, StereoDelayEchoesAtTheSyncedFrame)
{
    struct Case { double bpm; float time; size_t frame; };

    const Case cases[] {
        { 120.0, 0.0f, 3000 },     // 1/8 beat
        { 120.0, 0.5f, 16000 },    // index 5.5 rounds to even 6: 2/3 beat
        { 120.0, 1.0f, 96000 },    // 4 beats
        { 60.0, 0.1f, 8000 },      // index 1: 1/6 beat
        { 10.0, 0.0f, 18000 },     // below 20 BPM counts as 20
        { 0.0, 0.0f, 18000 },
        { 400.0, 0.0f, 900 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bpm " + std::to_string (c.bpm) + " time " + std::to_string (c.time));
        FxRig rig (T::stereoDelay, { c.time, 0.0f, 0.5f, 0.0f });
        rig.bpm = c.bpm;
        const auto out = rig.run (impulse (c.frame + 1000, 0));

        EXPECT_EQ (firstAbove (out.l, 0.0f), c.frame);
        EXPECT_EQ (firstAbove (out.r, 0.0f), c.frame);
        EXPECT_FLOAT_EQ (out.l[c.frame], 1.0f);   // the first echo is unfiltered
        EXPECT_FLOAT_EQ (out.r[c.frame], 1.0f);
    }
}

TEST (FxDelay, StereoDelayOffsetAndRepeats)
{
    // OFFSET 1 shortens the right side by 30%; FEEDBACK 1 keeps 0.95 of each
    // repeat (the tone filter passes DC unchanged, so each echo's sum shows it).
    FxRig rig (T::stereoDelay, { 0.0f, 1.0f, 0.3f, 1.0f });
    const auto out = rig.run (impulse (3000 * 5, 0));

    EXPECT_EQ (firstAbove (out.l, 0.0f), 3000u);
    EXPECT_EQ (firstAbove (out.r, 0.5f), 2100u);

    for (int k = 1; k < 4; ++k)
    {
        const double now = sum (out.l, (size_t) (3000 * k), (size_t) (3000 * (k + 1)));
        const double next = sum (out.l, (size_t) (3000 * (k + 1)), (size_t) (3000 * (k + 2)));
        EXPECT_NEAR (next / now, 0.95, 0.002) << "repeat " << k;
    }
}

// The right side of a Stereo Delay reads at D x (1 - 0.3 x OFFSET). Worked out
// in single precision that position lands a few hundred-thousandths of a
// sample off the frame and smears a click over two samples; in double it
// stays on the frame, like the left side.
TEST (FxDelay, StereoDelayOffsetEchoLandsOnItsFrame)
{
    struct Case { double bpm; float time; float offset; size_t left, right; };

    const Case cases[] {
        { 120.0, 0.0f, 1.0f, 3000, 2100 },       // 1/8 beat, 30% shorter
        { 120.0, 1.0f, 1.0f, 96000, 67200 },     // 4 beats
        { 120.0, 1.0f, 0.5f, 96000, 81600 },     // 15% shorter
        { 50.0, 1.0f, 1.0f, 230400, 161280 },    // near the longest the line holds
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bpm " + std::to_string (c.bpm) + " offset " + std::to_string (c.offset));
        FxRig rig (T::stereoDelay, { c.time, 0.0f, 0.5f, c.offset });
        rig.bpm = c.bpm;
        const auto out = rig.run (impulse (c.left + 16, 0));

        EXPECT_NEAR (out.l[c.left], 1.0f, 1e-6f);
        EXPECT_NEAR (out.r[c.right], 1.0f, 1e-6f);
        EXPECT_LT (peakOf (out.r, 0, c.right), 1e-6f);
        EXPECT_LT (peakOf (out.r, c.right + 1, out.size()), 1e-6f);
    }
}

TEST (FxDelay, DelayTimeGlidesAfterATempoChange)
{
    FxRig rig (T::stereoDelay, { 0.0f, 0.0f, 0.5f, 0.0f });
    rig.run (Stereo (256));
    EXPECT_EQ (rig.fx->dlyTime, 3000.0);   // a fresh slot starts at its target

    rig.bpm = 60.0;
    rig.run (Stereo (2400));                      // 50 ms: one time constant
    EXPECT_NEAR (rig.fx->dlyTime, 3000.0 + 3000.0 * (1.0 - std::exp (-1.0)), 30.0);

    // The glide lands on the new time: a synced echo does not stay off the grid.
    rig.run (Stereo (48000));
    EXPECT_NEAR (rig.fx->dlyTime, 6000.0, 1e-3);

    rig.bpm = 20.0;   // the longest setting, capped by the line
    rig.p[0] = 1.0f;
    rig.run (Stereo (48000));
    EXPECT_NEAR (rig.fx->dlyTime, (double) (rig.fx->dly[0].mask - 64), 1e-3);
}

TEST (FxDelay, PingPongAlternatesSides)
{
    const size_t d = 3000;

    // FEEDBACK 0 still gives two echoes: left after D, right after 2D.
    {
        FxRig rig (T::pingPong, { 0.0f, 0.0f, 1.0f, 1.0f });
        const auto out = rig.run (impulse (d * 5, 0));

        EXPECT_EQ (firstAbove (out.l, 0.0f), d);
        EXPECT_FLOAT_EQ (out.l[d], 1.0f);
        EXPECT_EQ (firstAbove (out.r, 0.0f), 2 * d);
        EXPECT_NEAR (sum (out.r, 2 * d, 3 * d), 1.0, 1e-4);
        EXPECT_LT (peakOf (out.l, d + 200, out.size()), 1e-6f);
    }

    // With feedback the repeats keep crossing: L, R, L, R ...
    {
        FxRig rig (T::pingPong, { 0.0f, 0.8f, 1.0f, 1.0f });
        const auto out = rig.run (impulse (d * 7, 0));

        for (size_t k = 1; k <= 5; ++k)
        {
            const auto& hit = (k % 2 == 1) ? out.l : out.r;
            const auto& quiet = (k % 2 == 1) ? out.r : out.l;
            EXPECT_GT (energy (hit, k * d, (k + 1) * d), 1e-3) << "echo " << k;
            EXPECT_LT (energy (quiet, k * d, (k + 1) * d), 1e-12) << "echo " << k;
        }
    }

    // WIDTH 0 gives the same mono mix on both sides.
    {
        FxRig rig (T::pingPong, { 0.0f, 0.8f, 1.0f, 0.0f });
        const auto out = rig.run (impulse (d * 4, 0));

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ (out.l[i], out.r[i]);

        EXPECT_GT (peakOf (out.l), 0.4f);
    }
}

TEST (FxDelay, MultiTapSpreadsFourTapsAcrossTheSides)
{
    // TILT 0.5: all four taps at gain 1, at D/4, D/2 (right), 3D/4, D (right).
    FxRig rig (T::multiTap, { 0.0f, 0.0f, 0.5f, 0.5f });
    const auto out = rig.run (impulse (4000, 0));

    EXPECT_FLOAT_EQ (out.l[750], 1.0f);
    EXPECT_FLOAT_EQ (out.r[1500], 1.0f);
    EXPECT_FLOAT_EQ (out.l[2250], 1.0f);
    EXPECT_FLOAT_EQ (out.r[3000], 1.0f);
    EXPECT_NEAR (energy (out.l, 0, 4000) + energy (out.r, 0, 4000), 4.0, 1e-6);

    // TILT 1 makes the early taps quieter: 0.1, 0.4, 0.7, 1.
    FxRig tilted (T::multiTap, { 0.0f, 0.0f, 0.5f, 1.0f });
    const auto t = tilted.run (impulse (4000, 0));
    EXPECT_NEAR (t.l[750], 0.1f, 1e-6f);
    EXPECT_NEAR (t.r[1500], 0.4f, 1e-6f);
    EXPECT_NEAR (t.l[2250], 0.7f, 1e-6f);
    EXPECT_NEAR (t.r[3000], 1.0f, 1e-6f);
}

TEST (FxDelay, ReverseDelayPlaysThePastBackwards)
{
    // A +1 click followed 100 samples later by a -1 click comes back with the
    // -1 first. At 20 BPM and 4 beats the grain would need twice what the
    // line holds; it is capped, and still plays reversed.
    struct Case { double bpm; float time; };

    for (const auto c : { Case { 120.0, 0.0f }, Case { 120.0, 1.0f }, Case { 20.0, 1.0f } })
    {
        SCOPED_TRACE ("bpm " + std::to_string (c.bpm) + " time " + std::to_string (c.time));
        FxRig rig (T::reverseDelay, { c.time, 0.0f, 1.0f, 1.0f });
        rig.bpm = c.bpm;

        const double wanted = T::beats[c.time > 0.5f ? 11 : 0] * 60.0 / c.bpm * 48000.0;
        const double grain = std::min (wanted, (rig.fx->dly[0].mask - 4) * 0.5);
        const auto at = (size_t) (grain * 0.4);

        Stereo in ((size_t) (grain * 3.2));
        in.l[at] = in.r[at] = 1.0f;
        in.l[at + 100] = in.r[at + 100] = -1.0f;
        const auto out = rig.run (in);

        // Left carries grain B alone at WIDTH 1: find its strongest of each sign.
        size_t iMax = 0, iMin = 0;

        for (size_t i = 0; i < out.size(); ++i)
        {
            if (out.l[i] > out.l[iMax]) iMax = i;
            if (out.l[i] < out.l[iMin]) iMin = i;
        }

        EXPECT_GT (out.l[iMax], 0.3f);
        EXPECT_LT (out.l[iMin], -0.3f);
        EXPECT_NEAR ((double) iMax - (double) iMin, 100.0, 2.0);
        EXPECT_GT (iMin, at + 100);
    }
}

TEST (FxDelay, PitchDelayShiftsEachRepeatUp)
{
    // PITCH 0.5 is +12 semitones: the first echo keeps the pitch, the
    // second, having passed the shifter once, sounds an octave up.
    FxRig rig (T::pitchDelay, { 0.5f, 1.0f, 1.0f, 0.5f });
    const size_t d = 16000, burst = 6000;
    Stereo in (3 * d + burst);

    for (size_t i = 0; i < burst; ++i)
        in.l[i] = in.r[i] = 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 300.0 * (double) i / 48000.0);

    const auto out = rig.run (in);

    auto crossingsPerSecond = [&] (size_t from, size_t to)
    {
        int count = 0;

        for (size_t i = from + 1; i < to; ++i)
            if ((out.l[i - 1] < 0.0f) != (out.l[i] < 0.0f))
                ++count;

        return 0.5 * count * 48000.0 / (double) (to - from);
    };

    EXPECT_NEAR (crossingsPerSecond (d + 1000, d + 5000), 300.0, 3.0);
    EXPECT_NEAR (crossingsPerSecond (2 * d + 1500, 2 * d + 4500), 600.0, 15.0);
}

TEST (FxDelay, EchoLinesStaySaturatedAtFullFeedback)
{
    // Dub Echo feeds back 1.12 times; the saturation of every value written
    // keeps the lines within sat(4.5), about 1.016.
    for (const int type : { (int) T::tapeEcho, (int) T::dubEcho })
    {
        FxRig rig (type, { 0.2f, 1.0f, 1.0f, 1.0f });
        Noise noise;
        Stereo in (48000 * 4);

        for (size_t i = 0; i < in.size(); ++i)
        {
            in.l[i] = noise.next (3.0f);
            in.r[i] = noise.next (3.0f);
        }

        rig.run (in);

        for (const auto& line : rig.fx->dly)
            EXPECT_LE (peakOf (line.buf), 1.0162f) << "type " << type;
    }
}

TEST (FxModulation, PhaserAtRestIsASixStageAllpassAt800Hz)
{
    // Six stages each turn 800 Hz by a quarter cycle: the wet signal is the
    // dry one inverted, so the send mix puts a notch there; the magnitude
    // stays flat at any frequency.
    for (const double hz : { 800.0, 200.0, 3000.0 })
    {
        FxRig rig (T::phaserType, { 0.5f, 0.0f, 0.0f, 0.0f });
        Stereo in (48000);

        for (size_t i = 0; i < in.size(); ++i)
            in.l[i] = in.r[i] = (float) std::sin (2.0 * 3.14159265358979 * hz * (double) i / 48000.0);

        const auto out = rig.run (in);
        EXPECT_NEAR (peakOf (out.l, 24000, 48000), 1.0f, 0.01f) << hz;

        if (hz == 800.0)
        {
            float worst = 0.0f;

            for (size_t i = 24000; i < 48000; ++i)
                worst = std::max (worst, std::abs (out.l[i] + in.l[i]));

            EXPECT_LT (worst, 0.01f);
        }
    }
}

TEST (FxModulation, FlangerAtZeroDepthIsAFixedComb)
{
    // At 50 kHz the 0.4 ms base delay is exactly 20 samples.
    FxRig rig (T::flangerType, { 0.3f, 0.0f, 0.5f, 0.0f }, 50000.0);
    const auto out = rig.run (impulse (200, 0));
    const float fb = 0.92f * 0.5f;

    EXPECT_EQ (firstAbove (out.l, 0.0f), 20u);
    EXPECT_FLOAT_EQ (out.l[20], 1.0f);
    EXPECT_NEAR (out.l[41], qd::saturate (1.0f) * fb, 1e-6f);   // fed back one sample after the read
    EXPECT_LT (peakOf (out.l, 21, 41), 1e-7f);
}

TEST (FxModulation, ChorusWidthMovesTheSidesApart)
{
    // WIDTH 0 sweeps both sides together; WIDTH 1 puts them half a cycle
    // apart, so they differ.
    Noise noise;
    Stereo in (48000);

    for (size_t i = 0; i < in.size(); ++i)
        in.l[i] = in.r[i] = noise.next();

    FxRig together (T::chorusType, { 0.5f, 1.0f, 0.3f, 0.0f });
    FxRig apart (T::chorusType, { 0.5f, 1.0f, 0.3f, 1.0f });
    const auto a = together.run (in);
    const auto b = apart.run (in);

    EXPECT_EQ (a.l, a.r);
    EXPECT_GT (energy (b.l, 0, 48000), 100.0);
    double diff = 0.0;

    for (size_t i = 0; i < b.size(); ++i)
        diff += std::abs (b.l[i] - b.r[i]);

    EXPECT_GT (diff / (double) b.size(), 0.1);
}
