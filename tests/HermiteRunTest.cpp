/*
 * Checks that reading a run of interpolated positions at once gives exactly what reading them one
 * by one gives, and that a voice sounds the same from a one-channel sample as from two equal
 * channels. Both tests compare floats for equality, without tolerance, so a change in the order of
 * the arithmetic may be enough to fail them.
 */
#include "VoiceTestKit.h"

#include "engine/HermiteRun.h"

#include <gtest/gtest.h>

#include <random>

using namespace voicetest;

TEST (HermiteRun, EqualsSingleReadsInsideAndAtTheEdges)
{
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> y (500);

    for (auto& s : y)
        s = value (gen);

    // Runs forward and backward, inside the sample and across both of its ends.
    struct Case { double from, step; };

    // With 29 reads the first case ends at 48.66, well inside the 500 frames; the third starts
    // before frame 0, and the fourth passes the end at 500.2. A step of 0 reads one position again
    // and again.
    for (const auto& c : { Case { 10.3, 1.37 }, Case { 480.0, -0.61 }, Case { -3.2, 0.9 }, Case { 470.5, 1.1 },
                           Case { 2.0, 0.0 }, Case { 250.25, -7.5 } })
    {
        smp::TapRun run;
        float out[32], weighted[32], w[32];

        for (int i = 0; i < 32; ++i)
        {
            smp::setTap (run, i, c.from + c.step * i);
            w[i] = 0.03f * (float) i;
            weighted[i] = 0.5f;
        }

        // Only 29 of the 32 prepared taps are read, so a reader that works in groups of four or
        // eight has a remainder to handle.
        smp::hermiteRunChecked (y.data(), (int) y.size(), run, 29, out);
        smp::hermiteRunChecked (y.data(), (int) y.size(), run, 29, weighted, w);

        for (int i = 0; i < 29; ++i)
        {
            const float single = smp::hermite (y.data(), (int) y.size(), c.from + c.step * i);
            ASSERT_EQ (out[i], single) << c.from << " " << i;
            // The weighted form adds to what the output already holds. The first weight is 0, so
            // that entry must stay at 0.5.
            ASSERT_EQ (weighted[i], 0.5f + w[i] * single) << c.from << " " << i;
        }
    }
}

TEST (HermiteRun, StereoAndMonoVoicesSoundAlike)
{
    // The same signal on both channels of a two-channel sample must come out exactly as the
    // one-channel sample does, through the four-pole filter, in both playback modes.
    auto wave = [] (int i) { return 0.4f * (float) std::sin (i * 0.031) + 0.2f * (float) std::sin (i * 0.17); };

    for (int mode : { smp::playmode::classic, smp::playmode::stretch })
    {
        std::vector<float> outputs[2];

        for (int channels : { 1, 2 })
        {
            smp::Instrument inst;
            inst.layers[0].mode = mode;
            inst.layers[0].filter = smp::filtertype::lowPass24;
            inst.layers[0].cutoff = 900.0f;
            inst.layers[0].res = 0.7f;
            inst.mods[0] = { smp::modsrc::lfo1, smp::moddst::cutoff, 0.4f };
            inst.zones.push_back (zoneFor (makeSample (48000, wave, 44100.0, channels)));

            Rig rig;
            rig.play (inst);
            rig.render (24000, { noteOnAt (0, 67), noteOffAt (20000, 67) });
            outputs[channels - 1] = rig.left;
            EXPECT_EQ (rig.left, rig.right);
        }

        EXPECT_EQ (outputs[0], outputs[1]) << "mode " << mode;
        // Two silent renders would also be equal, so the level is checked too.
        EXPECT_GT (rms (outputs[0], 1000, 20000), 0.05);
    }
}
